// The arena's officials: their files and animation lists, where each one is
// placed in singles and doubles, the line judges' state machine, the ball
// boys and the umpire, the line test on the painted-line mesh, the out and
// fault calls and the group commands. The officials' character files are
// built in the archive with every sequence the lists name (one shared
// animation); a recording match host stands in for the match and the sound.
#include "BallBoy.h"
#include "FakeCourtMatch.h"
#include "CharFile.h"
#include "CharFileBytes.h"
#include "CourtFixture.h"
#include "FakeCourtView.h"
#include "FakeReplayBuffer.h"
#include "GameRand.h"
#include "LineJudge.h"
#include "Umpire.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// These tests load an arena together with character files built in memory, then command its
// umpire, line judges and ball boys through the court and read back their state, position and
// playing sequence. Time moves only when a test calls Process or OnEndOfSequence, so delays can be
// checked to the millisecond. The match behind the court is RecordingMatch, which notes sounds and
// events and lends out a ScriptedBall when a test sets one. The animation lists, the match pointer
// and the replay maker are shared by the whole program, so a test that changes them has to put
// them back. Officials are torn down in two steps, Destroy and then UnloadOfficials.
struct RecordedSound {
    int sample;
    float delay;
    int channel, level;
    float pan;
    int frequency;
};

// A ball standing still, with a flight table of straight samples.
class ScriptedBall : public ICourtBall {
public:
    RwV3d m_Position = {0.0f, 0.0f, 0.0f};
    std::vector<std::pair<float, float>> m_Samples;  // (x, z)
    // Seconds into the flight; with 60 samples a second, 10.5 / 60 s falls on sample 10.
    float m_Time = 0.0f;
    // Counts the clears, so a test can tell one clear for each reset from none or several.
    int m_Cleared = 0;
    RwV3d GetPosition() override { return m_Position; }
    int GetFlightPathSize() override { return static_cast<int>(m_Samples.size()); }
    float GetFlightTime() override { return m_Time; }
    bool GetFlightPathSample(int i, float *x, float *z) override
    {
        // An index outside the table returns false and leaves x and z untouched.
        if (i < 0 || i >= GetFlightPathSize())
            return false;
        *x = m_Samples[i].first;
        *z = m_Samples[i].second;
        return true;
    }
    void ClearFlightPath() override
    {
        m_Cleared++;
        m_Samples.clear();
    }
};

class RecordingMatch : public FakeCourtMatch {
public:
    std::vector<RecordedSound> m_Sounds;
    std::vector<int> m_Events;
    bool m_bSingles = true;
    int m_Court = 0;
    // Borrowed, not owned. Null means no ball, and a test that points it at a local ball has to
    // clear it before that ball goes.
    ICourtBall *m_pBall = nullptr;
    void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) override
    {
        m_Sounds.push_back({sample, delay, channel, level, pan, frequency});
    }
    void RecordMatchEvent(int team, int code, int, float, int, int display, float hold) override
    {
        // The team, display and hold values are the same for each call the tests make, so they are
        // checked here and only the code is kept.
        EXPECT_EQ(team, 0);
        EXPECT_EQ(display, 400);
        EXPECT_EQ(hold, 1.5f);
        m_Events.push_back(code);
    }
    bool IsSinglesMatch() override { return m_bSingles; }
    // Derived from the same flag as IsSinglesMatch, so the two answers cannot disagree.
    bool IsDoubles() override { return !m_bSingles; }
    int GetCourtIndex() override { return m_Court; }
    ICourtBall *GetBall() override { return m_pBall; }
};

// Describes one sequence whose duration and end are the same, with its first mark at 0.25.
chartest::SeqDesc Seq(const std::string &name, float end)
{
    chartest::SeqDesc s;
    s.name = name;
    s.duration = end;
    s.end = end;
    s.marks[0] = 0.25f;
    return s;
}

// Builds a character file holding the given characters and one sequence for each name in the list.
// Sequences last 1 s except "LJ - step left", whose length the caller picks because the dodge
// delay is worked out from it.
std::string OfficialFile(const std::vector<std::string> &characters, const char *const *sequences, int count,
                         float stepLeft = 0.6f)
{
    chartest::FileDesc f;
    for (const std::string &name : characters)
        f.characters.push_back({name});
    for (int i = 0; i < count; i++)
        f.sequences.push_back(Seq(sequences[i], std::string(sequences[i]) == "LJ - step left" ? stepLeft : 1.0f));
    std::vector<uint8_t> bytes = chartest::CharFileBytes(f);
    // Built from a begin and end pair, so zero bytes in the binary file are kept; a C string would
    // stop at the first.
    return std::string(bytes.begin(), bytes.end());
}

// Counts the character's draws by the view matrix each one asks for.
class ViewMatrixCounter : public FakeCourtView {
public:
    int m_Asked = 0;
    const RwMatrix *GetViewMatrix() override
    {
        m_Asked++;
        return FakeCourtView::GetViewMatrix();
    }
};

// One umpire, four line judges and six ball boys: the 11 officials that the counts below expect.
const char *const kFullInf = "UMPIRE YES\nLINEJUDGES 4\nBALLBOYS 6\nLINEJUDGEMODEL ljA\nLINEJUDGEMODEL2 ljB\n";

class OfficialsTest : public CourtTest {
protected:
    void SetUp() override
    {
        CourtTest::SetUp();
        SetCourtMatch(&m_Match);
        gc_TraceSettings.m_Verbosity = 0;
    }
    void TearDown() override
    {
        // Destroy takes down the officials before UnloadOfficials drops the character files they
        // were placed from. The match and the replay maker are unhooked afterwards, since m_Match
        // ends with this fixture.
        if (m_Court) {
            m_Court->Destroy();
            m_Court->UnloadOfficials();
        }
        SetCourtMatch(nullptr);
        SetAnimCharReplayBufferMaker(nullptr);
        CourtTest::TearDown();
    }

