#pragma once
// The one place that includes tweeny: its headers use fixed-width integer
// types without including <cstdint> themselves. Include only from .cpp files.
// clang-format off
#include <cstdint>
#include <tweeny.h>
// clang-format on
