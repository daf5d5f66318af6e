// The menu scripts' save commands over the real saves container in a
// temporary folder: card ids from words and variables, the save count that
// stops at the first gap, names of slots without one, missing result
// variables (which ask the storage nothing), and loading a cup save that its
// loader refuses.
#include "FakeGameSavesHost.h"
#include "GameSaves.h"
#include "MenuCommand.h"
#include "MenuCommandList.h"
#include "MenuGameSaves.h"
#include "MenuKeywords.h"
#include "MenuTestFixture.h"
#include "TempFolder.h"
#include "WorldGroupTournament.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs single menu commands against a real saves container whose files land in a temporary working
// directory, then checks the script variables, the printed lines and the files left behind. The
// fixture moves into the folder, installs the host and the menu saves as globals, and loads a
// script declaring the variables R, TWO, S and F. Run turns one line of text into a command for
// the handler; Int and Text read the answers back. The cup test swaps in a host that asks the
// world group tournament code itself, so real record checks take part.
class MenuSaveCommandsTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        char buffer[4096];
        // The old directory is read before chdir because TearDown returns to it. Save paths are
        // relative, so without the move the commands would write wherever the tests were started.
        ASSERT_NE(nullptr, getcwd(buffer, sizeof(buffer)));
        m_OldDirectory = buffer;
        ASSERT_EQ(0, chdir(m_Folder.Path().c_str()));
        SetGameSavesHost(&m_Host);
        SetMenuSaves(&m_MenuSaves);
        ASSERT_TRUE(Load("INT R\nINT TWO\nSET TWO 2\nSTRING S\nSET S \"kept\"\nREAL F\n"));
        // Drops whatever loading the script printed, so later output checks see only what the
        // commands print.
        Lines().clear();
    }
    void TearDown() override
    {
        // Both globals point at members of the fixture, so they are cleared before those members
        // are destroyed.
        SetMenuSaves(nullptr);
        SetGameSavesHost(nullptr);
        ASSERT_EQ(0, chdir(m_OldDirectory.c_str()));
        MenuTest::TearDown();
    }
    // Runs "KEYWORD arguments" as a command of the handler.
    void Run(const std::string &line)
    {
        // Without a space, find gives npos: substr then takes the whole line as the keyword and
        // the text below becomes empty.
        size_t space = line.find(' ');
        std::string keyword = line.substr(0, space);
        CMenuCommand command;
        command.SetToken(LookupKeyword(keyword.c_str()));
        // A failure here ends only Run; the calling test goes on to its next statement.
        ASSERT_GE(command.GetToken(), 0) << keyword;
        // The text keeps the space before the arguments: "GETMCID 3 R" gives the token of GETMCID
        // and the text " 3 R".
        command.SetText(space == std::string::npos ? "" : line.c_str() + space);
        ExecuteCommandNode(&command, &m_Handler);
    }
    std::string Text(const char *name)
    {
        char text[128] = "";
        m_Handler.GetVariableString(name, text, sizeof text);
        return text;
    }
    // Writes a full-size record that is zero except for its first byte, which the display name
    // shows as the country number. The unnamed stream closes at the end of the statement, so the
    // file is complete on return.
    static void WriteSave(int slot, unsigned char first)
    {
        std::filesystem::create_directories("Saves");
        std::vector<char> bytes(TOURNAMENT_SAVE_SIZE, 0);
        bytes[0] = (char)first;
        std::ofstream("Saves/valdrix" + std::to_string(slot) + ".sav", std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    }

    TempFolder m_Folder;
    std::string m_OldDirectory;
    FakeGameSavesHost m_Host;
    // Must stay declared above m_MenuSaves, which is constructed from it.
    CGameSaves m_Saves;
    CMenuGameSaves m_MenuSaves{m_Saves};
};

TEST_F(MenuSaveCommandsTest, IdsComeFromNumbersOrVariables)
{
    // Card ids are read as a leading number ("12abc" gives 12) or as a variable's value (TWO gives
    // 2); a word that is neither gives 0.
    struct Case {
        const char *line;
        int result;
    } cases[] = {
        {"GETMCID 3 R", 3},         {"GETMCID TWO R", 2},       {"GETMCID nothing R", 0},
        {"GETMCID 12abc R", 12},    {"GETMCIDCF 5 R", 1},       {"GETAVAILABLEMEMCARDS R", 1},
        {"GETMCFORMATSTATUS 7 R", 1}, {"FORMATMEMORYCARD 0 R", 1}, {"HASMEMORYCARDALTERED -5 R", 0},
        {"DOESMEMCARDSLOTCF 1 R", 0}, {"GETAVAILABLEMEMCARDSSF R name", 1},
    };
    for (const Case &c : cases) {
        // No case expects -99, so a command that leaves R unwritten fails its case.
        m_Handler.SetVariableInt("R", -99);
        Run(c.line);
        EXPECT_EQ(Int("R"), c.result) << c.line;
    }
    // This form writes two results. TWO still holds 2 from SetUp, so reading 1 shows that the
    // second one was stored.
    Run("GETAVAILABLEMEMCARDSCF R TWO F name");
    EXPECT_EQ(Int("R"), 1);
    EXPECT_EQ(Int("TWO"), 1);
    // A slot query turns an INT into an empty text.
    Run("GETMEMCARDSLOT 0 R");
    EXPECT_EQ(Text("R"), "");
    EXPECT_FALSE(Contains("ERROR"));
}

