#pragma once
// The frame's view of the primary pointer and the keys. Events from the
// backend are latched once per frame, at frame begin, so every reader in the
// frame (per-frame and fixed-step alike) sees the same state.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/input/InputBackend.h"

namespace sk {

class Input : public WorldSystem {
 public:
  /// With no backend nothing is ever pressed (a null input).
  explicit Input(std::unique_ptr<InputBackend> backend = nullptr);

  /// Replaces the backend; returns it for the caller to drive.
  template <class T>
  T* SetBackend(std::unique_ptr<T> backend) {
    T* raw = backend.get();
    backend_ = std::move(backend);
    return raw;
  }
  /// The backend if it is a T, else null.
  template <class T>
  T* backend() const {
    return dynamic_cast<T*>(backend_.get());
  }

  /// Primary pointer (button 0) held at the end of this frame's events.
  /// Other buttons are never reported.
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  /// The pointer went down this frame (also when it went up again in it).
  bool GetMouseButtonDown(int button) const { return button == 0 && wentDown_; }
  /// The pointer went up this frame.
  bool GetMouseButtonUp(int button) const { return button == 0 && wentUp_; }
  /// True only in the frame the key went down.
  bool GetKeyDown(Key key) const;

  /// Last pointer position in screen pixels (origin bottom-left, y up; z 0).
  Vector3 mousePosition{0.0f};

  void OnFrameBegin() override;
  /// Runs before every other system in a hook.
  int Order() const override { return -1000; }

 private:
  static uint32_t KeyBit(Key key);
  void Latch(const std::vector<InputEvent>& events);

  std::unique_ptr<InputBackend> backend_;
  std::vector<InputEvent> scratch_;
  bool held_ = false;
  bool wentDown_ = false;
  bool wentUp_ = false;
  uint32_t keysDown_ = 0;
};

}  // namespace sk
