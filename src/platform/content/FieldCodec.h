/*
 * Turns the JSON value of a component field into its C++ value, with the codec chosen at compile
 * time from the field's type. Read returns true once the value is stored, or reports what it
 * expected through the LoadContext and returns false; TypeName gives the text that describes the
 * type. Codecs nest, so a list reads its elements through the codec of the element type.
 * References are the exception to direct storing: Read only queues them, and the slot is filled
 * when the context resolves references after the objects exist. Until then the field must not move
 * in memory.
 */
#pragma once
// JSON shapes of component fields, by C++ type:
//
//   bool                      true / false
//   int, float, double        a number (int refuses fractions)
//   std::string               "text"
//   Vector2 / Vector3         [x, y] / [x, y, z]
//   Vector4 (colours)         [r, g, b] or [r, g, b, a], 0..1
//   Quaternion                [x, y, z] Euler degrees
//   enum E                    "Name" listed by EnumTraits<E>
//   std::vector<T>            [ ... ] of T
//   Ref<T>                    {"ref": "<id of an object in this file>"} or null;
//                             T = GameObject, Transform or a component type on it
//   TemplateRef               "templates/x.json" or null
//   std::shared_ptr<const A>  "path" of an asset loaded by A's registered loader, or null
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/LoadContext.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sk {

/// Specialise for an enum to make it loadable: Values() lists name and value.
template <class E>
struct EnumTraits;

// Declared but not defined, so a field of an unsupported type fails to compile. The second
// parameter gives partial specialisations a place for an enable_if condition.
template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static std::string TypeName() { return "bool"; }
  static bool Read(bool& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_boolean()) return ctx.Fail("a bool (true or false)");
    out = v.get<bool>();
    return true;
  }
};

template <>
struct FieldCodec<int> {
  static std::string TypeName() { return "integer"; }
  static bool Read(int& out, const nlohmann::json& v, LoadContext& ctx) {
    // The parsed number type decides, so 2.0 is refused although it has no fraction.
    if (!v.is_number_integer()) return ctx.Fail("an integer");
    // Read as 64 bits first, so that 3000000000 is seen to exceed 2147483647 and is refused
    // instead of being cut to an int.
    auto x = v.get<long long>();
    if (x < INT32_MIN || x > INT32_MAX) return ctx.Fail("an integer in the 32-bit range");
    out = static_cast<int>(x);
    return true;
  }
};

template <>
struct FieldCodec<float> {
  static std::string TypeName() { return "number"; }
  static bool Read(float& out, const nlohmann::json& v, LoadContext& ctx) {
    // Accepts integers as well, so 2 and 2.0 give the same value.
    if (!v.is_number()) return ctx.Fail("a number");
    out = v.get<float>();
    return true;
  }
};

template <>
struct FieldCodec<double> {
  static std::string TypeName() { return "number"; }
  static bool Read(double& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_number()) return ctx.Fail("a number");
    out = v.get<double>();
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string TypeName() { return "string"; }
  static bool Read(std::string& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_string()) return ctx.Fail("a string");
    out = v.get<std::string>();
    return true;
  }
};

namespace detail {
// Reads minN to maxN numbers; out must have room for maxN. Entries beyond the array's size keep
// what the caller put there. A bad element can leave out partly written, so the callers here read
// into a local array and assign only on success.
inline bool ReadFloats(float* out, size_t minN, size_t maxN, const nlohmann::json& v, LoadContext& ctx,
                       const char* expected) {
  if (!v.is_array() || v.size() < minN || v.size() > maxN) return ctx.Fail(expected);
  for (size_t i = 0; i < v.size(); ++i) {
    // No index is pushed, so the error names the whole array and the shape expected of it.
    if (!v[i].is_number()) return ctx.Fail(expected);
    out[i] = v[i].get<float>();
  }
  return true;
}
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
  static std::string TypeName() { return "vector [x, y]"; }
  static bool Read(Vector2& out, const nlohmann::json& v, LoadContext& ctx) {
    float f[2];
    if (!detail::ReadFloats(f, 2, 2, v, ctx, "an array of 2 numbers [x, y]")) return false;
    out = Vector2(f[0], f[1]);
    return true;
  }
};

template <>
struct FieldCodec<Vector3> {
  static std::string TypeName() { return "vector [x, y, z]"; }
  static bool Read(Vector3& out, const nlohmann::json& v, LoadContext& ctx) {
    float f[3];
    if (!detail::ReadFloats(f, 3, 3, v, ctx, "an array of 3 numbers [x, y, z]")) return false;
    out = Vector3(f[0], f[1], f[2]);
    return true;
  }
};

template <>
struct FieldCodec<Vector4> {
  static std::string TypeName() { return "colour [r, g, b, a]"; }
  static bool Read(Vector4& out, const nlohmann::json& v, LoadContext& ctx) {
    // The preset alpha of 1 survives when only three numbers are given: [1, 0, 0] becomes (1, 0,
    // 0, 1).
    float f[4] = {0, 0, 0, 1};
    if (!detail::ReadFloats(f, 3, 4, v, ctx, "an array of 3 or 4 numbers [r, g, b, a]")) return false;
    out = Vector4(f[0], f[1], f[2], f[3]);
    return true;
  }
};