TEST_F(MenuSaveCommandsTest, SaveCountStopsAtTheFirstGapAndNamesFollowIt)
{
    WriteSave(1, 3);
    WriteSave(2, 4);
    // Slot 3 stays empty, so the count ends at 2 although slot 4 has a file.
    WriteSave(4, 5);
    Run("GETAMOUNTGAMESAVES 0 R");
    EXPECT_EQ(Int("R"), 2);
    // Names are asked by an index from 0 while files are numbered from 1: index 1 reads
    // valdrix2.sav, whose first byte is 4.
    Run("GETSAVENAME 1 S");
    EXPECT_EQ(Text("S"), "Country 4, Round 0");
    for (const char *slot : {"9", "-1", "8"}) {
        m_Handler.SetVariableString("S", "kept");
        Run(std::string("GETSAVENAME ") + slot + " S");
        EXPECT_EQ(Text("S"), "kept") << slot;
    }
}

TEST_F(MenuSaveCommandsTest, MissingResultVariableIsReportedAndAsksNothing)
{
    // The folder exists but is empty, so a file written in spite of the missing variable would
    // show up in the check at the end.
    std::filesystem::create_directories("Saves");
    // The name in brackets is the one the command reports, which can differ from the keyword
    // typed: GETMCIDCF reports GETMCID.
    struct Case {
        const char *line, *message;
    } cases[] = {
        {"SAVEGAMEDATA 0 1 NONE", "ERROR: (SAVEGAMEDATA) Variable 'NONE' not found\n"},
        {"LOADGAMEDATA 0 1 NONE", "ERROR: (LOADGAMEDATA) Variable 'NONE' not found\n"},
        {"GETAVAILABLEMEMCARDS NONE", "ERROR: (GETAMOUNTMEMORYCARDS) Variable 'NONE' not found\n"},
        {"GETAVAILABLEMEMCARDSCF R NONE F x", "ERROR: (GETAMOUNTMEMORYCARDSCF) Variable2 'NONE' not found\n"},
        {"GETAVAILABLEMEMCARDSSF NONE x", "ERROR: (GETAMOUNTMEMORYCARDSSEEKF) Variable 'NONE' not found\n"},
        {"GETMCIDCF 1 NONE", "ERROR: (GETMCID) Variable 'NONE' not found\n"},
        {"EUGETMEMCARDSLOTIDCF 1 NONE", "ERROR: (GETMEMCARDSLOT) Variable 'NONE' not found\n"},
        {"SAVEGAMESETTINGS 0 NONE", "ERROR: (SAVEGAMESETTINGS) Variable 'NONE' not found\n"},
        {"GETSAVENAME 0 NONE", "ERROR: (GETSAVENAME) Variable 'NONE' not found\n"},
    };
    for (const Case &c : cases) {
        Lines().clear();
        Run(c.line);
        EXPECT_TRUE(Contains(c.message)) << c.line;
    }
    EXPECT_TRUE(std::filesystem::is_empty("Saves"));
    EXPECT_FALSE(std::filesystem::exists("settings.cfg"));
    EXPECT_TRUE(m_Host.m_Loaded.empty());
}

TEST_F(MenuSaveCommandsTest, SaveAndLoadAnswerTheirResults)
{
    std::filesystem::create_directories("Saves");
    // The host hands out this state to be saved; the load must give the same bytes back through
    // m_Loaded.
    m_Host.m_State.assign(TOURNAMENT_SAVE_SIZE, 7);
    Run("SAVEGAMEDATA 0 TWO R");
    EXPECT_EQ(Int("R"), 1);
    EXPECT_TRUE(std::filesystem::exists("Saves/valdrix2.sav"));
    Run("LOADGAMEDATA 0 2 R");
    EXPECT_EQ(Int("R"), 1);
    EXPECT_EQ(m_Host.m_Loaded, m_Host.m_State);
    // A save its loader refuses: the load fails and the file stays.
    m_Host.m_Accept = false;
    Run("LOADGAMEDATA 0 2 R");
    EXPECT_EQ(Int("R"), -1);
    EXPECT_TRUE(std::filesystem::exists("Saves/valdrix2.sav"));
    Run("LOADGAMEDATA 0 3 R");
    EXPECT_EQ(Int("R"), 0) << "no save in the slot";
    Run("SAVEGAMESETTINGS 0 R");
    EXPECT_EQ(Int("R"), 1);
    Run("LOADGAMESETTINGS 0 R");
    EXPECT_EQ(Int("R"), 1);
}