    // Builds the archive afresh on each call, reading m_UmpireFile and m_StepLeft at that moment,
    // so a test must change those before it loads. COURT.INF goes where Load will look: plain TEST
    // for singles, TEST.DBL for doubles.
    PakContents Files(const std::string &inf, bool singles)
    {
        // One animation serves every sequence, because the tests look at names, times and states
        // and not at poses.
        std::vector<uint8_t> animation = chartest::AnimationBytes(2, 1.0f);
        PakContents files = {
            {singles ? "ARENAS\\TEST\\COURT.INF" : "ARENAS\\TEST.DBL\\COURT.INF", inf},
            {"chars\\ANIM0\\M001.ANM", std::string(animation.begin(), animation.end())},
            {"Umpire.chr", m_UmpireFile},
            {"LinesMen.chr", OfficialFile({"shadow", "ljA", "ljAhigh", "ljB", "ljBhigh"}, CLineJudge::s_AnimNames,
                                          LINEJUDGE_ANIMS, m_StepLeft)},
            {"BallBoy.chr", OfficialFile({"shadow", "bb"}, CBallBoy::s_AnimNames, BALLBOY_ANIMS)},
        };
        return files;
    }
    // Reads the officials' files, then loads arena TEST from this COURT.INF.
    bool LoadWithOfficials(const std::string &inf, bool singles = true)
    {
        // The match has to agree with the singles argument before the load. The officials' files
        // are then read ahead of the arena, whose load places the officials from them.
        m_Match.m_bSingles = singles;
        LoadPak(Files(inf, singles));
        m_Court->LoadOfficials();
        return m_Court->Load("TEST", singles);
    }

    // The line judge at (x, z) leant (or in state), with the match's ball.
    CLineJudge *LeantJudge(int i)
    {
        CLineJudge *judge = m_Court->GetLineJudge(i);
        // Reset starts the lean, and reporting the end of the sequence finishes it, so the judge
        // reaches ljLEANT without any animation time being run.
        judge->Reset();
        judge->OnEndOfSequence(0);
        EXPECT_EQ(judge->GetState(), ljLEANT);
        return judge;
    }

    RecordingMatch m_Match;
    std::string m_UmpireFile = OfficialFile({"umpire_low", "umpire"}, CUmpire::s_AnimNames, UMPIRE_ANIMS);
    float m_StepLeft = 0.6f;
};

// The name of the sequence the official shows now; empty for none.
const char *Playing(CAnimChar *official)
{
    // An official with no current sequence gives an empty string, so string checks on the result
    // need no null test of their own.
    CSequenceData *seq = official->GetSequenceData();
    return seq ? seq->m_Name : "";
}

// Heading is in degrees: 0 faces +z, 90 faces +x and 180 faces -z.
struct Placement {
    float x, y, z, heading;
};

void ExpectAt(COfficial *official, Placement p, const char *what)
{
    SCOPED_TRACE(what);
    // A failed ASSERT leaves this helper only; the calling test goes on to its next check.
    ASSERT_NE(official, nullptr);
    EXPECT_FLOAT_EQ(official->GetHomePos().x, p.x);
    EXPECT_FLOAT_EQ(official->GetHomePos().y, p.y);
    EXPECT_FLOAT_EQ(official->GetHomePos().z, p.z);
    EXPECT_FLOAT_EQ(official->GetHomeRotation(), p.heading);
    EXPECT_FLOAT_EQ(official->GetPosition()->x, p.x);
    EXPECT_FLOAT_EQ(official->GetPosition()->z, p.z);
}

TEST_F(OfficialsTest, ListsMapEveryName)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    // An index of -1 marks a name that the file lacks, so 0 or more means that the name was found.
    // The log check below catches the same failure from the loader's side.
    for (int i = 0; i < UMPIRE_ANIMS; i++)
        EXPECT_GE(CUmpire::GetAnimIndex(i), 0) << CUmpire::s_AnimNames[i];
    for (int i = 0; i < LINEJUDGE_ANIMS; i++)
        EXPECT_GE(CLineJudge::GetAnimIndex(i), 0) << CLineJudge::s_AnimNames[i];
    for (int i = 0; i < BALLBOY_ANIMS; i++)
        EXPECT_GE(CBallBoy::GetAnimIndex(i), 0) << CBallBoy::s_AnimNames[i];
    EXPECT_FALSE(Contains("Cannot find sequence"));
}

