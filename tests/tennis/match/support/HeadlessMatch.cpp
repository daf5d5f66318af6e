// The headless match; see HeadlessMatch.h.
#include "HeadlessMatch.h"

#include "HeadlessCourt.h"
#include "ReferenceScore.h"

#include "Ball.h"
#include "BallLinks.h"
#include "CharFile.h"
#include "Clumps.h"
#include "Court.h"
#include "GameRand.h"
#include "GameState.h"
#include "LineJudge.h"
#include "PakEngineFiles.h"
#include "Pad.h"
#include "PakFile.h"
#include "Player.h"
#include "PlayerBallBody.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "ShotStrategy.h"
#include "SoundManager.h"
#include "StrategyMap.h"
#include "trace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr size_t kMaxFailures = 8;
constexpr int kLongestPoint = 3 * 60 * 60; // frames

void DropTrace(const char *) {}
void PrintTrace(const char *text) { std::fputs(text, stderr); }

struct SharedData {
    bool m_Tried = false, m_Ok = false;
    std::string m_Error;
    // The players' character file, read once for every match of the process
    // as the application reads it once for all of its matches.
    std::unique_ptr<CCharFile> m_File;
    std::vector<CPlayerInfo> m_Roster;
    float m_Walk = 0.0f, m_Run = 0.0f, m_Max = 0.0f;
    // The arena kept loaded between matches (HeadlessMatchOptions::m_KeepCourt).
    std::unique_ptr<CHeadlessCourt> m_Court;
    // The players' models kept read between matches (KeepHeadlessMatchModels).
    bool m_ModelsKept = false;
    // The skeletons the last match's demo-roster players left, by player
    // (HeadlessMatchOptions::m_KeepPlayers), and the records they showed.
    std::unique_ptr<CAnimChar> m_Skeletons[4];
    const CPlayerInfo *m_SkeletonInfo[4] = {};
    // A roster read in place of the demo one. Its players wear its kits on
    // the characters of the one file; every match hands the kits back when
    // its players go (ForgetKits), so the records may go after any match.
    bool m_UseOther = false;
    std::vector<CPlayerInfo> m_OtherRoster;
    float m_OtherWalk = 0.0f, m_OtherRun = 0.0f, m_OtherMax = 0.0f;
    std::vector<CPlayerInfo> &Roster() { return m_UseOther ? m_OtherRoster : m_Roster; }
    CCharFile *File() { return m_File.get(); }
};

// After a match's players went: no character of the file is loaded but its
// shadow figure (which wears no kit and stays, as the application keeps it for
// every match), so none holds a kit any more; the kits its players gave the
// characters and the models they registered are forgotten too, so every match
// starts from the same file whichever roster played before.
void ForgetKits(CCharFile &file)
{
    const int shadow = file.FindCharacter("shadow");
    for (int i = 0; i < file.GetCharacterCount(); i++) {
        CCharacterData *character = file.GetCharacter(i);
        if (character->IsLoaded() && i != shadow)
            std::abort(); // it would keep a kit of a roster that may go
        character->SetTexDictionary(nullptr, 0);
        character->SetTexDictionary(nullptr, 1);
    }
    file.UnregisterAllChars();
}

// As the application's frames after a match would (its menus run on), the
// samples still queued play out and the volume ramps end, then every channel
// stops as when the court is left: nothing of one match sounds in the next.
void SettleSound()
{
    const auto settled = [] {
        for (int i = 0; i < SOUND_RAMPS; i++)
            if (gc_Sound.GetRamp(i).m_Active)
                return false;
        return !gc_Sound.HasDelayedSamples();
    };
    for (int frame = 0; frame < 10 * 60 && !settled(); frame++)
        gc_Sound.Update(kStep);
    gc_Sound.StopAllSounds();
}

SharedData &Shared()
{
    static SharedData *data = new SharedData;
    return *data;
}

HeadlessMatchProfile s_Profile;
bool s_Profiling = false;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

uint64_t Fnv(uint64_t sum, const void *data, size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; i++) {
        sum ^= p[i];
        sum *= 0x100000001b3ull;
    }
    return sum;
}

uint64_t FnvFloat(uint64_t sum, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    unsigned char b[4] = {(unsigned char)bits, (unsigned char)(bits >> 8), (unsigned char)(bits >> 16),
                          (unsigned char)(bits >> 24)};
    return Fnv(sum, b, sizeof b);
}

// The players' checksum takes a float's bits at once: it sums every bone of
// every player each frame, a byte at a time that was a long chain of
// multiplications per frame, and no golden file keeps it (only runs are
// compared with each other).
uint64_t MixWord(uint64_t sum, uint32_t word) { return (sum ^ word) * 0x100000001b3ull; }

uint64_t MixFloat(uint64_t sum, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return MixWord(sum, bits);
}

bool IsDive(int seq)
{
    return seq == seqFOREHANDDIVE || seq == seqFOREHANDDIVE2 || seq == seqBACKHANDDIVE || seq == seqBACKHANDDIVE2;
}

