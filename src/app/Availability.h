#pragma once
// Features of the command line whose modules are not in the program yet.
#include <string>

#include "app/Options.h"

namespace sk {

/// The first requested feature that is not available yet ("--check-content",
/// "the window run", ...), or "" when the run can go ahead.
std::string UnavailableFeature(const Options& options);

}  // namespace sk
