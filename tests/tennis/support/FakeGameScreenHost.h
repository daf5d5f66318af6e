// A stand-in for what the game screens ask of the application: a roster of
// generated players, four pads, settable match state and players, and the
// calls made (one line each).
#pragma once

#include "GameScreenHost.h"
#include "Pad.h"
#include "PlayerInfo.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Answers screen code from public fields that a test can set at any moment, and logs the calls
// that would change the application as text in m_Calls. Controller assignments and pad
// configurations also take effect after being logged, whereas chosen players and models are only
// logged. Pad, player and assignment lookups outside the four slots give null or -1. Pointers to
// roster entries, pads and match players refer to storage the host owns, so they must not outlive
// it.
class FakeMatchPlayer : public IMenuMatchPlayer {
public:
    int GetPadIndex() override { return m_Pad; }
    void SetPad(int pad) override { m_Pad = pad; }
    int GetLabelNumber() override { return m_Label; }
    int GetControllerNumber() override { return m_Controller; }
    const char *GetControllerLabel() override { return m_ControllerLabel.c_str(); }
    int GetIndicatorRed() override { return m_Colour[0]; }
    int GetIndicatorGreen() override { return m_Colour[1]; }
    int GetIndicatorBlue() override { return m_Colour[2]; }
    const char *GetName(int, int) override { return m_Name.c_str(); }

    int m_Pad = -1;
    int m_Label = 0;
    int m_Controller = 1;
    std::string m_ControllerLabel = "1P";
    int m_Colour[3] = {10, 20, 30};
    std::string m_Name = "Player";
};

class FakeGameScreenHost : public IGameScreenHost {
public:
    explicit FakeGameScreenHost(int roster = GAME_SCREEN_ROSTER)
    {
        // Sized before any entry is filled, because GetPlayerInfo hands out addresses inside this
        // vector; resizing it later can move the entries and leave those pointers dangling.
        m_Roster.resize((size_t)roster);
        for (int i = 0; i < roster; ++i) {
            CPlayerInfo &info = m_Roster[(size_t)i];
            // The index in each text identifies the entry a screen picked; snprintf cuts the text
            // to the field and keeps it terminated.
            snprintf(info.m_Name, sizeof info.m_Name, "Name %d", i);
            snprintf(info.m_ShortName, sizeof info.m_ShortName, "N%d", i);
            snprintf(info.m_HomeTown, sizeof info.m_HomeTown, "Town %d", i);
            // Cycles through four values, so entries share countries: 0 gives SCOUNTRY1, 3 gives
            // SCOUNTRY4 and 4 gives SCOUNTRY1 again.
            snprintf(info.m_Country, sizeof info.m_Country, "SCOUNTRY%d", i % 4 + 1);
            info.m_Year = 1970 + i;
            info.m_Height = 73;
            info.m_ServeSpeed = 120;
            info.m_Surfaces = 0;
        }
        // These are real CPad objects, and they must exist before the next loop opens them.
        for (auto &pad : m_Pads)
            pad = std::make_unique<CPad>();
        for (int i = 0; i < 4; ++i)
            m_Pads[i]->Open(0, i);
    }