/// Euler degrees applied z, then x, then y (as Transform::SetEulerAngles).
Quaternion QuaternionFromEulerDegrees(const Vector3& degrees);

template <>
struct FieldCodec<Quaternion> {
  static std::string TypeName() { return "rotation [x, y, z] in degrees"; }
  static bool Read(Quaternion& out, const nlohmann::json& v, LoadContext& ctx) {
    float f[3];
    if (!detail::ReadFloats(f, 3, 3, v, ctx, "an array of 3 Euler angles in degrees [x, y, z]"))
      return false;
    // Only the converted rotation is stored; the angles as written are not kept.
    out = QuaternionFromEulerDegrees(Vector3(f[0], f[1], f[2]));
    return true;
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  // Also serves as the error text of Read, so a wrong name is answered with the list of accepted
  // ones.
  static std::string TypeName() {
    std::string s = "one of";
    for (auto& [name, value] : EnumTraits<E>::Values()) s += " \"" + std::string(name) + "\"";
    return s;
  }
  static bool Read(E& out, const nlohmann::json& v, LoadContext& ctx) {
    // Names must match exactly, including case. A number is refused too, and falls through to the
    // same error.
    if (v.is_string())
      for (auto& [name, value] : EnumTraits<E>::Values())
        if (v.get<std::string>() == name) {
          out = value;
          return true;
        }
    return ctx.Fail(TypeName());
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string TypeName() { return "list of " + FieldCodec<T>::TypeName(); }
  static bool Read(std::vector<T>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_array()) return ctx.Fail("an array (" + TypeName() + ")");
    // Clearing first makes every element start from its default, with nothing left over from
    // values the constructor put in the list.
    out.clear();
    // The full size is set before any element is read. A list of Ref<T> queues the address of each
    // element, so growing it during the loop would leave those addresses dangling.
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      // The index joins the path, so a bad third element is reported at ".../2".
      ctx.Push(i);
      bool ok = FieldCodec<T>::Read(out[i], v[i], ctx);
      ctx.Pop();
      if (!ok) return false;
    }
    return true;
  }
};

namespace detail {
template <class T>
std::string RefTypeName() {
  if constexpr (std::is_same_v<T, GameObject>) return "object";
  else if constexpr (std::is_same_v<T, Transform>) return "Transform";
  else return "component";
}
}  // namespace detail

// The JSON is checked now, but the object is looked up later, since it may not have been built
// yet.
template <class T>
struct FieldCodec<Ref<T>> {
  static std::string TypeName() { return "reference {\"ref\": id} to " + detail::RefTypeName<T>(); }
  static bool Read(Ref<T>& out, const nlohmann::json& v, LoadContext& ctx) {
    // Clears any earlier target, so null, or a failure, leaves the reference empty.
    out.Reset();
    if (v.is_null()) return true;
    // The size test refuses extra keys beside "ref".
    if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string() || v.size() != 1)
      return ctx.Fail("a reference {\"ref\": \"<object id>\"} or null");
    // The callback writes through this address after Read has returned, so the component and any
    // list holding the field must stay where they are until references are resolved.
    Ref<T>* slot = &out;
    ctx.DeferReference(v["ref"].get<std::string>(), [slot](GameObject* go, LoadContext& c) {
      if constexpr (std::is_same_v<T, GameObject>) {
        *slot = Ref<T>(go);
        return true;
      } else {
        // The id names an object, so the component is found on it by type; an object without one
        // fails the build.
        T* comp = go->GetComponent<T>();
        if (!comp) return c.Fail("an object carrying the referenced component type");
        *slot = Ref<T>(comp);
        return true;
      }
    });
    return true;
  }
};

template <>
struct FieldCodec<TemplateRef> {
  static std::string TypeName() { return "template path"; }
  static bool Read(TemplateRef& out, const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    if (!v.is_string()) return ctx.Fail("a template path (string) or null");
    // A JSON null was accepted above as "no template", so a null pointer here can only mean that
    // loading failed.
    out = ctx.LoadTemplate(v.get<std::string>());
    return out != nullptr;
  }
};

// Templates are excluded because they go through LoadTemplate and not through a registered asset
// loader.
template <class A>
struct FieldCodec<std::shared_ptr<const A>, std::enable_if_t<!std::is_same_v<A, ObjectTemplate>>> {
  static std::string TypeName() { return "asset path"; }
  static bool Read(std::shared_ptr<const A>& out, const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    if (!v.is_string()) return ctx.Fail("an asset path (string) or null");
    // A selects the loader, so the same path read as two asset types goes through two loaders.
    out = ctx.LoadAsset<A>(v.get<std::string>());
    return out != nullptr;
  }
};

}  // namespace sk
