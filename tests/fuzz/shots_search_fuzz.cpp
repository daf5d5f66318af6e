// Fuzz target for the shot table as the shot search and the return use it:
// any bytes as CHARS\SHOTS.INF read into the tables, over a player animation
// file with one shot record per shot name and its index lists, made once per
// process (the sequence rows are the compiled-in ones for every input), then
// one whole search of a computer player over a fixed flight, and one
// ReturnBall by a computer player and by a human one for four rows of the
// shot table, starting at the row the input's length picks (every row of the
// table in turn across inputs, at a fraction of the cost of all per input).
// Nothing may crash, and no launch may leave with a non-finite speed, angle,
// spin or velocity.
#include "Ball.h"
#include "CharFile.h"
#include "FlightPath.h"
#include "GameState.h"
#include "PakFile.h"
#include "PakWriter.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "TestClump.h"
#include "quiet_engine.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace {

void Quiet(const char *) {}

// Opens what the target sets between the calls.
class FuzzPlayer : public CPlayer {
public:
    using CPlayer::CPlayer;
    void Ready()
    {
        m_Mode = pmINRALLY;
        m_State = psHITTING;
        m_ShotPressure = 200.0f;
        SetFlag(bActive, true);
        SetFlag(bShotSelected | bSearchingForShot | bNotAttemptingBall, false);
    }
};

struct World {
    TestClump clump{};
    CCharFile file;
    CGameState match;
    CPlayerInfo info;
    CBall *ball = nullptr;
};

World &Get()
{
    static World *world = [] {
        if (!ostelin::test::StartQuietEngine())
            std::abort();
        SetTraceDebugOutput(Quiet);
        auto *w = new World;
        std::set<std::string> names;
        for (const CPlayerSeqRow &row : gc_PlayerSeqTable) {
            if (!names.insert(row.m_Anim).second)
                continue;
            CSequenceData s;
            snprintf(s.m_Name, sizeof(s.m_Name), "%s", row.m_Anim);
            s.m_Duration = s.m_EndTime = 1.0f;
            s.m_EventTimes[0] = 0.5f;
            if (row.m_ShotFlags != 0) {
                s.m_type = AT_SHOT;
                s.m_Shot.m_ContactTime = 0.45f;
                s.m_Shot.m_ContactOffset = RwV3d{0.4f, 1.0f, 0.3f};
            }
            w->file.AddCloneSequence(&s, nullptr);
        }
        for (float &a : w->info.m_Attributes)
            a = 1.0f;
        CCourtObject::SetClumpFrameQuery(TestClumpFrame);
        w->clump.frame = RwFrameCreate();
        w->ball = new CBall(false, false);
        w->ball->SetClump(AsClump(&w->clump));
        w->ball->Init(0.0f, 0.0f, 0.0f);
        w->match.AddBall(w->ball);
        w->match.SetSingles(true);
        CPlayer::SetGameState(&w->match);
        // Only SHOTS.INF is read per input: the sequence rows stay the
        // compiled-in ones, so the index lists built from them hold for every input.
        CPlayer::BuildAnimLists(&w->file);
        return w;
    }();
    return *world;
}

// The bytes as CHARS\SHOTS.INF of a fresh main archive, read into the
// tables from their compiled-in rows; false when the archive could not be made.
bool LoadShots(const uint8_t *data, size_t size)
{
    static const std::string archive = "/tmp/ostelin-shots-search-fuzz-" + std::to_string(getpid()) + ".pak";
    PakSource source;
    source.name = "CHARS\\SHOTS.INF";
    source.data.assign(data, data + size);
    if (!PakWriteArchive(archive, {source}, nullptr) || !gc_DataPak.OpenArchive(archive.c_str()))
        return false;
    ResetPlayerTables();
    CPlayer::LoadSequenceInfo();
    gc_DataPak.CloseArchive();
    unlink(archive.c_str());
    return true;
}

// A rally ball from the far baseline to behind the near one.
void FillFlight()
{
    gc_FlightPath.m_Count = 240;
    for (int i = 0; i < gc_FlightPath.m_Count; i++) {
        float t = (float)i / 60.0f;
        float y = 1.0f + 6.0f * t - 4.9f * t * t;
        gc_FlightPath.m_Samples[i].position = RwV3d{-3.0f + 0.9f * t, y < 0.3f ? 0.6f : y, -11.0f + 7.0f * t};
    }
}

// An incoming ball 0.5 s into its flight, in front of the player.
void Incoming(CBall &ball)
{
    ball.Reset();
    ball.SetPosition(0.3f, 1.0f, -10.0f);
    ball.SetBallDirection(90.0f);
    ball.Launch(1, 8.0f, 20.0f, 0.0f, 0.0f, ceTOP, csEITHER, 0.7f, bst_NORMAL);
    for (int i = 0; i < 30; i++)
        ball.Process(1.0f / 60.0f);
    ball.SetPosition(0.3f, 1.0f, 9.5f);
}

bool Finite(CBall &ball)
{
    const RwV3d *v = ball.GetVelocity();
    return std::isfinite(ball.GetLaunchSpeed()) && std::isfinite(ball.GetLaunchAngle()) &&
           std::isfinite(ball.GetSpin()) && std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    World &w = Get();
    if (!LoadShots(data, size))
        return 0;
    CPlayer::ResetShotSequenceCount();

    FuzzPlayer computer(&w.file, 0, w.ball, &w.info), human(&w.file, 1, w.ball, &w.info);
    for (FuzzPlayer *p : {&computer, &human}) {
        p->SetComputerControlled(p == &computer);
        p->SetCourtEndNow(ceBOTTOM);
        p->SetPosition(0.5f, 0.0f, 10.0f);
        p->Ready();
    }
    Incoming(*w.ball);
    FillFlight();
    for (int calls = 0; calls < 8 && !computer.SearchShotSequences(false); calls++) {
    }

    int rows = 0;
    while (gc_ShotTable[rows].m_Seq != -1)
        rows++;
    constexpr int kRowsPerInput = 4;
    for (int n = 0; n < kRowsPerInput && rows > 0; n++) {
        const CShotRecord *row = &gc_ShotTable[(size + static_cast<size_t>(n)) % static_cast<size_t>(rows)];
        for (FuzzPlayer *p : {&computer, &human}) {
            Incoming(*w.ball);
            p->Ready();
            p->SetSeq(row->m_Seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
            p->ReturnBall();
            if (!Finite(*w.ball))
                std::abort();
        }
    }
    return 0;
}
