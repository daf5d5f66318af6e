// The application's hosts for the commentator, the tournament draw, the sound
// and the players' marks, and the commentator's step of the frame (see
// TennisAppCommentary.h).
#include "TennisAppCommentary.h"

#include "Ball.h"
#include "Camera.h"
#include "Clumps.h"
#include "CommentarySamples.h"
#include "Commentator.h"
#include "GameState.h"
#include "MenuDefine.h"
#include "MenuScriptHandler.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "SoundHost.h"
#include "TennisApp.h"
#include "TennisAppCourt.h"
#include "TennisAppPresent.h"
#include "Tournament.h"
#include "WorldGroupTournament.h"

#include <cstdio>

namespace {

// Advanced once by each call of CommentaryFrame and read by the sound host, the overlay host and
// GetCommentaryFrameCount, so they all share one clock. Being unsigned, it wraps round to 0;
// compare frames by difference.
unsigned int s_FrameCount = 0;

// The sound's view of the game: the menus' settings, the current camera, the
// commentator's sample table and the frame count.
class CAppSoundHost : public SoundHost {
public:
    int GetVariableIntValue(const char *name) override { return gc_MenuScriptHandler.GetVariableIntValue(name); }
    void SetVariable(const char *name, int value) override { gc_MenuScriptHandler.SetVariableInt(name, value); }
    void GetCameraPosition(RwV3d *position) override { gc_Camera.GetPosition(position); }
    void GetCameraAt(RwV3d *at) override { gc_Camera.GetAt(at); }
    float GetCameraFOV() override { return gc_Camera.GetFOV(); }
    const CommentaryPhrase *GetCommentaryPhrases(int *count) override { return GetCommentarySamples(count); }
    unsigned int GetFrameCount() override { return s_FrameCount; }
};

// Null until InstallCommentaryHosts runs, and again after RemoveCommentaryHosts.
CTennisAppCommentatorHost *s_CommentatorHost = nullptr;
CTennisAppTournamentHost s_TournamentHost;
CTennisAppOverlayHost s_OverlayHost;
CAppSoundHost s_SoundHost;

} // namespace

// --- The commentator ---

CTennisAppCommentatorHost::CTennisAppCommentatorHost(CGameState &state) : CGameCommentatorHost(state), m_Match(state) {}

// Takes a slot number from 0 to 3. Other values, such as -1 for nobody, give null without a
// lookup.
CPlayer *CTennisAppCommentatorHost::Player(int number) { return number >= 0 && number < 4 ? FindSlotPlayer(number) : nullptr; }

// The number here indexes the roster of all known players and is not a court slot, so it must not
// be mixed up with the argument of Player.
const CPlayerInfo *CTennisAppCommentatorHost::RosterRecord(int number)
{
    CTennisApp *app = GetTennisApp();
    return app != nullptr && number >= 0 && number < app->GetRosterSize() ? app->GetPlayerInfo(number) : nullptr;
}

int CTennisAppCommentatorHost::MenuVariable(const char *name) { return gc_MenuScriptHandler.GetVariableIntValue(name); }

const char *CTennisAppCommentatorHost::MenuText(const char *name)
{
    const char *text = gc_MenuScriptHandler.GetVariableStringBuffer(name);
    // Turns a missing text into an empty one, so callers such as GetMatchSetup can pass it
    // straight on.
    return text != nullptr ? text : "";
}

const SWorldGroupTournament *CTennisAppCommentatorHost::Cup() { return GetWorldGroupTournament(); }

SCommentMatchSetup CTennisAppCommentatorHost::GetMatchSetup()
{
    // The base class fills in the general part, and the lines below then set the fields that
    // depend on the cup, the menus and the court. Without a cup its two fields keep the base
    // class's values.
    SCommentMatchSetup setup = CGameCommentatorHost::GetMatchSetup();
    if (const SWorldGroupTournament *cup = Cup()) {
        // The tie is copied even when it is out of range, so the commentator can see that state.
        // Only the rubber needs a valid index, since it is read from the array of ties.
        setup.m_CupTie = cup->m_CurrentTie;
        // Once the final is decided there is no current tie to read a rubber of.
        if (cup->m_CurrentTie >= 0 && cup->m_CurrentTie < WORLD_GROUP_TIES)
            setup.m_CupRubber = cup->m_Ties[cup->m_CurrentTie].m_NextRubber;
    }
    setup.m_ArcadeRound = MenuVariable("ARCADEROUND");
    setup.m_CourtIndex = CourtIndexOf(MenuText("COURTNAME"));
    return setup;
}

