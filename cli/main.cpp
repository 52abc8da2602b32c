/*
 * Entry point: passes the arguments to RunCli and returns its exit code.
 */
#include "cli/commands.h"

int main(int argc, char** argv) { return mondoray::cli::RunCli(argc, argv); }
