// Test helper: a recording host for the settings and saves. Getters answer
// from settable fields; every setter call is recorded as "Name value store";
// the tournament state is a buffer the test fills, and each tournament call
// records the working directory it saw.
#pragma once

#include "GameSavesHost.h"
#include "Pad.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// Feeds settings and tournament data to the save code and keeps what it hands back. Setters only
// add to m_Calls and leave m_Values alone, so a getter goes on returning what the test put there
// even after a load has called the matching setter. Saving copies m_State out and loading copies
// the given bytes into m_Loaded, so a round trip can be checked by comparing the two. The working
// directory is noted in three of the tournament calls, which shows where the caller was at that
// moment.
class FakeGameSavesHost : public CGameSavesHost {
public:
    // Starts at the full save size, all zeros, so a save has valid bytes to copy before the test
    // fills any in.
    FakeGameSavesHost() : m_State(TOURNAMENT_SAVE_SIZE, 0) {}

    int GetAudioMode() override { return m_Values[0]; }
    int GetSfxVolume() override { return m_Values[1]; }
    int GetSpeechVolume() override { return m_Values[2]; }
    int GetMusicVolume() override { return m_Values[3]; }
    int GetCrowdVolume() override { return m_Values[4]; }
    int GetCommentaryVolume() override { return m_Values[5]; }
    int GetGameSpeedMode() override { return m_Values[6]; }
    int GetSetsPerMatch() override { return m_Values[7]; }
    int GetTieBreak() override { return m_Values[8]; }
    int GetDifficulty() override { return m_Values[9]; }
    int GetDifficultyLevel() override { return m_Values[10]; }
    int GetGamesPerSet() override { return m_Values[11]; }
    int GetWidescreen() override { return m_Values[12]; }
    int GetScreenX() override { return m_Values[13]; }
    int GetScreenY() override { return m_Values[14]; }
    int GetGamma() override { return m_Values[15]; }

    void SetAudioMode(int v, bool s) override { Record("SetAudioMode", v, s); }
    void SetSfxVolume(int v, bool s) override { Record("SetSfxVolume", v, s); }
    void SetSpeechVolume(int v, bool s) override { Record("SetSpeechVolume", v, s); }
    void SetMusicVolume(int v, bool s) override { Record("SetMusicVolume", v, s); }
    void SetCrowdVolume(int v, bool s) override { Record("SetCrowdVolume", v, s); }
    void SetCommentaryVolume(int v, bool s) override { Record("SetCommentaryVolume", v, s); }
    void SetGameSpeed(int v, bool s) override { Record("SetGameSpeed", v, s); }
    void SetSetsPerMatch(int v, bool s) override { Record("SetSetsPerMatch", v, s); }
    // The flag becomes a number: true with storing gives "SetTieBreak 1 store".
    void SetTieBreak(bool v, bool s) override { Record("SetTieBreak", v, s); }
    void SetDifficultyLevel(int v, bool s) override { Record("SetDifficultyLevel", v, s); }
    void SetAIDifficultyLevel(int v, bool s) override { Record("SetAIDifficultyLevel", v, s); }
    void SetGamesPerSet(int v, bool s) override { Record("SetGamesPerSet", v, s); }
    void SetWidescreen(bool v, int view, bool s) override
    {
        Record("SetWidescreen", v, s);
        // Record has just added the line, so back() is this call's own entry. SetWidescreen(true,
        // 2, true) ends up as "SetWidescreen 1 store view 2", with the view after the store mark.
        m_Calls.back() += " view " + std::to_string(view);
    }
    void SetScreenPosition(int x, int y, bool s) override
    {
        Record("SetScreenPosition", x, s);
        // The y value follows the store mark as well: (5, 7, false) gives "SetScreenPosition 5 y
        // 7".
        m_Calls.back() += " y " + std::to_string(y);
    }
    void SetGamma(int v, bool s) override { Record("SetGamma", v, s); }

    // Pads 0 to 3 belong to this object; other numbers give null.
    CPad *GetPad(int n) override { return n >= 0 && n < 4 ? &m_Pads[n] : nullptr; }

    void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *state) override
    {
        m_Directories.push_back(Cwd());
        snprintf(name, nameSize, "unused");
        // Copies as many bytes as m_State holds, so state must have room for that many and a test
        // should keep the vector at TOURNAMENT_SAVE_SIZE.
        std::copy(m_State.begin(), m_State.end(), state);
    }
    bool LoadWorldGroupTournament(const unsigned char *state) override
    {
        m_Directories.push_back(Cwd());
        // The bytes are kept even when the load is then refused, and state must hold the full save
        // size.
        m_Loaded.assign(state, state + TOURNAMENT_SAVE_SIZE);
        return m_Accept;
    }
    // Answers with the same switch as the loader, and does not note the directory.
    bool IsWorldGroupSaveReadable(const unsigned char *) override { return m_Accept; }
    void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *state) override
    {
        m_Directories.push_back(Cwd());
        // The first two state bytes are shown as numbers: 3 and 2 give "Country 3, Round 2", cut
        // to fit nameSize.
        snprintf(name, nameSize, "Country %d, Round %d", state[0], state[1]);
    }

    // Each getter has a fixed index here, from the audio mode at 0 to gamma at 15.
    int m_Values[16] = {};
    std::vector<std::string> m_Calls;
    CPad m_Pads[4];
    std::vector<unsigned char> m_State;
    std::vector<unsigned char> m_Loaded;
    bool m_Accept = true; // what the loader answers
    std::vector<std::string> m_Directories;

private:
    void Record(const char *name, int value, bool store)
    {
        m_Calls.push_back(std::string(name) + " " + std::to_string(value) + (store ? " store" : ""));
    }
    static std::string Cwd()
    {
        char buffer[4096];
        // If the directory cannot be read, an empty string is recorded, so the list still gains
        // one entry per call.
        return getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
    }
};