TEST_F(OfficialsTest, PlacedBySinglesAndDoubles)
{
    for (bool singles : {true, false}) {
        SCOPED_TRACE(singles ? "singles" : "doubles");
        ASSERT_TRUE(LoadWithOfficials(std::string(kFullInf) + "ADJUSTLINEJUDGE 0.5\n", singles));
        // In doubles the line judges stand 1.3 further out, at 4.15 + 1.3 = 5.45, and the umpire
        // moves by the same amount, from -7.885 to -9.185.
        float d = singles ? 0.0f : 1.3f;
        EXPECT_EQ(m_Court->GetOfficialCount(), 11);
        ExpectAt(m_Court->GetUmpire(), {singles ? -7.885f : -9.185f, 2.253f, 0.008f, 90.0f}, "umpire");
        EXPECT_EQ(m_Court->GetUmpire()->GetTargetRotation(), 90.0f);
        // Even judges stand on the +x side and odd ones on the -x side. The first pair is at the
        // +z end and the second at the -z end, each facing the court.
        const Placement judges[4] = {{4.15f + d, 0, 17.5f, 180}, {-4.15f - d, 0, 17.5f, 180},
                                     {4.15f + d, 0, -17.5f, 0},  {-4.15f - d, 0, -17.5f, 0}};
        CCharFile *file = m_Court->GetLineJudgeFile();
        for (int i = 0; i < 4; i++) {
            CLineJudge *judge = m_Court->GetLineJudge(i);
            ExpectAt(judge, judges[i], "judge");
            // Odd judges wear model A, even judges model B.
            EXPECT_EQ(judge->GetCharacter(), file->FindCharacter(i % 2 ? "ljA" : "ljB")) << i;
            EXPECT_EQ(judge->GetLevel2Char(), file->FindCharacter(i % 2 ? "ljAhigh" : "ljBhigh")) << i;
        }
        // The first two boys stand by the net and move from 5 to 6 in doubles. The four corner
        // posts are the same for both.
        const Placement boys[6] = {{singles ? 5.0f : 6.0f, 0, 1, -90}, {singles ? -5.0f : -6.0f, 0, -1, 90},
                                   {-6.5f, 0, 18.8f, 180},            {6.5f, 0, 18.8f, 180},
                                   {-6.5f, 0, -18.8f, 0},             {6.5f, 0, -18.8f, 0}};
        for (int i = 0; i < 6; i++) {
            CBallBoy *boy = m_Court->GetBallBoy(i);
            ExpectAt(boy, boys[i], "ball boy");
            EXPECT_EQ(boy->IsAtBaseline(), i >= 2 ? 1 : 0);
            // State 3 is bbBASELINEREST and 0 is bbREST, so a boy's post decides the state he is
            // placed in.
            EXPECT_EQ(boy->GetState(), i >= 2 ? 3 : 0);
        }
        // Unloaded before the next pass, which reads the officials' files again.
        m_Court->Destroy();
        m_Court->UnloadOfficials();
    }
}

TEST_F(OfficialsTest, WithoutModelNamesEveryJudgeIsCharacterZero)
{
    ASSERT_TRUE(LoadWithOfficials("LINEJUDGES 4\n"));
    for (int i = 0; i < 4; i++) {
        // Without LINEJUDGEMODEL lines there is no name to search for, and both the shown and the
        // high detail character fall back to index 0.
        EXPECT_EQ(m_Court->GetLineJudge(i)->GetCharacter(), 0);
        EXPECT_EQ(m_Court->GetLineJudge(i)->GetLevel2Char(), 0);
    }
}

TEST_F(OfficialsTest, ShadowFlagsFollowTheLights)
{
    // Three directional lights turn the shadows off for every official. The second load has no
    // lights, and there the line judges and ball boys cast shadows while the umpire still does
    // not.
    const std::string lights3 = "BSPDIRECTORY WORLD\nBSP ARENA\nDIRECT A 1 1 1 1 0 0 0\nDIRECT B 1 1 1 1 0 0 0\n"
                                "DIRECT C 1 1 1 1 0 0 0\n";
    ASSERT_TRUE(LoadWithOfficials(std::string(kFullInf) + lights3));
    ASSERT_EQ(m_Court->GetNumLights(), 3);
    for (int i = 0; i < m_Court->GetOfficialCount(); i++)
        EXPECT_FALSE(m_Court->GetOfficial(i)->CastsShadows()) << i;
    m_Court->Destroy();
    m_Court->UnloadOfficials();

    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    EXPECT_FALSE(m_Court->GetUmpire()->CastsShadows());
    EXPECT_TRUE(m_Court->GetLineJudge(3)->CastsShadows());
    EXPECT_TRUE(m_Court->GetBallBoy(5)->CastsShadows());
}

// An umpire file without the two names takes character 0 (it registered -1
// before); one without characters makes no umpire.
TEST_F(OfficialsTest, UmpireFileWithoutItsNames)
{
    // The file has one character under another name, so both lookups fail and the umpire's detail
    // levels settle on index 0.
    m_UmpireFile = OfficialFile({"someone"}, CUmpire::s_AnimNames, UMPIRE_ANIMS);
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    ASSERT_NE(m_Court->GetUmpire(), nullptr);
    EXPECT_EQ(m_Court->GetUmpire()->GetCharacter(), 0);
    EXPECT_EQ(m_Court->GetUmpire()->GetLevel0Char(), 0);
    EXPECT_EQ(m_Court->GetUmpire()->GetLevel2Char(), 0);
    m_Court->Destroy();
    m_Court->UnloadOfficials();

    m_UmpireFile = OfficialFile({}, CUmpire::s_AnimNames, UMPIRE_ANIMS);
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    EXPECT_EQ(m_Court->GetUmpire(), nullptr);
    // The four judges and six ball boys are still made; only the umpire is left out of the count.
    EXPECT_EQ(m_Court->GetOfficialCount(), 10);
    EXPECT_TRUE(Contains("No umpire"));
}

TEST_F(OfficialsTest, DetailCharactersOutsideTheFileAreRefused)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    CLineJudge *judge = m_Court->GetLineJudge(1);
    int low = judge->GetLevel0Char(), high = judge->GetLevel2Char();
    // The file has five characters, so 99 is past its end and -1 is before its start. Neither may
    // replace the characters the judge already has.
    judge->SetDetailCharacters(99, -1);
    EXPECT_TRUE(Contains("character 99 not in the file"));
    EXPECT_EQ(judge->GetLevel0Char(), low);
    EXPECT_EQ(judge->GetLevel2Char(), high);
    judge->SetDetailLevel(2);
    EXPECT_EQ(judge->GetCharacter(), high);
    // Level 1 asked for after level 2 still shows the high character; only level 0 brings back the
    // low one.
    judge->SetDetailLevel(1);
    EXPECT_EQ(judge->GetCharacter(), high);
    judge->SetDetailLevel(0);
    EXPECT_EQ(judge->GetCharacter(), low);
}

