// A scripted rally between two computer players of the demo roster: a seeded
// serve, then each receiver, put at its ready place behind the ball's line,
// searches the ball's flight frame by frame as a frame of play runs the
// search, takes its selected shot where the shot stands it (the script puts
// it there instead of running) and hits back at the contact sample with the
// shot's pose at contact. Every launch's parameters are hashed with
// 64-bit FNV-1a; the test build compares the sum with a committed golden
// value and the optimised benchmark checks the same value, so both builds
// must search, select and hit to the same bit.
#pragma once

#include "Ball.h"
#include "CharFile.h"
#include "Court.h"
#include "GameRand.h"
#include "GameState.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "Team.h"
#include "rpworld.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr unsigned kShotRallySeed = 14; // a rally of ten returns on the demo roster
constexpr int kShotRallyReturns = 10;
constexpr int kShotRallyMaxFrames = 400; // per shot
constexpr float kShotRallyReadyDepth = 9.0f; // m from the net

// Opens what the script sets up for the serve, reads of the shot selected
// and poses the player.
class CShotRallyPlayer : public CPlayer {
public:
    using CPlayer::CPlayer;
    void PrepareServe(int side, float speed)
    {
        m_Mode = pmSERVING;
        m_ServeSide = side;
        m_ServeSpeed = speed;
        m_ShotKind = 1;
    }
    float GetShotAngle() const { return ShotAngle; }
    float GetShotStart() const { return ShotTime; }
    float GetShotSpeed() const { return ShotSpeed; }
    float GetTimeToContact() const { return m_TimeToContact; }
    // A stumbling receiver reacts later: the frame's wait.
    void CountDownReaction(float dt) { m_ReactionDelay = m_ReactionDelay > dt ? m_ReactionDelay - dt : 0.0f; }
    // The pose at the contact of seq started at start with speed.
    void PoseAtContact(int seq, float start, float speed)
    {
        SetSeq(seq, start, speed, 0.0f, 0.0f, 0.0f);
        const CSequenceData *record = GetSequenceData(seq);
        float t = record != nullptr && speed > 0.0f ? (GetContactTime(record) - start) / speed : 0.0f;
        CAnimChar::Process(t > 0.0f ? t : 0.0f);
    }
};

struct ShotRallyResult {
    uint64_t checksum = 0;
    int launches = 0;     // the serve and the returns made
    int searchSteps = 0;  // calls of the search, one a frame
    std::string failure;  // empty when the rally was played in full
};

class CShotRallyHash {
public:
    void Add(const void *data, size_t size)
    {
        const auto *p = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < size; i++) {
            m_Sum ^= p[i];
            m_Sum *= 0x100000001b3ull;
        }
    }
    void Float(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        uint8_t b[4] = {(uint8_t)bits, (uint8_t)(bits >> 8), (uint8_t)(bits >> 16), (uint8_t)(bits >> 24)};
        Add(b, 4);
    }
    void Int(int32_t v)
    {
        uint32_t u = (uint32_t)v;
        uint8_t b[4] = {(uint8_t)u, (uint8_t)(u >> 8), (uint8_t)(u >> 16), (uint8_t)(u >> 24)};
        Add(b, 4);
    }
    uint64_t Sum() const { return m_Sum; }

private:
    uint64_t m_Sum = 0xcbf29ce484222325ull;
};

// One launch into the hash: who hit, with which sequence, from where and how.
inline void HashShotRallyLaunch(CShotRallyHash &hash, CBall &ball, int hitter, int seq)
{
    hash.Int(hitter);
    hash.Int(seq);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ball.GetPositionXYZ(&x, &y, &z);
    for (float v : {x, y, z, ball.GetDirection().x, ball.GetDirection().z, ball.GetLaunchAngle(),
                    ball.GetLaunchSpeed(), ball.GetSpin(), ball.GetSpinAxis().x, ball.GetSpinAxis().y,
                    ball.GetSpinAxis().z})
        hash.Float(v);
    hash.Int(ball.GetShotType());
}

