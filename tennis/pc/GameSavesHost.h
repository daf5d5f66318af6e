// What the settings and tournament saves ask of the layers above the PC layer:
// the sound manager's levels, the match rules, the camera's display settings,
// the application's pads and the national-team tournament's saved state. Those
// live in code built on top of this layer, so the saves declare this interface
// and the application installs its implementation at start-up. Until one is
// installed, a host of no game answers: every getter gives 0, setters and
// tournament loads do nothing (every save reads), and a tournament save is all zeros.
#pragma once

#include <cstddef>

class CPad;

constexpr size_t TOURNAMENT_SAVE_SIZE = 1129;
constexpr size_t SAVE_DISPLAY_NAME_SIZE = 64;

class CGameSavesHost {
public:
    virtual ~CGameSavesHost() = default;

    // Sound levels 0..255 and the audio mode 0..2; store also writes the menu variable.
    virtual int GetAudioMode() = 0;
    virtual int GetSfxVolume() = 0;
    virtual int GetSpeechVolume() = 0;
    virtual int GetMusicVolume() = 0;
    virtual int GetCrowdVolume() = 0;
    virtual int GetCommentaryVolume() = 0;
    virtual void SetAudioMode(int mode, bool store) = 0;
    virtual void SetSfxVolume(int volume, bool store) = 0;
    virtual void SetSpeechVolume(int volume, bool store) = 0;
    virtual void SetMusicVolume(int volume, bool store) = 0;
    virtual void SetCrowdVolume(int volume, bool store) = 0;
    virtual void SetCommentaryVolume(int volume, bool store) = 0;

    // Match rules; store also writes the menu variable. The sets per match and
    // games per set are the person's own: got, the person's even while other
    // rules stand in Options; set, they become the person's.
    virtual int GetGameSpeedMode() = 0;
    virtual int GetSetsPerMatch() = 0;
    virtual int GetTieBreak() = 0;
    virtual int GetDifficulty() = 0;
    virtual int GetDifficultyLevel() = 0;
    virtual int GetGamesPerSet() = 0;
    virtual void SetGameSpeed(int speed, bool store) = 0;
    virtual void SetSetsPerMatch(int sets, bool store) = 0;
    virtual void SetTieBreak(bool on, bool store) = 0;
    virtual void SetDifficultyLevel(int level, bool store) = 0;
    virtual void SetAIDifficultyLevel(int level, bool store) = 0;
    virtual void SetGamesPerSet(int games, bool store) = 0;

    // The camera's display settings; store also writes the menu variables.
    virtual int GetWidescreen() = 0;
    virtual int GetScreenX() = 0;
    virtual int GetScreenY() = 0;
    virtual int GetGamma() = 0;
    virtual void SetWidescreen(bool on, int view, bool store) = 0;
    virtual void SetScreenPosition(int x, int y, bool store) = 0;
    virtual void SetGamma(int value, bool store) = 0;

    // The application's pad n (0..3), null when there is none.
    virtual CPad *GetPad(int n) = 0;

    // The tournament state in its saved form, with its display name (name holds nameSize bytes).
    virtual void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *state) = 0;
    // Applies a saved state. The bytes come from the user's disk, unchecked:
    // the loader validates every index and count it takes from them, and
    // returns false (the state in play unchanged) for a record it refuses.
    virtual bool LoadWorldGroupTournament(const unsigned char *state) = 0;
    // Whether the loader would take a saved state; nothing is applied.
    virtual bool IsWorldGroupSaveReadable(const unsigned char *state) = 0;
    // The display name of a saved state ("%s, %s%d": country, round prefix, tie).
    virtual void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *state) = 0;
};

// Installs the host (null puts the do-nothing host back) and returns it.
void SetGameSavesHost(CGameSavesHost *host);
CGameSavesHost &GetGameSavesHost();
