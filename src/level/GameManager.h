#pragma once
// Owns a level from scene start to the win or loss: picks the level template
// from the saved progress, creates the level, sets the aiming mode, keeps the
// camera on the current platform, and runs travel, win and loss.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"

namespace sk {

class EnemyManager;
class GameObject;
class Player;
class PlatformManager;
class Transform;
class UIManager;
class VirtualCamera;
struct Composer;

class GameManager : public Component {
 public:
  /// The level templates; the saved level number modulo their count picks one.
  std::vector<TemplateRef> levels;
  Ref<UIManager> uiManager;

 private:
  bool win = false;
  bool lost = false;
  Ref<VirtualCamera> cvc;
  Composer* cc = nullptr;  // cvc's composer; read only while cvc is alive

 public:
  /// The created level's platform sequence, found at start.
  Ref<sk::PlatformManager> PlatformManager;
  /// Held for the scene; nothing reads it.
  Ref<Transform> CameraLookAt;
  Ref<Player> player;
  /// Win effects; their objects are switched on at the win.
  Ref<GameObject> ps_winL;
  Ref<GameObject> ps_winR;
  /// Cleared while travel is scheduled; set again 0.3 s after arrival. A status only.
  bool active = true;

  /// Level set-up.
  void Start() override;
  /// Keeps the camera on the current platform's forward marker until the level ends.
  void Update() override;

  /// A platform judged itself cleared: win on the last one, else travel on.
  void CheckWin();
  void Win();
  /// enemy (its root object) reached a lost wall.
  void Lost(GameObject* enemy);
  /// Activates the current platform (offered to content).
  void ActivateCurrentEnemy();
  /// The walls of the current platform, which must be an enemy platform;
  /// on any other (or none) a content error is logged and null returned.
  Transform* GetCurrentWall();
  Transform* GetCurrentWall2();

  bool IsWon() const { return win; }
  bool IsLost() const { return lost; }

  /// The template of level number level among count templates: level modulo
  /// count in 0..count-1, negative levels included; 0 when count is 0.
  static int TemplateIndexOf(int level, int count);

 private:
  /// currentLevel modulo the number of templates.
  int TemplateIndex() const;
  void SendEvent(const std::string& prefix);
  Routine DelayedWin();
  Routine DelayNextPlatform();
  Routine LostCamera(GameObject* enemy);
  EnemyManager* CurrentEnemyPlatform(const char* caller);
};

}  // namespace sk