// A person at the keys of one pad: the arrow keys and the normal shot key,
// each key's pressure rising by 16 a frame while it is held and falling by 32
// once it is up, as the keyboard's do. It serves with two presses (start the
// serve, then hit at the meter), and against the other team's ball steps
// sideways to the ball's line where it crosses the player's depth, and
// presses the shot key once when the ball is due there within the lead
// (HeadlessMatchOptions::m_PressLead).
class ScriptedPerson {
public:
    void Drive(CPlayer &p, CBall &ball, CPad &pad, bool opponentBall)
    {
        bool left = false, right = false;
        const int mode = p.GetMode();
        if (mode != m_Mode) {
            m_Mode = mode;
            m_ModeFrames = 0;
        }
        m_ModeFrames++;
        if (mode == pmPREPARINGTOSERVE || mode == pmSERVING) {
            // Each serve is timed and aimed a little differently: the meter
            // is caught anywhere on its way, some serves go into the net.
            if (m_ModeFrames == 1)
                m_Serve = Next();
            if (m_ModeFrames == (mode == pmSERVING ? 10 + (int)(m_Serve % 50) : 2 + (int)((m_Serve >> 12) % 40)))
                m_PressFrames = 5;
            if (mode == pmSERVING && (m_Serve >> 8) % 3 != 0) {
                right = (m_Serve >> 10) % 2 == 0;
                left = !right;
            }
            m_Pressed = false;
        } else if (opponentBall && ball.IsInPlay() && (mode == pmRECEIVING || mode == pmINRALLY)) {
            const RwV3d at = *p.GetPosition();
            float bx = 0.0f, by = 0.0f, t = 0.0f;
            bool seen = ball.GetFlightPointAtZ(at.z, &bx, &by, &t);
            if (!seen) {
                // Past the flight's table the person judges by the ball's
                // straight course and its speed toward the player.
                float x = 0.0f, y = 0.0f, z = 0.0f;
                ball.GetPositionXYZ(&x, &y, &z);
                const float vz = ball.GetVelocity()->z;
                seen = vz != 0.0f && (at.z - z) / vz > 0.0f;
                if (seen) {
                    bx = ball.GetXAtZ(at.z);
                    t = (at.z - z) / vz;
                }
            }
            if (seen) {
                // The racket meets the ball about 0.7 m to the player's side.
                const float side = bx >= at.x ? 1.0f : -1.0f;
                const float dx = bx - side * 0.7f - at.x;
                if (!m_Pressed && std::fabs(dx) > 0.15f) {
                    const bool east = p.TestFlag(bMirrorStick) ? dx < 0.0f : dx > 0.0f;
                    right = east;
                    left = !east;
                }
                if (!m_Pressed && t <= m_Lead) {
                    m_Pressed = true;
                    m_PressFrames = 5;
                }
            }
        } else {
            m_Pressed = false;
        }
        const bool shot = m_PressFrames > 0;
        if (m_PressFrames > 0)
            m_PressFrames--;
        Key(pad, CPad::PRESSURE_LEFT, left);
        Key(pad, CPad::PRESSURE_RIGHT, right);
        Key(pad, CPad::PRESSURE_UP, false);
        Key(pad, CPad::PRESSURE_DOWN, false);
        Key(pad, CPad::PRESSURE_ACTION1, shot);
    }
    // A new ball of the other team: the next one is pressed for anew.
    void NewBall() { m_Pressed = false; }
    void Seed(unsigned int seed) { m_Random = seed * 2654435761u + 1u; }
    void SetLead(float seconds) { m_Lead = seconds; }

private:
    static void Key(CPad &pad, int which, bool down)
    {
        int level = which == CPad::PRESSURE_LEFT    ? pad.GetLeftPressure()
                    : which == CPad::PRESSURE_RIGHT ? pad.GetRightPressure()
                    : which == CPad::PRESSURE_UP    ? pad.GetUpPressure()
                    : which == CPad::PRESSURE_DOWN  ? pad.GetDownPressure()
                                                    : pad.GetAction1Pressure();
        level = down ? std::min(255, level + 16) : std::max(0, level - 32);
        pad.SetPressure(which, level);
    }

    // The person's own variety, apart from the game's generator.
    unsigned int Next()
    {
        m_Random = m_Random * 1103515245u + 12345u;
        return m_Random >> 8;
    }

    int m_Mode = -1, m_ModeFrames = 0, m_PressFrames = 0;
    bool m_Pressed = false;
    unsigned int m_Random = 1, m_Serve = 0;
    float m_Lead = 0.7f;
};

class Harness;

// A player as the harness sees it: the frame's update and shot search timed
// when profiling, and its state watched across the update for dives.
class HarnessPlayer : public CPlayer {
public:
    HarnessPlayer(Harness &harness, CCharFile *file, int number, CBall *ball, CPlayerInfo *info)
        : CPlayer(file, number, ball, info), m_Harness(harness)
    {
    }
    void Process(float dt) override;
    void SelectPerfectShot() override;
    void BallHasBeenLaunched() override;
    float SwingTimeout() const { return m_SwingTimeout; }
    // The root frame and poses go to a bare character; the head models go back first.
    bool GiveSkeleton(CAnimChar &to)
    {
        ReleaseHeadModels();
        return to.TakeSkeleton(*this);
    }

private:
    Harness &m_Harness;
};

class Harness : public IGameStateHost, public IPlayerHost {
public:
    explicit Harness(const HeadlessMatchOptions &options) : m_Options(options) {}
    HeadlessMatchResult Play();
    void Fail(const std::string &what)
    {
        if (m_Result.m_Failures.size() < kMaxFailures)
            m_Result.m_Failures.push_back("frame " + std::to_string(m_Result.m_Frames) + ": " + what);
    }

