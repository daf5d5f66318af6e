// Reading the display options. Numbers are plain decimal integers that fit an
// int; anything else is refused with a trace line, so a typo never selects a
// mode by accident.
#include "DisplayOptions.h"

#include "trace.h"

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
    FILE *file = path != nullptr ? fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return CDisplayChoice();
    std::string text(kMaxDisplayConfigBytes, '\0');
    size_t got = fread(&text[0], 1, text.size(), file);
    fclose(file);
    return ParseDisplayConfigText(text.data(), got);
}
