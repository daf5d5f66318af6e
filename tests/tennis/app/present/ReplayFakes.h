// A recorded point for the replay director: a ball and characters whose
// recordings start at set times, camera definitions, and a log of what was
// closed, reopened and requested.
#pragma once

#include "CameraDef.h"
#include "CourtLines.h"
#include "ReplayHost.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Plays the recorded point for the replay director and counts what is done to each recording.
// Players and officials share one numbering, so a single character number indexes the start times,
// seek times and counters alike. The test sets the start times, the ball's state and the yes or no
// answers, runs the director, then reads the counters and logs. Requests such as a fade or a split
// screen are only counted, never acted on. SetCamera both logs the name and selects the definition
// that later calls get back.
struct FakeReplayHost : CReplayHost {
    // Characters 0..3 are the players, 4.. the officials.
    static constexpr int kOfficials = 15;
    float characterStart[4 + kOfficials] = {};
    // Has no initialiser here: the constructor fills it before a test can read it.
    bool present[4 + kOfficials];
    int finished[4 + kOfficials] = {};
    int begun[4 + kOfficials] = {};
    int reopened[4 + kOfficials] = {};
    int ended[4 + kOfficials] = {};
    float seekTime[4 + kOfficials];
    float ballStart = 0.0f;
    // Stays at -1 until a seek, which tells a ball never sought from one sought to time 0.
    float ballSeek = -1.0f;
    // Closings and reopenings are counted apart, so a test can compare the two after a replay.
    int ballEnds = 0, ballReopened = 0;
    float gameTime = 10.0f;
    RwV3d ballPosition = {0, 1.5f, 0};
    RwV3d ballVelocity = {0, 0, 0};
    RwV3d matchBall = {2.0f, 0.0f, -5.0f};
    bool floorCollision = false;
    // Set to false to make ProcessBallReplay answer that the ball's recording has run out.
    bool dataLeft = true;
    // The officials on the ground: a ball boy behind a baseline, one at the net.
    // Two ball boys (a corner behind a baseline, beside the net) and a line
    // judge behind the other baseline, on the ground.
    RwV3d officials[3] = {{-5.0f, 0.0f, -13.0f}, {5.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 13.5f}};
    unsigned int shotFlags = 0;
    bool shotTimesFound = true;
    // FindReplayShotTimes copies these out whether or not shotTimesFound is true, so callers must
    // look at its return value.
    CReplayShotTimes shotTimes = {8.0f, 9.0f, 8.5f};
    bool endsChanged = false;
    bool matchOver = false;
    bool paused = false;
    bool button = false;
    int replayRequests = 0, exitRequests = 0, splitRequests = 0, skips = 0, fades = 0, winnerState = 0;
    // One row for each event in the order team, code, delay, y, hold. The two integers become
    // floats so that a row fits one vector.
    std::vector<std::vector<float>> events;
    // One entry for each HUD update, so the size gives the number of updates and the values their
    // time steps.
    std::vector<float> hudSteps;
    std::map<std::string, std::unique_ptr<CCameraDef>> defs;
    // Points into defs without owning, and is null before the first switch or after a switch to an
    // unknown name.
    CCameraDef *current = nullptr;
    std::vector<std::string> switches;
    int stack = 0;
    int pops = 0;

    FakeReplayHost()
    {
        for (bool &p : present)
            p = true;
        // Needs a loop, since an initialiser of {-1.0f} would set only the first element and leave
        // the rest at zero, which is a valid time.
        for (float &t : seekTime)
            t = -1.0f;
        // Only these two names are found, and the match is exact, including case and the space.
        for (const char *name : {"CINEMATIC1", "Replay Cam"}) {
            auto def = std::make_unique<CCameraDef>(RwV3d{0, 0, 0});
            def->SetName(name);
            defs[name] = std::move(def);
        }
    }

    bool HasMatchBall() override { return true; }
    void RecordEndOfBallReplay() override { ++ballEnds; }
    void TakeBallRecorder() override {}
    float GetBallReplayStartTime() override { return ballStart; }
    void SeekBallReplay(float t) override { ballSeek = t; }
    bool ProcessBallReplay(float) override { return dataLeft; }
    bool BallReplayHasFloorCollision(float) override { return floorCollision; }
    // Gives the distance along the ground to the nearest of the three officials. From the default
    // match ball at x 2, z -5 they are about 10.6, 6.7 and 18.5 away, so the answer is about 6.7.
    float GetOfficialDistance(const RwV3d &at) override
    {
        // Starts far beyond the size of the court, so the first official measured replaces it.
        float nearest = 1.0e6f;
        for (const RwV3d &official : officials) {
            const float dx = at.x - official.x, dz = at.z - official.z;
            nearest = std::fmin(nearest, std::sqrt(dx * dx + dz * dz));
        }
        return nearest;
    }
    RwV3d GetReplayBallVelocity() override { return ballVelocity; }
    RwV3d GetReplayBallPosition() override { return ballPosition; }
    RwV3d GetMatchBallPosition() override { return matchBall; }
    void RemoveBallEndOfReplay() override { ++ballReopened; }

