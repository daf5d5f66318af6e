// The order in which OpenAL Soft tries its back ends, when the user has named none.
//
// Left to itself, OpenAL Soft 1.19 tries JACK first on every start: it loads JACK's client
// library (and with it Berkeley DB, some 2 MB of resident pages for the whole run) only to
// find no JACK server on most desktops, then goes on to PulseAudio and ALSA. Naming
// "pulse,alsa," puts those two first; the trailing comma keeps every other back end, JACK
// among them, after them as before. The variable would override a `drivers` line of the
// user's configuration, so it is set only when no file OpenAL Soft reads has one and the
// environment does not name the order already.
#include "dsound_internal.h"

#include <string_view>

namespace {

// Whether an OpenAL Soft configuration's text sets `drivers` (in any block: a line a user
// wrote there is never overridden, wherever it stands).
bool NamesDrivers(std::string_view text) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#' || line[first] == '[') {
            continue;
        }
        size_t equals = line.find('=', first);
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = line.substr(first, equals - first);
        key = key.substr(0, key.find_last_not_of(" \t") + 1);
        if (key == "drivers") {
            return true;
        }
    }
    return false;
}

// The configuration files OpenAL Soft reads (its documentation and change log: the system's
// file, the XDG configuration folders, the user's own file, $ALSOFT_CONF).
std::vector<std::string> ConfigFiles(const DSoundEnvironment &environment) {
    auto named = [&](const char *name) -> std::string {
        const char *value = environment(name);
        return value ? value : "";
    };
    std::vector<std::string> files = {"/etc/openal/alsoft.conf"};
    std::string dirs = named("XDG_CONFIG_DIRS");
    if (dirs.empty()) {
        dirs = "/etc/xdg";
    }
    for (size_t start = 0; start <= dirs.size();) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) {
            colon = dirs.size();
        }
        if (colon > start) {
            files.push_back(dirs.substr(start, colon - start) + "/alsoft.conf");
        }
        start = colon + 1;
    }
    std::string home = named("HOME");
    if (!home.empty()) {
        files.push_back(home + "/.alsoftrc");
    }
    std::string configHome = named("XDG_CONFIG_HOME");
    if (!configHome.empty()) {
        files.push_back(configHome + "/alsoft.conf");
    } else if (!home.empty()) {
        files.push_back(home + "/.config/alsoft.conf");
    }
    std::string own = named("ALSOFT_CONF");
    if (!own.empty()) {
        files.push_back(own);
    }
    return files;
}

} // namespace

const char *DSoundOpenALDriverOrder(const DSoundEnvironment &environment, const DSoundFileReader &readFile) {
    if (environment("ALSOFT_DRIVERS")) {
        return nullptr;
    }
    for (const std::string &path : ConfigFiles(environment)) {
        std::string text;
        if (readFile(path, &text) && NamesDrivers(text)) {
            return nullptr;
        }
    }
    return "pulse,alsa,";
}
