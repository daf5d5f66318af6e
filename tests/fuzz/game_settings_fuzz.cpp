// Fuzz target for the settings record: any bytes as the contents of
// "settings.cfg" and of "default.cfg". A record is taken only when whole and
// of version 12, the result tells a record taken (1) from one read and
// ignored (0) and from a short one (-1), and every setting that reaches its
// owner holds a value the settings' table of values allows (sets, games per
// set, difficulty, the computer's difficulty, tie break, speed, volumes, the
// audio mode, the wide screen, the pads' vibration). What is taken is what the
// input decides: from settings.cfg each held setting whose value the table
// allows, and no other; the defaults are taken whole when every held field is
// allowed, else not at all.
#include "FakeGameSavesHost.h"
#include "GameSaves.h"
#include "SettingRanges.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Quiet(const char *) {}

// The record's fields held to the table, as this target reads the record:
// offset, the variable the table knows it by, what the variable shows more than the record.
struct SHeld {
    size_t at;
    const char *variable;
    int shown;
};
const SHeld kOwnerFields[] = {
    {4, "AUDIOMODE", 0},        {5, "SFXVOLUME", 0},     {6, "SPEECHVOLUME", 0},   {7, "MUSICVOLUME", 0},
    {8, "CROWDVOLUME", 0},      {9, "COMMENTARYVOLUME", 0}, {10, "GAMESPEED", 0},  {11, "SETSPERMATCH", 0},
    {12, "TIEBREAK", 0},        {13, "DIFFICULTYLEVEL", 0}, {14, "AIDIFFICULTYLEVEL", 0}, {15, "GAMESPERSET", 0},
    {17, "WIDESCREEN", 0},
};
const SHeld kPadFields[] = {
    {21, "CONTROLCONFIG", 1},  {22, "CONTROLCONFIG", 1},  {23, "CONTROLCONFIG", 1},  {24, "CONTROLCONFIG", 1},
    {29, "CONTROLVIBRATE", 0}, {30, "CONTROLVIBRATE", 0}, {31, "CONTROLVIBRATE", 0}, {32, "CONTROLVIBRATE", 0},
};

bool Allowed(const uint8_t *data, const SHeld &field)
{
    return IsSettingAllowed(field.variable, data[field.at] + field.shown);
}

class CheckingHost : public FakeGameSavesHost {
public:
    void SetAudioMode(int v, bool) override { Take("AUDIOMODE", v); }
    void SetSfxVolume(int v, bool) override { Take("SFXVOLUME", v); }
    void SetSpeechVolume(int v, bool) override { Take("SPEECHVOLUME", v); }
    void SetMusicVolume(int v, bool) override { Take("MUSICVOLUME", v); }
    void SetCrowdVolume(int v, bool) override { Take("CROWDVOLUME", v); }
    void SetCommentaryVolume(int v, bool) override { Take("COMMENTARYVOLUME", v); }
    void SetGameSpeed(int v, bool) override { Take("GAMESPEED", v); }
    void SetSetsPerMatch(int v, bool) override { Take("SETSPERMATCH", v); }
    void SetTieBreak(bool v, bool) override { Take("TIEBREAK", v ? 1 : 0); }
    void SetDifficultyLevel(int v, bool) override { Take("DIFFICULTYLEVEL", v); }
    void SetAIDifficultyLevel(int v, bool) override { Take("AIDIFFICULTYLEVEL", v); }
    void SetGamesPerSet(int v, bool) override { Take("GAMESPERSET", v); }
    void SetWidescreen(bool v, int, bool) override { Take("WIDESCREEN", v ? 1 : 0); }
    void SetGamma(int, bool) override { m_Applied = true; }
    void Take(const char *variable, int value)
    {
        if (!IsSettingAllowed(variable, value))
            abort(); // a value the game would not keep reached its owner
        m_Taken++;
        m_Applied = true;
    }
    bool m_Applied = false;
    int m_Taken = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    const bool whole = size >= SETTINGS_RECORD_SIZE;
    const bool good = whole && data[0] == 12 && data[1] == 0;
    // What the input decides: the owners' settings it may set, and whether every held field may be taken.
    int allowed = 0;
    bool every = good;
    for (const SHeld &field : kOwnerFields)
        if (good && Allowed(data, field))
            allowed++;
        else
            every = false;
    for (const SHeld &field : kPadFields)
        every = every && Allowed(data, field);
    for (ESettingsTake take : {SETTINGS_TAKE_EACH, SETTINGS_TAKE_WHOLE}) {
        CheckingHost host;
        SetGameSavesHost(&host);
        CGameSaves saves;
        unsigned char before[SETTINGS_RECORD_SIZE];
        memcpy(before, saves.GetSettingsRecord(), sizeof(before));
        const int result = saves.ReadSettingsRecord(data, size, take);
        const int expected = !whole ? -1 : !good ? 0 : take == SETTINGS_TAKE_EACH || every ? 1 : 0;
        if (result != expected || host.m_Applied != (result == 1))
            abort();
        if (result == 1 && host.m_Taken != allowed)
            abort(); // a setting the table allows was dropped, or one it refuses was taken
        // A pad's vibration: the record's when allowed, else the pad's own (off).
        for (int p = 0; result == 1 && p < 4; p++) {
            const SHeld &vibration = kPadFields[4 + p];
            if (host.m_Pads[p].IsVibrationEnabled() != (Allowed(data, vibration) && data[vibration.at] != 0))
                abort();
        }
        if (result != 1 && memcmp(before, saves.GetSettingsRecord(), sizeof(before)) != 0)
            abort(); // a record that was not taken must leave the old one alone
        SetGameSavesHost(nullptr);
    }
    return 0;
}
