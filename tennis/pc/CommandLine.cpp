// The shell's command-line split: words separated by blanks, "=" and ",",
// cut in place, the program name first. The word table has SHELL_MAX_WORDS
// entries; words past its end are traced and dropped rather than written past it.
// The display selection gets the same words.
#include "Shell.h"

#include "PcPlatform.h"
#include "ShellApp.h"
#include "ShellGlobals.h"
#include "trace.h"

#include <cstring>

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '=' || c == ','; }

} // namespace

void SplitCommandLine(char *commandLine)
{
    static char programName[] = "OSTELIN.EXE";
    char *words[SHELL_MAX_WORDS] = {programName};
    int count = 1;
    char *p = commandLine;
    while (p != nullptr && *p != '\0') {
        while (IsSeparator(*p))
            *p++ = '\0';
        if (*p == '\0')
            break;
        char *word = p;
        while (*p != '\0' && !IsSeparator(*p))
            p++;
        if (*p != '\0')
            *p++ = '\0';
        if (count < SHELL_MAX_WORDS) {
            words[count++] = word;
        } else {
            Trace(-1, TRACE_PLATFORM, "SplitCommandLine: more than %d words; dropping \"%s\"\n", SHELL_MAX_WORDS - 1,
                  word);
        }
    }
    // Display selection reads its options ("-windowed", "-videomode N") from the same words.
    gc_Platform.SetCommandLineWords(count, words);
    if (App != nullptr)
        App->ParseCommandLine(count, words);
}
