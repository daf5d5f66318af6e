// What the replay director works with: the match ball and the replay ball,
// the recorded characters (players 0..3 by slot, officials from 100 on in the
// court's order: umpire, line judges, ball boys), the court, the net, the
// camera system and the application.
#include "TennisAppPresent.h"

#include "AnimCharReplayRing.h"
#include "Ball.h"
#include "BallBoy.h"
#include "Camera.h"
#include "Court.h"
#include "CourtLines.h"
#include "GameState.h"
#include "LineJudge.h"
#include "MenuScriptHandler.h"
#include "Net.h"
#include "Official.h"
#include "Player.h"
#include "SoundManager.h"
#include "TennisApp.h"

#include <algorithm>
#include <cmath>

// Declared outside the unnamed namespace on purpose: inside it, this would declare a different
// function, private to this file, and the call in AnyButtonPressed would not reach the shared one.
bool AnyEnabledPadButton(CTennisApp &app);

namespace {

// Keeps officials clear of the player slots: handles 4 to 99 name nobody. GetOfficialCharacter
// adds this base and Character takes it off, so both must use the same value.
constexpr int kOfficialBase = 100;
constexpr float kReplayBlend = 0.5f;

// Turns a handle back into a character, or null. Handle 2 is the player of slot 2 and 103 is
// official 3, while 7 gives 7 - 100 = -93 and so null. The -1 that stands for an absent character
// also ends as null, which the character methods below accept.
CAnimChar *Character(int handle)
{
    if (handle >= 0 && handle < 4)
        return FindSlotPlayer(handle);
    const int i = handle - kOfficialBase;
    return i >= 0 && i < gc_Court.GetOfficialCount() ? gc_Court.GetOfficial(i) : nullptr;
}

// Gives the origin when there is no ball, which can't be told from a ball lying there.
// HasMatchBall answers that question.
RwV3d BallPosition(CBall *ball)
{
    RwV3d p = {0.0f, 0.0f, 0.0f};
    if (ball != nullptr)
        ball->GetPositionXYZ(&p.x, &p.y, &p.z);
    return p;
}

// Recording goes on after the end marker the replay closed it with.
void ReopenCharacterRecording(CAnimChar *c)
{
    // Only a ring buffer has the end marker handled here. The cast gives null for a missing buffer
    // or one of another type, and such a character is left alone.
    auto *ring = c != nullptr ? dynamic_cast<CAnimCharReplayRing *>(c->GetReplayBuffer()) : nullptr;
    if (ring != nullptr)
        ring->GetReplay()->RemoveEndOfReplay();
}

// Turns the replay director's requests into calls on the game's objects. Balls, players, officials
// and the net are looked up at each request and tested for null, so a missing one makes the
// request do nothing or return a neutral value.
class CAppReplayHost : public CReplayHost {
public:
    explicit CAppReplayHost(CTennisApp &app) : m_App(app) {}

    // Not kept between calls, so if the game state changes its ball, the next request works with
    // the new one.
    CBall *MatchBall() { return gc_GameState.GetBall(); }
    CBall *ReplayBall() { return m_App.Present().GetReplayBall(); }

