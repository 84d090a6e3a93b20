#pragma once
// Numbers in file names as the platform prints them by default: the shortest
// text that reads back as the same float ("1080", "57.12345").
#include <string>

namespace sk {

std::string DefaultNumberText(float value);

}  // namespace sk
