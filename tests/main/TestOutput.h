// Where a test leaves what a developer looks at afterwards (pictures of what
// it drew, the last frame of a failed run): the build's test folder, whichever
// folder the program was started from.
#pragma once

#include <string>

inline std::string TestOutputPath(const std::string &name) { return std::string(OSTELIN_TEST_OUTPUT_DIR) + "/" + name; }
