// The application's command line: options compare without regard to case,
// later ones override earlier ones, and an option's argument is the next
// word whether or not it is one.
#include "TennisApp.h"

#include "trace.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Bytes the trace settings keep of the "-log" name, terminator included.
constexpr size_t kLogNameSize = sizeof(gc_TraceSettings.m_LogFileName);

// strcasecmp returns 0 for equal words. The whole word has to match, so "-logfile" is not taken
// for "-log".
bool Is(const char *word, const char *option) { return strcasecmp(word, option) == 0; }

} // namespace

// Returns the index after the last word handled. That may be count + 1: with two words, the second
// being "-log", i goes from 1 to 3.
int CTennisApp::ParseCommandLine(int count, char **words)
{
    // Word 0 is by convention the program's name, so reading starts at 1.
    int i = 1;
    while (i < count) {
        char *word = words[i];
        const char *next = i + 1 < count ? words[i + 1] : nullptr;
        if (Is(word, "-scripts")) {
            if (next == nullptr)
                Trace(0, TRACE_MAIN, "Command-line argument -SCRIPTS requires directory name\n");
            else if (strlen(next) >= sizeof(m_ScriptsDirectory))
                Trace(0, TRACE_MAIN, "-SCRIPTS directory of %zu characters refused (at most %zu)\n", strlen(next),
                      sizeof(m_ScriptsDirectory) - 1);
            else {
                // The length test above leaves room for the terminator: a buffer of n bytes
                // accepts at most n - 1 characters.
                strcpy(m_ScriptsDirectory, next);
                Trace(0, TRACE_MAIN, "-SCRIPTS %s option set\n", m_ScriptsDirectory);
            }
            // The argument is stepped over even when it was refused, so it is not read as an
            // option itself.
            i += 2;
        } else if (Is(word, "-buildtd")) {
            m_Flags |= FLAG_BUILD_TEXDICTS;
            Trace(0, TRACE_MAIN, "-BUILDTD flag set\n");
            i++;
        } else if (Is(word, "-nofrontend")) {
            m_Flags |= FLAG_NO_FRONTEND;
            Trace(0, TRACE_MAIN, "-NOFRONTEND flag set\n");
            i++;
        } else if (Is(word, "-usefrontend") || Is(word, "-frontend")) {
            // Clears the bit "-nofrontend" sets, which is how the later of the two wins.
            m_Flags &= ~FLAG_NO_FRONTEND;
            Trace(0, TRACE_MAIN, Is(word, "-frontend") ? "-FRONTEND flag set\n" : "-USEFRONTEND flag set\n");
            i++;
        } else if (Is(word, "-log")) {
            if (next == nullptr)
                Trace(0, TRACE_MAIN, "Command-line argument -LOG requires logfile\n");
            else if (strlen(next) >= kLogNameSize)
                Trace(0, TRACE_MAIN, "-LOG file name of %zu characters refused (at most %zu)\n", strlen(next),
                      kLogNameSize - 1);
            else {
                // The log file is set before the message is traced.
                SetTraceLogFile(next);
                Trace(0, TRACE_MAIN, "Logging to file '%s'\n", next);
            }
            i += 2;
        } else if (Is(word, "-framelock")) {
            // The argument is skipped but sets nothing.
            if (next == nullptr)
                Trace(0, TRACE_MAIN, "Command-line argument -FRAMELOCK requires fps\n");
            else
                Trace(0, TRACE_MAIN, "-framelock option is deprecated on PC\n");
            i += 2;
        } else if (Is(word, "-splash")) {
            m_Flags |= FLAG_SPLASH;
            i++;
        } else if (Is(word, "-nosplash")) {
            m_Flags &= ~FLAG_SPLASH;
            i++;
        } else {
            // Upper-cases the caller's word in place. The cast matters because toupper is
            // undefined for negative char values.
            for (char *c = word; *c != '\0'; c++)
                *c = (char)toupper((unsigned char)*c);
            Trace(0, TRACE_MAIN, "Argument %s unknown\n", word);
            i++;
        }
    }
    return i;
}
