// The engine and the arena of a headless match. The engine runs on the
// Direct3D 8 stand-in's null device (a virtual window, the real driver,
// world and skin pipelines; nothing is presented) and reads from the built
// DATAPC.PAK; the officials' character files are read once. Each match loads
// the demo hard court BRITAIN into gc_Court in its singles or doubles form,
// with its umpire, line judges and ball boys, builds the net and its posts,
// gives the ball the net and the court (CCourtBallArena) and answers the
// court's questions about the match (the officials watch the match ball).
// Each frame the court is updated as the game updates it; sounds go to
// gc_Sound, whose back end only records what it was asked to play. A court
// may stay loaded for the next match of the same form (the fuzz target plays
// thousands of short matches): Bind gives it the new match and ball, with a
// new net, its officials at home and its marks and crowd reaction cleared.
// The officials' idle timers and poses cannot be set back, so on a court
// bound again they stand still at home (no updates, the idle timers set
// alike at each bind), and a match plays the same whatever matches the court
// saw before.
#pragma once

#include "CourtBallArena.h"
#include "CourtBallView.h"
#include "CourtMatch.h"
#include "Net.h"
#include "NetCourtHost.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class CBall;
class CGameState;
class CNetBallLink;
class RecordingSoundBackEnd;

// Starts the engine on the null device, opens the archive (nullptr: the built
// game folder's DATAPC.PAK), installs the recording sound back end and reads
// the officials' files; false with the reason when a step fails.
bool StartHeadlessEngine(const char *pak, std::string *error);

// The samples gc_Sound played since the last call, by sample id; the record is emptied.
std::map<int, int> TakeHeadlessSamples();

class CHeadlessCourt : public ICourtMatch {
public:
    CHeadlessCourt(CGameState &match, CBall &ball, const int &frames);
    CHeadlessCourt(); // bound later
    ~CHeadlessCourt() override;
    CHeadlessCourt(const CHeadlessCourt &) = delete;
    CHeadlessCourt &operator=(const CHeadlessCourt &) = delete;

    // Loads the arena for a singles or doubles match; false when it did not load.
    bool Load(bool singles);
    // True when the arena is loaded in the given form.
    bool IsLoaded(bool singles) const { return m_Loaded && m_LoadedOk && m_Singles == singles; }
    // The loaded arena for another match and ball: the ball gets a new net and
    // the arena, the officials go home and stay still, marks, scuffs and the
    // crowd's reaction are cleared.
    void Bind(CGameState &match, CBall &ball, const int &frames);
    // The match's ball leaves the net and the arena; the arena stays loaded.
    void Unbind();
    // The court's frame after the teams': crowd, marks and effects, officials (unless still), net.
    void Update(float dt);
    // A ball boy sent for the match ball; false when none went.
    bool SendBallBoy();
    // Both posts of the net stand in the court's collision cylinders.
    bool ArePostsInCollisionSet();

    // ICourtMatch.
    bool IsSinglesMatch() override;
    bool IsDoubles() override { return !IsSinglesMatch(); }
    int GetCourtIndex() override;
    double GetGameTime() override;
    ICourtBall *GetBall() override { return &m_BallView; }
    ICourtBall *GetWatchedBall() override { return &m_BallView; }
    bool IsGameOnscreen() override { return true; }
    // No call-outs, split screen or spare flag; every official shown.
    void RecordMatchEvent(int, int, int, float, int, int, float) override {}
    bool IsSplitScreen() override { return false; }
    bool GetSpareFlag() override { return false; }
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }

private:
    void Unload();

    CGameState *m_Match = nullptr;
    CBall *m_Ball = nullptr;
    const int *m_Frames = nullptr;
    CCourtBallView m_BallView; // the match ball as the officials see it
    CCourtBallArena m_Arena;
    // The net of a match: shown, its models drawn in doubles.
    class CMatchNetHost : public CNetCourtHost {
    public:
        bool IsNetHidden() override { return false; }
        bool IsModelNetOn() override { return true; }
    };
    CMatchNetHost m_NetHost;
    std::optional<CNet> m_Net;
    CNet *m_pNet = nullptr; // m_Net's, once made
    std::unique_ptr<CNetBallLink> m_pNetLink;
    RpClump *m_NetModels[2] = {}; // the net's models kept in the model cache (Load)
    bool m_Loaded = false;   // Load ran (Unload has work to do)
    bool m_LoadedOk = false; // and the arena loaded
    bool m_Singles = true;
    bool m_OfficialsStill = false; // bound again: the officials are not updated
    bool m_BallBoysAtRest = false; // as their last reset left them: none sent or updated since
};
