// Recording stand-in for a team's player: position, name, controller and
// receiving side are settable; every call the team makes is kept in order
// as a short text ("serve", "receive 1", "net 0", "end 1", ...).
#pragma once

#include "TeamPlayer.h"

#include <string>
#include <vector>

// Plays the part of a player for a team under test: orders to act become short texts in one
// ordered list, and questions are answered from public fields. Setters for the team, ball,
// opponent and receiving side only store their value and leave no text. Orders do not change the
// state that the questions report, so a test moves the player or flips its flags itself between
// calls.
class FakeTeamPlayer : public CTeamPlayer {
public:
    FakeTeamPlayer(int number = 0, const char *name = "P", bool computer = false) : m_Number(number), m_Name(name), m_Computer(computer) {}

    void SetTeam(CTeam *team) override { m_Team = team; }
    int GetPlayerNumber() const override { return m_Number; }
    bool IsComputer() const override { return m_Computer; }
    const char *GetName() const override { return m_Name.c_str(); }
    const char *GetControllerLabel() const override { return m_Label.c_str(); }
    RwV3d GetPosition() const override { return m_Position; }
    int GetReceivingSide() const override { return m_ReceivingSide; }
    void SetReceivingSide(int side) override { m_ReceivingSide = side; }

    void SetCourtEnd(int end) override { Add("end " + std::to_string(end)); }
    // Worded differently from SetCourtEnd so that a test can tell which of the two the team chose.
    void SetCourtEndQuietly(int end) override { Add("quiet end " + std::to_string(end)); }
    // The ball, like the team and opponent, is kept as a plain pointer that this class never
    // deletes.
    void SetActiveBall(CBall *ball) override { m_Ball = ball; }
    void SetCameraFacing(bool facing) override { Add(facing ? "facing 1" : "facing 0"); }
    void GetReadyToServe(int side) override { Add("ready serve " + std::to_string(side)); }
    void GetReadyToReceive(int side) override { Add("receive " + std::to_string(side)); }
    void GetReadyToReceiveAtNet(int side) override { Add("net " + std::to_string(side)); }
    void Serve() override { Add("serve"); }
    void EnterRally() override { Add("rally"); }
    void SkipToGame() override { Add("skip"); }
    void ResetForPoint() override { Add("reset"); }
    void BallIsOutOfPlay() override { Add("out of play"); }
    void BallHasBeenLaunched() override { Add("launched"); }
    // std::to_string writes six decimals, so RunTo(1.5f, -3.0f) is recorded as "run 1.500000
    // -3.000000".
    void RunTo(float x, float z) override { Add("run " + std::to_string(x) + " " + std::to_string(z)); }
    void SetOpponent(CTeamPlayer *opponent) override { m_Opponent = opponent; }
    // The elapsed time is dropped, so steps of different lengths leave the same text.
    void Process(float) override { Add("process"); }
    void SelectPerfectShot() override { Add("select shot"); }
    // The positioning step.
    void ResolveCollisions() override { Add("position"); }
    void LetBallGo() override { Add("let go"); }
    bool IsWaitingToServe() const override { return m_WaitingToServe; }
    void StartBouncingBall() override { Add("bounce ball"); }
    bool IsRunning() const override { return m_Running; }
    // Leaves m_Running as it was, so IsRunning keeps answering true until the test clears the
    // flag, which lets a test hold the player in the middle of stopping.
    void StopRunning() override { Add("stopping"); }
    // Stands where it is unless a test moved its ready spot.
    RwV3d GetStandingPosition() const override { return m_HasStanding ? m_Standing : m_Position; }
    // The screen is the court seen from above: 20 pixels a metre about (320, 224).
    bool GetScreenPos(const RwV3d &offset, float *x, float *y) const override
    {
        *x = 320.0f + (m_Position.x + offset.x) * 20.0f;
        *y = 224.0f + (m_Position.z + offset.z) * 20.0f - (m_Position.y + offset.y) * 20.0f;
        // Every point counts as on screen, however far out it lies. Height moves a point up the
        // screen: position (1, 0, 2) with offset (0, 1, 0) gives x = 320 + 20 = 340 and y = 224 +
        // 40 - 20 = 244.
        return true;
    }

    void Add(std::string call) { m_Calls.push_back(std::move(call)); }

    int m_Number;
    std::string m_Name;
    bool m_Computer;
    std::string m_Label = "1P";
    RwV3d m_Position = {0.0f, 0.0f, 0.0f};
    // Stays -1 until the team or the test chooses a side.
    int m_ReceivingSide = -1;
    CTeam *m_Team = nullptr;
    CBall *m_Ball = nullptr;
    CTeamPlayer *m_Opponent = nullptr;
    bool m_WaitingToServe = false;
    bool m_Running = false;
    // Must be set along with m_Standing, otherwise the standing position follows m_Position.
    bool m_HasStanding = false;
    RwV3d m_Standing = {0.0f, 0.0f, 0.0f};
    std::vector<std::string> m_Calls;
};