    int GetPlayerCharacter(int slot) override { return present[slot] ? slot : -1; }
    // Counts the places and not the people: an official marked not present still counts, and
    // GetOfficialCharacter gives -1 for it.
    int CountOfficials() override { return kOfficials; }
    // Officials follow the four players, so official 0 is character 4 and official 14 is character
    // 18.
    int GetOfficialCharacter(int i) override { return present[4 + i] ? 4 + i : -1; }
    // The character number indexes the array unchecked, here and in the calls below, so the -1 of
    // an absent character must be filtered out before.
    void FinishReplayRecording(int c) override { ++finished[c]; }
    void BeginCharacterReplay(int c) override { ++begun[c]; }
    float GetCharacterReplayStartTime(int c) override { return characterStart[c]; }
    void SeekCharacterReplay(int c, float t) override { seekTime[c] = t; }
    // Answers true whatever the time, so only the ball's answer can change through dataLeft.
    bool UpdateCharacterReplay(int, float) override { return true; }
    void EndCharacterReplay(int c) override { ++ended[c]; }
    void RemoveCharacterEndOfReplay(int c) override { ++reopened[c]; }
    void UpdateCharacterShadows(int) override {}
    void SetPlayerDetailLevel(int, int) override {}

    unsigned int GetLastShotFlags() override { return shotFlags; }
    int GetLastHitter() override { return 1; }
    int GetPlayerIndex(int slot) override { return slot; }
    float GetCourtEndAngle(int) override { return 180.0f; }
    RwV3d GetFramePosition(int) override { return {1.0f, 0.0f, 10.0f}; }
    bool FindReplayShotTimes(int, unsigned int, CReplayShotTimes *t) override
    {
        *t = shotTimes;
        return shotTimesFound;
    }
    bool HaveEndsChanged() override { return endsChanged; }
    bool IsTieBreak() override { return false; }
    void SetWinnerState(int state) override { winnerState = state; }
    void SkipToGame() override { ++skips; }

    void ClearMarks() override {}
    void BuildNetMesh() override {}
    void UpdateNet(float) override {}
    float GetCourtWidth() override { return 20.0f; }
    float GetCourtLength() override { return 36.0f; }
    float GetBaselineZ() override { return COURT_BASELINE_Z; }
    float GetReplayCameraHeight() override { return 3.0f; }

    void SetCurrentView(int) override {}
    void ProcessCamera(float) override {}
    // Logs the name before looking it up, so a switch to a missing camera appears in the list
    // while current becomes null.
    void SetCamera(const char *name) override
    {
        switches.push_back(name);
        current = FindCameraDef(name);
    }
    CCameraDef *FindCameraDef(const char *name) override
    {
        auto it = defs.find(name);
        return it == defs.end() ? nullptr : it->second.get();
    }
    CCameraDef *GetCurrentCameraDef() override { return current; }
    void PushCamera() override { ++stack; }
    int PopCamera(bool) override
    {
        // Counts the call even when the stack is empty, so pops can exceed the number of pushes.
        ++pops;
        return stack > 0 ? stack-- : 0;
    }
    int GetCurrentCameraMode() override { return 0; }
    void SelectDefaultCamera() override {}

    float GetGameTime() override { return gameTime; }
    float GetReplayBlend() override { return 0.5f; }
    bool IsPaused() override { return paused; }
    bool IsMenuFinished() override { return false; }
    void Resume() override {}
    void UpdateMenus(float) override {}
    void UpdateSound(float) override {}
    bool AnyButtonPressed() override { return button; }
    void RequestReplay() override { ++replayRequests; }
    void RequestExitReplay() override { ++exitRequests; }
    void RecordMatchEvent(int team, int code, float delay, float y, float hold) override
    {
        events.push_back({(float)team, (float)code, delay, y, hold});
    }
    void RequestSplitScreen() override { ++splitRequests; }
    bool IsMatchOver() override { return matchOver; }
    void StartFadeOut() override { ++fades; }
    void UpdateHUD(float dt) override { hudSteps.push_back(dt); }
};
