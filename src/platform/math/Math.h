#pragma once
// The numeric rules the game relies on: scalars, vectors and rotations.
#include "platform/math/Rotation.h"  // IWYU pragma: export
#include "platform/math/Scalar.h"    // IWYU pragma: export
#include "platform/math/Vector.h"    // IWYU pragma: export
