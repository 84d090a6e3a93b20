/*
 * Tracks where a load is in its file so that failures can name the spot, and holds references back
 * until the objects they point to exist. Readers push and pop path segments and report through
 * Fail, which keeps the first message. ResolveReferences runs after the build and puts each
 * reference's recorded path back before resolving it. Template and asset requests go through the
 * library, with failures recorded here.
 */
#include "platform/content/LoadContext.h"

#include "platform/content/ContentLibrary.h"

namespace sk {

std::string LoadContext::path() const {
  if (depth_ == 0) return "/";
  size_t n = 0;
  // One extra per segment for its slash: "children" and "1" need 9 + 2 = 11 characters for
  // "/children/1".
  for (size_t i = 0; i < depth_; ++i) n += path_[i].size() + 1;
  std::string s;
  s.reserve(n);
  for (size_t i = 0; i < depth_; ++i) {
    s += '/';
    s += path_[i];
  }
  return s;
}

bool LoadContext::Fail(const std::string& expected) {
  // The first problem is the one worth reading; later ones are often its echoes.
  if (error_.empty()) error_ = file_ + ": " + path() + ": expected " + expected;
  return false;
}

bool LoadContext::FailWith(const std::string& message) {
  if (error_.empty()) error_ = message;
  return false;
}

void LoadContext::DeferReference(const std::string& id,
                                 std::function<bool(GameObject*, LoadContext&)> resolve) {
  deferred_.push_back({id, path(), std::move(resolve)});
}

bool LoadContext::ResolveReferences(
    const std::function<GameObject*(const std::string& id)>& lookup) {
  const size_t savedDepth = depth_;
  // Copied because Slot() below overwrites the first segment in place.
  const std::vector<std::string> saved(path_.begin(), path_.begin() + savedDepth);
  bool ok = true;
  // A resolve callback must not defer another reference, since growing deferred_ would invalidate
  // this loop.
  for (auto& d : deferred_) {
    depth_ = 0;
    // The whole recorded path goes in as one segment without its leading slash, which path() adds
    // again. A bare "/" leaves the depth at 0, which also prints as "/".
    if (d.path.size() > 1) Slot().assign(d.path, 1);
    GameObject* go = lookup(d.id);
    if (!go) {
      ok = Fail("the id of an object in this file (no object has id \"" + d.id + "\")");
      break;
    }
    if (!d.resolve(go, *this)) {
      ok = false;
      break;
    }
  }
  deferred_.clear();
  for (size_t i = 0; i < savedDepth; ++i) path_[i] = saved[i];
  depth_ = savedDepth;
  return ok;
}

TemplateRef LoadContext::LoadTemplate(const std::string& path) {
  std::string normal;
  if (!ContentLibrary::NormalizePath(path, normal)) {
    Fail("a template path inside the content folder (not \"" + path + "\")");
    return nullptr;
  }
  if (!library_.Exists(normal)) {
    Fail("an existing template file (no file \"" + normal + "\")");
    return nullptr;
  }
  std::string error;
  TemplateRef t = library_.LoadTemplate(normal, error);
  // Kept as it came; Fail would put this file's name and path in front.
  if (!t) FailWith(error);
  return t;
}

std::shared_ptr<const void> LoadContext::LoadAssetErased(std::type_index type,
                                                         const std::string& path) {
  // Looked up by the exact spelling in the content, so a repeated path skips normalizing and the
  // file check.
  if (auto known = library_.AssetAsWritten(type, path)) return known;
  std::string normal;
  if (!ContentLibrary::NormalizePath(path, normal)) {
    Fail("an asset path inside the content folder (not \"" + path + "\")");
    return nullptr;
  }
  if (!library_.HasAssetLoader(type)) {
    Fail("an asset of a type with a registered loader");
    return nullptr;
  }
  if (!library_.Exists(normal)) {
    Fail("an existing asset file (no file \"" + normal + "\")");
    return nullptr;
  }
  std::string error;
  auto asset = library_.LoadAssetErased(type, normal, error);
  if (!asset) Fail("a loadable asset (" + normal + ": " + error + ")");
  library_.RememberAssetAsWritten(type, path, asset);
  return asset;
}

}  // namespace sk
