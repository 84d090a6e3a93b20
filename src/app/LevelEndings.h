#pragma once
// Tells the runner when a level ends, so --levels can stop a run with or
// without a window.
#include <functional>

#include "platform/core/Object.h"
#include "platform/core/WorldSystem.h"

namespace sk {

class GameManager;

class LevelEndings : public WorldSystem {
 public:
  /// won: the level was won (else lost).
  using Handler = std::function<void(bool won)>;
  /// With pressPanels, the panel's button is pressed once the panel has faded
  /// in after each ending, so a --levels run goes on to the next level.
  explicit LevelEndings(Handler handler, bool pressPanels = false)
      : handler_(std::move(handler)), pressPanels_(pressPanels) {}

  /// Calls the handler once per scene's GameManager, in the frame its level is
  /// judged won or lost.
  void OnLateUpdate() override;
  int endings() const { return endings_; }

 private:
  Handler handler_;
  Ref<GameManager> watched_;
  bool reported_ = false;
  bool pressed_ = false;
  bool pressPanels_ = false;
  int endings_ = 0;
};

}  // namespace sk
