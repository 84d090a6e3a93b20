#pragma once
// The development editor of this game: the --dev mode of a window run. While
// it is open its main game view exists and has the size its provider gives
// (the window's drawable size); outside it there is no game view at all, so
// the developer tools that need one do nothing.
#include <functional>
#include <optional>

#include "platform/math/Vector.h"

namespace sk {

class DevEditor {
 public:
  using ViewSize = std::function<Vector2()>;
  /// Opens the editor for the process until the returned scope ends.
  class Scope {
   public:
    explicit Scope(ViewSize viewSize);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
  static bool IsOpen();
  /// Width and height of the main game view in pixels; nothing outside the editor.
  static std::optional<Vector2> MainGameViewSize();
};

}  // namespace sk
