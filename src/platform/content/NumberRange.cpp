#include "platform/content/NumberRange.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace sk {

namespace {

// JSON pointer escaping of one key.
std::string Escaped(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~' || c == '/') {
      out.push_back('~');
      out.push_back(c == '~' ? '0' : '1');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool Unusable(double v, std::string& what) {
  if (std::isfinite(v) && std::abs(v) <= kContentNumberLimit) return false;
  char text[96];
  std::snprintf(text, sizeof text, "a finite number from -1000000 to 1000000 (got %g)", v);
  what = text;
  return true;
}

// One level of the walk: a container and the next of its elements to visit.
struct Frame {
  const nlohmann::json* node;
  nlohmann::json::const_iterator next;
  size_t index;
  size_t pathLength;  // of the container's own path
};

}  // namespace

bool CheckContentNumbers(const nlohmann::json& j, std::string& where, std::string& what) {
  if (j.is_number()) {
    if (!Unusable(j.get<double>(), what)) return true;
    where.assign(1, '/');
    return false;
  }
  if (!j.is_structured()) return true;
  // An explicit stack: files nested thousands deep must not exhaust the call stack.
  std::string path;
  std::vector<Frame> stack{{&j, j.cbegin(), 0, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.node->cend()) {
      stack.pop_back();
      continue;
    }
    std::string key;
    if (f.node->is_object()) {
      key = Escaped(f.next.key());
    } else {
      char index[24];
      std::snprintf(index, sizeof index, "%zu", f.index);
      key = index;
    }
    path.erase(f.pathLength);
    path.insert(path.end(), '/');
    path.insert(path.end(), key.begin(), key.end());
    const nlohmann::json& child = *f.next;
    ++f.next;
    ++f.index;
    if (child.is_number()) {
      if (Unusable(child.get<double>(), what)) {
        where = path;
        return false;
      }
    } else if (child.is_structured()) {
      stack.push_back({&child, child.cbegin(), 0, path.size()});
    }
  }
  return true;
}

}  // namespace sk
