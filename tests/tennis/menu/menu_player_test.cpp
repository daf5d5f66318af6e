// The menu player over a recording character: lazy building with the roster
// record, pad indicator by name, visibility, CALL 1 / CALL 0, placement, and
// the roster check of IMAGE.
#include "FakeGameScreenHost.h"
#include "MenuContainer.h"
#include "MenuKeywords.h"
#include "MenuPlayer.h"
#include "MenuTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every call as one line, into a log the test keeps.
class RecordingCharacter : public IMenuPlayerCharacter {
public:
    // The log belongs to the test and only its address is kept here. The destructor writes to it
    // too, so the vector has to outlive the last character.
    explicit RecordingCharacter(std::vector<std::string> *log) : m_Log(log) { Add("create"); }
    ~RecordingCharacter() override { Add("delete"); }
    void SetCastsShadows(bool on) override { Add("shadows " + std::to_string(on)); }
    void SetComputerControlled(bool on) override { Add("computer " + std::to_string(on)); }
    void SetPad(int pad) override { Add("pad " + std::to_string(pad)); }
    void SetPositionOffset(const float o[3]) override { Add("offset " + Numbers(o[0], o[1], o[2])); }
    void HoldRacket() override { Add("racket"); }
    void SetPlayerInfo(const CPlayerInfo *info) override { Add(std::string("info ") + info->m_Name); }
    void Init(int detail, int sequence) override
    {
        Add("init " + std::to_string(detail) + " " + std::to_string(sequence));
    }
    void SetControllerNumber(int n) override { Add("controller " + std::to_string(n)); }
    void SetStartPosition(float x, float y, float z) override { Add("start " + Numbers(x, y, z)); }
    void SetCurrentRotation(float d) override { Add("current " + Numbers(d)); }
    void SetTargetRotation(float d) override { Add("target " + Numbers(d)); }
    void SetCourtEndAngle(float d) override { Add("end " + Numbers(d)); }
    void SetTargetSpeed(float s) override { Add("speed " + Numbers(s)); }
    bool OnEndOfSequence(int anim) override
    {
        Add("endseq " + std::to_string(anim));
        return true;
    }
    void Play(int speed) override { Add("play " + std::to_string(speed)); }
    void Process(float seconds) override { Add("process " + Numbers(seconds)); }
    void Render() override { Add("render"); }
    void RenderOverlay() override { Add("overlay"); }
    void DestroyModels() override { Add("destroy"); }

private:
    // The arguments must share one type to form the initializer list. %g prints six significant
    // digits at most and drops trailing zeros, so 0 becomes "0" and a sixtieth becomes
    // "0.0166667", the forms the expected strings use.
    template <class... T>
    static std::string Numbers(T... values)
    {
        std::string out;
        for (float v : {values...}) {
            char text[32];
            snprintf(text, sizeof text, "%g", (double)v);
            out += (out.empty() ? "" : " ") + std::string(text);
        }
        return out;
    }
    void Add(const std::string &line) { m_Log->push_back(line); }
    std::vector<std::string> *m_Log;
};

// The two visible players differ only in their names, 2P against P2, because the pad indicator
// depends on the name. The third starts hidden.
const char *kScript = "MENU POSE\n OBJECT QORPLAYER 2P\n  VISIBLE\n END\n OBJECT QORPLAYER P2\n  VISIBLE\n END\n"
                      " OBJECT QORPLAYERLOW HIDDEN\n  NOTVISIBLE\n END\nEND\n";

class MenuPlayerTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The factory runs later, when an update builds a character, and reaches the log through
        // this. The player deletes what it gets, as the "delete" lines in the log show.
        m_Host.m_MakeCharacter = [this] { return new RecordingCharacter(&m_Log); };
        SetGameScreenHost(&m_Host);
        ASSERT_TRUE(Load(kScript));
        m_Handler.FindPage("POSE")->AllocateResources();
    }
    void TearDown() override
    {
        // Reset comes first, while host and log still exist, so a character released by it can
        // still record its last calls. The global host pointer is then cleared before m_Host goes
        // away with the fixture.
        m_Handler.Reset();
        SetGameScreenHost(nullptr);
        MenuTest::TearDown();
    }
    CMenuPlayer *Player(const char *name)
    {
        // Null when the page lacks the object and also when the object is of another type. The
        // page must have been loaded before, since its pointer is used unchecked.
        return dynamic_cast<CMenuPlayer *>(m_Handler.FindPage("POSE")->FindObject(name));
    }
    // Reading empties the log, so a result covers only the calls since the previous read. A bare
    // Log() discards calls that a test does not compare.
    std::string Log()
    {
        std::string out;
        for (const std::string &line : m_Log)
            out += (out.empty() ? "" : "; ") + line;
        m_Log.clear();
        return out;
    }

    FakeGameScreenHost m_Host;
    std::vector<std::string> m_Log;
};

// One Update both builds the character and runs its first step: "process 0" belongs to the build,
// the last three calls to the step. The two strings differ only in "controller 2", which 2P gets
// and P2 does not.
TEST_F(MenuPlayerTest, BuildsRecordTwoWithThePadIndicatorOfItsName)
{
    struct Case {
        const char *name;
        const char *build;
    } cases[] = {
        {"2P", "create; shadows 0; computer 1; pad -1; offset 0 0 0; racket; info Name 2; init 2 37; controller 2; "
               "start 0 0 0; target 0; end 0; speed 0.01; endseq 0; play 1; process 0; endseq 0; "
               "target 0; process 0.0166667; start 0 0 0"},
        {"P2", "create; shadows 0; computer 1; pad -1; offset 0 0 0; racket; info Name 2; init 2 37; "
               "start 0 0 0; target 0; end 0; speed 0.01; endseq 0; play 1; process 0; endseq 0; "
               "target 0; process 0.0166667; start 0 0 0"},
    };
    for (const Case &c : cases) {
        CMenuPlayer *player = Player(c.name);
        ASSERT_NE(player, nullptr);
        EXPECT_FALSE(player->Update(MENU_STEP));
        EXPECT_EQ(Log(), c.build) << c.name;
        EXPECT_EQ(player->GetRosterIndex(), 2);
    }
}

