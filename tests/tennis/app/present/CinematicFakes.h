// A match for the cinematic director: players in fixed places, the camera
// definitions it asks for, and a record of the camera switches and views.
#pragma once

#include "CameraDef.h"
#include "CinematicHost.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Answers the cinematic director's questions from plain fields that a test fills in beforehand,
// and keeps what the director does for the test to check afterwards. Camera switches land in one
// list, each stamped with the view selected last, so SetCurrentView has to come before SetCamera
// for the pair to be right. Camera definitions are real objects owned by the host, so the
// director's changes to them can be read back by name. Player positions work the same way: the
// director moves a player and later reads, its own or the test's, see the new place.
struct CameraSwitch {
    int view;
    std::string name;
    bool operator==(const CameraSwitch &) const = default;
};

struct FakeCinematicHost : CCinematicHost {
    // Owns the definitions. A test erases an entry to play a court without that camera, and raw
    // pointers handed out earlier for it are then dangling.
    std::map<std::string, std::unique_ptr<CCameraDef>> defs;
    std::vector<CameraSwitch> switches;
    std::vector<int> rendered;
    int view = 0;
    // One slot for each view 0 to 4, with -1 until a player is set. The accessors don't check the
    // index.
    int viewPlayer[5] = {-1, -1, -1, -1, -1};
    int endScene = 0;
    int winningTeam = 0;
    int gameMode = 0;
    bool singles = true;
    bool endsChanged = false;
    bool secondBoard = false;
    float mood = 0.0f;
    float sequenceSpeed = 1.0f;
    float cameraFade = -1.0f;          // GetCameraFadeTimeLeft's answer
    std::map<int, float> sceneEnds;    // GetSceneEndTimeLeft's answers by player (else -1)
    int endRequests = 0;
    int stack = 0;
    // Even players start at z -11 and odd ones at z 11. Partners stand one unit apart in x, so 0
    // and 2 share an end as they share a team.
    RwV3d positions[4] = {{0, 0, -11}, {0, 0, 11}, {1, 0, -11}, {1, 0, 11}};
    bool human[4] = {true, false, false, false};
    int trophyHolder = -1;

    // Gives each camera the same origin and a near clip of 1, so a test that finds another
    // position or clip knows the director set it.
    FakeCinematicHost()
    {
        for (const char *name : {"CINEMATIC1", "CINEMATIC2", "WINNINGCAM", "SCORECAM", "UMPIRECAM", "TESTCAM0",
                                 "TESTCAM1", "TESTCAM2", "TESTCAM3", "TESTCAM4", "TESTCAM5", "TESTCAM6", "TESTCAM7",
                                 "TESTCAM8"}) {
            auto def = std::make_unique<CCameraDef>(RwV3d{0, 0, 0});
            def->SetName(name);
            def->SetClip(1.0f, 500.0f);
            defs[name] = std::move(def);
        }
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const CameraSwitch &s : switches)
            names.push_back(s.name);
        return names;
    }

    void SetCurrentView(int v) override { view = v; }
    void ClearToColour(int, int, int) override {}
    void ProcessCamera(float) override {}
    void ProcessAsCut() override {}
    void SetCamera(const char *name) override { switches.push_back({view, name}); }
    float GetCameraFadeTimeLeft() override { return cameraFade; }
    CCameraDef *FindCameraDef(const char *name) override
    {
        auto it = defs.find(name);
        // Uses the iterator from find, as defs[name] would add an empty entry for an unknown
        // camera.
        return it == defs.end() ? nullptr : it->second.get();
    }
    void PushCamera() override { ++stack; }
    // Returns the depth before the pop and stops at zero: after one push the first pop gives 1 and
    // the next gives 0.
    int PopCamera(bool) override { return stack > 0 ? stack-- : 0; }
    int GetCurrentCameraMode() override { return 0; }
    void SelectDefaultCamera() override {}

    int GetEndOfMatchScene() override { return endScene; }
    void SetEndOfMatchScene(int scene) override { endScene = scene; }
    int GetWinningTeam() override { return winningTeam; }
    int GetGameMode() override { return gameMode; }
    int GetArcadeRound() override { return 5; }
    bool IsSingles() override { return singles; }
    // Singles has indices 0 and 1 only, so 2 gives -1 there but player 2 in doubles.
    int GetPlayerByIndex(int i) override { return i < (singles ? 2 : 4) ? i : -1; }
    // Singles: player 0 team 0, player 1 team 1; doubles: 0 and 2 team 0, 1 and 3 team 1.
    int GetPlayer(int team, int index) override { return singles ? (index == 0 ? team : -1) : team + 2 * index; }
    bool HaveEndsChanged() override { return endsChanged; }
    bool IsTieBreak() override { return false; }
    int GetServingTeam() override { return 0; }
    int GetServiceSide() override { return 0; }
    int GetServeOrderTeam(int) override { return 0; }
    void OnCrowdEvent(int) override {}
    void SkipToGame() override {}

    int GetTeam(int p) override { return p & 1; }
    bool IsHuman(int p) override { return human[p]; }
    // Flipping bit 1 pairs 0 with 2 and 1 with 3, both ways round, and keeps the team bit as it
    // was.
    int GetPartner(int p) override { return singles ? -1 : p ^ 2; }
    int GetPlayerNumber(int p) override { return p; }
    // The end follows the player's number alone, and setting endsChanged doesn't swap it.
    int GetCourtEnd(int p) override { return p & 1; }
    RwV3d GetPosition(int p) override { return positions[p]; }
    void SetPosition(int p, float x, float y, float z) override { positions[p] = {x, y, z}; }
    RwV3d GetFramePosition(int p) override { return positions[p]; }
    // The head is at 1.7 whatever height is stored for the player; only x and z follow the
    // position.
    RwV3d GetHeadPos(int p) override { return {positions[p].x, 1.7f, positions[p].z}; }
    float GetTargetRotation(int) override { return 0.0f; }
    void SetCurrentRotation(int, float) override {}
    void SetTargetRotation(int, float) override {}
    void SetDirection(int, float) override {}
    void ClearDoneCalculation(int) override {}
    void SetDoneCalculation(int) override {}
    bool HoldTrophy(int p) override
    {
        trophyHolder = p;
        return true;
    }
    // Only a call with play set gets the test's speed; the others get 1.0.
    float ChooseCinematicSequence(int, int, bool play) override { return play ? sequenceSpeed : 1.0f; }
    float GetSceneEndTimeLeft(int p) override
    {
        auto it = sceneEnds.find(p);
        return it == sceneEnds.end() ? -1.0f : it->second;
    }
    float GetPlayerMood(int) override { return mood; }
    void OnCinematicEnd() override {}

    void LineJudgesSit() override {}
    bool StandLineJudge(int, float, float) override { return true; }
    void SetBallBoysHidden(bool) override {}
    RwV3d GetPlayerChairs() override { return {6.0f, 0.0f, 2.0f}; }
    bool HasSecondBoard() override { return secondBoard; }
    void UpdateScene(float) override {}

    void SetViewPlayer(int v, int p) override { viewPlayer[v] = p; }
    int GetViewPlayer(int v) override { return viewPlayer[v]; }
    void RenderScene(int v) override { rendered.push_back(v); }
    void RequestEndSplitScreen() override { ++endRequests; }
    void UpdateHUD(float) override {}
    int GetMatchOverState() override { return 0; }
    bool IsExitRequested() override { return false; }
    void StartFadeOut() override {}
};