    // IGameStateHost.
    unsigned int GetFrameCount() override { return (unsigned int)m_Result.m_Frames; }
    void RequestReplay() override { m_SkipPending = true; }
    void RequestSplitScreen() override { m_SkipPending = true; }
    void SetMatchOver(int) override
    {
        m_Result.m_MatchOver = true;
        m_Result.m_MatchOverReports++;
    }
    void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) override
    {
        gc_Sound.PlaySampleDelayed(sample, delay, channel, level, pan, frequency);
    }
    int GetMenuVariable(const char *, int fallback) override { return fallback; }
    bool IsSplitScreen() override { return false; }
    // The court's officials, scoreboard and crowd; the sound's crowd and music.
    void UpdateScoreboard() override { gc_Court.UpdateScoreboard(); }
    void LineJudgesSit() override { gc_Court.LineJudgesSit(); }
    void LineJudgesStand() override { gc_Court.LineJudgesStand(); }
    void LineJudgesLean() override { gc_Court.LineJudgesLean(); }
    void ResetOfficials() override
    {
        gc_Court.ResetBallBoys();
        gc_Court.ResetLineJudges();
        gc_Court.ResetUmpire();
    }
    bool SendBallBoyForBall() override
    {
        const bool sent = m_Court->SendBallBoy();
        m_Result.m_BallBoysSent += sent ? 1 : 0;
        return sent;
    }
    void StartCrowdReaction(int frames) override { gc_Court.StartCrowdReaction(frames); }
    void StartCrowdReaction2(int frames) override { gc_Court.StartCrowdReaction2(frames); }
    void ShortenCrowdReaction() override { gc_Court.ShortenCrowdReaction(); }
    void StartCrowdStream(int stream, int level) override { gc_Sound.StartCrowdStream(stream, level); }
    bool IsChannelPlaying(int channel) override { return gc_Sound.IsChannelPlaying(channel); }
    void RaiseLower(int a, int b, int target, float seconds, bool stop) override
    {
        gc_Sound.RaiseLower(a, b, target, seconds, stop);
    }
    void PlayMusic(int track) override { gc_Sound.PlayMusic(track); }
    void EnableCrowdAmbience(bool on) override { gc_Sound.EnableCrowdAmbience(on); }
    void CrowdAmbienceLevel(int level) override { gc_Sound.SetCrowdAmbienceLevel(level); }
    // No menus, names, fades, pads, call-outs, cameras or commentator in the
    // headless match: settings are not written back, a decided match is the
    // score's report alone, the view faces +z.
    void SetMenuVariable(const char *, int) override {}
    void SetMenuVariableString(const char *, const char *) override {}
    bool IsMatchOver() override { return false; }
    bool IsDemoMatch() override { return false; }
    const char *GetTeamName(int) override { return ""; }
    const char *GetPlayerName(int, int) override { return ""; }
    void MatchEndCommentary() override {}
    void SetPointStartTime() override {}
    void RequestExitReplay() override {}
    void StartSceneTransition(int, int, float) override {}
    float GetScreenFadeLevel() override { return 0.0f; }
    bool IsLeavingCourt() override { return false; }
    void StartFadeOut() override {}
    int CountAssignedControllers() override { return 1; }
    bool Action1Pressed(int, bool) override { return false; }
    void RecordCallOut(int, int, int, float, int, int, float) override {}
    void RecordMatchEvent(int, int, float) override {}
    bool IsCameraInReplayMode() override { return false; }
    void RestoreSavedCamera() override {}
    void SelectDefaultCamera() override {}
    bool IsViewFacingNegativeZ() override { return false; }
    void Commentary(int) override {}
    void GameWonNotice() override {}
    void NewGameNotice() override {}
    void NewPointNotice() override {}
    void PointWonNotice(int) override {}
    void PointLostNotice(int) override {}
    void AceNotice(int) override {}
    void RallyLengthNotice(int) override {}
    // IPlayerHost.
    float GetDifficultyFactor() override { return DifficultyFactor(); }
    void ShortenName(const char *name, int, int, char *out, size_t size) override
    {
        std::snprintf(out, size, "%s", name);
    }
    // The hit's sounds go to gc_Sound, as the default host sends them.
    void StartVibration(CPad *, int, int, int) override {}
    int GetControlConfig(int) override { return 0; }
    // No markers, replays or aiming; the rally's events are not recorded. A
    // person's pad is the slot of its player's number.
    void EndSplitScreen() override {}
    float GetAutoServeTime() override { return 12.0f; }
    CPad *GetPad(int slot) override { return IsPerson(slot) ? &m_Pads[slot] : nullptr; }
    bool IsFreeCamera() override { return false; }
    void RecordMatchEvent(int, int, int, int, int, int, float) override {}
    void CommentatorEvent(int, int) override {}
    bool IsReplayPlaying() override { return false; }
    bool HasIndicatorClump(int) override { return false; }
    void PlaceMarkerClump(int, const RwV3d &, float) override {}
    void SetAimingShot(bool) override {}

    // Players are built on the last match's skeletons: asked for, with the
    // models kept and the demo roster playing.
    bool IsPerson(int number) const { return number >= 0 && number < 4 && (m_Options.m_Persons >> number & 1) != 0; }

    bool KeepsSkeleton() const
    {
        return m_Options.m_KeepPlayers && Shared().m_ModelsKept && !Shared().m_UseOther;
    }

    // The application's difficulty factor at level 3 in a single-round game.
    float DifficultyFactor() const
    {
        const float sets = (float)m_Match.GetSetsPerMatch();
        return 2.0f / 3.0f + (float)m_Match.GetScore().GetCurrentSet() / (3.0f * sets);
    }

    // The ball's host over the match state.
    class BallHost : public CBallHost {
    public:
        explicit BallHost(Harness &h) : m_H(h) {}
        float GetAirDrag() override { return 0.0035f; }
        float GetDefaultBallRestitution() override { return 0.9f; }
        double GetGameTime() override { return (double)m_H.m_Result.m_Frames / 60.0; }
        float GetDifficultyFactor(bool) override { return m_H.DifficultyFactor(); }
        float GetServeEstimateBias() override { return 0.0f; }
        float GetGameSpeedFactor() override { return m_H.m_Match.GetGameSpeedFactor(); }
        int GetDifficulty() override { return m_H.m_Match.GetDifficulty(); }
        bool WasBallIn(const RwV3d *p, int end, int box, float leeway) override
        {
            return m_H.m_Match.WasBallIn(p, end, box, leeway);
        }
        void Play3DSample(int sample, float x, float y, float z, int channel, float level, int frequency) override
        {
            gc_Sound.Play3DSample(sample, x, y, z, channel, level, frequency);
        }
        void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) override
        {
            gc_Sound.PlaySampleDelayed(sample, delay, channel, level, pan, frequency);
        }
        bool IsSingles() override { return m_H.m_Match.IsSingles(); }
        bool IsServeShot() override { return m_H.m_Match.IsServeShot(); }
        bool IsSecondServe() override { return m_H.m_Match.IsSecondServe(); }
        int GetServingTeam() override { return m_H.m_Match.GetScore().GetServingTeam(); }
        int GetTeamAtEnd(int end) override { return m_H.m_Match.GetTeamAtEnd(end); }
        int GetTeamOfPlayer(int number) override { return m_H.m_Match.GetTeamOfPlayerNumber(number); }
        void PointFinished(int hitter, int ballIn, float delay) override
        {
            if (m_H.m_Match.GetPointPending() == 0.0f) {
                m_H.m_PointFinished = true;
                m_H.m_RallyAtFinish = m_H.m_Match.GetRallyCount();
            }
            m_H.m_Match.PointFinished(hitter, ballIn, delay);
        }
        void Let() override
        {
            m_H.m_Result.m_Lets++;
            m_H.m_Match.Let();
        }
        // No replay, split screen, overlay or drawing in the headless match;
        // the ball's model is not loaded.
        bool IsReplaying() override { return false; }
        bool IsSplitScreen() override { return false; }
        void RecordMatchEvent(int, int, int, float, int, int, float) override {}
        void ShowServeSpeed(float, int) override {}
        void RenderBallModel(RpClump *) override {}
        bool LoadBallModel(const char *, RpClump **, RwFrame **) override { return false; }
        void UnloadBallModel(RpClump *) override {}
        void CommentatorEvent(int, unsigned int flags) override
        {
            m_H.m_Result.m_BodyStrikes += (flags & COMM_PLAYERBALLCOLLISION) != 0 ? 1 : 0;
        }
        // The players' bodies the ball can strike, as the game gives them.
        CBallBody *GetBody(int team, int index) override
        {
            CPlayer *player = dynamic_cast<CPlayer *>(m_H.m_Match.GetPlayer(team, index));
            const int number = player != nullptr ? player->GetPlayerNumber() : -1;
            if (number < 0 || number >= 4)
                return nullptr;
            m_Bodies[number].SetPlayer(player);
            return &m_Bodies[number];
        }

    private:
        Harness &m_H;
        CPlayerBallBody m_Bodies[4];
    };

    CGameState m_Match;
    BallHost m_BallHost{*this};
    HeadlessMatchResult m_Result;
    bool m_SkipPending = false;
    bool m_PointFinished = false;
    int m_RallyAtFinish = 0;

