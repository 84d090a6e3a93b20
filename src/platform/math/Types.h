#pragma once
// Vector and rotation types shared by the engine and the game. Transform.h declares the
// same aliases; redeclaring an alias to the same type is allowed, so either header works.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

}  // namespace sk
