// Fuzz target for the settings record: any bytes as the contents of
// "settings.cfg" and of "default.cfg". A record is taken only when whole and
// of version 12, the result tells a record taken (1) from one read and
// ignored (0) and from a short one (-1), and every setting that reaches its
// owner holds a value the Options page offers (the settings' table of
// values): sets, games per set, difficulty, the computer's difficulty, tie
// break, speed, volumes and the audio mode. The defaults are taken whole or
// not at all.
#include "FakeGameSavesHost.h"
#include "GameSaves.h"
#include "SettingRanges.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Quiet(const char *) {}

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
    void SetGamma(int, bool) override { m_Applied = true; }
    void Take(const char *variable, int value)
    {
        if (!IsSettingAllowed(variable, value))
            abort(); // a value the Options page cannot show reached its owner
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
    bool whole = size >= SETTINGS_RECORD_SIZE;
    bool good = whole && data[0] == 12 && data[1] == 0;
    for (ESettingsTake take : {SETTINGS_TAKE_EACH, SETTINGS_TAKE_WHOLE}) {
        CheckingHost host;
        SetGameSavesHost(&host);
        CGameSaves saves;
        unsigned char before[SETTINGS_RECORD_SIZE];
        memcpy(before, saves.GetSettingsRecord(), sizeof(before));
        int result = saves.ReadSettingsRecord(data, size, take);
        if (take == SETTINGS_TAKE_EACH && (result != (!whole ? -1 : good ? 1 : 0) || host.m_Applied != good))
            abort();
        // The defaults: every one of the twelve held settings taken, or nothing at all.
        if (take == SETTINGS_TAKE_WHOLE &&
            (result != (!whole ? -1 : good ? result : 0) || (result == 1) != host.m_Applied ||
             (result == 1 && host.m_Taken != 12)))
            abort();
        if (result != 1 && memcmp(before, saves.GetSettingsRecord(), sizeof(before)) != 0)
            abort(); // a record that was not taken must leave the old one alone
        SetGameSavesHost(nullptr);
    }
    return 0;
}
