// The values each setting of the settings record may hold: the rows of the
// Options page (each steps a menu variable from its first value to its last),
// the computer's difficulty (the difficulty's stored copy), the sound's mode,
// the wide screen and a pad's control set and vibration. The
// menu-script builder makes the Options and pad pages' rows from this table,
// and the readers of the settings files and of the tournament save refuse a
// value it does not hold, so no file can bring in a value the game would not
// keep or the page could not show.
#pragma once

struct SSettingRange {
    const char *m_Variable; // the menu variable the setting is kept in
    const char *m_Name;     // as the log names it
    int m_Low, m_High;      // the first and the last value
    int m_Step;             // what one press of left or right moves it by on the page
    bool m_Level;           // a level: every value from low to high is one; else only low + k x step

    bool Allows(int value) const;
};

// The menu variable CONTROLCONFIG holds a pad's control set this much more
// than the pad and the settings record keep it: the PC's one set is 1 there, 0 here.
constexpr int CONTROL_CONFIG_VARIABLE_OFFSET = 1;

// The row of a menu variable; null for one the table does not hold.
const SSettingRange *FindSettingRange(const char *variable);
// Whether the setting kept in the variable may hold value (false for a variable the table does not hold).
bool IsSettingAllowed(const char *variable, int value);
