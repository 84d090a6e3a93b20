#pragma once
// Local stand-in for the install-attribution client: it only notes that it
// was started. The developer key is kept, never logged.
#include <string>

namespace sk {

class AttributionClient {
 public:
  /// Starts (or restarts) tracking; logs "Attribution: started" with the
  /// debug flag and whether a key was given, never the key itself.
  void Start(bool debug, const std::string& developerKey, const std::string& appId);

  bool started() const { return startCount_ > 0; }
  int startCount() const { return startCount_; }
  bool debug() const { return debug_; }
  bool hasKey() const { return !developerKey_.empty(); }
  /// Whether the client was started with exactly this key (which it never shows).
  bool KeyIs(const std::string& key) const { return developerKey_ == key; }
  const std::string& appId() const { return appId_; }

 private:
  std::string developerKey_;
  std::string appId_;
  bool debug_ = false;
  int startCount_ = 0;
};

}  // namespace sk
