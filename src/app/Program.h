#pragma once
// The program from the command line to the exit status.

namespace sk {

/// Parses argv, runs what it asks for and returns the exit status:
/// 0 done; 1 unusable content, data folder or window, or a screenshot not
/// written; 2 bad command line or a feature not available yet.
int RunProgram(int argc, const char* const* argv);

}  // namespace sk