TEST_F(OfficialsTest, StateChangesWaitTheirDelay)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    COfficial *boy = m_Court->GetBallBoy(0);
    // A delay of 0 changes the state at once. Pending then equals the current state, which is how
    // "nothing waiting" reads throughout these tests.
    boy->SetState(5, 0.0f);
    EXPECT_EQ(boy->GetState(), 5);
    EXPECT_EQ(boy->GetPendingState(), 5);
    boy->SetState(6, 0.5f);
    EXPECT_EQ(boy->GetState(), 5);
    // A later request replaces the one still waiting, delay included: state 6 is dropped and 7 is
    // due in 0.25 s.
    boy->SetState(7, 0.25f);
    EXPECT_EQ(boy->GetPendingState(), 7);
    EXPECT_EQ(boy->GetStateDelay(), 0.25f);
    // A state without a name is printed as its number in brackets.
    EXPECT_STREQ(boy->GetStateName(7), "(7)");
    EXPECT_STREQ(m_Court->GetLineJudge(0)->GetStateName(8), "ljMOVING");
}

TEST_F(OfficialsTest, IdleTimerFromTheGenerator)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    CBallBoy *boy = m_Court->GetBallBoy(2);
    for (unsigned seed : {1u, 7u, 12345u}) {
        GameSrand(seed);
        // Placing the boy again puts his idle timer back to 0, so each seed starts from the same
        // point.
        boy->Place(m_Court->GetBallBoyFile(), 1, 0, false, nullptr);
        ASSERT_EQ(boy->GetIdleTimer(), 0.0f);
        boy->Process(1.0f / 60.0f);
        // The first update plays an idle and arms the timer.
        EXPECT_GE(boy->GetIdleTimer(), 4.0f);
        EXPECT_LE(boy->GetIdleTimer(), 5.64f);
        EXPECT_TRUE(boy->IsPlaying());
    }
}

// One line judge's state machine: each row starts from a state, gives one
// event and checks the state, the pending change with its delay, and what
// plays.
enum Event { evSit, evStand, evLean, evPoint, evEnd, evProcess, evReset };
// The float beside an event is the delay for sit, stand and lean and the elapsed time for process.
// The remaining events ignore it.
struct JudgeRow {
    const char *name;
    int from;
    std::vector<std::pair<Event, float>> events;
    int state, pending;
    float delay;
    const char *playing;  // null: not checked
};

TEST_F(OfficialsTest, LineJudgeStateTable)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    // In the second row Sit asks for 0.1 s and 0.5 s then pass, yet the judge is still pointing
    // with 0.2 s on the delay. Only the end of the pointing sequence lets him go: he becomes
    // leant, with sitting due 0.001 s later. Leaning and unleaning play the same sequence name, so
    // the state tells them apart.
    const JudgeRow rows[] = {
        {"stand while pointing is ignored", ljPOINTING, {{evStand, 0.3f}}, ljPOINTING, ljPOINTING, 0.0f, nullptr},
        {"sit while pointing waits for the end",
         ljPOINTING,
         {{evSit, 0.1f}, {evProcess, 0.2f}, {evProcess, 0.3f}},
         ljPOINTING, ljSITTING, 0.2f, nullptr},
        {"then sits 0.001 s after it", ljPOINTING, {{evSit, 0.1f}, {evEnd, 0}}, ljLEANT, ljSITTING, 0.001f, nullptr},
        {"and the sitting starts", ljPOINTING, {{evSit, 0.1f}, {evEnd, 0}, {evProcess, 0.001f}}, ljSITTING,
         ljSITTING, 0.0f, "linesit"},
        {"stand when stood does nothing", ljSTOOD, {{evStand, 0.5f}}, ljSTOOD, ljSTOOD, 0.0f, nullptr},
        {"stand when moving does nothing", ljMOVING, {{evStand, 0.5f}}, ljMOVING, ljMOVING, 0.0f, nullptr},
        {"lean from the seat", ljSAT, {{evLean, 0.5f}, {evProcess, 0.5f}}, ljLEANING, ljLEANING, 0.0f,
         "LJ - bend down"},
        {"stand from the lean", ljLEANT, {{evStand, 0.2f}, {evProcess, 0.2f}}, ljUNLEANING, ljUNLEANING, 0.0f,
         "LJ - bend down"},
        {"stand from the seat", ljSAT, {{evStand, 0.0f}, {evProcess, 0.0f}}, ljSTANDING, ljSTANDING, 0.0f, nullptr},
        {"sitting ends seated", ljSITTING, {{evEnd, 0}}, ljSAT, ljSAT, 0.0f, nullptr},
        {"standing ends stood", ljSTANDING, {{evEnd, 0}}, ljSTOOD, ljSTOOD, 0.0f, nullptr},
        {"reset leans at once", ljSAT, {{evReset, 0}}, ljLEANING, ljLEANING, 0.0f, "LJ - bend down"},
        {"point plays at once", ljSAT, {{evPoint, 0}}, ljPOINTING, ljPOINTING, 0.0f, "linerite"},
    };
    CLineJudge *judge = m_Court->GetLineJudge(0);
    for (const JudgeRow &row : rows) {
        SCOPED_TRACE(row.name);
        // One judge serves all the rows. An immediate SetState also drops a change left pending by
        // the row before.
        judge->SetState(row.from, 0.0f);
        for (auto [event, value] : row.events) {
            switch (event) {
            case evSit: judge->Sit(value); break;
            case evStand: judge->Stand(value); break;
            case evLean: judge->Lean(value); break;
            case evPoint: judge->Point(); break;
            // Called directly in place of the animation running out, so a row needs no running
            // time to finish a sequence.
            case evEnd: judge->OnEndOfSequence(0); break;
            case evProcess: judge->Process(value); break;
            case evReset: judge->Reset(); break;
            }
        }
        EXPECT_EQ(judge->GetState(), row.state);
        EXPECT_EQ(judge->GetPendingState(), row.pending);
        EXPECT_NEAR(judge->GetStateDelay(), row.delay, 1e-5f);
        if (row.playing) {
            EXPECT_STREQ(Playing(judge), row.playing);
        }
    }
}

