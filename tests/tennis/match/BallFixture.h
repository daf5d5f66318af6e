// The ball on the fake device: the engine started for each test, the ball's
// frame standing in for its clump, recording fakes of the arena, the net and
// the application installed, replay memory from a pool of the test's own, and
// the trace's debugger output captured.
#pragma once

#include "Ball.h"
#include "FakeBallLinks.h"
#include "GameRand.h"
#include "TestClump.h"
#include "engine_fixture.h"
#include "trace.h"

#include <memory>
#include <string>
#include <vector>

// Replay memory handed out from one pool, emptied per test.
struct ReplayPool {
    static std::vector<unsigned char> &Memory()
    {
        static std::vector<unsigned char> memory(1 << 20);
        return memory;
    }
    static int &Used()
    {
        static int used = 0;
        return used;
    }
    static unsigned char *Take(int size)
    {
        if (Used() + size > static_cast<int>(Memory().size()))
            return nullptr;
        unsigned char *at = Memory().data() + Used();
        Used() += size;
        return at;
    }
};

inline std::vector<std::string> &CapturedTrace()
{
    static std::vector<std::string> lines;
    return lines;
}
inline void CaptureTrace(const char *text) { CapturedTrace().push_back(text); }

class BallTest : public ostelin::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CapturedTrace().clear();
        SetTraceDebugOutput(CaptureTrace);
        gc_TraceSettings.m_ChannelMask = TRACE_ALL;
        gc_TraceSettings.m_Verbosity = -1;
        ReplayPool::Used() = 0;
        CReplay::SetMemorySource(ReplayPool::Take);
        CReplay::EnableRecording();
        CCourtObject::SetClumpFrameQuery(TestClumpFrame);
        SetBallArena(&m_Arena);
        SetBallHost(&m_Host);
        GameSrand(1);
        m_Clump.frame = RwFrameCreate();
        m_Ball = std::make_unique<CBall>(true, false);
        m_Ball->GetReplay()->Init(0x10000);
        m_Ball->SetNet(&m_Net);
        m_Ball->SetClump(AsClump(&m_Clump));
        m_Ball->Init(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        m_Ball.reset();
        RwFrameDestroy(m_Clump.frame);
        SetBallArena(nullptr);
        SetBallHost(nullptr);
        CCourtObject::SetClumpFrameQuery(nullptr);
        CReplay::SetMemorySource(nullptr);
        CReplay::DisableRecording();
        SetTraceDebugOutput(nullptr);
        EngineTest::TearDown();
    }

    // Places the ball, points it along heading (degrees from +x toward +z).
    void Place(float x, float y, float z, float directionDegrees)
    {
        m_Ball->SetPosition(x, y, z);
        m_Ball->SetBallDirection(directionDegrees);
    }
    // Sets a live flight with no spin: launched and in play, or a dropped ball
    // (flight mode 4, not in play).
    void SetFlying(float vx, float vy, float vz, bool inPlay, float restitution = 0.9f)
    {
        m_Ball->SetBallDirectionXZ(0.0f, 1.0f);
        m_Ball->Launch(0, 0.0f, 1.0f, inPlay ? 0.0f : -1.0f, 0.0f, ceBOTTOM, -1, restitution, bst_NORMAL);
        RwV3d *v = m_Ball->GetVelocity();
        *v = {vx, vy, vz};
    }
    bool TraceHas(const std::string &text) const
    {
        for (const std::string &line : CapturedTrace())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    FakeBallArena m_Arena;
    FakeBallNet m_Net;
    FakeBallHost m_Host;
    TestClump m_Clump{};
    std::unique_ptr<CBall> m_Ball;
};
