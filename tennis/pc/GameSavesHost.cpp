// The installed host of the settings and saves, or the one of no game.
#include "GameSavesHost.h"

namespace {

// Before the application installs its host: no sound, rules, camera, pads
// or cup behind the saves.
class CNoGameSavesHost : public CGameSavesHost {
public:
    // The zeros are not read from anywhere, and the setters below drop their arguments, so a value
    // set through this host does not come back from its getter.
    int GetAudioMode() override { return 0; }
    int GetSfxVolume() override { return 0; }
    int GetSpeechVolume() override { return 0; }
    int GetMusicVolume() override { return 0; }
    int GetCrowdVolume() override { return 0; }
    int GetCommentaryVolume() override { return 0; }
    void SetAudioMode(int, bool) override {}
    void SetSfxVolume(int, bool) override {}
    void SetSpeechVolume(int, bool) override {}
    void SetMusicVolume(int, bool) override {}
    void SetCrowdVolume(int, bool) override {}
    void SetCommentaryVolume(int, bool) override {}
    int GetGameSpeedMode() override { return 0; }
    int GetSetsPerMatch() override { return 0; }
    int GetTieBreak() override { return 0; }
    int GetDifficulty() override { return 0; }
    int GetDifficultyLevel() override { return 0; }
    int GetGamesPerSet() override { return 0; }
    void SetGameSpeed(int, bool) override {}
    void SetSetsPerMatch(int, bool) override {}
    void SetTieBreak(bool, bool) override {}
    void SetDifficultyLevel(int, bool) override {}
    void SetAIDifficultyLevel(int, bool) override {}
    void SetGamesPerSet(int, bool) override {}
    int GetWidescreen() override { return 0; }
    int GetScreenX() override { return 0; }
    int GetScreenY() override { return 0; }
    int GetGamma() override { return 0; }
    void SetWidescreen(bool, int, bool) override {}
    void SetScreenPosition(int, int, bool) override {}
    void SetGamma(int, bool) override {}
    CPad *GetPad(int) override { return nullptr; }
    void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *state) override
    {
        // With nameSize 0 there is no room even for the terminator, so name is left untouched.
        if (nameSize > 0)
            name[0] = '\0';
        // No length is passed for state: the caller's buffer must hold all 1129 bytes of
        // TOURNAMENT_SAVE_SIZE.
        for (size_t i = 0; i < TOURNAMENT_SAVE_SIZE; i++)
            state[i] = 0;
    }
    // True means accepted, not applied: the bytes are not looked at.
    bool LoadWorldGroupTournament(const unsigned char *) override { return true; }
    bool IsWorldGroupSaveReadable(const unsigned char *) override { return true; }
    void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *) override
    {
        if (nameSize > 0)
            name[0] = '\0';
    }
};

CNoGameSavesHost s_DefaultHost;
// Starts on the default host and is never set to null, which lets GetGameSavesHost dereference it
// without a test.
CGameSavesHost *s_Host = &s_DefaultHost;

} // namespace

// Only the pointer is kept and nothing here deletes it, so the host must stay alive until another
// one, or null, is installed.
void SetGameSavesHost(CGameSavesHost *host)
{
    s_Host = host != nullptr ? host : &s_DefaultHost;
}

CGameSavesHost &GetGameSavesHost()
{
    // A reference taken earlier still names the old host after a new one is installed.
    return *s_Host;
}
