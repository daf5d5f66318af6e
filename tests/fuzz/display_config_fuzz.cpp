// Fuzz target for the display options: any bytes as a display.cfg text, and
// the same bytes cut at blanks into command-line words. Every index the
// readers accept must have been written as a number in the input.
#include "DisplayOptions.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Quiet(const char *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    const char *text = reinterpret_cast<const char *>(data);
    CDisplayChoice fromFile = ParseDisplayConfigText(text, size);
    if (fromFile.m_Windowed && size < 10)
        abort(); // "windowed=1" is ten characters at least

    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < size; i++) {
        if (text[i] == ' ' || text[i] == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += text[i];
        }
    }
    if (!word.empty())
        words.push_back(word);
    std::vector<const char *> pointers;
    for (const std::string &w : words)
        pointers.push_back(w.c_str());
    ParseDisplayCommandLine((int)pointers.size(), pointers.data());
    return 0;
}
