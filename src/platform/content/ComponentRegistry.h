#pragma once
// How component types make themselves loadable from content.
//
// Each component type registers once, naming its fields:
//
//   void RegisterLevelComponents(ComponentRegistry& r) {
//     r.Add<GameManager>("GameManager")
//         .Field("levels", &GameManager::levels)        // std::vector<TemplateRef>
//         .Field("uiManager", &GameManager::uiManager)  // Ref<UIManager>
//         .Field("active", &GameManager::active);
//   }
//
// A field's C++ type picks its codec (FieldCodec<T>); see the table in
// FieldCodec.h for the JSON each type takes. The loader refuses unknown
// component types, unknown fields and values of the wrong shape with a
// message naming the file and JSON path.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/FieldCodec.h"
#include "platform/core/Component.h"

namespace sk {

/// One registered field: reads its JSON value into a component.
struct FieldInfo {
  std::string name;
  std::string typeName;  ///< for messages: "float", "bool", "reference to Transform", ...
  /// Reads value into the component; on failure returns false with ctx.error set.
  std::function<bool(Component&, const nlohmann::json& value, LoadContext& ctx)> read;
};

/// A broken rule across a component's fields: which field, and what it should hold.
struct FieldProblem {
  std::string field;
  std::string expected;
};

/// One registered component type.
struct ComponentTypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  /// Rules beyond each field's own shape (one field needs another, a template
  /// must carry a component), run on the validation build of the file once
  /// its references are resolved and before anything wakes. May be empty.
  std::function<void(const Component&, std::vector<FieldProblem>&)> check;
  const FieldInfo* FindField(const std::string& n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentTypeInfo& info) : info_(info) {}
  /// Registers a public data member under a content name.
  template <class M>
  ComponentTypeBuilder& Field(const std::string& name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldCodec<M>::TypeName();
    f.read = [member](Component& c, const nlohmann::json& v, LoadContext& ctx) {
      return FieldCodec<M>::Read(static_cast<T&>(c).*member, v, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// Registers a field read through a custom function (setters, enums, derived values).
  ComponentTypeBuilder& Custom(const std::string& name, const std::string& typeName,
                               std::function<bool(T&, const nlohmann::json&, LoadContext&)> read) {
    FieldInfo f;
    f.name = name;
    f.typeName = typeName;
    f.read = [read](Component& c, const nlohmann::json& v, LoadContext& ctx) {
      return read(static_cast<T&>(c), v, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// Registers the type's cross-field rules (see ComponentTypeInfo::check).
  ComponentTypeBuilder& Check(std::function<void(const T&, std::vector<FieldProblem>&)> rule) {
    info_.check = [rule](const Component& c, std::vector<FieldProblem>& out) {
      rule(static_cast<const T&>(c), out);
    };
    return *this;
  }

 private:
  ComponentTypeInfo& info_;
};

/// The table of loadable component types.
class ComponentRegistry {
 public:
  template <class T>
  ComponentTypeBuilder<T> Add(const std::string& typeName) {
    auto& info = types_[typeName];
    info.name = typeName;
    info.fields.clear();
    info.check = nullptr;
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    return ComponentTypeBuilder<T>(info);
  }
  const ComponentTypeInfo* Find(const std::string& typeName) const {
    auto it = types_.find(typeName);
    return it == types_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> TypeNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : types_) out.push_back(k);
    return out;
  }

 private:
  std::map<std::string, ComponentTypeInfo> types_;
};

}  // namespace sk
