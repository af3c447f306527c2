#pragma once
// The command line and the main loop, in a window or headless.
#include <string>
#include <vector>

#include "app/options.h"

// Fills the options from the arguments (without the program name). False with
// a message on a bad flag or value; *help is set for --help.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions* out, bool* help,
                     std::string* error);
std::string UsageText();
// Runs the program; returns the exit code.
int RunZorbo(int argc, char** argv);
