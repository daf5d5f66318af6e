// The settings' table of values (see SettingRanges.h). A volume is a level
// the page moves in steps of 15, yet every level between plays and is kept;
// a match is best of one, three or five sets, and the other settings are
// choices of one step. The sound plays in stereo only (every sound played
// sets the mode back to stereo), so stereo is the one audio mode kept; the
// PC's pads have one control set (its menu variable holds it as 1, the
// record keeps 0: see CONTROL_CONFIG_VARIABLE_OFFSET); on and off settings
// are 0 or 1.
#include "SettingRanges.h"

#include <cstring>

namespace {

const SSettingRange kRanges[] = {
    {"AUDIOMODE", "audio mode", 1, 1, 1, false},
    {"SFXVOLUME", "effects volume", 0, 255, 15, true},
    {"MUSICVOLUME", "music volume", 0, 255, 15, true},
    {"SPEECHVOLUME", "speech volume", 0, 255, 15, true},
    {"CROWDVOLUME", "crowd volume", 0, 255, 15, true},
    {"COMMENTARYVOLUME", "commentary volume", 0, 255, 15, true},
    {"SETSPERMATCH", "sets per match", 1, 5, 2, false},
    {"GAMESPERSET", "games per set", 1, 6, 1, false},
    {"DIFFICULTYLEVEL", "difficulty", 1, 3, 1, false},
    {"AIDIFFICULTYLEVEL", "computer difficulty", 1, 3, 1, false},
    {"TIEBREAK", "tie break", 0, 1, 1, false},
    {"GAMESPEED", "game speed", 0, 2, 1, false},
    {"WIDESCREEN", "wide screen", 0, 1, 1, false},
    {"CONTROLCONFIG", "control set", 1, 1, 1, false},
    {"CONTROLVIBRATE", "vibration", 0, 1, 1, false},
};

} // namespace

bool SSettingRange::Allows(int value) const
{
    if (value < m_Low || value > m_High)
        return false;
    return m_Level || (value - m_Low) % m_Step == 0;
}

const SSettingRange *FindSettingRange(const char *variable)
{
    if (variable == nullptr)
        return nullptr;
    for (const SSettingRange &range : kRanges)
        if (strcmp(range.m_Variable, variable) == 0)
            return &range;
    return nullptr;
}

bool IsSettingAllowed(const char *variable, int value)
{
    const SSettingRange *range = FindSettingRange(variable);
    return range != nullptr && range->Allows(value);
}
