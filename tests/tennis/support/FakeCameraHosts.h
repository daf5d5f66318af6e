// Recording stand-ins for what the cameras ask of the match, the court and the
// application: a game state with players and a ball placed by the test, a
// court with a centre and an umpire, and an application that records every
// call the cameras make (menu variables, fades, view players, events).
#pragma once

#include "CameraHost.h"

#include <string>
#include <vector>

// Puts a test in control of what camera code sees, and keeps what that code asks for. The test
// writes public fields such as the ball, the players and the screen size, and the getters answer
// from them at the moment of the call. Requests going the other way end up in counters, in lists
// or as lines of text in m_Calls, in call order. The court and the application hold separate
// m_Calls lists, so order can be compared within one object but not between the two. Player
// pointers are borrowed, so the test must keep its players alive while the game or the application
// refers to them.
class FakeCameraPlayer : public ICameraPlayer {
public:
    FakeCameraPlayer(const char *name, RwV3d head) : m_Name(name), m_Head(head)
    {
        m_Frame = RwMatrix{};
        // The axes form an identity basis, so the player stands unrotated and a test can work out
        // offsets from world axes.
        m_Frame.right = {1, 0, 0};
        m_Frame.up = {0, 1, 0};
        m_Frame.at = {0, 0, 1};
        // The frame sits on the ground under the head: a head at (2, 1.8, 5) gives a frame at (2,
        // 0, 5). This is worked out once, so changing m_Head later does not move m_Frame.
        m_Frame.pos = {head.x, 0, head.z};
    }
    RwV3d GetHeadPos() const override { return m_Head; }
    RwMatrix GetFrameMatrix() const override { return m_Frame; }
    // The pointer belongs to m_Name and stays good only while that string is unchanged and the
    // player exists.
    const char *GetName() const override { return m_Name.c_str(); }

    std::string m_Name;
    RwV3d m_Head;
    RwMatrix m_Frame;
};

class FakeCameraGame : public ICameraGame {
public:
    bool IsSingles() override { return m_Singles; }
    bool IsGameOnscreen() override { return m_Onscreen; }
    bool GetBallPosition(RwV3d *out) override
    {
        // With no ball, *out is left untouched, so callers must test the result before using the
        // position.
        if (!m_HasBall)
            return false;
        *out = m_Ball;
        return true;
    }
    ICameraPlayer *GetPlayer(int team, int index) override
    {
        // Out-of-range numbers give null, and so does a valid slot the test has not filled.
        return team >= 0 && team < 2 && index >= 0 && index < 2 ? m_Players[team][index] : nullptr;
    }
    ICameraPlayer *GetPlayerByIndex(int index) override
    {
        if (index < 0 || index > 3)
            return nullptr;
        // In singles the index is the team number: 1 gives m_Players[1][0], while 2 and 3 give
        // null.
        if (m_Singles)
            return index < 2 ? m_Players[index][0] : nullptr;
        // In doubles the index runs through team 0 first, then team 1: index 2 is team 1 player 0,
        // index 3 is team 1 player 1.
        return m_Players[index / 2][index % 2];
    }
    int GetWinningTeam() override { return m_WinningTeam; }
    // m_FirstServer must be 0 or 1 for the subtraction to give the other team: with 1, asking for
    // 0 returns 1 and asking for 1 returns 0.
    int GetServeOrderTeam(int which) override { return which == 0 ? m_FirstServer : 1 - m_FirstServer; }
    void GetPerfectCameraPosition(int mode, float *x, float *y, float *z, float *fov, float *extra) override
    {
        // Recorded before the switch is looked at, so a test sees the request even when no
        // placement is given.
        m_PerfectModes.push_back(mode);
        // A mode the game state has no placement for leaves the outputs as they are.
        if (m_PerfectAnswers)
            *x = m_Perfect.x, *y = m_Perfect.y, *z = m_Perfect.z, *fov = m_PerfectFOV, *extra = m_PerfectExtra;
    }
    void SkipToGame() override { m_Skips++; }
    void SetMenuPageShown(bool shown) override { m_MenuPageShown = shown; }

    bool m_Singles = true;
    bool m_PerfectAnswers = true;
    bool m_Onscreen = false;
    bool m_HasBall = false;
    RwV3d m_Ball{};
    // Null until the test fills them; indexed by team, then by player within the team.
    ICameraPlayer *m_Players[2][2] = {};
    int m_WinningTeam = 0;
    int m_FirstServer = 0;
    RwV3d m_Perfect{0, 5, -20};
    float m_PerfectFOV = 0.5f;
    float m_PerfectExtra = 0.0f;
    std::vector<int> m_PerfectModes;
    int m_Skips = 0;
    bool m_MenuPageShown = false;
};