// Without storage nothing is saved: a load finds nothing (0, which the pages
// tell from -1, a save there that cannot be read), and every write and
// settings read fails.
TEST_F(MenuSaveCommandsTest, WithoutStorageNothingIsSavedAndWritesFail)
{
    SetMenuSaves(nullptr);
    const struct {
        const char *command;
        int answer;
    } cases[] = {
        {"GETAVAILABLEMEMCARDS R", 0}, {"GETAMOUNTGAMESAVES 0 R", 0},  {"LOADGAMEDATA 0 1 R", 0},
        {"SAVEGAMEDATA 0 1 R", -1},    {"SAVEGAMESETTINGS 0 R", -1}, {"LOADGAMESETTINGS 1 R", -1},
    };
    for (const auto &c : cases) {
        // None of the expected answers is 7, so an answer left unwritten cannot pass.
        Run("SET R 7");
        Run(c.command);
        EXPECT_EQ(Int("R"), c.answer) << c.command;
    }
    Run("GETSAVENAME 0 S");
    EXPECT_EQ(Text("S"), "kept");
}

// The saves' tournament questions answered by the national-team cup itself.
class CupSavesHost : public FakeGameSavesHost {
public:
    // The leading :: picks the free function; without it the override would call itself.
    void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *state) override
    {
        ::SaveWorldGroupTournament(name, nameSize, state);
    }
    bool LoadWorldGroupTournament(const unsigned char *state) override { return ::LoadWorldGroupTournament(state); }
    bool IsWorldGroupSaveReadable(const unsigned char *state) override
    {
        // The record is decoded into a local, so asking whether a save is readable leaves the cup
        // in play alone.
        SWorldGroupTournament record;
        return ReadWorldGroupRecord(state, &record);
    }
    void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *state) override
    {
        ::GetWorldGroupSaveDisplayName(name, nameSize, state);
    }
};

TEST_F(MenuSaveCommandsTest, DamagedCupSaveFailsToLoadAndTheCupInPlayStays)
{
    CupSavesHost host;
    SetGameSavesHost(&host);
    ClearWorldGroupTournament();
    StartWorldGroupTournament(6);
    std::filesystem::create_directories("Saves");
    Run("SAVEGAMEDATA 0 1 R");
    ASSERT_EQ(Int("R"), 1);
    std::filesystem::copy_file(std::string(OSTELIN_CUP_SAVES) + "/damaged_round", "Saves/valdrix2.sav");
    std::vector<unsigned char> before(WORLD_GROUP_RECORD_SIZE), after(WORLD_GROUP_RECORD_SIZE);
    // The cup is compared by its written record, taken before and after the refused load.
    WriteWorldGroupRecord(*GetWorldGroupTournament(), before.data());
    Run("LOADGAMEDATA 0 2 R");
    EXPECT_EQ(Int("R"), -1);
    WriteWorldGroupRecord(*GetWorldGroupTournament(), after.data());
    EXPECT_EQ(before, after);
    EXPECT_EQ(std::filesystem::file_size("Saves/valdrix2.sav"), WORLD_GROUP_RECORD_SIZE);
    // Only the save that loads is counted; the count ends at the damaged one.
    Run("GETAMOUNTGAMESAVES 0 R");
    EXPECT_EQ(Int("R"), 1);
    // The rename replaces the good save in slot 1, so the count now meets the damaged one first
    // and gives 0.
    std::filesystem::rename("Saves/valdrix2.sav", "Saves/valdrix1.sav");
    Run("GETAMOUNTGAMESAVES 0 R");
    EXPECT_EQ(Int("R"), 0);
    EXPECT_EQ(std::filesystem::file_size("Saves/valdrix1.sav"), WORLD_GROUP_RECORD_SIZE);
    Run("SAVEGAMEDATA 0 1 R");
    ASSERT_EQ(Int("R"), 1);
    // The earlier save still loads.
    Run("LOADGAMEDATA 0 1 R");
    EXPECT_EQ(Int("R"), 1);
    // The host is a local of this test, so the global must stop pointing at it before it goes out
    // of scope.
    SetGameSavesHost(&m_Host);
    ClearWorldGroupTournament();
}

} // namespace