TEST_F(OfficialsTest, PointingSideByPlace)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    CLineJudge *right = m_Court->GetLineJudge(0);  // (4.15, 17)
    CLineJudge *left = m_Court->GetLineJudge(1);   // (-4.15, 17)
    right->Point();
    left->Point();
    // The two judges share an end and a heading and differ only in the sign of x, so the side of
    // the court picks the sequence.
    EXPECT_STREQ(Playing(right), "linerite");
    EXPECT_STREQ(Playing(left), "lineleft");
}

// A flight passing 0.45 m from a leant judge: the step (0.6 s) is centred on
// the ball's arrival.
TEST_F(OfficialsTest, DodgeTheFlight)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    ScriptedBall ball;
    m_Match.m_pBall = &ball;
    struct Row {
        const char *name;
        int samplesAhead;  // the sample of closest approach, from the current one
        float offset;      // its distance from the judge
        bool skipped;      // only that odd sample comes near
        float delay;       // -1: no dodge
    } rows[] = {
        {"0.5 s left", 30, 0.45f, false, 0.2f},
        {"0.23 s left", 14, 0.45f, false, 0.001f},
        {"only at a skipped sample", 31, 0.45f, true, -1.0f},
        {"0.55 m away", 30, 0.55f, false, -1.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CLineJudge *judge = LeantJudge(0);
        const RwV3d *p = judge->GetPosition();
        // The flight is filled with samples at the origin, about 18 m from the judge, so only the
        // samples placed below can come near him.
        ball.m_Samples.assign(200, {0.0f, 0.0f});
        // The extra half sample keeps float rounding from landing on sample 9.
        ball.m_Time = 10.5f * 0.016666668f;  // the search starts at sample 10
        int at = 10 + row.samplesAhead;
        // The search looks at every other sample from 10 on. At 31 ahead the near point is sample
        // 41, which falls between 40 and 42 and is missed. The other rows fill two neighbours, so
        // one of them is looked at whatever the parity.
        ball.m_Samples[at] = {p->x + row.offset, p->z};
        if (!row.skipped)
            ball.m_Samples[at + 1] = {p->x + row.offset, p->z};
        // An update of no time lets the judge look at the flight without using up the delay it
        // sets.
        judge->Process(0.0f);
        if (row.delay < 0.0f) {
            EXPECT_EQ(judge->GetPendingState(), ljLEANT);
        } else {
            EXPECT_EQ(judge->GetPendingState(), ljMOVING);
            // 30 samples ahead is 0.5 s, less half the 0.6 s step, which gives 0.2 s. 14 samples
            // is 0.233 s, less than half the step, so the delay is held at 0.001 s.
            EXPECT_NEAR(judge->GetStateDelay(), row.delay, 1e-4f);
        }
    }
    // The ball is local to this test while m_Match lives on into TearDown.
    m_Match.m_pBall = nullptr;
}

// A step animation the file lacks lasts 0 (it read through list position -1).
TEST_F(OfficialsTest, MissingSequencesHaveNoDuration)
{
    m_StepLeft = 0.6f;
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    // The line judges' file read again without "LJ - step left" and "linesit".
    const char *const names[] = {"LJ - bend down", "lineleft", "linerite", "lj - rubthighs"};
    chartest::FileDesc f;
    f.characters.push_back({"ljA"});
    for (const char *name : names)
        f.sequences.push_back(Seq(name, 1.0f));
    std::vector<uint8_t> bytes = chartest::CharFileBytes(f);
    std::vector<uint8_t> animation = chartest::AnimationBytes(2, 1.0f);
    LoadPak({{"chars\\ANIM0\\M001.ANM", std::string(animation.begin(), animation.end())},
             {"Short.chr", std::string(bytes.begin(), bytes.end())}});
    CCharFile shortFile;
    ASSERT_TRUE(shortFile.Read("Short.chr", true, false, true, nullptr));
    // The index list is static and shared by all line judges, so from here the arena's own judges
    // use the short file's positions too, until the list is read again at the end.
    CLineJudge::InitAnimList(&shortFile);
    EXPECT_TRUE(Contains("Cannot find sequence 'linesit'"));
    EXPECT_EQ(CLineJudge::GetAnimIndex(ljaSTEPLEFT), -1);

    CLineJudge judge;
    judge.SetHome(4.15f, 0.0f, 17.0f, 180.0f);
    judge.Place(&shortFile, 0, ljaBENDDOWN, false, nullptr);
    // A missing step lasts 0, so nothing is taken off for centring it and the delay stays at the
    // full 0.5 s. With the 0.6 s step it would be 0.2 s.
    judge.DodgeBall(0.5f);
    EXPECT_EQ(judge.GetStateDelay(), 0.5f);
    judge.SetState(ljSAT, 0.0f);
    judge.Stand(0.0f);
    judge.Process(0.0f);
    // Standing up needs "linesit", which this file lacks, yet the state still changes.
    EXPECT_EQ(judge.GetState(), ljSTANDING);
    judge.Remove();
    // Back to the arena's own file for the rest of the fixture.
    CLineJudge::InitAnimList(m_Court->GetLineJudgeFile());
}

// The first reset finds no sequence before it and starts the lean at 0.
TEST_F(OfficialsTest, FirstResetOfAFreshJudge)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    CLineJudge judge;
    // The judge gets a file and a home but is not placed, so no sequence is current when Reset
    // runs.
    judge.SetCharFile(m_Court->GetLineJudgeFile());
    judge.SetHome(-4.15f, 0.0f, -17.0f, 0.0f);
    judge.Reset();
    EXPECT_EQ(judge.GetState(), ljLEANING);
    EXPECT_EQ(judge.GetLookMode(), 1);
    EXPECT_STREQ(Playing(&judge), "LJ - bend down");
    EXPECT_EQ(judge.GetCurrentAnimChannel()->m_Time, 0.0f);
}

