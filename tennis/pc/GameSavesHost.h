// What the settings and tournament saves ask of the layers above the PC layer:
// the sound manager's levels, the match rules, the camera's display settings,
// the application's pads and the national-team tournament's saved state. Those
// live in code built on top of this layer, so the saves declare this interface
// and the application installs its implementation at start-up. Until one is
// installed, every getter gives 0, setters and tournament loads do nothing,
// and a tournament save is all zeros.
#pragma once

#include <cstddef>

class CPad;

constexpr size_t TOURNAMENT_SAVE_SIZE = 1129;
constexpr size_t SAVE_DISPLAY_NAME_SIZE = 64;

class CGameSavesHost {
public:
    virtual ~CGameSavesHost() = default;

    // Sound levels 0..255 and the audio mode 0..2; store also writes the menu variable.
    virtual int GetAudioMode() { return 0; }
    virtual int GetSfxVolume() { return 0; }
    virtual int GetSpeechVolume() { return 0; }
    virtual int GetMusicVolume() { return 0; }
    virtual int GetCrowdVolume() { return 0; }
    virtual int GetCommentaryVolume() { return 0; }
    virtual void SetAudioMode(int, bool) {}
    virtual void SetSfxVolume(int, bool) {}
    virtual void SetSpeechVolume(int, bool) {}
    virtual void SetMusicVolume(int, bool) {}
    virtual void SetCrowdVolume(int, bool) {}
    virtual void SetCommentaryVolume(int, bool) {}

    // Match rules; store also writes the menu variable.
    virtual int GetGameSpeedMode() { return 0; }
    virtual int GetSetsPerMatch() { return 0; }
    virtual int GetTieBreak() { return 0; }
    virtual int GetDifficulty() { return 0; }
    virtual int GetDifficultyLevel() { return 0; }
    virtual int GetGamesPerSet() { return 0; }
    virtual void SetGameSpeed(int, bool) {}
    virtual void SetSetsPerMatch(int, bool) {}
    virtual void SetTieBreak(bool, bool) {}
    virtual void SetDifficultyLevel(int, bool) {}
    virtual void SetAIDifficultyLevel(int, bool) {}
    virtual void SetGamesPerSet(int, bool) {}

    // The camera's display settings; store also writes the menu variables.
    virtual int GetWidescreen() { return 0; }
    virtual int GetScreenX() { return 0; }
    virtual int GetScreenY() { return 0; }
    virtual int GetGamma() { return 0; }
    virtual void SetWidescreen(bool, int /*view*/, bool) {}
    virtual void SetScreenPosition(int, int, bool) {}
    virtual void SetGamma(int, bool) {}

    // The application's pad n (0..3), null when there is none.
    virtual CPad *GetPad(int) { return nullptr; }

    // The tournament state in its saved form, with its display name (name holds nameSize bytes).
    virtual void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *state)
    {
        if (nameSize > 0)
            name[0] = '\0';
        for (size_t i = 0; i < TOURNAMENT_SAVE_SIZE; i++)
            state[i] = 0;
    }
    // Applies a saved state. The bytes come from the user's disk, unchecked:
    // the loader validates every index and count it takes from them, and
    // returns false (the state in play unchanged) for a record it refuses.
    virtual bool LoadWorldGroupTournament(const unsigned char *) { return true; }
    // The display name of a saved state ("%s, %s%d": country, round prefix, tie).
    virtual void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *)
    {
        if (nameSize > 0)
            name[0] = '\0';
    }
};

// Installs the host (null puts the do-nothing host back) and returns it.
void SetGameSavesHost(CGameSavesHost *host);
CGameSavesHost &GetGameSavesHost();
