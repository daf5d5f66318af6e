// The roster file: numbers and words, players that inherit values, the low
// head model, too many players, bad and over-long statements, hostile counts
// and a stray ENDPLAYER.
#include "PlayerInfo.h"

#include "PakFile.h"
#include "PakFixture.h"
#include "TraceCapture.h"

#include <string>
#include <vector>

namespace {

// Feeds roster scripts to LoadPlayerInfo and checks the players, the three speeds and the log it
// produces. Load packs a text into a temporary archive under the name the game asks for, opens it
// as gc_DataPak and parses it into the fixture's members. The archive is global, so a test that
// loads more than once has to close it before the next Load; TearDown closes the last one. The
// value returned counts the players read, while the size of m_Roster follows NUMPLAYERS, and the
// two can differ.
class Roster : public TraceCapture {
protected:
    int Load(const std::string &text)
    {
        gc_TraceSettings.m_Verbosity = 0;
        // The entry is stored with a backslash and asked for with a slash, so the lookup has to
        // treat both alike. EXPECT is used because GoogleTest's fatal ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", {{"SCRIPTS\\PLAYERSPC.INF", text}}).c_str()));
        return LoadPlayerInfo("SCRIPTS/PLAYERSPC.INF", &m_Roster, &m_Walk, &m_Run, &m_Max);
    }
    void TearDown() override
    {
        gc_DataPak.CloseArchive();
        TraceCapture::TearDown();
    }
    // Counts lines equal to the whole text, newline included, so a message reported twice or with
    // a different ending is noticed.
    static int Count(const std::string &text)
    {
        int n = 0;
        for (const std::string &line : Lines())
            n += line == text;
        return n;
    }
    TempFolder m_Folder;
    std::vector<CPlayerInfo> m_Roster;
    float m_Walk = 0, m_Run = 0, m_Max = 0;
};

// The first player sets nearly everything and the second almost nothing, so what Bo ends up with
// is either inherited or reset. ICE and SULKING are unknown words among known ones, and NAME Bo
// lacks its quotes on purpose.
const char kTwoPlayers[] = R"(WALKINGSPEED 1.5
RUNNINGSPEED 3
MAXIMUMSPEED 4.25
NUMPLAYERS 2
NEWPLAYER
  NAME "Ana Ferro"
  SHORTNAME "Ferro"
  COUNTRY "Portugal"
  HOMETOWN "Porto"
  YEAR 1978.9
  HEIGHT 6 1
  RANK 3
  SERVESPEED 121
  SPEED 0.8
  STAMINA 0.7
  HARD 0.25
  GRASS 0.5
  SURFACE GRASS
  SURFACE CLAY
  SURFACE ICE
  STRENGTH SERVE
  STRENGTH DOUBLEBACKHAND
  STRENGTH SULKING
  MODELLOW "plow"
  TEXDICT "ferro"
  FSHIRT "shirtf"
  NECK "neckt"
  DMHEAD "ferrohead"
  DMHEAD3 "eyes"
  DMSCALE 1.25
  DMOFFSET 1 2 3
  HAIR "ignored"
ENDPLAYER
NEWPLAYER
  NAME Bo
  DMHEAD "bohd"
ENDPLAYER
)";