IAnimCharReplayBuffer *MakeFakeReplay(int) { return new FakeReplayBuffer(); }

// The cast is unchecked and holds only when MakeFakeReplay was installed before recording began. A
// null buffer comes back as null, which the test checks for.
FakeReplayBuffer *RecordingOf(CAnimChar *official)
{
    return static_cast<FakeReplayBuffer *>(official->GetReplayBuffer());
}

// A reset starts the recording afresh: the umpire and line judges with an
// empty buffer, a ball boy with the one snapshot of where he now stands. An
// official not recording keeps what it has.
TEST_F(OfficialsTest, ResetsEmptyTheRecordings)
{
    // Set before recording starts, so the buffers handed to the officials are fakes whose bytes
    // and clears can be counted.
    SetAnimCharReplayBufferMaker(MakeFakeReplay);
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    m_Court->StartOfficialsRecording();
    COfficial *const officials[] = {m_Court->GetUmpire(), m_Court->GetLineJudge(0), m_Court->GetLineJudge(3),
                                    m_Court->GetBallBoy(0)};
    for (COfficial *official : officials) {
        ASSERT_NE(RecordingOf(official), nullptr);
        official->WriteReplaySnapshot();
        official->WriteReplaySnapshot();
        ASSERT_FALSE(RecordingOf(official)->m_Bytes.empty());
    }
    // Two snapshots of equal size were written, so half the bytes is one snapshot.
    const size_t snapshot = RecordingOf(m_Court->GetBallBoy(0))->m_Bytes.size() / 2;
    // Stopped by hand, so the resets below meet one line judge who is not recording and must leave
    // his bytes alone.
    m_Court->GetLineJudge(3)->StopReplayRecording();
    const size_t stopped = RecordingOf(m_Court->GetLineJudge(3))->m_Bytes.size();

    m_Court->ResetUmpire();
    m_Court->ResetLineJudges();
    m_Court->ResetBallBoys();
    EXPECT_TRUE(RecordingOf(m_Court->GetUmpire())->m_Bytes.empty());
    EXPECT_TRUE(RecordingOf(m_Court->GetLineJudge(0))->m_Bytes.empty());
    EXPECT_EQ(RecordingOf(m_Court->GetLineJudge(3))->m_Bytes.size(), stopped);
    EXPECT_EQ(RecordingOf(m_Court->GetLineJudge(3))->m_nClears, 0);
    // One clear and one snapshot's worth of bytes: the boy's buffer is emptied first, and the
    // snapshot of his home position is written after it.
    EXPECT_EQ(RecordingOf(m_Court->GetBallBoy(0))->m_nClears, 1);
    EXPECT_EQ(RecordingOf(m_Court->GetBallBoy(0))->m_Bytes.size(), snapshot);
}

// Sent for a ball he turns to it, ahead of him or behind, and is away from
// his post; a reset brings him home at rest and clears the ball's flight. The
// run itself needs the built characters' strides (demo officials' tests).
TEST_F(OfficialsTest, BallBoySentAndReset)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    ScriptedBall ball;
    struct Row {
        int boy;
        // The ball's offset from the boy's home. The expected heading is the angle from +z toward
        // +x, so (-4, 0) gives -90 and (3, -3) gives 135.
        float ballDx, ballDz;
        float heading;  // toward the ball
    } rows[] = {{0, -4.0f, 0.0f, -90.0f}, {0, 4.0f, 0.0f, 90.0f}, {3, 0.0f, 4.0f, 0.0f}, {5, 3.0f, -3.0f, 135.0f}};
    int cleared = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.boy);
        CBallBoy *boy = m_Court->GetBallBoy(row.boy);
        // Copied before the run, so the checks after the reset compare with values that the run
        // cannot have changed.
        const RwV3d home = boy->GetHomePos();
        const float homeHeading = boy->GetHomeRotation();
        ball.m_Position = {home.x + row.ballDx, 0.0f, home.z + row.ballDz};
        boy->FetchBall(&ball);
        EXPECT_EQ(boy->GetState(), bbRUNNING);
        EXPECT_EQ(boy->GetBall(), &ball);
        EXPECT_NEAR(boy->GetTargetRotation(), row.heading, 1e-3f);
        EXPECT_FALSE(m_Court->AreBallBoysHome());
        m_Court->ResetBallBoys();
        EXPECT_EQ(boy->GetState(), bbREST);
        EXPECT_EQ(boy->GetBall(), nullptr);
        // The reset covers all six boys, but the count goes up by one: only the boy who was sent
        // has a ball whose flight he can clear.
        EXPECT_EQ(ball.m_Cleared, ++cleared);
        EXPECT_EQ(boy->GetPosition()->x, home.x);
        EXPECT_EQ(boy->GetPosition()->z, home.z);
        EXPECT_EQ(boy->GetTargetRotation(), homeHeading);
        EXPECT_TRUE(m_Court->AreBallBoysHome());
    }
    // No ball, no run.
    m_Court->GetBallBoy(1)->FetchBall(nullptr);
    EXPECT_EQ(m_Court->GetBallBoy(1)->GetState(), bbREST);
}

TEST_F(OfficialsTest, ResetGivesEveryBallBoyStateZero)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    // Also a baseline post placed in state 3.
    CBallBoy *corner = m_Court->GetBallBoy(5);
    EXPECT_EQ(corner->GetState(), bbBASELINEREST);
    // The reset puts a corner boy in bbREST, not back in the bbBASELINEREST he was placed in, and
    // AreBallBoysHome accepts that as home.
    m_Court->ResetBallBoys();
    EXPECT_EQ(corner->GetState(), bbREST);
    EXPECT_TRUE(m_Court->AreBallBoysHome());
}