// What the rally needs loaded: Newmoves.chr with its index lists built and the
// roster read. `search` runs one search step of a player (the benchmark times
// it); by default the player's own per-frame selection.
inline ShotRallyResult PlayShotRally(CCharFile &file, std::vector<CPlayerInfo> &roster, float walk, float run,
                                     float max,
                                     const std::function<bool(CPlayer &)> &search = nullptr,
                                     unsigned seed = kShotRallySeed, float readyDepth = kShotRallyReadyDepth)
{
    ShotRallyResult result;
    if (roster.size() < 2) {
        result.failure = "the roster has fewer than two players";
        return result;
    }
    GameSrand(seed);
    gc_Court.SetSurface(csHARD);
    CGameState match;
    match.SetSingles(true);
    match.SetDifficultyLevel(3, false);
    // The ball moves a frame of its own (a clump without geometry).
    struct Model {
        RpClump *clump = RpClumpCreate();
        RwFrame *frame = RwFrameCreate();
        Model() { RpClumpSetFrame(clump, frame); }
        ~Model() { RpClumpDestroy(clump); }
    } model;
    CBall ball(false, false);
    ball.SetModel(2, model.clump, model.frame);
    ball.Init(0.0f, 0.0f, 0.0f);
    match.AddBall(&ball);
    CPlayer::SetGameState(&match);

    std::unique_ptr<CShotRallyPlayer> players[2];
    for (int i = 0; i < 2; i++) {
        players[i] = std::make_unique<CShotRallyPlayer>(&file, i, &ball, &roster[(size_t)i]);
        players[i]->Init(2, seqSWAY);
        players[i]->SetMoveSpeeds(walk, run, max);
        players[i]->SetComputerControlled(true);
        players[i]->SetCourtEndNow(i == 0 ? ceBOTTOM : ceTOP);
        match.SetTeamPlayer(i, players[i].get());
        match.GetTeam(i)->SetCourtEndQuietly(i == 0 ? ceBOTTOM : ceTOP);
        match.GetTeam(i)->SetActiveBall(&ball);
    }
    match.GetTeam(0)->SetOpponentTeam(match.GetTeam(1));
    match.GetTeam(1)->SetOpponentTeam(match.GetTeam(0));
    players[0]->SetPosition(0.8f, 0.0f, 11.9f);
    players[1]->SetPosition(-0.5f, 0.0f, -readyDepth);
    for (auto &p : players)
        p->SetCurrentRotation(p->GetForwardAngle());

    // The serve, at the contact of the serve's swing.
    CShotRallyHash hash;
    players[0]->PrepareServe(csRIGHT, CPlayer::ComputerServeSpeed(&roster[0], 0.5f, false));
    players[0]->PoseAtContact(seqSERVE, 0.0f, 1.0f);
    players[0]->HitBall();
    HashShotRallyLaunch(hash, ball, 0, seqSERVE);
    result.launches = 1;
    if (ball.GetHitter() != 0)
        result.failure = "the serve was not launched";

    const float dt = 1.0f / 60.0f;
    for (int shot = 0; shot < kShotRallyReturns && result.failure.empty(); shot++) {
        CShotRallyPlayer &r = *players[(shot + 1) % 2];
        r.BallHasBeenLaunched();
        r.SetMode(pmINRALLY);
        const float readyZ = r.GetCourtEnd() == ceBOTTOM ? readyDepth : -readyDepth;
        r.SetPosition(ball.GetXAtZ(readyZ), 0.0f, readyZ);
        r.SetCurrentRotation(r.GetForwardAngle());
        bool found = false;
        int frame = 0;
        for (; frame < kShotRallyMaxFrames && !found; frame++) {
            ball.Process(dt);
            r.CountDownReaction(dt);
            result.searchSteps++;
            found = search ? search(r) : r.SelectPerfectShot(false);
        }
        char text[160];
        if (!found || !r.IsShotSelected()) {
            snprintf(text, sizeof text, "shot %d: player %d found no shot after %d frames", shot + 1,
                     r.GetPlayerNumber(), frame);
            result.failure = text;
            break;
        }
        // The player stands where its shot wants it and swings at the contact sample.
        const RwV3d stand = r.GetAIDestination();
        r.SetPosition(stand.x, stand.y, stand.z);
        r.SetCurrentRotation(CPlayer::IsRunningShot(r.GetShotSeq()) ? r.GetShotAngle() : r.GetForwardAngle());
        const int seq = r.GetShotSeq();
        float contact = ball.GetFlightTime() + r.GetTimeToContact();
        for (; ball.GetFlightTime() + dt * 0.5f < contact && frame < kShotRallyMaxFrames; frame++)
            ball.Process(dt);
        if (!ball.IsInPlay()) {
            snprintf(text, sizeof text, "shot %d: the ball left play before the contact", shot + 1);
            result.failure = text;
            break;
        }
        r.PoseAtContact(seq, r.GetShotStart(), r.GetShotSpeed());
        r.ReturnBall();
        HashShotRallyLaunch(hash, ball, r.GetPlayerNumber(), seq);
        result.launches++;
        if (ball.GetHitter() != r.GetPlayerNumber()) {
            snprintf(text, sizeof text, "shot %d: player %d did not launch the ball", shot + 1, r.GetPlayerNumber());
            result.failure = text;
        }
    }
    result.checksum = hash.Sum();
    match.ResetTeams();
    CPlayer::SetGameState(nullptr);
    return result;
}

inline uint64_t ReadShotRallyGolden(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    unsigned long long value = 0;
    int n = std::fscanf(file, "%llx", &value);
    std::fclose(file);
    return n == 1 ? (uint64_t)value : 0;
}