SCommentSituation CTennisAppCommentatorHost::GetSituation()
{
    CBall *ball = m_Match.GetBall();
    // The ball is handed to the base class before its GetSituation is called, so that what it
    // builds can rest on the current ball and not on one set earlier.
    SetBall(ball);
    SCommentSituation s = CGameCommentatorHost::GetSituation();
    s.m_BallHitNet = ball != nullptr && ball->GetNetTouched();
    CTeamPlayer *server = m_Match.GetServer();
    // The server is followed from team player to slot number, to player, to record. If a link is
    // missing, the serve speed stays as the base class left it.
    if (CPlayer *p = server != nullptr ? Player(server->GetPlayerNumber()) : nullptr)
        if (const CPlayerInfo *info = p->GetInfo())
            s.m_ServerServeSpeed = info->m_ServeSpeed;
    // With no last hitter in slots 0 to 3, the shot keeps the value from the base class.
    if (CPlayer *hitter = Player(m_Match.GetLastHitter())) {
        const CPlayerSeqRow *row = CPlayer::GetSeqRow(hitter->GetShotSeq());
        // A sequence without a row counts as having no flags and so ends up as COMMENT_SHOT_OTHER.
        // The dive is tested first, so a lob played while diving is reported as a dive.
        const uint32_t flags = row != nullptr ? row->m_ShotFlags : 0;
        s.m_LastHitterShot = (flags & SHOT_DIVE) != 0  ? COMMENT_SHOT_DIVE
                             : (flags & SHOT_LOB) != 0 ? COMMENT_SHOT_LOB
                                                        : COMMENT_SHOT_OTHER;
    }
    return s;
}

bool CTennisAppCommentatorHost::HasPlayer(int player) { return Player(player) != nullptr; }

bool CTennisAppCommentatorHost::IsPlayerComputer(int player)
{
    CPlayer *p = Player(player);
    return p != nullptr && p->IsComputerControlled();
}

float CTennisAppCommentatorHost::GetPlayerTemper(int player)
{
    // The slot number leads to the player, and the player's label number leads to the roster
    // record that holds the temper. If either is missing, 1.0 is used.
    CPlayer *p = Player(player);
    const CPlayerInfo *info = p != nullptr ? RosterRecord(p->GetLabelNumber()) : nullptr;
    return info != nullptr ? info->m_Temper : 1.0f;
}

void CTennisAppCommentatorHost::CrowdCheer() { m_Match.CrowdCheer(0); }

// --- The match's commentary hooks ---

void CCommentaryGameStateHost::Commentary(int type) { gc_Commentator.OnEvent(type, 0); }
// The end of the match goes through OnEvent like ordinary commentary, whereas the notices below
// call functions of their own.
void CCommentaryGameStateHost::MatchEndCommentary() { gc_Commentator.OnEvent(COMMENT_END_OF_MATCH, 0); }
void CCommentaryGameStateHost::GameWonNotice() { gc_Commentator.GameWonNotice(); }
void CCommentaryGameStateHost::NewGameNotice() { gc_Commentator.NewGameNotice(); }
void CCommentaryGameStateHost::NewPointNotice() { gc_Commentator.NewPointNotice(); }
void CCommentaryGameStateHost::PointWonNotice(int player) { gc_Commentator.PointWonBy(player); }
void CCommentaryGameStateHost::PointLostNotice(int player) { gc_Commentator.PointLostBy(player); }
void CCommentaryGameStateHost::AceNotice(int player) { gc_Commentator.PlayerAced(player); }
void CCommentaryGameStateHost::RallyLengthNotice(int count) { gc_Commentator.RallyNotice(count); }

// Unlike the two OnEvent hooks above, which pass 0, this one lets the caller choose the flags.
void CommentaryRealtime(int type, unsigned int flags) { gc_Commentator.OnEvent(type, flags); }

// --- The tournament draw ---

int CTennisAppTournamentHost::GetMenuVariable(const char *name) { return gc_MenuScriptHandler.GetVariableIntValue(name); }

void CTennisAppTournamentHost::SetMenuVariable(const char *name, int value)
{
    gc_MenuScriptHandler.SetVariableInt(name, value);
}

const char *CTennisAppTournamentHost::GetDefineText(const char *name)
{
    // A define that does not exist and one without text both give "MISSING", so the result is not
    // null.
    CMenuDefine *define = GetDefine(name);
    return define != nullptr && define->GetText() != nullptr ? define->GetText() : "MISSING";
}

const char *CTennisAppTournamentHost::GetTournamentName(int tournament)
{
    // Menu names count from 1 and tournaments from 0, so tournament 0 looks up "TOURNNAME1". The
    // longest int still fits: 9 letters, 11 characters of number and the terminator make 21 of the
    // 24 bytes.
    char name[24];
    std::snprintf(name, sizeof name, "TOURNNAME%d", tournament + 1);
    const CMenuDefine *define = GetDefine(name);
    if (define != nullptr && define->GetText() != nullptr)
        return define->GetText();
    // Without a menu text the court's name stands in for the tournament's, and failing that an
    // empty string.
    const char *court = CourtNameOf(tournament);
    return court != nullptr ? court : "";
}