TEST_F(Roster, ReadsValuesAndLetsPlayersInheritTheRest)
{
    ASSERT_EQ(2, Load(kTwoPlayers));
    ASSERT_EQ(2u, m_Roster.size());
    EXPECT_FLOAT_EQ(1.5f, m_Walk);
    EXPECT_FLOAT_EQ(3.0f, m_Run);
    EXPECT_FLOAT_EQ(4.25f, m_Max);

    const CPlayerInfo &a = m_Roster[0];
    EXPECT_STREQ("Ana Ferro", a.m_Name);
    EXPECT_STREQ("Ferro", a.m_ShortName);
    EXPECT_STREQ("Porto", a.m_HomeTown);
    // Whole numbers drop their fraction: 1978.9 is read as 1978.
    EXPECT_EQ(1978, a.m_Year);
    // Height is kept in inches: 6 * 12 + 1 is 73.
    EXPECT_EQ(73, a.m_Height);
    EXPECT_EQ(3, a.m_Rank);
    EXPECT_EQ(121, a.m_ServeSpeed);
    // SPEED is not stored as written: 0.8 arrives as 1.0, whereas STAMINA and the court values
    // below stay as they are.
    EXPECT_FLOAT_EQ(1.0f, a.m_Attributes[ATTR_SPEED]);
    EXPECT_FLOAT_EQ(0.7f, a.m_Attributes[ATTR_STAMINA]);
    EXPECT_FLOAT_EQ(0.25f, a.m_Attributes[ATTR_HARD]);
    EXPECT_FLOAT_EQ(0.5f, a.m_Attributes[ATTR_GRASS]);
    // An unknown word adds no bit and leaves those already collected alone; it is reported once.
    EXPECT_EQ(PLAYER_GRASS | PLAYER_CLAY, a.m_Surfaces);
    EXPECT_EQ(PLAYER_SERVE | PLAYER_DOUBLEBACKHAND, a.m_Strengths);
    EXPECT_EQ(1, Count("Unknown surface type ICE\n"));
    EXPECT_EQ(1, Count("Unknown strength SULKING\n"));
    EXPECT_STREQ("plow", a.m_ModelLow);
    EXPECT_STREQ("ferrohead", a.m_HeadModel);
    EXPECT_STREQ("ferrohel", a.m_HeadModelLow); // nine characters: the first seven and "l"
    EXPECT_FLOAT_EQ(1.25f, a.m_HeadScale);
    EXPECT_FLOAT_EQ(3.0f, a.m_HeadOffset.z);
    // TEXDICT gives two dictionaries, the low one with "l" added to the name. Texture statements
    // fill both of them, which the loop below checks.
    EXPECT_STREQ("chars\\ferrol.txd", a.GetLowDictionary()->GetName());
    EXPECT_STREQ("chars\\ferro.txd", a.GetDictionary()->GetName());
    for (const CCharTexDictionary *d : {a.GetLowDictionary(), a.GetDictionary()}) {
        EXPECT_STREQ("shirtf", d->GetBodyTextureName(0));
        EXPECT_STREQ("neckt", d->GetBodyTextureName(8));
        EXPECT_STREQ("eyes", d->GetHeadTextureName(3));
    }

    // The second player: unquoted NAME reported and used, the rest inherited,
    // and what every player starts afresh started afresh.
    const CPlayerInfo &b = m_Roster[1];
    EXPECT_EQ(1, Count("Bad NAME statement\n"));
    EXPECT_STREQ("BO", b.m_Name); // words are read upper-cased
    EXPECT_STREQ("Portugal", b.m_Country);
    EXPECT_EQ(73, b.m_Height);
    EXPECT_STREQ("bohdl", b.m_HeadModelLow); // short: "l" appended
    EXPECT_EQ(0, b.m_Surfaces | b.m_Strengths);
    EXPECT_FLOAT_EQ(1.0f, b.m_HeadScale);
    EXPECT_EQ(0.0f, b.m_HeadOffset.x);
    // Head textures start empty for every player, while body textures such as the neck carry over
    // from the player before.
    EXPECT_STREQ("", b.GetDictionary()->GetHeadTextureName(3));
    EXPECT_STREQ("neckt", b.GetDictionary()->GetBodyTextureName(8));
    EXPECT_EQ(1, Count("Loading file PLAYERS.INF\n"));
    EXPECT_EQ(1, Count("Parsing PLAYERS.INF\n"));
    EXPECT_EQ("Finished parsing PLAYERS.INF\n", Lines().back());
}

TEST_F(Roster, LowHeadModelIsAtMostEightCharacters)
{
    // The low name is the first seven characters plus "l". Eight characters therefore lose their
    // last one: "abcdefgh" becomes "abcdefgl", the same as for seven or nine.
    const struct {
        const char *head, *low;
    } cases[] = {{"abcde", "abcdel"}, {"abcdefg", "abcdefgl"}, {"abcdefgh", "abcdefgl"}, {"abcdefghi", "abcdefgl"}};
    for (const auto &c : cases) {
        // Load opens a new archive each time round, so the one from the previous case is closed
        // first; on the first pass there is none to close.
        gc_DataPak.CloseArchive();
        ASSERT_EQ(1, Load(std::string("NUMPLAYERS 1 NEWPLAYER\nDMHEAD \"") + c.head + "\"\nENDPLAYER\n"));
        EXPECT_STREQ(c.low, m_Roster[0].m_HeadModelLow) << c.head;
    }
    gc_DataPak.CloseArchive();
    ASSERT_EQ(1, Load("NUMPLAYERS 1 NEWPLAYER\nDMHEAD \"abcdefghi\"\nDMHEADLOW \"given\"\nENDPLAYER\n"));
    // A DMHEADLOW after DMHEAD replaces the derived name.
    EXPECT_STREQ("given", m_Roster[0].m_HeadModelLow);
}

