// Fuzz target for the match's data files: each input replaces the roster,
// the sequence table or the shot table and plays a short headless singles
// match on it (MatchDataInput.h says how the first byte chooses the file and
// the game time, and what is set up once per process). Nothing may crash,
// and the ball's position must stay finite.
#include "MatchDataInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// AddressSanitizer keeps 256 MB of freed blocks poisoned by default, so for
// the first thousands of inputs every block an input takes is memory never
// touched before, and its page faults and cold caches were a third of an
// input's time. An input frees about 0.2 MB: 16 MB still keeps the blocks of
// the last eighty-odd inputs poisoned, and a block comes back while the
// caches still hold it (64 MB took an eighth more time over the same inputs,
// 4 MB saved another thirtieth). ASAN_OPTIONS given to a run wins.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }

// libFuzzer's entropic schedule updates a frequency for every feature an
// input covers and looks each one up among the rarest; a match covers some
// 18,000, and that bookkeeping took more time than the match itself (about
// 120 inputs a second with it, 230-320 without, with as much coverage after
// the same number of inputs). So the target runs without it unless the
// command line names -entropic itself.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> args;
    static char flag[] = "-entropic=0";
    for (int i = 1; i < *argc; i++)
        if (std::strncmp((*argv)[i], "-entropic=", 10) == 0)
            return 0;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = (int)args.size() - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string error;
    if (!StartMatchDataInputs(&error)) {
        std::fprintf(stderr, "match_data: %s\n", error.c_str());
        std::abort(); // the built archive must be there
    }
    const HeadlessMatchResult result = PlayMatchDataInput(data, size);
    for (const std::string &failure : result.m_Failures)
        if (failure.find("not finite") != std::string::npos)
            std::abort();
    return 0;
}
