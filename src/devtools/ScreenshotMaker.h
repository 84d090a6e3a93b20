#pragma once
// The S key saves a screenshot named after the game view size and the time
// of day, "Screenshots/<w>x<h>_<hour><minute><second>.png". Only inside the
// development editor (--dev): elsewhere there is no game view to measure.
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"

namespace sk {

class ScreenshotMaker : public Component {
 public:
  void Update() override;

  /// Width and height of the editor's main game view; nothing outside it.
  static std::optional<Vector2> GetMainGameViewSize();
  /// The file name for a view size and a time of day (no leading zeros).
  static std::string ScreenshotName(Vector2 viewSize, int hour, int minute, int second);
};

}  // namespace sk