TEST_F(Roster, PlayersBeyondTheCountAreSkippedToTheirEnd)
{
    ASSERT_EQ(2, Load("NUMPLAYERS 2\n"
                      "NEWPLAYER NAME \"One\" ENDPLAYER\n"
                      "NEWPLAYER NAME \"Two\" ENDPLAYER\n"
                      "NEWPLAYER\nNAME \"Three\"\nRANK 9\nENDPLAYER\n"
                      "WALKINGSPEED 2\n"));
    ASSERT_EQ(2u, m_Roster.size());
    EXPECT_STREQ("One", m_Roster[0].m_Name);
    EXPECT_STREQ("Two", m_Roster[1].m_Name);
    // The skipped block holds RANK 9; a rank of 0 shows that its statements did not land in the
    // last accepted player.
    EXPECT_EQ(0, m_Roster[1].m_Rank);
    EXPECT_EQ(1, Count("Too many players in PLAYERS.INF\n"));
    EXPECT_FLOAT_EQ(2.0f, m_Walk); // reading carries on after the skipped block
}

TEST_F(Roster, GrowingTheCountKeepsThePlayersRead)
{
    ASSERT_EQ(2, Load("NUMPLAYERS 1 NEWPLAYER NAME \"One\" ENDPLAYER\n"
                      "NUMPLAYERS 3 NEWPLAYER NAME \"Two\" ENDPLAYER\n"
                      "NUMPLAYERS 2\n"));
    // The count goes 1, 3, 2, and the roster stays at 3: a later, smaller NUMPLAYERS does not
    // shrink it. Two players were read, so the third entry is unused.
    ASSERT_EQ(3u, m_Roster.size());
    EXPECT_STREQ("One", m_Roster[0].m_Name);
    EXPECT_STREQ("Two", m_Roster[1].m_Name);
}

TEST_F(Roster, HostileCountsAndAStrayEndAreRefused)
{
    // A refused count leaves no room, so the NEWPLAYER after it adds nobody. A huge count is cut
    // to 256 entries, none of them filled. In the last text the NAME stands before any NEWPLAYER
    // and is inherited by the player that follows.
    const struct {
        const char *text;
        int players;
        size_t size;
        const char *line;
    } cases[] = {
        {"NUMPLAYERS -1 NEWPLAYER ENDPLAYER\n", 0, 0, "NUMPLAYERS -1 ignored in PLAYERS.INF\n"},
        {"NUMPLAYERS 0 NEWPLAYER ENDPLAYER\n", 0, 0, "NUMPLAYERS 0 ignored in PLAYERS.INF\n"},
        {"NUMPLAYERS 100000\n", 0, PLAYER_ROSTER_MAX, "NUMPLAYERS 100000 cut to 256 in PLAYERS.INF\n"},
        {"NUMPLAYERS 1 ENDPLAYER ENDPLAYER NAME \"X\" NEWPLAYER ENDPLAYER ENDPLAYER\n", 1, 1,
         "ENDPLAYER without NEWPLAYER ignored in PLAYERS.INF\n"},
    };
    for (const auto &c : cases) {
        gc_DataPak.CloseArchive();
        Lines().clear();
        EXPECT_EQ(c.players, Load(c.text)) << c.text;
        EXPECT_EQ(c.size, m_Roster.size()) << c.text;
        EXPECT_TRUE(Contains(c.line)) << c.text;
    }
    EXPECT_STREQ("X", m_Roster[0].m_Name);
    // The log is cleared for each case, so this counts the last text alone: two ENDPLAYERs ahead
    // of NEWPLAYER and one after the player has been closed.
    EXPECT_EQ(3, Count("ENDPLAYER without NEWPLAYER ignored in PLAYERS.INF\n"));
}