uint32_t CTennisAppTournamentHost::GetPrizeFund(int tournament)
{
    char name[32];
    // Here the number is used as it is, counted from 0: tournament 0 reads "TOURNFUNDS[0]", unlike
    // the names above.
    std::snprintf(name, sizeof name, "TOURNFUNDS[%d]", tournament);
    const int fund = gc_MenuScriptHandler.GetVariableIntValue(name);
    // A negative value becomes 0; cast directly, -1 would turn into 4294967295.
    return fund > 0 ? (uint32_t)fund : 0u;
}

int CTennisAppTournamentHost::GetCourtSurface(int court) { return CourtSurfaceCodeOf(court); }

void CTennisAppTournamentHost::SetSeriesFlag(bool on) { gc_MenuScriptHandler.SetVariableInt("TOURNSERIES", on ? 1 : 0); }

void CTennisAppTournamentHost::ResetTournamentMenuFlags() { gc_MenuScriptHandler.SetVariableInt("TOURNFINISHED", 0); }

// Sets the same variable that ResetTournamentMenuFlags clears, so whichever was called last
// decides.
void CTennisAppTournamentHost::SetTournamentFinishedFlags() { gc_MenuScriptHandler.SetVariableInt("TOURNFINISHED", 1); }

void CTennisAppTournamentHost::SetCareerMenuState(int state) { gc_MenuScriptHandler.SetVariableInt("CAREERMENU", state); }

const CPlayerInfo *CTennisAppTournamentHost::GetPlayerInfo(int number)
{
    CTennisApp *app = GetTennisApp();
    return app != nullptr && number >= 0 && number < app->GetRosterSize() ? app->GetPlayerInfo(number) : nullptr;
}

// --- The players' marks ---

bool CTennisAppOverlayHost::IsSplitScreen() { return GetTennisApp() != nullptr && GetTennisApp()->IsSplitScreen(); }
bool CTennisAppOverlayHost::IsReplaying() { return GetTennisApp() != nullptr && GetTennisApp()->IsReplaying(); }
bool CTennisAppOverlayHost::IsMatchOver()
{
    // Either sign is enough: the score says the match is over, or an end-of-match scene has been
    // set.
    return gc_GameState.GetScore().IsMatchOver() || gc_GameState.GetEndOfMatchScene() != 0;
}

RpClump *CTennisAppOverlayHost::GetMarkerClump(int slot)
{
    if (slot < 0 || slot > 3)
        return nullptr;
    char name[16];
    // Slots count from 0 and the marker files from 1, so slot 0 finds "pind_1.dff" and slot 3
    // "pind_4.dff".
    std::snprintf(name, sizeof name, "pind_%d.dff", slot + 1);
    return gc_Clumps.Find(name);
}

void ReleaseMarkerClumps()
{
    // Markers that are not found are skipped, so this may be called when some or none of the four
    // are loaded.
    for (int slot = 0; slot < 4; slot++)
        if (RpClump *clump = s_OverlayHost.GetMarkerClump(slot))
            gc_Clumps.UnloadClump(clump);
}

int CTennisAppOverlayHost::GetFrameCounter() { return static_cast<int>(s_FrameCount); }

// --- Installation and the frame ---

void InstallCommentaryHosts()
{
    // Built on the first call and not at program start, because its constructor takes
    // gc_GameState, whose own construction in another source file is not ordered against this one.
    // Later calls reuse the same object.
    static CTennisAppCommentatorHost commentator(gc_GameState);
    s_CommentatorHost = &commentator;
    gc_Commentator.SetHost(s_CommentatorHost);
    gc_Tournament.SetHost(&s_TournamentHost);
    SetSoundHost(&s_SoundHost);
    SetPlayerOverlayHost(&s_OverlayHost);
}

void RemoveCommentaryHosts()
{
    SetPlayerOverlayHost(nullptr);
    // The sound host is cleared only if it is still the one installed here, so a host that someone
    // else has set since stays in place. The other hosts are cleared without that test.
    if (GetSoundHost() == &s_SoundHost)
        SetSoundHost(nullptr);
    gc_Tournament.SetHost(nullptr);
    gc_Commentator.SetHost(nullptr);
    s_CommentatorHost = nullptr;
}

void CommentaryFrame(float seconds, bool running, bool onscreen)
{
    // Counted before the test of running, so the frame count also advances while the match is
    // held, and effects timed by it keep moving.
    s_FrameCount++;
    if (!running)
        return;
    // Reactions are stepped while the match runs, on screen or not, and Update follows only when
    // it is on screen. Keeping this order lets Update work from reactions that have already been
    // advanced in this frame.
    gc_Commentator.ProcessReaction(seconds);
    if (onscreen)
        gc_Commentator.Update();
}

unsigned int GetCommentaryFrameCount() { return s_FrameCount; }