    // A replay needs both balls: the match ball supplies the recording and the replay ball plays
    // it.
    bool HasMatchBall() override { return MatchBall() != nullptr && ReplayBall() != nullptr; }
    void RecordEndOfBallReplay() override
    {
        if (CBall *ball = MatchBall())
            ball->RecordEndOfReplay();
    }
    void TakeBallRecorder() override
    {
        // Hands the match ball's recorder to the replay ball. The start time, seeking and stepping
        // below are asked of the replay ball, so this has to come before them.
        if (ReplayBall() != nullptr && MatchBall() != nullptr)
            ReplayBall()->SetReplay(MatchBall()->GetReplay());
    }
    float GetBallReplayStartTime() override { return ReplayBall() != nullptr ? ReplayBall()->GetReplayStartTime() : 0.0f; }
    void SeekBallReplay(float time) override
    {
        if (CBall *ball = ReplayBall())
            ball->SeekReplay(time);
    }
    bool ProcessBallReplay(float dt) override { return ReplayBall() != nullptr && ReplayBall()->ProcessReplay(dt); }
    float GetOfficialDistance(const RwV3d &at) override
    {
        // The answer when no official can be measured: a million units, far enough to pass any
        // test for a nearby official.
        float nearest = 1.0e6f;
        auto measure = [&](COfficial *official) {
            // A hidden official can't be in the way of a picture, and one without a frame has no
            // position, so neither counts.
            if (official == nullptr || official->IsHidden() || official->GetFrame() == nullptr)
                return;
            const RwV3d feet = RwFrameGetLTM(official->GetFrame())->pos;
            // The point is given relative to the court's centre, while the frame's position is in
            // the world, so the centre is taken off first. With the centre at (10, 0), feet at
            // (12, 4) and the point at (-1, 0), dx is 3, dz is 4 and the distance 5. Height plays
            // no part.
            const float dx = feet.x - gc_Court.GetCentreX() - at.x, dz = feet.z - gc_Court.GetCentreZ() - at.z;
            nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
        };
        // Ball boys and line judges are measured from their own lists; the umpire is not in either
        // loop.
        for (int i = 0; i < gc_Court.GetNumBallBoys(); i++)
            measure(gc_Court.GetBallBoy(i));
        for (int i = 0; i < gc_Court.GetNumLineJudges(); i++)
            measure(gc_Court.GetLineJudge(i));
        return nearest;
    }
    bool BallReplayHasFloorCollision(float) override
    {
        // The time passed in is not used. The answer concerns the replay as it stands, so the
        // caller must have sought or stepped it to the moment it means.
        return ReplayBall() != nullptr && ReplayBall()->ReplayHasFloorCollision();
    }
    RwV3d GetReplayBallVelocity() override
    {
        return ReplayBall() != nullptr ? *ReplayBall()->GetVelocity() : RwV3d{0.0f, 0.0f, 0.0f};
    }
    RwV3d GetReplayBallPosition() override { return BallPosition(ReplayBall()); }
    RwV3d GetMatchBallPosition() override { return BallPosition(MatchBall()); }
    void RemoveBallEndOfReplay() override
    {
        // The end marker was recorded through the match ball but is removed through the replay
        // ball, which holds the recorder from TakeBallRecorder. Until that has run there may be no
        // recorder, hence the second test.
        CBall *ball = ReplayBall();
        if (ball != nullptr && ball->GetReplay() != nullptr)
            ball->GetReplay()->RemoveEndOfReplay();
    }

    // A player's handle is the slot number itself, and an empty slot gives -1.
    int GetPlayerCharacter(int slot) override { return FindSlotPlayer(slot) != nullptr ? slot : -1; }
    int CountOfficials() override { return gc_Court.GetOfficialCount(); }
    int GetOfficialCharacter(int index) override
    {
        // Index 2 becomes handle 102. An index outside the court's list, or an empty place in it,
        // gives -1, as for players.
        return index >= 0 && index < gc_Court.GetOfficialCount() && gc_Court.GetOfficial(index) != nullptr
                   ? kOfficialBase + index
                   : -1;
    }
    void FinishReplayRecording(int character) override
    {
        if (CAnimChar *c = Character(character))
            c->FinishReplayRecording();
    }
    void BeginCharacterReplay(int character) override
    {
        if (CAnimChar *c = Character(character))
            c->BeginReplay();
    }
    float GetCharacterReplayStartTime(int character) override
    {
        CAnimChar *c = Character(character);
        return c != nullptr ? c->GetReplayStartTime() : 0.0f;
    }
    void SeekCharacterReplay(int character, float time) override
    {
        if (CAnimChar *c = Character(character))
            c->SeekReplay(time);
    }
    bool UpdateCharacterReplay(int character, float dt) override
    {
        CAnimChar *c = Character(character);
        // False also when the character is missing, so a loop that waits on this result isn't held
        // up by one.
        return c != nullptr && c->UpdateReplay(dt);
    }
    void EndCharacterReplay(int character) override
    {
        if (CAnimChar *c = Character(character))
            c->EndReplay();
    }
    void RemoveCharacterEndOfReplay(int character) override { ReopenCharacterRecording(Character(character)); }
    void UpdateCharacterShadows(int character) override
    {
        if (CAnimChar *c = Character(character))
            c->UpdateShadows();
    }
    void SetPlayerDetailLevel(int slot, int level) override
    {
        if (CPlayer *p = FindSlotPlayer(slot))
            p->SetDetailLevel(level);
    }

