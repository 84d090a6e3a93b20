/*
 * Hands the command line to RunProgram and makes its result the process's exit status.
 */
#include "app/Program.h"

int main(int argc, char** argv) { return sk::RunProgram(argc, argv); }
