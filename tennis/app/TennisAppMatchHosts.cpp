// The match state's, the players' and the ball's hosts in the application
// (see TennisAppMatchHosts.h).
#include "TennisAppMatchHosts.h"

#include "Camera.h"
#include "CameraDef.h"
#include "Clumps.h"
#include "Court.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "MenuVariable.h"
#include "Player.h"
#include "SoundManager.h"
#include "TeamPlayer.h"
#include "TennisApp.h"
#include "trace.h"

#include <cstdio>

namespace {

// Looks the application up afresh on each call instead of keeping a pointer, so the hosts below
// follow it as it comes and goes. Every caller tests the result for null: requests and recorded
// events are then dropped, and queries answer with a resting value, such as false, 0, one
// controller or a difficulty factor of 0.5.
CTennisApp *App() { return GetTennisApp(); }

// A menu variable's value, fallback when the menus have no such variable.
int MenuVariableOr(const char *name, int fallback)
{
    // The variable is looked up before it is read, so a missing one can be told from one that
    // holds 0: with fallback 5, a variable set to 0 gives 0, and only an absent one (or a null
    // name) gives 5.
    if (name == nullptr || gc_MenuScriptHandler.FindVariable(name) == nullptr)
        return fallback;
    return gc_MenuScriptHandler.GetVariableIntValue(name);
}

// Slots count from 0 but the model files from 1: slot 0 asks for pind_1.dff and slot 3 for
// pind_4.dff. Any other slot gives null, which the callers take as no marker.
RpClump *MarkerClump(int slot)
{
    if (slot < 0 || slot > 3)
        return nullptr;
    // The range test above keeps the number to one digit, so the name takes 10 characters and its
    // terminator, 11 of the 16 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "pind_%d.dff", slot + 1);
    return gc_Clumps.Find(name);
}

// A callback for RpClumpForAllAtomics, which stops when its callback returns null: the first
// atomic visited is stored and no later one overwrites it. For a clump without atomics it never
// runs, so the caller must set its pointer to null beforehand.
RpAtomic *FirstAtomic(RpAtomic *atomic, void *data)
{
    *static_cast<RpAtomic **>(data) = atomic;
    return nullptr;
}

// These hosts live at file scope, so the pointers given out by InstallMatchHosts outlast any one
// court. What they hold, such as the ball host's bodies, is shared by all their callers.
CTennisAppGameStateHost s_GameStateHost(gc_GameState);
CTennisAppPlayerHost s_PlayerHost;
CTennisAppBallHost s_BallHost(gc_GameState);

} // namespace

// --- The match state ---

void CTennisAppGameStateHost::SetMenuVariable(const char *name, int value)
{
    gc_MenuScriptHandler.SetVariableInt(name, value);
}

void CTennisAppGameStateHost::SetMenuVariableString(const char *name, const char *text)
{
    gc_MenuScriptHandler.SetVariableString(name, text);
}

int CTennisAppGameStateHost::GetMenuVariable(const char *name, int fallback) { return MenuVariableOr(name, fallback); }

// Any state but 0 counts as over, the same test StepPractice makes before it serves the next
// practice ball.
bool CTennisAppGameStateHost::IsMatchOver() { return App() != nullptr && App()->GetMatchOverState() != 0; }

const char *CTennisAppGameStateHost::GetTeamName(int team) { return m_Match.GetTeamDisplayName(team); }

// Gives an empty string, not null, both for an empty seat and for a player without a name, so
// callers can print the result directly.
const char *CTennisAppGameStateHost::GetPlayerName(int team, int index)
{
    const CTeamPlayer *player = m_Match.GetPlayer(team, index);
    return player != nullptr && player->GetName() != nullptr ? player->GetName() : "";
}

// The match state and the players' host read the same counter, so frame numbers taken through one
// can be compared with those taken through the other.
unsigned int CTennisAppGameStateHost::GetFrameCount() { return GetCommentaryFrameCount(); }

