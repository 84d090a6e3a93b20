#pragma once
// The numbers content may hold: finite and within what any field can use.
// One walk over a parsed file refuses the rest before a field ever reads them,
// so a speed of 1e39 cannot turn into infinity and a level that never ends.
#include <nlohmann/json.hpp>
#include <string>

namespace sk {

/// Largest magnitude of any number in content: positions, speeds, sizes,
/// times and counts all sit far below it.
inline constexpr double kContentNumberLimit = 1e6;

/// False when some number in j is NaN, infinite or beyond ±kContentNumberLimit;
/// where is then its JSON path ("/components/0/speed") and what the expectation
/// with the value found. Linear in the size of j.
bool CheckContentNumbers(const nlohmann::json& j, std::string& where, std::string& what);

}  // namespace sk
