// Content files give rotations as Euler degrees; they must read exactly as Euler() builds them.
#include "platform/content/FieldCodec.h"
#include "platform/math/Rotation.h"

namespace sk {

Quaternion QuaternionFromEulerDegrees(const Vector3& degrees) { return Euler(degrees); }

}  // namespace sk