void CTennisAppGameStateHost::RequestReplay()
{
    if (App() != nullptr)
        App()->RequestReplay();
}

void CTennisAppGameStateHost::RequestSplitScreen()
{
    if (App() == nullptr)
        return;
    // The scored practice has no scenes: its frame update would stop for one
    // it never plays (and the pause page with it). A practice whose score is
    // decided fades out and goes back to the menus instead.
    if (m_Match.GetGameMode() == 6) {
        // The return after this keeps a practice from also asking for the scene below.
        App()->StartFadeOut();
        return;
    }
    App()->RequestSplitScreen();
}

void CTennisAppGameStateHost::RequestExitReplay()
{
    if (App() != nullptr)
        App()->RequestExitReplay();
}

bool CTennisAppGameStateHost::IsSplitScreen() { return App() != nullptr && App()->IsSplitScreen(); }
bool CTennisAppGameStateHost::IsLeavingCourt() { return App() != nullptr && App()->IsLeavingCourt(); }

void CTennisAppGameStateHost::StartFadeOut()
{
    if (App() != nullptr)
        App()->StartFadeOut();
}

// The fade's level as a share of full black.
float CTennisAppGameStateHost::GetScreenFadeLevel()
{
    // The cast comes before the division, so partial fades keep their fraction: a level of 51
    // gives 0.2 and 255 gives 1.0. Without an application the screen counts as not faded.
    return App() != nullptr ? (float)App()->GetFadeLevel() / 255.0f : 0.0f;
}

bool CTennisAppGameStateHost::Action1Pressed(int pad, bool consume)
{
    CPad *p = App() != nullptr ? App()->GetPad(pad) : nullptr;
    return p != nullptr && p->Action1Pressed(consume) != 0;
}

void CTennisAppGameStateHost::SelectDefaultCamera() { gc_Camera.SelectDefaultCamera(); }

int CTennisAppGameStateHost::CountAssignedControllers()
{
    return App() != nullptr ? App()->CountAssignedControllers() : 1;
}

void CTennisAppGameStateHost::RecordCallOut(int team, int code, int second, float value, int counter, int display,
                                            float hold)
{
    if (App() != nullptr)
        App()->RecordMatchEvent(team, code, second, value, counter, display, hold);
}

// The short form of RecordCallOut: the event goes in as the code and the value as the display
// number, while team, second code, delay and counter are 0. An event 12 with value 3 held for 2
// seconds is passed on as (0, 12, 0, 0.0, 0, 3, 2.0).
void CTennisAppGameStateHost::RecordMatchEvent(int event, int value, float hold)
{
    if (App() != nullptr)
        App()->RecordMatchEvent(0, event, 0, 0.0f, 0, value, hold);
}

void CTennisAppGameStateHost::PlaySampleDelayed(int sample, float delay, int channel, int level, float pan,
                                                int frequency)
{
    gc_Sound.PlaySampleDelayed(sample, delay, channel, level, pan, frequency);
}

// The score tells the application once the match is decided. A tournament
// match (game mode 4) gets its end-of-match scene here, won or lost by the
// person's team as a cup rubber's is: the match state leaves mode 4's scene
// to the tournament, and without one the court is never left.
void CTennisAppGameStateHost::SetMatchOver(int over)
{
    // The scene is chosen before the application hears that the match is over. Team 0 winning
    // gives 1 and any other answer gives -1; a call with 0 leaves the scene alone and only passes
    // the cleared state on.
    if (over != 0 && gc_GameState.GetGameMode() == 4)
        gc_GameState.SetEndOfMatchScene(gc_GameState.GetWinningTeam() == 0 ? 1 : -1);
    if (App() != nullptr)
        App()->SetMatchOver(over != 0);
}