private:
    bool Setup();
    void Frame();
    void CheckPlayers();
public:
    void CheckLimits(const HarnessPlayer &p);
private:
    void CheckScore();
    void HashBall();
public:
    void OnLaunch();
private:
    std::string ScoreText();
    bool SameAsReference(const ReferenceScore &ref);

    HeadlessMatchOptions m_Options;
    CBall m_Ball{false, false};
    std::unique_ptr<CHeadlessCourt> m_OwnCourt; // a court of this match alone
    CHeadlessCourt *m_Court = nullptr;          // it, or the court kept between matches
    CCharFile *m_File = nullptr; // the shared players' file
    // In the harness itself: a player is a block large enough that the
    // address sanitizer maps and unmaps one for every allocation.
    std::optional<HarnessPlayer> m_Players[4];
    RpClump *m_BallClump = nullptr;
    int m_PlayerCount = 2;
    ReferenceScore m_Reference;
    int m_ScoreKey[7] = {};
    int m_LastGames = 0;
    CPad m_Pads[4];
    ScriptedPerson m_People[4];
    // The ball's bounces last frame, and the person's team a ball of the
    // other team reached in play (-1: none), with whether it was a serve.
    int m_LastBounces = 0;
    int m_FacedTeam = -1;
    bool m_FacedServe = false;
    int m_PointStart = 0;      // the frame the point began
    int m_PointLaunches = 0;   // serves launched in this point
    void DrivePersons();
    void CountPersonBalls();
    friend class HarnessPlayer;
};

void HarnessPlayer::Process(float dt)
{
    const int state = GetState(), seq = GetSeq();
    const bool diving = IsDive(seq) && state == psSWINGINGRACKET && SwingTimeout() > 0.0f;
    const Clock::time_point t0 = s_Profiling ? Clock::now() : Clock::time_point{};
    CPlayer::Process(dt);
    if (s_Profiling)
        s_Profile.m_Animation += Seconds(t0, Clock::now());
    m_Harness.CheckLimits(*this);
    // The swing of a dive may not be cut short: a state entered while its
    // time has not run out is a fault (the time running out ends it).
    if (diving && GetState() != state && SwingTimeout() > 0.0f)
        m_Harness.Fail(std::string(GetName(-1, 0)) + " entered state " + std::to_string(GetState()) + " during a dive");
}

void HarnessPlayer::BallHasBeenLaunched()
{
    CPlayer::BallHasBeenLaunched();
    if (GetPlayerNumber() == 0)
        m_Harness.OnLaunch();
}

void HarnessPlayer::SelectPerfectShot()
{
    const Clock::time_point t0 = s_Profiling ? Clock::now() : Clock::time_point{};
    CPlayer::SelectPerfectShot();
    if (s_Profiling)
        s_Profile.m_ShotSearch += Seconds(t0, Clock::now());
}