    int GetRosterSize() override { return (int)m_Roster.size(); }
    CPlayerInfo *GetPlayerInfo(int i) override
    {
        return i >= 0 && i < (int)m_Roster.size() ? &m_Roster[(size_t)i] : nullptr;
    }
    void SetGamePlayers(const int (*players)[2]) override
    {
        std::string call = "players";
        // Reads exactly four pairs, so the caller must pass four rows; {0,1}, {2,3}, {4,5}, {6,7}
        // is logged as "players 0,1 2,3 4,5 6,7".
        for (int i = 0; i < 4; i++)
            call += " " + std::to_string(players[i][0]) + "," + std::to_string(players[i][1]);
        m_Calls.push_back(call);
    }
    void SetPlayerModel(int slot, int index) override
    {
        m_Calls.push_back("model " + std::to_string(slot) + " " + std::to_string(index));
    }
    void SetControllerAssignment(int slot, int pad) override
    {
        m_Calls.push_back("assign " + std::to_string(slot) + " " + std::to_string(pad));
        // The call is already logged here, so an out-of-range slot still shows in m_Calls but
        // leaves the assignments as they were.
        if (slot >= 0 && slot < 4)
            m_Assignments[slot] = pad;
    }
    int GetControllerAssignment(int slot) override { return slot >= 0 && slot < 4 ? m_Assignments[slot] : -1; }
    float GetPulse() override { return m_Pulse; }
    // The address of an int serves as a recognisable non-null handle for slot 4; it can be
    // compared with &m_MarkerRaster but is no raster to read from.
    void *GetOverlayImageRaster(int slot) override { return slot == 4 ? (void *)&m_MarkerRaster : nullptr; }
    // A camera that only moves points by m_ViewOffset.
    bool TransformToView(const float in[3], float out[3]) override
    {
        // The output is written even when m_HasCamera is false, so only the return value tells the
        // two cases apart.
        for (int i = 0; i < 3; ++i)
            out[i] = in[i] + m_ViewOffset[i];
        return m_HasCamera;
    }
    int GetMatchOverState() override { return m_MatchOver; }
    IMenuPlayerCharacter *CreateMenuPlayerCharacter() override
    {
        // Checked first because calling an empty std::function throws; with no factory set the
        // screen gets null.
        return m_MakeCharacter ? m_MakeCharacter() : nullptr;
    }
    CPad *GetPad(int n) override { return n >= 0 && n < 4 ? m_Pads[n].get() : nullptr; }
    bool IsPadReady(int n) override { return n >= 0 && n < 4 && m_Ready[n]; }
    void SetPadControlConfig(int pad, int config) override
    {
        m_Calls.push_back("config " + std::to_string(pad) + " " + std::to_string(config));
        // Logs first, then passes the setting on to the real pad, if the number names one.
        if (CPad *p = GetPad(pad))
            p->SetControlConfig(config);
    }
    bool IsMetric() override { return m_Metric; }
    int GetGameMode() override { return m_GameMode; }
    int GetDifficulty() override { return m_Difficulty; }
    int GetSetsPerMatch() override { return m_Sets; }
    bool IsDoubles() override { return m_Doubles; }
    int GetServingTeam() override { return m_ServingTeam; }
    int GetServerIndex() override { return m_ServerIndex; }
    const char *GetTeamDisplayName(int team) override { return team == 0 ? "Team A" : "Team B"; }
    int GetCurrentSet() override { return m_CurrentSet; }
    // The mask keeps the index at 0 or 1 whatever team is passed.
    int GetGames(int team) override { return m_Games[team & 1]; }
    int GetGamesInSet(int set, int team) override
    {
        return set >= 0 && set < 5 ? m_SetGames[set][team & 1] : 0;
    }
    const char *GetPoints(int team) override { return team == 0 ? "15" : "40"; }
    IMenuMatchPlayer *GetPlayer(int team, int index) override
    {
        // Two slots per team: team 1, index 0 is slot 2. The slot must also be switched on in
        // m_HasPlayer, which starts all false, so no player is found until a test enables one.
        const int slot = team * 2 + index;
        return slot >= 0 && slot < 4 && m_HasPlayer[slot] ? &m_Players[slot] : nullptr;
    }

    std::vector<CPlayerInfo> m_Roster;
    std::unique_ptr<CPad> m_Pads[4];
    bool m_Ready[4] = {};
    int m_Assignments[4] = {0, -1, -1, -1};
    std::vector<std::string> m_Calls;
    std::function<IMenuPlayerCharacter *()> m_MakeCharacter;
    float m_Pulse = 0.5f;
    int m_MarkerRaster = 0;
    bool m_HasCamera = true;
    float m_ViewOffset[3] = {0.0f, 0.0f, 0.0f};
    int m_MatchOver = 0;
    bool m_Metric = true;
    int m_GameMode = 0;
    int m_Difficulty = 2;
    int m_Sets = 3;
    bool m_Doubles = false;
    int m_ServingTeam = 0;
    int m_ServerIndex = 0;
    int m_CurrentSet = 0;
    int m_Games[2] = {};
    int m_SetGames[5][2] = {};
    FakeMatchPlayer m_Players[4];
    bool m_HasPlayer[4] = {};
};