TEST_F(Roster, WholeNumbersBeyondAMillionReadAsZero)
{
    ASSERT_EQ(1, Load("NUMPLAYERS 1\nNEWPLAYER\nYEAR 1.977e12\nRANK -3e9\nSERVESPEED 999999\nHEIGHT 1e30 2\n"
                      "ENDPLAYER\n"));
    EXPECT_EQ(0, m_Roster[0].m_Year);
    EXPECT_EQ(0, m_Roster[0].m_Rank);
    EXPECT_EQ(999999, m_Roster[0].m_ServeSpeed);
    // The limit applies to each number by itself: the feet are replaced by 0 and the inches still
    // count, 0 * 12 + 2. Checking before the conversion matters, as turning a float beyond int's
    // range into an int is undefined in C++.
    EXPECT_EQ(2, m_Roster[0].m_Height);
    EXPECT_EQ(1, Count("YEAR 1.977e+12 out of range in PLAYERS.INF, 0 used\n"));
    EXPECT_EQ(1, Count("RANK -3e+09 out of range in PLAYERS.INF, 0 used\n"));
    EXPECT_EQ(1, Count("HEIGHT 1e+30 out of range in PLAYERS.INF, 0 used\n"));
}

TEST_F(Roster, OverLongTextsAreCutToTheirFields)
{
    const std::string x40(40, 'x'), y20(20, 'y');
    ASSERT_EQ(1, Load("NUMPLAYERS 1 NEWPLAYER\n"
                      "NAME \"" + x40 + "\"\nSHORTNAME \"" + y20 + "\"\nMODELHIGH \"" + y20 +
                      "\"\nFSHIRT \"" + y20 + "\"\nDMHEAD7 \"" + y20 + "\"\nTEXDICT \"" + y20 + "\"\nENDPLAYER\n"));
    const CPlayerInfo &p = m_Roster[0];
    // Each field keeps one character for the terminator, so 31, 15 and 11 are what fits, and every
    // cut is logged with the full text.
    EXPECT_EQ(std::string(31, 'x'), p.m_Name);
    EXPECT_EQ(std::string(15, 'y'), p.m_ShortName);
    EXPECT_EQ(std::string(11, 'y'), p.m_ModelHigh);
    EXPECT_EQ(std::string(15, 'y'), p.GetDictionary()->GetBodyTextureName(0));
    EXPECT_EQ(std::string(15, 'y'), p.GetDictionary()->GetHeadTextureName(7));
    EXPECT_TRUE(Contains("NAME \"" + x40 + "\" cut to 31 characters in PLAYERS.INF\n"));
    EXPECT_TRUE(Contains("MODELHIGH \"" + y20 + "\" cut to 11 characters in PLAYERS.INF\n"));
    EXPECT_TRUE(Contains("DMHEAD7 \"" + y20 + "\" cut to 15 characters in PLAYERS.INF\n"));
    // "chars\<20 characters>.txd" does not fit the dictionary's name.
    EXPECT_STREQ("", p.GetDictionary()->GetName());
    EXPECT_TRUE(Contains("Script.cpp(71): ASSERT: strlen(m_Name) < sizeof(m_Name)\n"));
}

TEST_F(Roster, BadStatementsAreReportedAndUsed)
{
    ASSERT_EQ(1, Load("NUMPLAYERS 1 NEWPLAYER\nCOUNTRY Chile\nMODELLOW plow\nDMHEAD2 hd\nENDPLAYER\n"));
    // The wording is not uniform: COUNTRY is reported without the file name, the other two with
    // it, and Count compares complete lines.
    EXPECT_EQ(1, Count("Bad COUNTRY statement\n"));
    EXPECT_EQ(1, Count("Bad MODELLOW statement in PLAYERS.INF\n"));
    EXPECT_EQ(1, Count("Bad DMHEAD2 statement in PLAYERS.INF\n"));
    EXPECT_STREQ("CHILE", m_Roster[0].m_Country);
    EXPECT_STREQ("PLOW", m_Roster[0].m_ModelLow);
}

TEST_F(Roster, MissingFileGivesAnEmptyRoster)
{
    // Two entries are put in beforehand to show that a failed load empties the roster and does not
    // leave old players behind.
    m_Roster.resize(2);
    ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", {{"OTHER.INF", "x"}}).c_str()));
    EXPECT_EQ(0, LoadPlayerInfo("SCRIPTS/PLAYERSPC.INF", &m_Roster, &m_Walk, &m_Run, &m_Max));
    EXPECT_TRUE(m_Roster.empty());
    m_Roster.resize(3);
    CPlayerInfo::DeleteArray(&m_Roster, 3);
    EXPECT_TRUE(m_Roster.empty());
    // A capacity of 0 shows that the storage itself was given back; clearing a vector would leave
    // its capacity unchanged.
    EXPECT_EQ(0u, m_Roster.capacity());
}

} // namespace
