// The back-end order given to OpenAL Soft: set only where neither the environment nor any
// configuration file OpenAL Soft reads names one, and then with every other back end kept.
#include "dsound_internal.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks DSoundOpenALDriverOrder against a table of made-up users, each described by a map of
// environment variables and a map of file texts keyed by path. For each case the loop wraps the
// two maps in lookup callbacks, passes them to the function and compares the result. A string
// means the function supplies that order itself, while null means a choice was already found and
// is left alone.
struct OrderCase {
    const char *name;
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> files; // path -> text
    const char *expected;                     // null: left to OpenAL Soft
};

TEST(DSoundDriverOrder, SetOnlyWhereTheUserNamedNone) {
    const std::map<std::string, std::string> home = {{"HOME", "/home/u"}};
    // insert skips keys already present, so a case that brought its own HOME would keep it.
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(home.begin(), home.end());
        return more;
    };
    // What counts as naming an order is the key followed by an equals sign: "drivers =" with
    // nothing after it gives null, while a bare "drivers" does not count. The block heading makes
    // no difference, as the [alsa] case shows.
    const OrderCase cases[] = {
        {"nothing said", home, {}, "pulse,alsa,"},
        {"files without a drivers line",
         home,
         {{"/etc/openal/alsoft.conf", "[general]\n#drivers =\nperiod_size = 1024\n## drivers: (global)\n"},
          {"/home/u/.alsoftrc", "[pulse]\nallow-moves = true\n"}},
         "pulse,alsa,"},
        {"the environment names the order", with({{"ALSOFT_DRIVERS", "jack"}}), {}, nullptr},
        {"the environment names an empty order", with({{"ALSOFT_DRIVERS", ""}}), {}, nullptr},
        {"the system's file", home, {{"/etc/openal/alsoft.conf", "[general]\ndrivers = oss\n"}}, nullptr},
        {"default XDG configuration folder", home, {{"/etc/xdg/alsoft.conf", "drivers=alsa"}}, nullptr},
        {"named XDG configuration folders, the second",
         with({{"XDG_CONFIG_DIRS", "/a::/b"}}),
         {{"/b/alsoft.conf", "  drivers\t= pulse,\r\n"}},
         nullptr},
        {"named XDG configuration folders replace the default",
         with({{"XDG_CONFIG_DIRS", "/a"}}),
         {{"/etc/xdg/alsoft.conf", "drivers = oss"}},
         "pulse,alsa,"},
        {"the user's file", home, {{"/home/u/.alsoftrc", "[general]\n\ndrivers = -jack,\n"}}, nullptr},
        {"the default XDG home", home, {{"/home/u/.config/alsoft.conf", "drivers ="}}, nullptr},
        {"a named XDG home",
         with({{"XDG_CONFIG_HOME", "/cfg"}}),
         {{"/cfg/alsoft.conf", "drivers = jack"}},
         nullptr},
        {"a named XDG home replaces the default",
         with({{"XDG_CONFIG_HOME", "/cfg"}}),
         {{"/home/u/.config/alsoft.conf", "drivers = jack"}},
         "pulse,alsa,"},
        {"ALSOFT_CONF's file", with({{"ALSOFT_CONF", "/x/my.conf"}}), {{"/x/my.conf", "drivers = sndio"}}, nullptr},
        {"a drivers line in another block", home, {{"/home/u/.alsoftrc", "[alsa]\ndrivers = x\n"}}, nullptr},
        {"only longer keys and bare words",
         home,
         {{"/home/u/.alsoftrc", "drivers-extra = 1\nmydrivers = 2\ndrivers\n"}},
         "pulse,alsa,"},
        {"no HOME", {}, {{"/.alsoftrc", "drivers = jack"}}, "pulse,alsa,"},
    };
    for (const OrderCase &c : cases) {
        // An unset variable gives null and one set to nothing gives a pointer to an empty string,
        // which keeps those two cases apart. The pointers stay valid because they point into the
        // case's own map.
        auto environment = [&](const char *name) -> const char * {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        // Paths must match exactly, so "/a::/b" gives null only if "/b/alsoft.conf" is asked for
        // in just that spelling.
        auto readFile = [&](const std::string &path, std::string *text) {
            auto it = c.files.find(path);
            if (it == c.files.end()) {
                return false;
            }
            *text = it->second;
            return true;
        };
        const char *order = DSoundOpenALDriverOrder(environment, readFile);
        if (c.expected) {
            EXPECT_STREQ(order, c.expected) << c.name;
        } else {
            // The message is streamed only on failure, when order is not null and can be printed.
            EXPECT_EQ(order, nullptr) << c.name << ": " << order;
        }
    }
}

} // namespace
