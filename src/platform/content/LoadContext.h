#pragma once
// State of one content load: where we are (file and JSON path, for errors),
// references waiting for their objects, and access to templates and assets.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/ObjectTemplate.h"

namespace sk {

class GameObject;
class ContentLibrary;

class LoadContext {
 public:
  LoadContext(ContentLibrary& library, std::string file)
      : library_(library), file_(std::move(file)) {}

  const std::string& file() const { return file_; }
  /// JSON path of the value being read, e.g. "/children/1/components/0/speed".
  std::string path() const;
  void Push(const std::string& key) { Slot().assign(key); }
  void Push(size_t index) { Slot() = std::to_string(index); }
  void Pop() { --depth_; }

  /// Records a failure at the current path; always returns false.
  bool Fail(const std::string& expected);
  /// Records a finished message (a problem found in another file); always returns false.
  bool FailWith(const std::string& message);
  bool failed() const { return !error_.empty(); }
  /// "<file>: <json path>: <what was expected>".
  const std::string& error() const { return error_; }

  /// A reference to an object of the same file by its "id", resolved once the
  /// whole tree is built. The callback gets the object (never null) and
  /// returns false (after calling Fail) when it is of the wrong kind.
  void DeferReference(const std::string& id,
                      std::function<bool(GameObject*, LoadContext&)> resolve);
  /// Resolves and drops every deferred reference, looking ids up with lookup
  /// (null: no such id). False, with the error set, at the first that fails.
  bool ResolveReferences(const std::function<GameObject*(const std::string& id)>& lookup);

  /// A template by content path, loaded once and shared. Null on failure (error set).
  TemplateRef LoadTemplate(const std::string& path);
  /// An asset by content path through the loader registered for A. Null on failure.
  template <class A>
  std::shared_ptr<const A> LoadAsset(const std::string& path) {
    return std::static_pointer_cast<const A>(LoadAssetErased(std::type_index(typeid(A)), path));
  }

  ContentLibrary& library() { return library_; }

  struct Deferred {
    std::string id;
    std::string path;  // where the reference was written, for errors
    std::function<bool(GameObject*, LoadContext&)> resolve;
  };
  std::vector<Deferred>& deferred() { return deferred_; }

 private:
  std::shared_ptr<const void> LoadAssetErased(std::type_index type, const std::string& path);
  ContentLibrary& library_;
  std::string file_;
  // Popped segments keep their storage: a build pushes a path per field.
  std::string& Slot() {
    if (depth_ == path_.size()) path_.emplace_back();
    return path_[depth_++];
  }
  std::vector<std::string> path_;
  size_t depth_ = 0;
  std::string error_;
  std::vector<Deferred> deferred_;
};

}  // namespace sk
