// Seeded launches played frame by frame through CBall::Process to the end of
// each point (the recording application reports it), hashed with 64-bit
// FNV-1a over every frame's position and every call the application heard.
// The test build compares the checksum with a committed golden value and the
// optimised benchmark checks the same value, so both builds must play every
// point to the same bit.
#pragma once

#include "Ball.h"
#include "BallLaunchTable.h"
#include "FakeBallLinks.h"
#include "GameRand.h"

#include <cstdint>
#include <string>

constexpr unsigned kRallySeed = 2026;
constexpr int kRallyLaunches = 1000;
constexpr int kRallyMaxFrames = 600;

// A launch drawn from the generator: serves from the baseline and rally
// shots from anywhere on the +z half, toward -z.
struct RallyLaunch {
    float x, y, z, direction, angle, speed, spin, spinAngle;
    bool serve;
};

inline float RallyDraw(int steps, float low, float high)
{
    return low + (high - low) * static_cast<float>(GameRand() % static_cast<unsigned>(steps)) / static_cast<float>(steps - 1);
}

inline RallyLaunch DrawRallyLaunch()
{
    RallyLaunch l;
    l.serve = GameRand() % 4 == 0;
    l.x = RallyDraw(61, -3.0f, 3.0f);
    l.y = l.serve ? RallyDraw(11, 2.4f, 2.9f) : RallyDraw(21, 0.4f, 1.6f);
    l.z = l.serve ? 11.9f : RallyDraw(41, 2.0f, 12.0f);
    l.direction = RallyDraw(61, -105.0f, -75.0f);
    l.angle = l.serve ? RallyDraw(21, -6.0f, 4.0f) : RallyDraw(61, -2.0f, 28.0f);
    l.speed = RallyDraw(61, 12.0f, 48.0f);
    l.spin = RallyDraw(11, 0.0f, 5.0f);
    l.spinAngle = RallyDraw(73, -180.0f, 180.0f);
    return l;
}

// Launches the ball as the point's serve or as a rally shot (the point's
// second shot).
inline void LaunchRally(CBall &ball, const RallyLaunch &l)
{
    ball.Reset();
    ball.SetPosition(l.x, l.y, l.z);
    ball.SetBallDirection(l.direction);
    if (!l.serve)
        ball.Launch(2, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, -1, 0.0f, bst_NORMAL);
    ball.SetPosition(l.x, l.y, l.z);
    ball.Launch(0, l.angle, l.speed, l.spin, l.spinAngle, ceBOTTOM, l.serve ? csRIGHT : csEITHER, 0.0f,
                l.serve ? bst_SERVE : bst_NORMAL);
}

inline bool RallyPointOver(const FakeBallHost &host)
{
    for (const std::string &call : host.m_Calls)
        if (call.rfind("finished", 0) == 0 || call == "let")
            return true;
    return false;
}

// Plays one launch to the end of its point; the frames it took.
inline int PlayRally(CBall &ball, FakeBallHost &host, Fnv1a *hash)
{
    host.m_Calls.clear();
    host.m_ServeShot = ball.GetShotType() == bst_SERVE;
    int frame = 0;
    while (frame < kRallyMaxFrames) {
        host.m_GameTime += 1.0 / 60.0;
        ball.Process(1.0f / 60.0f);
        ++frame;
        if (hash != nullptr) {
            float x, y, z;
            ball.GetPositionXYZ(&x, &y, &z);
            hash->Float(x), hash->Float(y), hash->Float(z);
        }
        if (RallyPointOver(host))
            break;
    }
    return frame;
}

inline uint64_t BallPlayChecksum(CBall &ball, FakeBallArena &arena, FakeBallHost &host)
{
    Fnv1a h;
    GameSrand(kRallySeed);
    arena.m_Surface = csfHARD;
    for (int n = 0; n < kRallyLaunches; n++) {
        LaunchRally(ball, DrawRallyLaunch());
        h.Word(static_cast<uint32_t>(PlayRally(ball, host, &h)));
        for (const std::string &call : host.m_Calls)
            for (char c : call)
                h.Byte(static_cast<unsigned char>(c));
        for (const std::string &call : arena.m_Calls)
            for (char c : call)
                h.Byte(static_cast<unsigned char>(c));
        arena.m_Calls.clear();
        host.m_Sounds.clear();
        host.m_Frequencies.clear();
    }
    return h.hash;
}