void CTennisAppGameStateHost::UpdateScoreboard() { gc_Court.UpdateScoreboard(); }
void CTennisAppGameStateHost::LineJudgesSit() { gc_Court.LineJudgesSit(); }
void CTennisAppGameStateHost::LineJudgesStand() { gc_Court.LineJudgesStand(); }
void CTennisAppGameStateHost::LineJudgesLean() { gc_Court.LineJudgesLean(); }

void CTennisAppGameStateHost::ResetOfficials()
{
    gc_Court.ResetBallBoys();
    gc_Court.ResetLineJudges();
    gc_Court.ResetUmpire();
}

void CTennisAppGameStateHost::StartCrowdReaction(int frames) { gc_Court.StartCrowdReaction(frames); }
void CTennisAppGameStateHost::StartCrowdReaction2(int frames) { gc_Court.StartCrowdReaction2(frames); }
void CTennisAppGameStateHost::ShortenCrowdReaction() { gc_Court.ShortenCrowdReaction(); }
void CTennisAppGameStateHost::StartCrowdStream(int stream, int level) { gc_Sound.StartCrowdStream(stream, level); }
bool CTennisAppGameStateHost::IsChannelPlaying(int channel) { return gc_Sound.IsChannelPlaying(channel); }

void CTennisAppGameStateHost::RaiseLower(int channelA, int channelB, int target, float seconds, bool stop)
{
    gc_Sound.RaiseLower(channelA, channelB, target, seconds, stop);
}

void CTennisAppGameStateHost::PlayMusic(int track) { gc_Sound.PlayMusic(track); }
void CTennisAppGameStateHost::EnableCrowdAmbience(bool on) { gc_Sound.EnableCrowdAmbience(on); }
void CTennisAppGameStateHost::CrowdAmbienceLevel(int level) { gc_Sound.SetCrowdAmbienceLevel(level); }

// A view with no current camera definition counts as not in replay mode.
bool CTennisAppGameStateHost::IsCameraInReplayMode()
{
    const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    return def != nullptr && def->GetMode() == CAMERA_MODE_REPLAY;
}

void CTennisAppGameStateHost::RestoreSavedCamera() { gc_Camera.RestoreSavedCamera(); }

bool CTennisAppGameStateHost::IsViewFacingNegativeZ() { return gc_Camera.GetViewFacing(-1) < 0; }

// Stores nothing: the start of the point is only written to the trace, with the application's game
// time.
void CTennisAppGameStateHost::SetPointStartTime()
{
    Trace(5, TRACE_MAIN, "Point starts at game time %.2f\n", App() != nullptr ? static_cast<double>(App()->GetGameTime()) : 0.0);
}

// The court takes balls through ICourtBall, so the match ball is wrapped by the member view first.
// With no ball the answer is false and the court is not asked.
bool CTennisAppGameStateHost::SendBallBoyForBall()
{
    ICourtBall *ball = m_BallView.View(m_Match.GetBall());
    return ball != nullptr && gc_Court.SendBallBoyForBall(ball);
}

// --- The players ---

float CTennisAppPlayerHost::GetDifficultyFactor() { return App() != nullptr ? App()->GetDifficultyFactor(true) : 0.5f; }

void CTennisAppPlayerHost::ShortenName(const char *name, int font, int width, char *out, size_t size)
{
    // The application takes the buffer size as an int, and 0x7fffffff is the largest it can hold.
    // A larger size would not survive the cast below, so it goes to the interface's own
    // shortening, as does a call made without an application.
    if (App() == nullptr || size > 0x7fffffff) {
        IPlayerHost::ShortenName(name, font, width, out, size);
        return;
    }
    App()->ShortenNameToWidth(out, static_cast<int>(size), name, font, width);
}

bool CTennisAppPlayerHost::IsSplitScreen() { return App() != nullptr && App()->IsSplitScreen(); }

void CTennisAppPlayerHost::EndSplitScreen()
{
    if (App() != nullptr)
        App()->RequestEndSplitScreen();
}