bool Harness::Setup()
{
    SharedData &data = Shared();
    m_File = data.File();
    CPlayer::BuildAnimLists(m_File);
    CPlayer::ResetShotSequenceCount();
    m_PlayerCount = m_Options.m_Doubles ? 4 : 2;
    m_Match.SetHost(this);
    SetPlayerHost(this);
    SetBallHost(&m_BallHost);
    CPlayer::SetGameState(&m_Match);
    m_Match.SetGameMode(2);
    m_Match.SetSingles(!m_Options.m_Doubles);
    m_Match.SetSetsPerMatch(3, false);
    m_Match.SetGamesPerSet(6, false);
    m_Match.SetTieBreak(true, false);
    m_Match.SetDifficultyLevel(m_Options.m_Difficulty, false);
    m_Match.SetAIDifficultyLevel(m_Options.m_Difficulty, false);
    m_Match.SetIndicators(false, false);
    m_Match.SetGameOnscreen(true);
    const bool singles = !m_Options.m_Doubles;
    if (m_Options.m_KeepCourt) {
        std::unique_ptr<CHeadlessCourt> &kept = data.m_Court;
        if (kept != nullptr && !kept->IsLoaded(singles))
            kept.reset();
        const bool load = kept == nullptr;
        if (load) {
            kept = std::make_unique<CHeadlessCourt>();
            // The arena goes at exit before the officials' files it placed them from.
            static const int once = std::atexit([] { Shared().m_Court.reset(); });
            (void)once;
        }
        m_Court = kept.get();
        m_Court->Bind(m_Match, m_Ball, m_Result.m_Frames);
        if (load && !m_Court->Load(singles))
            Fail("the arena did not load");
    } else {
        // The one arena of the game goes before another loads into it.
        data.m_Court.reset();
        m_OwnCourt = std::make_unique<CHeadlessCourt>(m_Match, m_Ball, m_Result.m_Frames);
        m_Court = m_OwnCourt.get();
        if (!m_Court->Load(singles))
            Fail("the arena did not load");
    }
    m_Result.m_Officials = gc_Court.GetOfficialCount();
    m_Result.m_PostsCollide = m_Court->ArePostsInCollisionSet();
    // The ball is placed through its model's frame: a bare clump stands in
    // for the ball model, which is only drawn.
    m_BallClump = RpClumpCreate();
    RwFrame *frame = RwFrameCreate();
    if (m_BallClump != nullptr && frame != nullptr) {
        RpClumpSetFrame(m_BallClump, frame);
        m_Ball.SetModel(2, m_BallClump, frame);
    }
    m_Match.AddBall(&m_Ball);
    for (int i = 0; i < m_PlayerCount; i++) {
        CPlayerInfo *info = &data.Roster()[(size_t)i];
        HarnessPlayer &p = m_Players[i].emplace(*this, m_File, i, &m_Ball, info);
        // Kept skeletons wait through a match that does not keep its own (a
        // replaced roster's), so the next match of the demo roster takes
        // them and no match makes more blocks than it frees.
        if (KeepsSkeleton() && data.m_Skeletons[i] != nullptr) {
            if (data.m_SkeletonInfo[i] == info)
                p.TakeSkeleton(*data.m_Skeletons[i]);
            data.m_Skeletons[i]->Destroy();
            data.m_Skeletons[i].reset();
        }
        p.Init(2, seqSWAY);
        if (data.m_UseOther)
            p.SetMoveSpeeds(data.m_OtherWalk, data.m_OtherRun, data.m_OtherMax);
        else
            p.SetMoveSpeeds(data.m_Walk, data.m_Run, data.m_Max);
        p.SetComputerControlled(!IsPerson(i));
        p.SetControllerNumber(IsPerson(i) ? i + 1 : -(i + 1));
        if (IsPerson(i)) {
            p.SetPad(i);
            m_People[i].Seed(m_Options.m_Seed * 4 + (unsigned int)i);
            m_People[i].SetLead(m_Options.m_PressLead);
        }
        m_Match.SetTeamPlayer(i % 2, &p);
    }
    m_Match.AttachTeamsToBalls();
    m_Match.SetOpponents();
    SetShotStrategy(GetStrategyMapShots());
    GameSrand(m_Options.m_Seed);
    m_Match.NewMatch();
    m_Match.Start();
    const CMatchScore &score = m_Match.GetScore();
    m_Reference.m_Players = m_PlayerCount / 2;
    m_Reference.Begin(score.GetServingTeam());
    m_Reference.m_Team0End = score.GetTeam0End();
    m_Match.PlayPoint();
    return m_Result.m_Failures.empty();
}

std::string Harness::ScoreText()
{
    CMatchScore &score = m_Match.GetScore();
    char text[160];
    std::string games;
    for (int set = 0; set <= score.GetCurrentSet() && set < 5; set++) {
        char one[16];
        std::snprintf(one, sizeof one, "%s%d-%d", set ? " " : "", score.GetGamesInSet(0, set), score.GetGamesInSet(1, set));
        games += one;
    }
    std::snprintf(text, sizeof text, "%s-%s games %s sets %d-%d%s%s", score.GetPoints(0), score.GetPoints(1),
                  games.c_str(), score.GetSetsWon(0), score.GetSetsWon(1), score.IsTieBreak() ? " tie-break" : "",
                  score.IsMatchOver() ? " match over" : "");
    return text;
}

bool Harness::SameAsReference(const ReferenceScore &ref)
{
    CMatchScore &score = m_Match.GetScore();
    for (int t = 0; t < 2; t++)
        if (score.GetSetsWon(t) != ref.m_Sets[t])
            return false;
    if (score.IsMatchOver() != ref.m_Over)
        return false;
    if (ref.m_Over)
        return true;
    for (int t = 0; t < 2; t++)
        if (ref.PointText(t) != score.GetPoints(t) || score.GetGamesInSet(t, -1) != ref.m_Games[t])
            return false;
    return score.IsTieBreak() == ref.m_InTieBreak && score.GetServingTeam() == ref.m_Server &&
           score.GetTeam0End() == ref.m_Team0End;
}