TEST_F(OfficialsTest, UmpireTurnsBackTo90)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    CUmpire *umpire = m_Court->GetUmpire();
    // One update is enough to replace the target with 90. The check is on the target, not on how
    // far the umpire has turned.
    umpire->SetTargetRotation(-30.0f, 0.0f);
    umpire->Process(1.0f / 60.0f);
    EXPECT_EQ(umpire->GetTargetRotation(), 90.0f);
}

// A one-triangle line mesh (x 0..1, z 0..1 at height 0), added to LINES.DFF.
void AddLineTriangle(RpClump *clump)
{
    // RenderWare hands out a new geometry locked. Vertices and triangles are written in that
    // state, and unlocking builds the mesh from them.
    RpGeometry *geometry = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
    ASSERT_NE(geometry, nullptr);
    RwV3d *v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    v[0] = {0.0f, 0.0f, 0.0f};
    v[1] = {0.0f, 0.0f, 1.0f};
    v[2] = {1.0f, 0.0f, 0.0f};
    // In this order the normal, (0,0,1) x (1,0,0), is (0,1,0), so the triangle faces up like a
    // painted line.
    RpGeometryGetTriangles(geometry)[0].vertIndex[0] = 0;
    RpGeometryGetTriangles(geometry)[0].vertIndex[1] = 1;
    RpGeometryGetTriangles(geometry)[0].vertIndex[2] = 2;
    RpGeometryUnlock(geometry);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference to the geometry, so this gives up only the creator's.
    RpGeometryDestroy(geometry);
    RpAtomicSetFrame(atomic, RpClumpGetFrame(clump));
    RpClumpAddAtomic(clump, atomic);
}

TEST_F(OfficialsTest, LineTestOnThePaintedLines)
{
    ASSERT_TRUE(LoadArena("ARENASIZE 1\n"));
    RwV3d above = {0.25f, 1.9f, 0.25f};
    // Without a LINES model there is no mesh to test against, and the result is 0.
    m_Court->TestLineCollision(&above);
    EXPECT_EQ(LineColl, 0);

    m_Court->Destroy();
    ASSERT_TRUE(LoadArena("ARENASIZE 1\nDFF LINES 0 0 0 0\n"));
    AddLineTriangle(m_Court->GetCourtLineClump());
    // The test looks straight down from the point for about 2 units: 1.9 above the triangle hits
    // and 2.1 misses. At (0.9, 0.9) x + z is 1.8, outside the slanted edge at 1, and a point below
    // the lines has nothing under it.
    const struct {
        RwV3d point;
        int hit;
    } rows[] = {{{0.25f, 1.9f, 0.25f}, 1}, {{0.25f, 2.1f, 0.25f}, 0}, {{0.9f, 1.0f, 0.9f}, 0}, {{0.25f, -0.1f, 0.25f}, 0}};
    for (const auto &row : rows) {
        // 7 is neither answer, so a call that failed to write LineColl would show up.
        LineColl = 7;
        m_Court->TestLineCollision(&row.point);
        EXPECT_EQ(LineColl, row.hit) << row.point.x << " " << row.point.y;
    }
}

TEST_F(OfficialsTest, OutAndFaultCalls)
{
    // Two of these rows share the bounce (4.5, -3), which is wide in singles and in for doubles,
    // so the match type alone decides whether a judge points. The pointing judge stands on the
    // bounce's side and half: +x and -z is judge 2.
    struct Row {
        const char *name;
        bool singles;
        RwV3d bounce;
        int pointing;  // the judge that points, -1 none
    } rows[] = {
        {"wide on the left in doubles", false, {-6.0f, 0.0f, 10.0f}, 1},
        {"inside the doubles line", false, {-5.0f, 0.0f, 10.0f}, -1},
        {"singles wide", true, {4.5f, 0.0f, -3.0f}, 2},
        {"same bounce in doubles", false, {4.5f, 0.0f, -3.0f}, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(LoadWithOfficials(kFullInf, row.singles));
        m_Match.m_Sounds.clear();
        m_Match.m_Events.clear();
        m_Court->CallOut(&row.bounce);
        // Compared for all four judges, so an extra one pointing fails the row as well.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(m_Court->GetLineJudge(i)->GetState() == ljPOINTING, i == row.pointing) << i;
        // The call is heard and recorded even in the rows where no judge points.
        ASSERT_EQ(m_Match.m_Sounds.size(), 1u);
        EXPECT_EQ(m_Match.m_Sounds[0].sample, 11);
        EXPECT_EQ(m_Match.m_Events, std::vector<int>{-8});
        m_Court->Destroy();
        m_Court->UnloadOfficials();
    }
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    m_Match.m_Sounds.clear();
    m_Match.m_Events.clear();
    RwV3d bounce = {0.0f, 0.0f, 5.0f};
    // The flag picks the event code, -16 for false and -18 for true. The sound checked below
    // belongs to the second call.
    m_Court->CallFault(&bounce, false);
    m_Court->CallFault(&bounce, true);
    EXPECT_EQ(m_Match.m_Events, (std::vector<int>{-16, -18}));
    ASSERT_EQ(m_Match.m_Sounds.size(), 2u);
    const RecordedSound &s = m_Match.m_Sounds[1];
    EXPECT_EQ(s.sample, 13);
    EXPECT_EQ(s.delay, 0.15f);
    EXPECT_EQ(s.channel, 6);
    EXPECT_EQ(s.level, 64);
    EXPECT_EQ(s.pan, -2.0f);
    EXPECT_EQ(s.frequency, -1);
}

TEST_F(OfficialsTest, BallBoyForTheBall)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    ScriptedBall ball;
    EXPECT_FALSE(m_Court->SendBallBoyForBall(nullptr));
    // The nearest on the ball's half and post: the result only says one was found.
    for (RwV3d at : {RwV3d{0.0f, 0.0f, 5.0f}, RwV3d{3.0f, 0.0f, -15.0f}, RwV3d{0.0f, 0.0f, 0.0f}}) {
        // A ball at exactly z = 0 is on neither half, so no ball boy is found for it.
        ball.m_Position = at;
        EXPECT_EQ(m_Court->SendBallBoyForBall(&ball), at.z != 0.0f) << at.z;
    }
    // At z = 5 only ball boy 0 stands on the positive half at the net; at -15
    // ball boys 4 and 5 stand at the negative baseline.
    EXPECT_GT(m_Court->GetBallBoy(0)->GetPosition()->z, 0.0f);
    EXPECT_LT(m_Court->GetBallBoy(1)->GetPosition()->z, 0.0f);
}

