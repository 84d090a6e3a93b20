#pragma once
// An engine service that takes part in the frame (physics, tweens, camera,
// input, audio, rendering). The world calls the hooks in the frame order.

namespace sk {

class World;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// Start of the frame, before any fixed step (input latches its events here).
  virtual void OnFrameBegin() {}
  /// After the components' FixedUpdate of one fixed step (the physics step runs here).
  virtual void OnFixedStep() {}
  /// After the per-frame callbacks and due routines (tweens advance here).
  virtual void OnUpdate() {}
  /// After the components' LateUpdate (the camera rig applies itself here).
  virtual void OnLateUpdate() {}
  /// Draw the frame.
  virtual void OnRender() {}
  /// Just before the scene's objects go in a reload.
  virtual void OnSceneUnload() {}
  /// Order among systems in the same hook; lower runs first.
  virtual int Order() const { return 0; }

 protected:
  friend class World;
  World* world_ = nullptr;
};

}  // namespace sk
