#include "platform/content/NumberRange.h"

#include <cmath>
#include <cstdio>

namespace sk {

namespace {

// JSON pointer escaping of one key.
std::string Escaped(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

bool Walk(const nlohmann::json& j, std::string& path, std::string& what) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const size_t keep = path.size();
      path += '/';
      path += Escaped(it.key());
      if (!Walk(it.value(), path, what)) return false;
      path.resize(keep);
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      const size_t keep = path.size();
      path += '/';
      path += std::to_string(i);
      if (!Walk(j[i], path, what)) return false;
      path.resize(keep);
    }
  } else if (j.is_number()) {
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::abs(v) > kContentNumberLimit) {
      char got[64];
      std::snprintf(got, sizeof got, "%g", v);
      what = "a finite number from -1000000 to 1000000 (got " + std::string(got) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

bool CheckContentNumbers(const nlohmann::json& j, std::string& where, std::string& what) {
  std::string path;
  if (Walk(j, path, what)) return true;
  where = path.empty() ? "/" : path;
  return false;
}

}  // namespace sk
