// Where a test leaves what a developer looks at afterwards (pictures of what
// it drew, the last frame of a failed run): the build's test folder, whichever
// folder the program was started from (test_main.cpp).
#pragma once

#include <string>

// The folder, and a file of that name in it.
std::string TestOutputFolder();
std::string TestOutputPath(const std::string &name);