    unsigned int GetLastShotFlags() override { return gc_GameState.GetLastShotFlags(); }
    int GetLastHitter() override { return gc_GameState.GetLastHitter(); }
    // Slots and the game state's player indices are separate numberings, so the slot is first
    // turned into its player.
    int GetPlayerIndex(int slot) override { return gc_GameState.GetPlayerIndex(FindSlotPlayer(slot)); }
    float GetCourtEndAngle(int slot) override
    {
        CPlayer *p = FindSlotPlayer(slot);
        return p != nullptr ? p->GetForwardAngle() : 0.0f;
    }
    RwV3d GetFramePosition(int slot) override
    {
        CPlayer *p = FindSlotPlayer(slot);
        RwFrame *frame = p != nullptr ? p->GetFrame() : nullptr;
        return frame != nullptr ? RwFrameGetLTM(frame)->pos : RwV3d{0.0f, 0.0f, 0.0f};
    }
    bool FindReplayShotTimes(int slot, unsigned int shotFlags, CReplayShotTimes *times) override
    {
        CPlayer *p = FindSlotPlayer(slot);
        if (p == nullptr)
            return false;
        // True means that the slot has a player, not that a shot matched the flags, because no
        // result is taken from this search. With an empty slot the times are left untouched.
        p->FindReplayShotTimes(shotFlags, &times->m_Start, &times->m_End, &times->m_Hit);
        return true;
    }
    bool HaveEndsChanged() override { return gc_GameState.HaveEndsChanged(); }
    bool IsTieBreak() override { return gc_GameState.GetScore().IsTieBreak(); }
    void SetWinnerState(int state) override
    {
        // Takes the winning team's player at index 0, so in doubles the partner keeps his state.
        // The cast is needed because the game state hands out a more general type; it gives null
        // if that player is absent or is no CPlayer.
        CPlayer *winner = dynamic_cast<CPlayer *>(gc_GameState.GetPlayer(gc_GameState.GetWinningTeam(), 0));
        if (winner != nullptr)
            winner->SetState(state);
    }
    void SkipToGame() override { gc_GameState.SkipToGame(); }

    void ClearMarks() override { gc_Court.ClearMarks(); }
    void BuildNetMesh() override
    {
        // The net belongs to the application's presentation and may be absent, in which case both
        // net methods do nothing.
        if (CNet *net = m_App.Present().GetNet())
            net->BuildMesh();
    }
    void UpdateNet(float dt) override
    {
        if (CNet *net = m_App.Present().GetNet())
            net->Update(dt);
    }
    float GetCourtWidth() override { return gc_Court.GetCourtWidth(); }
    float GetCourtLength() override { return gc_Court.GetCourtLength(); }
    float GetBaselineZ() override { return COURT_BASELINE_Z; }
    float GetReplayCameraHeight() override { return gc_Court.GetReplayCameraHeight(); }

    void SetCurrentView(int view) override { gc_Camera.SetCurrentView(view); }
    void ProcessCamera(float dt) override { gc_Camera.Process(dt); }
    void SetCamera(const char *name) override { gc_Camera.SetCamera(name, false, 0, true); }
    CCameraDef *FindCameraDef(const char *name) override { return gc_Camera.FindCameraDef(name); }
    CCameraDef *GetCurrentCameraDef() override { return gc_Camera.GetCurrentCameraDef(); }
    void PushCamera() override { gc_Camera.PushCamera(); }
    int PopCamera(bool restart) override { return gc_Camera.PopCamera(restart); }
    int GetCurrentCameraMode() override { return gc_Camera.GetCurrentCameraMode(); }
    void SelectDefaultCamera() override { gc_Camera.SelectDefaultCamera(); }

    float GetGameTime() override { return m_App.GetGameTime(); }
    float GetReplayBlend() override { return kReplayBlend; }
    bool IsPaused() override { return m_App.IsPaused(); }
    bool IsMenuFinished() override { return gc_MenuScriptHandler.IsMenuFinished(false); }
    void Resume() override { m_App.Resume(); }
    void UpdateMenus(float dt) override { gc_MenuScriptHandler.Update(dt); }
    void UpdateSound(float dt) override { gc_Sound.Update(dt); }
    bool AnyButtonPressed() override { return AnyEnabledPadButton(m_App); }
    void RequestReplay() override { m_App.RequestReplay(); }
    void RequestExitReplay() override { m_App.RequestExitReplay(); }
    void RecordMatchEvent(int team, int code, float delay, float y, float hold) override
    {
        // The height arrives as a float and loses its fraction: 120.7 is recorded as 120. The two
        // zeros are arguments the director has no say in.
        m_App.RecordMatchEvent(team, code, 0, delay, 0, (int)y, hold);
    }
    void RequestSplitScreen() override { m_App.RequestSplitScreen(); }
    // Any state other than 0 counts as over, so the director doesn't learn which one it is.
    bool IsMatchOver() override { return m_App.GetMatchOverState() != 0; }
    void StartFadeOut() override { m_App.StartFadeOut(); }
    void UpdateHUD(float dt) override { m_App.UpdateHUD(dt); }

private:
    // A reference, not owned: the application must outlive this host.
    CTennisApp &m_App;
};

} // namespace

// The caller owns the host and knows it by its base class alone, since the class itself is private
// to this file.
std::unique_ptr<CReplayHost> MakeAppReplayHost(CTennisApp &app) { return std::make_unique<CAppReplayHost>(app); }
