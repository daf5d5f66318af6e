// A table of launches that covers the ball's flight physics (flat, each spin
// direction, a lob, a serve, the net, a wall, each surface), the way to fly one
// on a ball with the recording fakes, and a 64-bit FNV-1a checksum of the raw
// bits of every flight table and of the replay packets they recorded. The test
// build and the optimised benchmark both compare it with one committed golden
// value, so the two builds must compute every flight to the same bit.
#pragma once

#include "Ball.h"
#include "FakeBallLinks.h"
#include "GameRand.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

struct LaunchCase {
    const char *name;
    float x, y, z;      // where the ball is struck
    float direction;    // degrees, 0 along +x, -90 along -z
    float angle, speed, spin, spinAngle;
    int surface;
    bool inPlay;        // a rally shot (the ball already live) rather than the point's first
    float restitution;
};

// Shots from the +z half toward -z unless said otherwise.
inline const LaunchCase kLaunchCases[] = {
    {"flat", 0.5f, 1.0f, 11.0f, -90.0f, 7.0f, 30.0f, 0.0f, 0.0f, csfHARD, true, 0.0f},
    {"spin angle 0 (floats)", 0.0f, 1.0f, 11.0f, -90.0f, 8.0f, 28.0f, 5.0f, 0.0f, csfHARD, true, 0.0f},
    {"spin angle 180 (dips)", 0.0f, 1.0f, 11.0f, -90.0f, 11.0f, 28.0f, 5.0f, 180.0f, csfHARD, true, 0.0f},
    {"spin angle 90", 0.0f, 1.0f, 11.0f, -90.0f, 8.0f, 28.0f, 5.0f, 90.0f, csfHARD, true, 0.0f},
    {"spin angle -90", 0.0f, 1.0f, 11.0f, -90.0f, 8.0f, 28.0f, 5.0f, -90.0f, csfHARD, true, 0.0f},
    {"lob", -1.0f, 0.8f, 10.0f, -95.0f, 40.0f, 18.0f, 2.0f, 0.0f, csfHARD, true, 0.0f},
    {"serve from 2.7 m", 1.0f, 2.7f, 11.9f, -112.0f, 0.0f, 42.0f, 3.0f, 180.0f, csfHARD, false, 0.0f},
    {"net mesh", -2.0f, 0.8f, 6.0f, -90.0f, 0.0f, 30.0f, 0.0f, 0.0f, csfHARD, true, 0.0f},
    {"net tape", 1.0f, 1.19f, 6.0f, -90.0f, 0.0f, 30.0f, 0.0f, 0.0f, csfHARD, true, 0.0f},
    {"end wall", 0.0f, 1.0f, 11.0f, -90.0f, 20.0f, 45.0f, 0.0f, 0.0f, csfHARD, true, 0.0f},
    {"side wall", 0.0f, 1.0f, 5.0f, -20.0f, 10.0f, 30.0f, 0.0f, 0.0f, csfHARD, true, 0.0f},
    {"clay", 0.0f, 1.0f, 11.0f, -90.0f, 14.0f, 24.0f, 3.0f, 180.0f, csfCLAY, true, 0.0f},
    {"grass", 0.0f, 1.0f, 11.0f, -90.0f, 14.0f, 24.0f, 3.0f, 180.0f, csfGRASS, true, 0.0f},
    {"carpet", 0.0f, 1.0f, 11.0f, -90.0f, 14.0f, 24.0f, 3.0f, 180.0f, csfCARPET, true, 0.5f},
};

constexpr unsigned kLaunchSeed = 7;

// Flies one case: the ball placed and pointed, made live by an earlier shot
// when the case is a rally shot, and the random generator seeded just before.
inline void FlyLaunchCase(CBall &ball, FakeBallArena &arena, const LaunchCase &c)
{
    arena.m_Surface = c.surface;
    ball.Reset();
    ball.SetPosition(c.x, c.y, c.z);
    ball.SetBallDirection(c.direction);
    if (c.inPlay)
        ball.Launch(0, 10.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    GameSrand(kLaunchSeed);
    ball.Launch(1, c.angle, c.speed, c.spin, c.spinAngle, ceBOTTOM, -1, c.restitution, bst_NORMAL);
}

struct Fnv1a {
    uint64_t hash = 0xcbf29ce484222325ull;
    void Byte(unsigned char b)
    {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    void Word(uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<unsigned char>(w >> (8 * i)));
    }
    void Float(float f)
    {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        Word(w);
    }
};

inline void HashFlightTable(Fnv1a &h)
{
    h.Word(static_cast<uint32_t>(gc_FlightPath.m_Count));
    for (int i = 0; i < gc_FlightPath.m_Count; ++i) {
        const FlightPathSample &s = gc_FlightPath.m_Samples[i];
        for (float f : {s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y, s.velocity.z, s.spin,
                        s.spinAngle})
            h.Float(f);
        h.Word(static_cast<uint32_t>(s.event));
    }
}

// Flies every case on a recording ball whose ring starts empty, hashing each
// table, then the ring's packets from the oldest.
inline uint64_t FlightGoldenChecksum(CBall &ball, FakeBallArena &arena, FakeBallHost &host)
{
    Fnv1a h;
    int index = 0;
    for (const LaunchCase &c : kLaunchCases) {
        host.m_GameTime = 0.25 * index++;
        FlyLaunchCase(ball, arena, c);
        HashFlightTable(h);
    }
    CReplay *ring = ball.GetReplay();
    if (ring != nullptr && ring->GetBufferSize() > 0) {
        for (int at = ring->GetStart(); at != ring->GetEnd(); at = (at + 1) % ring->GetBufferSize())
            h.Byte(ring->GetBuffer()[at]);
    }
    return h.hash;
}

// The committed golden value (hex), or 0 when the file cannot be read.
inline uint64_t ReadGoldenChecksum(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    unsigned long long value = 0;
    if (std::fscanf(file, "%llx", &value) != 1)
        value = 0;
    std::fclose(file);
    return value;
}
