// Reading the display options. Numbers are plain decimal integers that fit an
// int; anything else is refused with a trace line, so a typo never selects a
// mode by accident.
#include "DisplayOptions.h"

#include "trace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

bool ParseIndex(const std::string &text, int *value) {
    if (text.empty() || text.size() > 11)
        return false;
    for (size_t i = 0; i < text.size(); i++) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (!digit && !(i == 0 && text[i] == '-' && text.size() > 1))
            return false;
    }
    errno = 0;
    long parsed = strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = (int)parsed;
    return true;
}

std::string Trimmed(const std::string &text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Prints at most this many characters of a refused text.
constexpr int kShown = 64;

} // namespace

CDisplayChoice ParseDisplayCommandLine(int count, const char *const *words) {
    CDisplayChoice choice;
    for (int i = 0; i < count; i++) {
        const char *word = words[i];
        if (word == nullptr)
            continue;
        bool isSubSystem = strcasecmp(word, "-subsystem") == 0;
        bool isVideoMode = strcasecmp(word, "-videomode") == 0;
        if (strcasecmp(word, "-windowed") == 0) {
            choice.m_Windowed = true;
        } else if (isSubSystem || isVideoMode) {
            const char *value = i + 1 < count ? words[i + 1] : nullptr;
            int index = 0;
            if (value == nullptr || !ParseIndex(value, &index)) {
                Trace(-1, TRACE_PLATFORM, "Display: \"%s\" wants a number, not \"%.*s\" - ignored.\n", word, kShown,
                      value != nullptr ? value : "");
                continue;
            }
            i++;
            (isSubSystem ? choice.m_HasSubSystem : choice.m_HasVideoMode) = true;
            (isSubSystem ? choice.m_SubSystem : choice.m_VideoMode) = index;
        }
    }
    return choice;
}

CDisplayChoice ParseDisplayConfigText(const char *text, size_t length) {
    CDisplayChoice choice;
    size_t start = 0;
    int lineNumber = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            end++;
        std::string line(text + start, end - start);
        start = end + 1;
        lineNumber++;
        // Blanks around the line, around "=" and a DOS line end do not count.
        line = Trimmed(line);
        if (line.empty())
            continue;

        size_t equals = line.find('=');
        std::string key = Trimmed(equals == std::string::npos ? line : line.substr(0, equals));
        std::string value = Trimmed(equals == std::string::npos ? "" : line.substr(equals + 1));
        int index = 0;
        if (strcasecmp(key.c_str(), "subsystem") == 0 && ParseIndex(value, &index)) {
            choice.m_HasSubSystem = true;
            choice.m_SubSystem = index;
        } else if (strcasecmp(key.c_str(), "videomode") == 0 && ParseIndex(value, &index)) {
            choice.m_HasVideoMode = true;
            choice.m_VideoMode = index;
        } else if (strcasecmp(key.c_str(), "windowed") == 0 && value == "1") {
            choice.m_Windowed = true;
        } else {
            Trace(-1, TRACE_PLATFORM, "Display: display.cfg line %d \"%.*s\" is not a setting - ignored.\n",
                  lineNumber, kShown, line.c_str());
        }
    }
    return choice;
}

CDisplayChoice ReadDisplayConfig(const char *path) {
    if (path == nullptr)
        return CDisplayChoice();
    // A missing file is the usual case and says nothing; one that is there but
    // cannot be read (no permission, a folder of that name) is named, so a
    // setting the player wrote is never passed over without a word.
    errno = 0;
    FILE *file = fopen(path, "rb");
    if (file == nullptr) {
        if (errno != ENOENT)
            Trace(-1, TRACE_PLATFORM, "Display: %s cannot be read (%s) - its settings are not used.\n", path,
                  strerror(errno));
        return CDisplayChoice();
    }
    // One byte past the limit tells a file of exactly the limit from a longer one.
    std::string text(kMaxDisplayConfigBytes + 1, '\0');
    size_t got = fread(&text[0], 1, text.size(), file);
    int readError = ferror(file) != 0 ? errno : 0;
    fclose(file);
    if (readError != 0) {
        Trace(-1, TRACE_PLATFORM, "Display: %s cannot be read (%s) - its settings are not used.\n", path,
              strerror(readError));
        return CDisplayChoice();
    }
    if (got > kMaxDisplayConfigBytes) {
        // Whole lines within the limit are read; the line the limit cuts and
        // every line after it are named and left unread, so a cut number is
        // never taken for another one.
        size_t lastEnd = text.rfind('\n', kMaxDisplayConfigBytes - 1);
        got = lastEnd == std::string::npos ? 0 : lastEnd + 1;
        long firstUnread = 1 + (long)std::count(text.begin(), text.begin() + (std::ptrdiff_t)got, '\n');
        Trace(-1, TRACE_PLATFORM, "Display: %s is longer than %zu bytes - line %ld and after are not read.\n", path,
              kMaxDisplayConfigBytes, firstUnread);
    }
    return ParseDisplayConfigText(text.data(), got);
}