void Harness::CheckScore()
{
    CMatchScore &score = m_Match.GetScore();
    const int key[7] = {score.GetPointsValue(0), score.GetPointsValue(1), score.GetGamesInSet(0, -1),
                        score.GetGamesInSet(1, -1), score.GetSetsWon(0), score.GetSetsWon(1), score.IsMatchOver()};
    if (std::memcmp(key, m_ScoreKey, sizeof key) == 0)
        return;
    std::memcpy(m_ScoreKey, key, sizeof key);
    m_Result.m_Points++;
    // The new score must be one point on from the last, won by one team.
    int winner = -1;
    for (int w = 0; w < 2 && winner < 0; w++) {
        ReferenceScore next = m_Reference;
        next.Point(w);
        if (SameAsReference(next)) {
            winner = w;
            m_Reference = next;
        }
    }
    if (winner < 0) {
        Fail("point " + std::to_string(m_Result.m_Points) + " left an illegal score: " + ScoreText());
        winner = 9;
    }
    if (!m_PointFinished)
        Fail("point " + std::to_string(m_Result.m_Points) + " did not end through PointFinished");
    if (m_RallyAtFinish >= 1) {
        m_Result.m_RallyPoints++;
        if (winner == 0 || winner == 1)
            m_Result.m_ReturnWins[winner]++;
    }
    m_PointFinished = false;
    m_PointStart = m_Result.m_Frames;
    m_PointLaunches = 0;
    m_FacedTeam = -1;
    if (winner == 0 || winner == 1)
        m_Result.m_PointsWon[winner]++;
    char line[256];
    std::snprintf(line, sizeof line, "%7d %d %2d %s\n", m_Result.m_Frames, winner, m_RallyAtFinish, ScoreText().c_str());
    m_Result.m_Transcript += line;
    const int games = key[2] + key[3] + 100 * (key[4] + key[5]);
    if (games != m_LastGames || key[6]) {
        m_LastGames = games;
        m_Result.m_Games += ScoreText() + "\n";
    }
}

void Harness::CheckPlayers()
{
    // HEADLESS_MATCH_POSITIONS=1 lists every player's mode, state, sequence,
    // place and speed each frame on stderr.
    static const bool s_List = std::getenv("HEADLESS_MATCH_POSITIONS") != nullptr;
    if (s_List)
        for (int i = 0; i < m_PlayerCount; i++) {
            HarnessPlayer &p = *m_Players[i];
            const RwV3d &at = *p.GetPosition();
            std::fprintf(stderr, "%d p%d mode %d state %d seq %s pos %.3f %.3f speed %.2f heading %.1f\n",
                         m_Result.m_Frames, i, p.GetMode(), p.GetState(), CPlayer::GetSeqName(p.GetSeq()),
                         (double)at.x, (double)at.z, (double)p.GetCurrentSpeed(), (double)p.GetRotation());
        }
    for (int i = 0; i < m_PlayerCount; i++) {
        HarnessPlayer &p = *m_Players[i];
        const RwV3d at = static_cast<const HarnessPlayer &>(p).GetPosition();
        if (!std::isfinite(at.x) || !std::isfinite(at.z))
            Fail("player " + std::to_string(i) + " stands at a non-finite place");
        // The figure as drawn: place, heading, state and sequence, and where
        // every bone of the skeleton stands.
        uint64_t sum = m_Result.m_PlayerChecksum;
        for (float f : {at.x, at.y, at.z, p.GetRotation(), p.GetCurrentSpeed()})
            sum = MixFloat(sum, f);
        sum = MixWord(MixWord(sum, (uint32_t)p.GetState()), (uint32_t)p.GetSeq());
        if (const RpHAnimHierarchy *skin = p.GetSkinHierarchy(); skin != nullptr && skin->pMatrixArray != nullptr)
            for (int n = 0; n < skin->numNodes; n++) {
                const RwV3d &bone = skin->pMatrixArray[n].pos;
                sum = MixFloat(MixFloat(MixFloat(sum, bone.x), bone.y), bone.z);
            }
        m_Result.m_PlayerChecksum = sum;
    }
}

// The limits the player update holds a player to. The collisions after it
// may push a player a little over them for a frame (a ball boy by the net).
void Harness::CheckLimits(const HarnessPlayer &p)
{
    const RwV3d at = p.GetPosition();
    const int end = p.GetCourtEnd();
    const bool scene = m_Match.GetEndOfMatchScene() != 0;
    bool outside = std::fabs(at.x) > 7.9f;
    if (!scene && end == ceBOTTOM)
        outside = outside || at.z < 0.5f || at.z > 18.0f;
    else if (!scene && end == ceTOP)
        outside = outside || at.z > -0.5f || at.z < -18.0f;
    if (outside) {
        char text[128];
        std::snprintf(text, sizeof text, "player %d outside the court limits at (%.3f, %.3f), end %d",
                      p.GetPlayerNumber(), (double)at.x, (double)at.z, end);
        Fail(text);
    }
}

void Harness::HashBall()
{
    float x, y, z;
    m_Ball.GetPositionXYZ(&x, &y, &z);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        Fail("the ball's position is not finite");
    uint64_t sum = m_Result.m_Checksum;
    sum = FnvFloat(FnvFloat(FnvFloat(sum, x), y), z);
    m_Result.m_Checksum = sum;
}

