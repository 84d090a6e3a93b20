/*
 * Uses std::to_chars, which ignores the locale, so the decimal mark is a point everywhere.
 */
#include "devtools/NumberText.h"

#include <charconv>

namespace sk {

std::string DefaultNumberText(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

}  // namespace sk