int CTennisAppPlayerHost::GetMenuVariable(const char *name, int fallback) { return MenuVariableOr(name, fallback); }

CPad *CTennisAppPlayerHost::GetPad(int slot)
{
    // The conditions are joined before the ?: applies, so the pad is fetched only when all of them
    // hold. A computer player keeps the pad slot -1 that StartCourt gives it, and the range test
    // answers null for it.
    return App() != nullptr && slot >= 0 && slot < 4 ? App()->GetPad(slot) : nullptr;
}

// The players give a whole number where the application takes a float, hence the cast; the ball's
// host below passes its float unchanged.
void CTennisAppPlayerHost::RecordMatchEvent(int team, int code, int second, int value, int counter, int display,
                                            float hold)
{
    if (App() != nullptr)
        App()->RecordMatchEvent(team, code, second, static_cast<float>(value), counter, display, hold);
}

void CTennisAppPlayerHost::CommentatorEvent(int type, int flags)
{
    // The conversion keeps every flag bit, the top one included.
    CommentaryRealtime(type, static_cast<unsigned int>(flags));
}

bool CTennisAppPlayerHost::IsReplayPlaying() { return App() != nullptr && App()->IsReplaying(); }
unsigned int CTennisAppPlayerHost::GetFrameCount() { return GetCommentaryFrameCount(); }
// Uses the same lookup as PlaceMarkerClump, so true here means that placing the marker for this
// slot will find a model to move.
bool CTennisAppPlayerHost::HasIndicatorClump(int slot) { return MarkerClump(slot) != nullptr; }

void CTennisAppPlayerHost::PlaceMarkerClump(int slot, const RwV3d &at, float scale)
{
    if (RpClump *clump = MarkerClump(slot)) {
        CClumps::SetClumpPositionV(clump, &at);
        // The middle factor stays at 1, so the marker grows and shrinks along the first and third
        // axes only: a scale of 2 doubles those two and leaves the other as modelled.
        CClumps::ScaleClump(clump, scale, 1.0f, scale);
    }
}

// --- The ball ---

double CTennisAppBallHost::GetGameTime() { return App() != nullptr ? App()->GetGameTime() : 0.0; }

// Here the caller chooses between the computer's factor and the person's, where the players' host
// always asks for the computer's.
float CTennisAppBallHost::GetDifficultyFactor(bool computer)
{
    return App() != nullptr ? App()->GetDifficultyFactor(computer) : 0.5f;
}

float CTennisAppBallHost::GetGameSpeedFactor() { return m_Match.GetGameSpeedFactor(); }
int CTennisAppBallHost::GetDifficulty() { return m_Match.GetDifficulty(); }

// A missing position is answered as not in, before the match state is asked.
bool CTennisAppBallHost::WasBallIn(const RwV3d *position, int end, int box, float leeway)
{
    return position != nullptr && m_Match.WasBallIn(position, end, box, leeway);
}

void CTennisAppBallHost::Play3DSample(int sample, float x, float y, float z, int channel, float level, int frequency)
{
    gc_Sound.Play3DSample(sample, x, y, z, channel, level, frequency);
}

bool CTennisAppBallHost::IsReplaying() { return App() != nullptr && App()->IsReplaying(); }
bool CTennisAppBallHost::IsSingles() { return m_Match.IsSingles(); }
bool CTennisAppBallHost::IsServeShot() { return m_Match.IsServeShot(); }
bool CTennisAppBallHost::IsSecondServe() { return m_Match.IsSecondServe(); }
int CTennisAppBallHost::GetServingTeam() { return m_Match.GetScore().GetServingTeam(); }
int CTennisAppBallHost::GetTeamAtEnd(int end) { return m_Match.GetTeamAtEnd(end); }
int CTennisAppBallHost::GetTeamOfPlayer(int number) { return m_Match.GetTeamOfPlayerNumber(number); }