void Harness::DrivePersons()
{
    const int hitter = m_Ball.GetHitter();
    for (int i = 0; i < m_PlayerCount; i++) {
        if (!IsPerson(i))
            continue;
        const bool opponentBall = hitter >= 0 && m_Match.GetTeamOfPlayerNumber(hitter) != i % 2;
        m_People[i].Drive(*m_Players[i], m_Ball, m_Pads[i], opponentBall);
        m_Players[i]->ProcessInput(kStep, &m_Pads[i]);
    }
}

// At a ball's first bounce: a ball of the other team in on a person's half
// is one the person faces; a person's ball in after one it faced is returned.
void Harness::CountPersonBalls()
{
    const int bounces = m_Ball.GetBounceCount();
    const int last = m_LastBounces;
    m_LastBounces = bounces;
    if (bounces != 1 || last != 0)
        return;
    if (!m_Ball.IsInPlay()) {
        const float side = m_Match.IsSingles() ? 4.115f : 5.485f;
        m_Result.m_WideOuts += std::fabs(m_Ball.GetFirstBounce().x) > side ? 1 : 0;
        return;
    }
    const int hitter = m_Ball.GetHitter();
    const int team = hitter >= 0 ? m_Match.GetTeamOfPlayerNumber(hitter) : -1;
    if (team < 0)
        return;
    if (team == m_FacedTeam) {
        (m_FacedServe ? m_Result.m_PersonServesReturned : m_Result.m_PersonRallyReturned)++;
        m_FacedTeam = -1;
    }
    const int receiver = 1 - team;
    bool person = false;
    for (int i = receiver; i < m_PlayerCount; i += 2)
        person = person || IsPerson(i);
    if (!person)
        return;
    m_FacedTeam = receiver;
    m_FacedServe = m_Match.IsServeShot();
    (m_FacedServe ? m_Result.m_PersonServesFaced : m_Result.m_PersonRallyFaced)++;
}

void Harness::OnLaunch()
{
    m_Result.m_Launches++;
    m_LastBounces = 0;
    if (m_Match.IsServeShot()) {
        m_PointLaunches++;
        m_Result.m_LongestServeRepeat = std::max(m_Result.m_LongestServeRepeat, m_PointLaunches);
    }
    const int launcher = m_Ball.GetHitter();
    if (launcher >= 0 && m_Match.GetTeamOfPlayerNumber(launcher) != m_FacedTeam)
        m_FacedTeam = -1; // the person's team did not send the ball back
    for (ScriptedPerson &person : m_People)
        person.NewBall();
    const int32_t hitter = m_Ball.GetHitter();
    uint64_t sum = Fnv(m_Result.m_Checksum, &hitter, sizeof hitter);
    const RwV3d &v = *m_Ball.GetVelocity();
    for (float f : {m_Ball.GetLaunchSpeed(), m_Ball.GetLaunchAngle(), m_Ball.GetSpin(), v.x, v.y, v.z})
        sum = FnvFloat(sum, f);
    m_Result.m_Checksum = sum;
    if (m_Match.IsServeShot())
        m_PointFinished = false;
}

void Harness::Frame()
{
    if (m_SkipPending) {
        m_SkipPending = false;
        m_Match.SkipToGame();
    }
    m_Result.m_Frames++;
    gc_Sound.Update(kStep);
    DrivePersons();
    m_Match.Process(kStep);
    m_Ball.Process(kStep);
    CountPersonBalls();
    // A point must end: a serve relaunched without end would keep it forever.
    if (m_Result.m_Frames - m_PointStart > kLongestPoint && !m_Result.m_MatchOver) {
        Fail("a point has gone on for three minutes of game time");
        m_PointStart = m_Result.m_Frames;
    }
    m_Match.ProcessTeams(kStep);
    const Clock::time_point t0 = s_Profiling ? Clock::now() : Clock::time_point{};
    m_Court->Update(kStep);
    if (s_Profiling)
        s_Profile.m_Court += Seconds(t0, Clock::now());
    m_Result.m_BallBoysAwayFrames += gc_Court.AreBallBoysHome() ? 0 : 1;
    for (int i = 0; i < COURT_NUM_LINE_JUDGES; i++)
        if (const CLineJudge *judge = gc_Court.GetLineJudge(i); judge != nullptr && judge->GetState() == ljPOINTING) {
            m_Result.m_LineJudgePointingFrames++;
            break;
        }
    for (int i = 0; i < m_PlayerCount; i++)
        m_Players[i]->UpdateShotPressure();
    HashBall();
    CheckPlayers();
    CheckScore();
}

HeadlessMatchResult Harness::Play()
{
    TakeHeadlessSamples();
    const bool ready = Setup();
    const Clock::time_point t0 = Clock::now();
    while (ready && !m_Result.m_MatchOver && m_Result.m_Frames < m_Options.m_MaxFrames &&
           (m_Options.m_MaxPoints <= 0 || m_Result.m_Points < m_Options.m_MaxPoints))
        Frame();
    if (s_Profiling)
        s_Profile.m_Total += Seconds(t0, Clock::now());
    for (int t = 0; t < 2; t++)
        m_Result.m_Sets[t] = m_Match.GetScore().GetSetsWon(t);
    m_Match.ResetTeams();
    for (int i = 0; i < 4; i++) {
        if (m_Players[i].has_value() && KeepsSkeleton()) {
            auto skeleton = std::make_unique<CAnimChar>();
            skeleton->SetCharFile(m_File);
            if (m_Players[i]->GiveSkeleton(*skeleton)) {
                Shared().m_Skeletons[i] = std::move(skeleton);
                Shared().m_SkeletonInfo[i] = m_Players[i]->GetInfo();
            }
        }
        m_Players[i].reset();
    }
    // With the models kept the sequence lists made from them stay too, until
    // the tuning they were made with is read again.
    if (!Shared().m_ModelsKept)
        CPlayer::FreeAnimLists();
    ForgetKits(*m_File);
    m_File = nullptr;
    m_Ball.SetModel(2, nullptr, nullptr);
    if (m_BallClump != nullptr)
        RpClumpDestroy(m_BallClump);
    if (m_OwnCourt == nullptr)
        m_Court->Unbind();
    SetShotStrategy(nullptr);
    CPlayer::SetGameState(nullptr);
    SetPlayerHost(nullptr);
    SetBallHost(nullptr);
    m_Result.m_Samples = TakeHeadlessSamples();
    SettleSound();
    TakeHeadlessSamples();
    return m_Result;
}

} // namespace

