// Fuzz target for the ball's replay stream: arbitrary bytes loaded into a
// replay ring as its packets, walked packet by packet, then played back by
// the replay ball from its start time and from times the input names, with
// the floor-collision look-ahead of a showing replay. Nothing may crash,
// hang or read outside the ring.
#include "Ball.h"
#include "TestClump.h"
#include "quiet_engine.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRingSize = 0x20000;

unsigned char *RingMemory(int size)
{
    static unsigned char memory[kRingSize];
    return size <= kRingSize ? memory : nullptr;
}

// A replay is showing, so the look-ahead runs.
class ReplayHost : public CBallHost {
public:
    float GetAirDrag() override { return 0.0035f; }
    float GetDefaultBallRestitution() override { return 0.9f; }
    double GetGameTime() override { return m_Time; }
    float GetDifficultyFactor(bool) override { return 0.0f; }
    float GetServeEstimateBias() override { return 0.0f; }
    float GetGameSpeedFactor() override { return 1.0f; }
    int GetDifficulty() override { return 1; }
    bool WasBallIn(const RwV3d *, int, int, float) override { return true; }
    void Play3DSample(int, float, float, float, int, float, int) override {}
    bool IsReplaying() override { return true; }
    // A singles match where nothing listens and no model loads.
    bool IsSingles() override { return true; }
    bool IsServeShot() override { return false; }
    bool IsSecondServe() override { return false; }
    int GetServingTeam() override { return 0; }
    int GetTeamAtEnd(int end) override { return end; }
    int GetTeamOfPlayer(int) override { return -1; }
    CBallBody *GetBody(int, int) override { return nullptr; }
    void PointFinished(int, int, float) override {}
    void Let() override {}
    void PlaySampleDelayed(int, float, int, int, float, int) override {}
    void RecordMatchEvent(int, int, int, float, int, int, float) override {}
    void ShowServeSpeed(float, int) override {}
    void CommentatorEvent(int, unsigned int) override {}
    bool IsSplitScreen() override { return false; }
    void RenderBallModel(RpClump *) override {}
    bool LoadBallModel(const char *, RpClump **, RwFrame **) override { return false; }
    void UnloadBallModel(RpClump *) override {}
    double m_Time = 0.0;
};

struct Player {
    TestClump clump{};
    ReplayHost host;
    CReplay *ring = nullptr;
    CBall *ball = nullptr;
};

void Quiet(const char *) {}

Player &Get()
{
    static Player *player = [] {
        // Damaged rings trip the replay's assertions on almost every input.
        SetTraceDebugOutput(Quiet);
        if (!ostelin::test::StartQuietEngine())
            std::abort();
        auto *p = new Player;
        CReplay::SetMemorySource(RingMemory);
        CCourtObject::SetClumpFrameQuery(TestClumpFrame);
        SetBallHost(&p->host);
        p->clump.frame = RwFrameCreate();
        p->ring = new CReplay(kRingSize);
        p->ball = new CBall(false, true);
        p->ball->SetClump(AsClump(&p->clump));
        p->ball->SetReplay(p->ring);
        return p;
    }();
    return *player;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= static_cast<size_t>(kRingSize))
        return 0;
    Player &p = Get();
    if (!p.ring->Load(data, static_cast<int>(size)))
        return 0;

    // Every packet once, as the ring reads them.
    CReplayPacket packet;
    int packets = 0;
    p.ring->SetReadPosition(-1);
    while (p.ring->ReadPacket(&packet) != -1) {
        if (packet.GetSize() < REPLAY_HEADER_SIZE || packet.GetSize() > REPLAY_PACKET_MAX)
            std::abort();
        if (++packets > kRingSize / REPLAY_HEADER_SIZE)
            std::abort(); // a packet is at least a header long: the walk must end
    }

    CBall &ball = *p.ball;
    ball.BeginReplayPlayback();
    const float start = ball.GetReplayStartTime();
    p.host.m_Time = start;
    ball.SeekReplay(start);
    for (int frame = 0; frame < 4000 && ball.ProcessReplay(1.0f / 60.0f); frame++) {
        p.host.m_Time += 1.0 / 60.0;
        ball.ReplayHasFloorCollision();
    }
    // Seeks to times taken from the input, then a few frames from each.
    for (size_t at = 0; at + 4 <= size && at < 64; at += 16) {
        float t;
        std::memcpy(&t, data + at, 4);
        ball.SeekReplay(t);
        for (int frame = 0; frame < 8; frame++)
            ball.ProcessReplay(1.0f / 60.0f);
    }
    return 0;
}