// Wraps a player in one of the host's own bodies. The returned pointer belongs to the host and
// must not be deleted by the caller.
CBallBody *CTennisAppBallHost::GetBody(int team, int index)
{
    // The cast gives null both for an empty seat and for a team player that is not a CPlayer, so
    // one test covers the two.
    CPlayer *player = dynamic_cast<CPlayer *>(m_Match.GetPlayer(team, index));
    if (player == nullptr)
        return nullptr;
    const int number = player->GetPlayerNumber();
    // The body is picked by player number, not by team and index, so up to four players can be
    // held at once without one replacing another. A number outside 0 to 3 uses body 0.
    CPlayerBallBody &body = m_Bodies[number >= 0 && number < 4 ? number : 0];
    // Bound again on each call, because DestroyGame deletes the players and the next court start
    // makes new ones, while the bodies stay.
    body.SetPlayer(player);
    return &body;
}
void CTennisAppBallHost::PointFinished(int hitter, int ballIn, float delay) { m_Match.PointFinished(hitter, ballIn, delay); }
void CTennisAppBallHost::Let() { m_Match.Let(); }

void CTennisAppBallHost::PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency)
{
    gc_Sound.PlaySampleDelayed(sample, delay, channel, level, pan, frequency);
}

void CTennisAppBallHost::RecordMatchEvent(int team, int code, int second, float value, int counter, int display,
                                          float hold)
{
    if (App() != nullptr)
        App()->RecordMatchEvent(team, code, second, value, counter, display, hold);
}

void CTennisAppBallHost::CommentatorEvent(int type, unsigned int flags) { CommentaryRealtime(type, flags); }
bool CTennisAppBallHost::IsSplitScreen() { return App() != nullptr && App()->IsSplitScreen(); }

void CTennisAppBallHost::RenderBallModel(RpClump *model)
{
    if (model != nullptr)
        gc_Clumps.RenderClump(model);
}

// Each ball takes its own copy from the model cache (the match ball and the
// replay ball move their models apart) and gives it back at its end.
bool CTennisAppBallHost::LoadBallModel(const char *name, RpClump **model, RwFrame **frame)
{
    // All three pointers are needed. When this test or the load below fails, neither output has
    // been written.
    if (name == nullptr || model == nullptr || frame == nullptr)
        return false;
    RpClump *clump = gc_Clumps.LoadDFF(name, true);
    if (clump == nullptr)
        return false;
    RpAtomic *atomic = nullptr;
    // The ball is moved by the frame of its first atomic; the clump's own frame serves only when
    // there is no atomic, which the null set above makes visible.
    RpClumpForAllAtomics(clump, FirstAtomic, &atomic);
    *model = clump;
    *frame = atomic != nullptr ? RpAtomicGetFrame(atomic) : RpClumpGetFrame(clump);
    return *frame != nullptr;
}

// Each copy taken by LoadBallModel is to be given back here once, by the ball that took it.
void CTennisAppBallHost::UnloadBallModel(RpClump *model) { gc_Clumps.UnloadClump(model); }

// --- The players' captions ---

namespace {
// StartCourt turns this on again for every court, so switching the captions off lasts at most
// until the next one starts. RenderScene reads it for each scene before it draws the players'
// overlays.
bool s_CaptionsShown = true;
}

void SetPlayerCaptionsShown(bool on) { s_CaptionsShown = on; }
bool ArePlayerCaptionsShown() { return s_CaptionsShown; }

// --- Installation ---

void InstallMatchHosts()
{
    gc_GameState.SetHost(&s_GameStateHost);
    SetPlayerHost(&s_PlayerHost);
    SetBallHost(&s_BallHost);
}

void RemoveMatchHosts()
{
    // Undoes InstallMatchHosts in reverse order. Only the pointers are cleared; the hosts
    // themselves remain, so they can be installed again.
    SetBallHost(nullptr);
    SetPlayerHost(nullptr);
    gc_GameState.SetHost(nullptr);
}