// Officials without models are never in view: no idle, and none on the next
// call of the phase either.
TEST_F(OfficialsTest, IdleOncePerPhaseAndOnlyInView)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    CLineJudge *judge = LeantJudge(2);
    m_Court->TriggerOfficialIdle();
    // The phase's one attempt is used up even though nobody was in view to play the idle.
    EXPECT_TRUE(m_Court->IsIdleDone());
    EXPECT_STRNE(Playing(judge), "lj - rubthighs");
    m_Court->TriggerOfficialIdle();
    EXPECT_TRUE(m_Court->IsIdleDone());
    // A group command to the line judges opens a new phase and allows one more attempt.
    m_Court->LineJudgesLean();  // a new phase
    EXPECT_FALSE(m_Court->IsIdleDone());
}

// A torn-down arena leaves its count but no officials behind.
TEST_F(OfficialsTest, IdleAfterTeardownSkipsEmptyEntries)
{
    ASSERT_TRUE(LoadWithOfficials(kFullInf));
    m_Court->Destroy();
    // The count stays at 11 after the teardown while the entries are empty, so a loop over the
    // officials has to test each pointer. The log shows the idle search meeting such an entry and
    // going on.
    EXPECT_EQ(m_Court->GetOfficialCount(), 11);
    m_Court->LineJudgesSit();
    m_Court->TriggerOfficialIdle();
    EXPECT_TRUE(Contains("ASSERT: m_pOfficials[i]"));
}

TEST_F(OfficialsTest, GroupCommands)
{
    ASSERT_TRUE(LoadWithOfficials(std::string(kFullInf) + "DFF NET 0 0 0 0\n"));
    m_Court->LineJudgesSit();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(m_Court->GetLineJudge(i)->GetPendingState(), ljSITTING);
    // Drawing goes through the character, which asks the court's view for
    // its matrix once a draw; a hidden official asks nothing.
    ViewMatrixCounter view;
    // The view is local to this test, so both it and the shadow's court pointer are unhooked again
    // below.
    m_Court->SetView(&view);
    CShadow::SetCourt(m_Court.get());
    m_Court->GetBallBoy(1)->Render();
    EXPECT_EQ(view.m_Asked, 1);
    m_Court->SetBallBoysHidden(true);
    m_Court->GetBallBoy(1)->Render();
    m_Court->GetBallBoy(1)->RenderShadow();
    EXPECT_EQ(view.m_Asked, 1);
    CShadow::SetCourt(nullptr);
    m_Court->SetView(nullptr);
    // Judge 0 stays enabled while 2 and 3 go. Judge 1 stays too: his shadow is still updated
    // below.
    m_Court->DisableLineJudges(1);
    EXPECT_TRUE(m_Court->IsLineJudgeEnabled(0));
    EXPECT_FALSE(m_Court->IsLineJudgeEnabled(2));
    EXPECT_FALSE(m_Court->IsLineJudgeEnabled(3));
    // There are only six ball boys, so 9 is out of range and must be ignored.
    m_Court->DisableBallBoy(9);
    m_Court->DisableBallBoy(4);
    EXPECT_FALSE(m_Court->IsBallBoyEnabled(4));
    // Shadows: each line judge and ball boy every other frame, none disabled,
    // the umpire every frame. An update done clears the character's dirty
    // mark; the umpire is marked again between the frames.
    for (COfficial *official : {static_cast<COfficial *>(m_Court->GetLineJudge(0)),
                                static_cast<COfficial *>(m_Court->GetLineJudge(1)),
                                static_cast<COfficial *>(m_Court->GetLineJudge(2)),
                                static_cast<COfficial *>(m_Court->GetBallBoy(4)),
                                static_cast<COfficial *>(m_Court->GetUmpire())})
        official->MarkShadowDirty();
    // The judges and ball boys take turns, so two updates are needed to reach them all. The umpire
    // is done in each one, which is why he is checked and marked again in between.
    m_Court->UpdateOfficialShadows();
    EXPECT_FALSE(m_Court->GetUmpire()->IsShadowDirty());
    m_Court->GetUmpire()->MarkShadowDirty();
    m_Court->UpdateOfficialShadows();
    EXPECT_FALSE(m_Court->GetLineJudge(0)->IsShadowDirty());
    EXPECT_FALSE(m_Court->GetLineJudge(1)->IsShadowDirty());
    EXPECT_TRUE(m_Court->GetLineJudge(2)->IsShadowDirty()) << "disabled";
    EXPECT_TRUE(m_Court->GetBallBoy(4)->IsShadowDirty()) << "disabled";
    EXPECT_FALSE(m_Court->GetUmpire()->IsShadowDirty());
    // Props by model name, found from the last DFF back.
    int net = m_Court->FindDffIndex("NET");
    // A negative index means that no such model was loaded.
    ASSERT_GE(net, 0);
    m_Court->DisableDff("NET");
    EXPECT_FALSE(m_Court->IsDffVisible(net));
    m_Court->EnableDff("NET");
    EXPECT_TRUE(m_Court->IsDffVisible(net));
    // An unknown name has to be ignored without harm.
    m_Court->DisableDff("NOSUCH");
}

} // namespace