class FakeCameraCourt : public ICameraCourt {
public:
    RwRGBA GetClearColour() override { return m_Clear; }
    RwV3d GetCentre() override { return m_Centre; }
    bool GetUmpirePosition(RwV3d *out) override
    {
        if (!m_HasUmpire)
            return false;
        *out = m_Umpire;
        return true;
    }
    // Keeps a copy of the latest name only; earlier ones are overwritten and nothing goes into
    // m_Calls.
    void SetStartCamera(const char *name) override { m_StartCamera = name; }
    void RotateModel(const char *name, int axis, float amount) override { Log("Rotate", name, axis, amount); }
    void MoveModel(const char *name, int axis, float amount) override { Log("Move", name, axis, amount); }
    // Uses Log's default arguments, so the line is the bare word with no name or numbers.
    void SetPlayersVisible(bool on) override { Log(on ? "ShowPlayers" : "HidePlayers"); }
    void EnableLineJudges(int side) override { m_Calls.push_back("EnableLineJudges " + std::to_string(side)); }
    void DisableLineJudges(int side) override { m_Calls.push_back("DisableLineJudges " + std::to_string(side)); }
    void EnableBallBoy(int n) override { m_Calls.push_back("EnableBallBoy " + std::to_string(n)); }
    void DisableBallBoy(int n) override { m_Calls.push_back("DisableBallBoy " + std::to_string(n)); }
    void EnableDff(const char *name) override { Log("EnableDff", name); }
    void DisableDff(const char *name) override { Log("DisableDff", name); }

    // "<what>[ <name>][ <axis> <amount>]"
    void Log(const char *what, const char *name = "", int axis = -1, float amount = 0.0f)
    {
        std::string line = what;
        // The first character is read directly, so name must not be null; an empty string means no
        // name.
        if (name[0] != '\0')
            line += std::string(" ") + name;
        // The default axis of -1 leaves both numbers out. The amount is cut toward zero: "Rotate"
        // on "door" with axis 1 and 2.75 becomes "Rotate door 1 2", so tests cannot tell apart
        // amounts that differ only in the fraction.
        if (axis >= 0)
            line += " " + std::to_string(axis) + " " + std::to_string((int)amount);
        m_Calls.push_back(line);
    }

    RwRGBA m_Clear{10, 20, 30, 255};
    RwV3d m_Centre{};
    bool m_HasUmpire = false;
    RwV3d m_Umpire{};
    std::string m_StartCamera;
    std::vector<std::string> m_Calls;
};

class FakeCameraApp : public ICameraApp {
public:
    int GetScreenWidth() override { return m_Width; }
    int GetScreenHeight() override { return m_Height; }
    int ShowRaster(RwCamera *camera) override
    {
        m_Shown.push_back(camera);
        return 1;
    }
    // The view indexes a six-entry array directly, so it must lie between 0 and 5.
    void SetViewPlayer(int view, ICameraPlayer *player) override { m_ViewPlayers[view] = player; }
    ICameraPlayer *GetViewPlayer(int view) override { return m_ViewPlayers[view]; }
    bool IsReplaying() override { return m_Replaying; }
    bool GetReplayBallPosition(RwV3d *out) override
    {
        *out = m_ReplayBall;
        return true;
    }
    void StartFadeOut() override { m_FadeOuts++; }
    // Position and distance are dropped; a test can only check how often this was asked.
    void SetupPlayerDetailLevels(const RwV3d &, float) override { m_DetailUpdates++; }
    int CountAssignedControllers() override { return m_Controllers; }
    // The same answer goes to whichever control is asked about.
    bool CameraControlPressed(int) override { return m_ButtonDown; }
    void ShowPlayerCaptions(bool on) override { m_Calls.push_back(on ? "ShowPlayerCaptions" : "HidePlayerCaptions"); }
    void ShowOverlays(bool on) override { m_Calls.push_back(on ? "ShowOverlays" : "HideOverlays"); }
    void ShowReplayIcon(bool on) override { m_Calls.push_back(on ? "ShowReplayIcon" : "HideReplayIcon"); }
    void SetMenuVariable(const char *name, int value) override
    {
        // Gives lines such as "page=3", with no spaces around the sign.
        m_Calls.push_back(std::string(name) + "=" + std::to_string(value));
    }
    void GotoMenu(const char *page) override { m_Calls.push_back(std::string("GotoMenu ") + page); }
    void EndMenu() override { m_Calls.push_back("EndMenu"); }

    int m_Width = 640, m_Height = 448;
    std::vector<RwCamera *> m_Shown;
    ICameraPlayer *m_ViewPlayers[6] = {};
    bool m_Replaying = false;
    RwV3d m_ReplayBall{};
    int m_FadeOuts = 0;
    int m_DetailUpdates = 0;
    int m_Controllers = 1;
    bool m_ButtonDown = false;
    std::vector<std::string> m_Calls;
};