TEST_F(MenuPlayerTest, InvisibleIsNeitherBuiltNorUpdated)
{
    CMenuPlayer *player = Player("HIDDEN");
    ASSERT_NE(player, nullptr);
    // QORPLAYERLOW gives detail 0, while the QORPLAYER objects pass 2 as the first number of "init
    // 2 37".
    EXPECT_EQ(player->GetDetail(), 0);
    player->Update(MENU_STEP);
    player->Render();
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(player->GetCharacter(), nullptr);
}

TEST_F(MenuPlayerTest, CallOneThenZeroRebuildsFromScratch)
{
    CMenuPlayer *player = Player("P2");
    player->Update(MENU_STEP);
    Log();
    player->OnCall(1);
    EXPECT_EQ(Log(), "destroy; delete");
    // The object is still visible, yet this update must not build: CALL 1 holds until CALL 0 lifts
    // it.
    player->Update(MENU_STEP);
    EXPECT_EQ(Log(), "");
    player->OnCall(0);
    player->Update(MENU_STEP);
    const std::string rebuilt = Log();
    EXPECT_EQ(rebuilt.rfind("create;", 0), 0u);
    EXPECT_NE(rebuilt.find("init 2 37"), std::string::npos);
}

TEST_F(MenuPlayerTest, ImageAndPlacementCommands)
{
    CMenuPlayer *player = Player("P2");
    ASSERT_TRUE(Load("MENU X\nEND\n"));
    int position = 0;
    // IMAGE is given before the first update, so the build already uses it; 7.9 is truncated to
    // record 7. The position is the read offset into the command's own text and therefore starts
    // at 0 for each command.
    player->ExecuteCommand(TOKEN_IMAGE, " 7.9", position);
    player->Update(MENU_STEP);
    EXPECT_NE(Log().find("info Name 7"), std::string::npos);
    // Placement after the build goes to the character at once, relative to world 0's origin.
    position = 0;
    player->ExecuteCommand(TOKEN_POSITION3D, " 0 0 0", position);
    position = 0;
    // Only the middle number, 90, reaches the character, as current, target and end angle
    // together; 5 and 7 leave no call.
    player->ExecuteCommand(TOKEN_ROTATION3D, " 5 90 7", position);
    EXPECT_EQ(Log(), "start 0 0 0; current 90; target 90; end 90");
    player->Update(MENU_STEP);
    EXPECT_EQ(Log(), "target 90; process 0.0166667; start 0 0 0");
    // Drawn between the overlay's batches.
    player->Render();
    EXPECT_EQ(Log(), "render; overlay");
}

TEST_F(MenuPlayerTest, RosterIndexOutsideTheRosterBuildsNothing)
{
    FakeGameScreenHost small(20);
    // With a working factory in place, an empty log proves that the roster check stopped the
    // build, not that no character could be made.
    small.m_MakeCharacter = m_Host.m_MakeCharacter;
    SetGameScreenHost(&small);
    CMenuPlayer *player = Player("P2");
    int position = 0;
    player->ExecuteCommand(TOKEN_IMAGE, " 31", position);
    player->Update(MENU_STEP);
    player->Update(MENU_STEP);
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(Contains("CMenuPlayer: no roster record 31 (roster of 20)"));
    // A new page allocation forgets it: record 2 then.
    m_Handler.FindPage("POSE")->AllocateResources();
    player->Update(MENU_STEP);
    EXPECT_NE(Log().find("info Name 2"), std::string::npos);
    // The small host is a local and dies at the end of this body, before TearDown, so the global
    // pointer has to leave it here.
    SetGameScreenHost(&m_Host);
}

TEST_F(MenuPlayerTest, DestroyedWithItsCharacterReleasesIt)
{
    {
        CMenuPlayer player(2);
        // A player made in code needs this before Update, because an invisible one is not built.
        player.SetVisible(true);
        player.Update(MENU_STEP);
        ASSERT_NE(player.GetCharacter(), nullptr);
        Log();
    }
    EXPECT_EQ(Log(), "destroy; delete");
}

TEST_F(MenuPlayerTest, HoldsPlaceOnlyOnTheTournamentPage)
{
    ASSERT_TRUE(Load("MENU DremmickTournamentMenu\nEND\nGOTOMENU dremmicktournamentmenu\n"));
    EXPECT_TRUE(CMenuPlayer::HoldsPlaceAtEndOfSequence(MENU_PLAYER_SEQ_SWAY));
    EXPECT_TRUE(CMenuPlayer::HoldsPlaceAtEndOfSequence(MENU_PLAYER_SEQ_SWAY_IN_RALLY));
    EXPECT_FALSE(CMenuPlayer::HoldsPlaceAtEndOfSequence(1));
    // The answer depends on the current page as well as on the sequence, so the same sequence that
    // held its place a moment ago no longer does.
    ASSERT_TRUE(m_Handler.GotoMenu("POSE", 0, false, 0));
    EXPECT_FALSE(CMenuPlayer::HoldsPlaceAtEndOfSequence(MENU_PLAYER_SEQ_SWAY));
}

} // namespace