bool LoadHeadlessMatchData(const char *pak, std::string *error)
{
    SharedData &d = Shared();
    if (!d.m_Tried) {
        d.m_Tried = true;
        // HEADLESS_MATCH_TRACE=level shows the traces up to that level on
        // stderr. Without it the assertions alone are formatted (and dropped):
        // the game's level-0 lines, one per unknown word of a fuzzed file
        // among them, are not formatted for nothing.
        const char *level = std::getenv("HEADLESS_MATCH_TRACE");
        SetTraceDebugOutput(level != nullptr ? PrintTrace : DropTrace);
        gc_TraceSettings.m_Verbosity = level != nullptr ? std::atoi(level) : -1;
        const char *channels = std::getenv("HEADLESS_MATCH_CHANNELS");
        gc_TraceSettings.m_ChannelMask = channels != nullptr ? (unsigned int)std::strtoul(channels, nullptr, 16) : TRACE_ALL;
        if (StartHeadlessEngine(pak, &d.m_Error)) {
            CPlayer::LoadSequenceInfo();
            d.m_File = std::make_unique<CCharFile>();
            if (!d.m_File->Read("Newmoves.chr", true, true, true, "TEXTURES\\PHIGH\\"))
                d.m_Error = "cannot read Newmoves.chr";
            else if (LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &d.m_Roster, &d.m_Walk, &d.m_Run, &d.m_Max) < 4)
                d.m_Error = "the roster has fewer than four players";
            else
                d.m_Ok = true;
        }
    }
    if (error != nullptr)
        *error = d.m_Error;
    return d.m_Ok;
}

void ReloadHeadlessMatchTuning()
{
    if (!Shared().m_Ok)
        return;
    // The sequence lists are made from the sequence table and the models:
    // they stay when the table reads the same again (SHOTS.INF was replaced).
    std::vector<CPlayerSeqRow> before(std::begin(gc_PlayerSeqTable), std::end(gc_PlayerSeqTable));
    ResetPlayerTables();
    CPlayer::LoadSequenceInfo();
    if (std::memcmp(before.data(), gc_PlayerSeqTable, sizeof gc_PlayerSeqTable) != 0)
        CPlayer::FreeAnimLists();
}

bool LoadHeadlessMatchRoster(std::string *error)
{
    SharedData &d = Shared();
    DropHeadlessMatchRoster();
    if (!d.m_Ok) {
        if (error != nullptr)
            *error = "the demo data is not loaded";
        return false;
    }
    const int players = LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &d.m_OtherRoster, &d.m_OtherWalk, &d.m_OtherRun,
                                       &d.m_OtherMax);
    if (error != nullptr)
        *error = players < 2 ? "the roster has fewer than two players" : "";
    if (players < 2) {
        DropHeadlessMatchRoster();
        return false;
    }
    d.m_UseOther = true;
    return true;
}

void DropHeadlessMatchRoster()
{
    SharedData &d = Shared();
    d.m_UseOther = false;
    d.m_OtherRoster.clear();
}

void KeepHeadlessMatchModels()
{
    SharedData &d = Shared();
    if (!d.m_Ok || d.m_ModelsKept)
        return;
    d.m_ModelsKept = true;
    // The sequence lists made at the next match stay for the later ones.
    // One reference more on every model of the file: a character built from
    // it clones the kept model instead of reading the file again.
    for (int i = 0; i < d.m_File->GetClumpCount(); i++)
        d.m_File->GetClumpEntry(i)->Acquire();
    // The demo roster's head models stay in the model cache, where a
    // player's head is a copy of the kept one instead of a model read from
    // the archive (heads of other names are read, as ever).
    gc_Clumps.SetDirectory("CHARS");
    for (const CPlayerInfo &info : d.m_Roster)
        for (const char *head : {info.m_HeadModel, info.m_HeadModelLow}) {
            char file[PLAYER_MODEL_SIZE + 8];
            std::snprintf(file, sizeof file, "%s.DFF", head);
            if (head[0] != '\0' && gc_Clumps.Find(file) == nullptr)
                gc_Clumps.LoadDFF(file, true);
        }
}

HeadlessMatchResult PlayHeadlessMatch(const HeadlessMatchOptions &options)
{
    const size_t needed = options.m_Doubles ? 4 : 2;
    if (!Shared().m_Ok || Shared().Roster().size() < needed) {
        HeadlessMatchResult failed;
        failed.m_Failures.push_back(Shared().m_Ok ? "the roster is too small" : "the demo data is not loaded");
        return failed;
    }
    // Each match's harness is made where the last one was (for the fuzz
    // target's many matches: the address sanitizer maps and unmaps a block
    // this large for every allocation).
    static std::optional<Harness> *kept = new std::optional<Harness>;
    HeadlessMatchResult result = kept->emplace(options).Play();
    kept->reset();
    return result;
}

const HeadlessMatchProfile &GetHeadlessMatchProfile() { return s_Profile; }

void EnableHeadlessMatchProfile(bool on)
{
    s_Profiling = on;
    s_Profile = HeadlessMatchProfile{};
}
