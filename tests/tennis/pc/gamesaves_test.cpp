// Settings and tournament saves in a temporary working folder: missing, short,
// foreign and out-of-range settings, the record's bytes, the order settings are
// applied in, safe writing, the save listing with its gaps and lengths, and the
// memory-card answers.
#include "GameSaves.h"

#include "FakeGameSavesHost.h"
#include "TempFolder.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A file that is missing or cannot be opened gives an empty result and no error, so a comparison
// with expected bytes fails instead.
Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. It creates no folder and reports no failure, so the tests make
// "Saves" before they write into it.
void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// A whole record of version 12 with each setting byte set.
Bytes SettingsFile(unsigned char fill = 0)
{
    // Bytes that nothing below sets, 25 to 28 and everything from 33 on, keep the fill value.
    // Tests use this to see whether they survive a load and a save.
    Bytes r(SETTINGS_RECORD_SIZE, fill);
    // Two 16-bit numbers, low byte first: the version 12, then 1570 = 0x0622, stored as 0x22 and
    // 0x06.
    r[0] = 12, r[1] = 0, r[2] = 1570 & 0xFF, r[3] = 1570 >> 8;
    // These 17 values go to bytes 4 to 20. Most differ from their neighbours, so a field read from
    // the wrong place shows in the setter calls.
    const unsigned char values[] = {1, 11, 12, 13, 14, 15, 1, 3, 1, 2, 1, 6, 0, 1, 200, 7, 90};
    for (size_t i = 0; i < sizeof(values); i++)
        r[4 + i] = values[i];
    // Bytes 21 to 24 hold the control sets of pads 1 to 4, and bytes 29 to 32 their vibration,
    // here on for pads 2 and 4.
    r[21] = r[22] = r[23] = r[24] = 0;
    r[29] = 0, r[30] = 1, r[31] = 0, r[32] = 1;
    return r;
}

// Moves the process into a temporary folder, because settings and saves are opened by names
// relative to the working directory. The fake host supplies the values to be saved and records
// what a load applies, so a test checks the files on one side and the host's calls on the other.
// Every test must end in the folder it began in.
class GameSavesFixture : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        char buffer[4096];
        ASSERT_NE(nullptr, getcwd(buffer, sizeof(buffer)));
        m_OldDirectory = buffer;
        ASSERT_EQ(0, chdir(m_Folder.Path().c_str()));
        // Read back after the change of directory and not taken from m_Folder, so that links in
        // the path are resolved the same way as in the later comparisons.
        m_Directory = std::filesystem::current_path().string();
        SetGameSavesHost(&m_Host);
    }
    void TearDown() override
    {
        SetGameSavesHost(nullptr);
        // Fails when a call under test changed the working directory and did not come back.
        EXPECT_EQ(m_Directory, std::filesystem::current_path().string());
        // The process has to leave the temporary folder before m_Folder, destroyed after TearDown,
        // removes it.
        ASSERT_EQ(0, chdir(m_OldDirectory.c_str()));
        TraceCapture::TearDown();
    }
    TempFolder m_Folder;
    std::string m_OldDirectory;
    std::string m_Directory;
    FakeGameSavesHost m_Host;
    CGameSaves m_Saves;
};

using Settings = GameSavesFixture;

// No settings.cfg is a game folder's first start: the log says the defaults
// are used. One that is there and cannot be opened (a link to itself) is named
// as such.
TEST_F(Settings, NoFileGivesMinusOneAndKeepsTheDefaults)
{
    struct Case {
        const char *name;
        bool selfLink;
        const char *line;
    };
    const Case cases[] = {
        {"first start", false, "CGameSaves::LoadGameSettings() - no settings.cfg yet; the defaults are used\n"},
        {"unopenable", true, "CGameSaves::LoadGameSettings() - settings.cfg cannot be opened\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Lines().clear();
        // Opening a link to itself fails for any user, which taking away the read permission would
        // not do for root, and the error differs from that of a missing file.
        if (c.selfLink)
            std::filesystem::create_symlink("settings.cfg", "settings.cfg");
        EXPECT_EQ(-1, m_Saves.LoadGameSettings(0));
        EXPECT_TRUE(m_Host.m_Calls.empty());
        // The record in memory starts as zeros and a failed load leaves it so.
        EXPECT_EQ(Bytes(SETTINGS_RECORD_SIZE, 0),
                  Bytes(m_Saves.GetSettingsRecord(), m_Saves.GetSettingsRecord() + SETTINGS_RECORD_SIZE));
        EXPECT_TRUE(Contains(c.line)) << Output();
        // Each case must also not print the other's message, so the two causes stay apart in the
        // log.
        EXPECT_FALSE(Contains(c.selfLink ? "defaults are used" : "cannot be opened")) << Output();
    }
}

TEST_F(Settings, SavedRecordMatchesItsBytesAndValueLines)
{
    // Host values 0 to 11 go to record bytes 4 to 15 and values 12 to 15 to bytes 17 to 20; byte
    // 16 is saved as 0.
    const int values[16] = {1, 10, 20, 26, 30, 40, 2, 5, 1, 3, 2, 6, 1, 250, 9, 128};
    std::copy(values, values + 16, m_Host.m_Values);
    m_Host.m_Pads[1].SetVibrationEnabled(true);
    m_Host.m_Pads[3].SetVibrationEnabled(true);
    m_Host.m_Pads[2].SetControlConfig(7); // reported as 0 all the same
    gc_TraceSettings.m_Verbosity = 0;
    ASSERT_EQ(1, m_Saves.SaveGameSettings(4));

    // Nothing was loaded before this save, so bytes the program does not set are still zero.
    Bytes golden(SETTINGS_RECORD_SIZE, 0);
    const unsigned char head[33] = {12, 0, 0x22, 0x06, 1, 10, 20, 26, 30, 40, 2, 5, 1, 3, 2, 6, 0,
                                    1,  250, 9, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1};
    std::copy(head, head + 33, golden.begin());
    EXPECT_EQ(golden, ReadFile("settings.cfg"));
    EXPECT_FALSE(std::filesystem::exists("settings.cfg.tmp"));
    // The whole output is compared, so any further line would fail too. The crowd volume 30 is in
    // the file at byte 8 but has no line here. The number 4 is only logged: the save still goes to
    // settings.cfg.
    EXPECT_EQ("CGameSaves::SaveGameSettings(which=4)\n"
              "   Version               = 12\n"
              "   Audio Mode            = 1\n"
              "   Audio FX Volume       = 10\n"
              "   Audio Music Volume    = 26\n"
              "   Audio Speech Volume   = 20\n"
              "   Audio Commentary Volume=40\n"
              "   Game Speed            = 2\n"
              "   Game Difficulty       = 3\n"
              "   Game AI Difficulty    = 2\n"
              "   Game Number of sets   = 5\n"
              "   Game Games per set\t = 6\n"
              "   Game Tie Breaks       = 1\n",
              Output());
}

TEST_F(Settings, VolumesRoundTripExactly)
{
    // Needed for the positions checked below: an audio mode of 0 would be refused on load, and
    // every later call would move up by one.
    m_Host.m_Values[0] = 1;  // stereo, the audio mode the game keeps
    m_Host.m_Values[1] = 10; // effects
    m_Host.m_Values[3] = 26; // music
    ASSERT_EQ(1, m_Saves.SaveGameSettings(0));
    // A second object, so that the values can only come from the file. A volume of 10 must come
    // back as 10, with no rounding to a step.
    CGameSaves other;
    ASSERT_EQ(1, other.LoadGameSettings(0));
    EXPECT_EQ("SetSfxVolume 10 store", m_Host.m_Calls.at(1));
    EXPECT_EQ("SetMusicVolume 26 store", m_Host.m_Calls.at(3));
}

TEST_F(Settings, AppliesEveryFieldInTheRecordsOrderWithStore)
{
    WriteFile("settings.cfg", SettingsFile());
    gc_TraceSettings.m_Verbosity = 0;
    ASSERT_EQ(1, m_Saves.LoadGameSettings(0));
    // Fifteen calls for 17 bytes: the wide screen goes out together with its view, and the screen
    // position takes two bytes, 200 and 7. The pads are set directly and leave no call, so they
    // are checked separately.
    const std::vector<std::string> expected = {
        "SetAudioMode 1 store",       "SetSfxVolume 11 store",       "SetSpeechVolume 12 store",
        "SetMusicVolume 13 store",    "SetCrowdVolume 14 store",     "SetCommentaryVolume 15 store",
        "SetGameSpeed 1 store",       "SetSetsPerMatch 3 store",     "SetTieBreak 1 store",
        "SetDifficultyLevel 2 store", "SetAIDifficultyLevel 1 store", "SetGamesPerSet 6 store",
        "SetWidescreen 1 store view 0", "SetScreenPosition 200 store y 7", "SetGamma 90 store",
    };
    EXPECT_EQ(expected, m_Host.m_Calls);
    EXPECT_FALSE(m_Host.m_Pads[0].IsVibrationEnabled());
    EXPECT_TRUE(m_Host.m_Pads[1].IsVibrationEnabled());
    EXPECT_TRUE(m_Host.m_Pads[3].IsVibrationEnabled());
    EXPECT_TRUE(Contains("LOADING SETTINGS -    Games per set         = 6\n"));
    EXPECT_TRUE(Contains("LOADING SETTINGS -    Audio Commentary Volume=15\n"));
}

TEST_F(Settings, DefaultsFileIsReadForPositiveNumbers)
{
    WriteFile("default.cfg", SettingsFile());
    // Zero looks for settings.cfg, which does not exist here; there is no falling back to
    // default.cfg.
    EXPECT_EQ(-1, m_Saves.LoadGameSettings(0));
    EXPECT_TRUE(m_Host.m_Calls.empty());
    EXPECT_EQ(1, m_Saves.LoadGameSettings(1));
    EXPECT_EQ("SetAudioMode 1 store", m_Host.m_Calls.at(0));
}

TEST_F(Settings, ShortOrForeignFilesChangeNothingNowOrInTheNextSave)
{
    Bytes good = SettingsFile(0x5A); // bytes the program does not write carry 0x5A
    WriteFile("settings.cfg", good);
    ASSERT_EQ(1, m_Saves.LoadGameSettings(0));
    // The state every refused file must leave in place, compared after each case and again through
    // the next save.
    Bytes before(m_Saves.GetSettingsRecord(), m_Saves.GetSettingsRecord() + SETTINGS_RECORD_SIZE);

    // The foreign records are filled with 1 and the good one with 0x5A, so a single byte taken
    // over would show. The version is compared as two bytes: 12 followed by 1 is 268 and not 12. A
    // record of full length but another version answers 0, a short one -1.
    const struct {
        const char *what;
        Bytes bytes;
        int result;
    } cases[] = {
        // Whole but of another version: read, nothing taken, and the result says so.
        {"version 11", [] { Bytes b = SettingsFile(1); b[0] = 11; return b; }(), 0},
        {"12, 1", [] { Bytes b = SettingsFile(1); b[1] = 1; return b; }(), 0},
        {"one byte short", [] { Bytes b = SettingsFile(1); b.pop_back(); return b; }(), -1},
        {"empty", Bytes(), -1},
    };
    for (const auto &c : cases) {
        WriteFile("settings.cfg", c.bytes);
        m_Host.m_Calls.clear();
        EXPECT_EQ(c.result, m_Saves.LoadGameSettings(0)) << c.what;
        EXPECT_TRUE(m_Host.m_Calls.empty()) << c.what;
        EXPECT_EQ(before, Bytes(m_Saves.GetSettingsRecord(), m_Saves.GetSettingsRecord() + SETTINGS_RECORD_SIZE))
            << c.what;
    }
    ASSERT_EQ(1, m_Saves.SaveGameSettings(0));
    Bytes saved = ReadFile("settings.cfg");
    // Bytes from 33 on are carried from the loaded record into the saved one unchanged, so data
    // the program does not use is kept.
    EXPECT_EQ(Bytes(good.begin() + 33, good.end()), Bytes(saved.begin() + 33, saved.end()));
    EXPECT_EQ(0x5A, saved[25]); // not written either
}

TEST_F(Settings, OutOfRangeModesAreRefusedOneByOne)
{
    Bytes r = SettingsFile();
    r[4] = 3;  // audio mode
    r[10] = 9; // game speed
    WriteFile("settings.cfg", r);
    gc_TraceSettings.m_Verbosity = 0;
    ASSERT_EQ(1, m_Saves.LoadGameSettings(0));
    // With two calls left out the others move up: effects is now first, and after the five volumes
    // the sets per match follow at index 5 because the game speed is missing.
    EXPECT_EQ("SetSfxVolume 11 store", m_Host.m_Calls.at(0));
    EXPECT_EQ("SetSetsPerMatch 3 store", m_Host.m_Calls.at(5));
    EXPECT_TRUE(Contains("CGameSaves: audio mode 3 refused\n"));
    EXPECT_TRUE(Contains("CGameSaves: game speed 9 refused\n"));
}

// Every setting the Options page steps (and the sound's mode) loads the
// values the page offers, first and last, and refuses the ones next to them
// and the ones it cannot show, with a log line; the other settings load.
TEST_F(Settings, OnlyTheValuesTheOptionsOfferLoad)
{
    // The first number is the byte's place in the record. Each case changes that one byte of a
    // good record, so what differs in the calls comes from it alone.
    struct Case {
        size_t at;
        unsigned char value;
        const char *setter;
        const char *refusal; // null when the value loads
    } cases[] = {
        // The sound plays in stereo only: another mode would not be kept.
        {4, 1, "SetAudioMode", nullptr},
        {4, 0, "SetAudioMode", "CGameSaves: audio mode 0 refused\n"},
        {4, 2, "SetAudioMode", "CGameSaves: audio mode 2 refused\n"},
        {4, 3, "SetAudioMode", "CGameSaves: audio mode 3 refused\n"},
        {5, 0, "SetSfxVolume", nullptr},
        {5, 10, "SetSfxVolume", nullptr}, // a level between the page's steps
        {5, 255, "SetSfxVolume", nullptr},
        {10, 0, "SetGameSpeed", nullptr},
        {10, 2, "SetGameSpeed", nullptr},
        {10, 3, "SetGameSpeed", "CGameSaves: game speed 3 refused\n"},
        {11, 1, "SetSetsPerMatch", nullptr},
        {11, 5, "SetSetsPerMatch", nullptr},
        {11, 0, "SetSetsPerMatch", "CGameSaves: sets per match 0 refused\n"},
        {11, 2, "SetSetsPerMatch", "CGameSaves: sets per match 2 refused\n"},
        {11, 4, "SetSetsPerMatch", "CGameSaves: sets per match 4 refused\n"},
        {11, 6, "SetSetsPerMatch", "CGameSaves: sets per match 6 refused\n"},
        {11, 255, "SetSetsPerMatch", "CGameSaves: sets per match 255 refused\n"},
        {12, 0, "SetTieBreak", nullptr},
        {12, 2, "SetTieBreak", "CGameSaves: tie break 2 refused\n"},
        {13, 1, "SetDifficultyLevel", nullptr},
        {13, 3, "SetDifficultyLevel", nullptr},
        {13, 0, "SetDifficultyLevel", "CGameSaves: difficulty 0 refused\n"},
        {13, 4, "SetDifficultyLevel", "CGameSaves: difficulty 4 refused\n"},
        {13, 200, "SetDifficultyLevel", "CGameSaves: difficulty 200 refused\n"},
        {14, 3, "SetAIDifficultyLevel", nullptr},
        {14, 200, "SetAIDifficultyLevel", "CGameSaves: computer difficulty 200 refused\n"},
        {15, 1, "SetGamesPerSet", nullptr},
        {15, 6, "SetGamesPerSet", nullptr},
        {15, 0, "SetGamesPerSet", "CGameSaves: games per set 0 refused\n"},
        {15, 7, "SetGamesPerSet", "CGameSaves: games per set 7 refused\n"},
        {15, 200, "SetGamesPerSet", "CGameSaves: games per set 200 refused\n"},
        {15, 243, "SetGamesPerSet", "CGameSaves: games per set 243 refused\n"},
    };
    gc_TraceSettings.m_Verbosity = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " = " + std::to_string(c.value));
        Bytes r = SettingsFile();
        r[c.at] = c.value;
        WriteFile("settings.cfg", r);
        m_Host.m_Calls.clear();
        Lines().clear();
        ASSERT_EQ(1, m_Saves.LoadGameSettings(0));
        int made = 0;
        // Counts calls of this setter with any value, so a refused value that was clamped and
        // applied after all would be caught too.
        for (const std::string &call : m_Host.m_Calls)
            made += call.rfind(std::string(c.setter) + " ", 0) == 0;
        if (c.refusal == nullptr) {
            const std::string call = std::string(c.setter) + " " + std::to_string(c.value) + " store";
            EXPECT_EQ(1, std::count(m_Host.m_Calls.begin(), m_Host.m_Calls.end(), call));
            EXPECT_FALSE(Contains("refused"));
        } else {
            EXPECT_EQ(0, made);
            EXPECT_TRUE(Contains(c.refusal));
        }
        // A good record makes 15 calls and a refusal takes away exactly one.
        EXPECT_EQ(15 - (c.refusal != nullptr ? 1 : 0), (int)m_Host.m_Calls.size()) << "every other setting loads";
    }
}

// The wide screen and the pads' fields hold only what the game keeps: a pad's
// one control set (0) and vibration off or on (0, 1). Anything else is refused
// with a line naming the pad, and the pad keeps what it had, so that the next
// save does not rewrite the player's file without a word.
TEST_F(Settings, PadAndScreenValuesTheGameCannotKeepAreRefused)
{
    struct Case {
        size_t at;
        unsigned char value;
        const char *refusal; // null when the value loads
    } cases[] = {
        {17, 0, nullptr},
        {17, 1, nullptr},
        {17, 2, "CGameSaves: wide screen 2 refused\n"},
        {17, 255, "CGameSaves: wide screen 255 refused\n"},
        {21, 0, nullptr},
        {21, 1, "CGameSaves: pad 1 control set 1 refused\n"},
        {21, 255, "CGameSaves: pad 1 control set 255 refused\n"},
        {24, 3, "CGameSaves: pad 4 control set 3 refused\n"},
        {29, 1, nullptr},
        {29, 2, "CGameSaves: pad 1 vibration 2 refused\n"},
        {29, 255, "CGameSaves: pad 1 vibration 255 refused\n"},
        {32, 0, nullptr},
        {32, 5, "CGameSaves: pad 4 vibration 5 refused\n"},
    };
    gc_TraceSettings.m_Verbosity = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " = " + std::to_string(c.value));
        // The pads live as long as the fixture, so they go back to set 0 and no vibration before
        // each load. Otherwise a refused value would leave what an earlier case had loaded, and
        // the saved byte would not be 0.
        for (CPad &pad : m_Host.m_Pads) {
            pad.SetControlConfig(0);
            pad.SetVibrationEnabled(false);
        }
        Bytes r = SettingsFile();
        r[c.at] = c.value;
        WriteFile("settings.cfg", r);
        m_Host.m_Calls.clear();
        Lines().clear();
        ASSERT_EQ(1, m_Saves.LoadGameSettings(0));
        if (c.refusal == nullptr) {
            EXPECT_FALSE(Contains("refused"));
        } else {
            EXPECT_TRUE(Contains(c.refusal));
            const auto refusal = [](const std::string &line) { return line.find("refused") != std::string::npos; };
            // One bad byte gives exactly one line and does not lead to further refusals.
            EXPECT_EQ(1, std::count_if(Lines().begin(), Lines().end(), refusal));
        }
        const auto called = [&](const char *call) {
            return std::count(m_Host.m_Calls.begin(), m_Host.m_Calls.end(), call) == 1;
        };
        // A refused wide-screen value makes neither call, so both are false and the value saved
        // below is narrow.
        const bool wide = called("SetWidescreen 1 store view 0"), narrow = called("SetWidescreen 0 store view 0");
        if (c.at == 17)
            EXPECT_EQ(c.refusal == nullptr, c.value == 0 ? narrow : wide);
        // What the game holds after the load is what the next save writes.
        m_Host.m_Values[12] = wide ? 1 : 0;
        ASSERT_EQ(1, m_Saves.SaveGameSettings(0));
        const Bytes saved = ReadFile("settings.cfg");
        if (c.refusal == nullptr)
            EXPECT_EQ(c.value, saved[c.at]) << "taken as read";
        else
            EXPECT_EQ(0, saved[c.at]) << "what the game had before: narrow, set 0, no vibration";
        // Byte 30 is 1 in every record here, so this shows that the refusal of one field does not
        // stop the later ones.
        EXPECT_TRUE(m_Host.m_Pads[1].IsVibrationEnabled()) << "pad 2's own vibration loads";
    }
}

// "default.cfg" is put back whole or not at all: with one value the Options
// page cannot show nothing is taken, and the answer says it was read and
// ignored; the same record as "settings.cfg" loads every other value.
TEST_F(Settings, DefaultsWithAValueTheOptionsCannotShowChangeNothing)
{
    // Fills the record in memory with something other than zeros first, so that a default record
    // taken by mistake could be told from it.
    WriteFile("settings.cfg", SettingsFile(0x5A));
    ASSERT_EQ(1, m_Saves.LoadGameSettings(0));
    const Bytes before(m_Saves.GetSettingsRecord(), m_Saves.GetSettingsRecord() + SETTINGS_RECORD_SIZE);
    const struct {
        size_t at;
        unsigned char value;
    } cases[] = {{13, 200}, {14, 200}, {15, 200}, {11, 2}, {12, 7}, {4, 9}};
    gc_TraceSettings.m_Verbosity = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " = " + std::to_string(c.value));
        Bytes r = SettingsFile();
        r[c.at] = c.value;
        WriteFile("default.cfg", r);
        m_Host.m_Calls.clear();
        Lines().clear();
        // Zero means read but not taken, as with a foreign version; -1 would say the file could
        // not be read whole.
        EXPECT_EQ(0, m_Saves.LoadGameSettings(1));
        EXPECT_TRUE(m_Host.m_Calls.empty());
        EXPECT_TRUE(Contains("refused"));
        EXPECT_EQ(before, Bytes(m_Saves.GetSettingsRecord(), m_Saves.GetSettingsRecord() + SETTINGS_RECORD_SIZE));
    }
    WriteFile("default.cfg", SettingsFile());
    m_Host.m_Calls.clear();
    // The unchanged record applies all 15 settings, so the refusals above were caused by the one
    // byte changed.
    EXPECT_EQ(1, m_Saves.LoadGameSettings(1));
    EXPECT_EQ(15u, m_Host.m_Calls.size());
}

TEST_F(Settings, AFailedWriteKeepsTheOldFile)
{
    Bytes old = SettingsFile(3);
    WriteFile("settings.cfg", old);
    // The record goes to a temporary file that is then renamed. A folder of the temporary's name
    // makes the very first step fail, which answers -1 before the old file is touched.
    std::filesystem::create_directory("settings.cfg.tmp"); // the temporary cannot be created
    EXPECT_EQ(-1, m_Saves.SaveGameSettings(0));
    EXPECT_EQ(old, ReadFile("settings.cfg"));
    std::filesystem::remove("settings.cfg.tmp");

    std::filesystem::remove("settings.cfg");
    // Now the temporary can be written, but a file cannot be renamed over a folder that holds
    // something. This later failure answers 0, and the temporary must be cleaned up.
    std::filesystem::create_directories("settings.cfg/in-the-way"); // the rename fails
    gc_TraceSettings.m_Verbosity = 0;
    EXPECT_EQ(0, m_Saves.SaveGameSettings(0));
    EXPECT_FALSE(std::filesystem::exists("settings.cfg.tmp"));
    EXPECT_TRUE(Contains("Could not write settings.cfg; the old file is kept\n"));
}

using Saves = GameSavesFixture;

// Slots in file names count from 1, whereas GetGameSaveDisplayName counts from 0: slot 1 is name
// 0.
std::string SaveFile(int slot)
{
    return "Saves/valdrix" + std::to_string(slot) + ".sav";
}

// The first two bytes are what the display name is made from, so State(3, 4) is listed as "Country
// 3, Round 4". A size below 2 leaves no room for them, which the empty-file case relies on.
Bytes State(unsigned char country, unsigned char round, size_t size = TOURNAMENT_SAVE_SIZE)
{
    Bytes b(size, 0x33);
    if (size >= 2)
        b[0] = country, b[1] = round;
    return b;
}

TEST_F(Saves, ListingStopsAtTheFirstGap)
{
    std::filesystem::create_directory("Saves");
    WriteFile(SaveFile(1), State(1, 2));
    WriteFile(SaveFile(2), State(3, 4));
    // Slot 4 is a good save, but with slot 3 missing the search ends before it and the total is 2.
    WriteFile(SaveFile(4), State(5, 6));
    EXPECT_EQ(2, m_Saves.GetTotalGameSaves(0));
    EXPECT_STREQ("Country 1, Round 2", m_Saves.GetGameSaveDisplayName(0));
    EXPECT_STREQ("Country 3, Round 4", m_Saves.GetGameSaveDisplayName(1));
    // Indexes outside the eight places, below as well as above, give null.
    EXPECT_EQ(nullptr, m_Saves.GetGameSaveDisplayName(8));
    EXPECT_EQ(nullptr, m_Saves.GetGameSaveDisplayName(-1));
    EXPECT_TRUE(Contains("Looking for save slot valdrix3.sav...\n"
                         "Couldn't find save slot valdrix3.sav - stopping search\n"));
    EXPECT_TRUE(Contains("found it...\nversion is okay...\nsaved game's name is: Country 3, Round 4.\n"));
    for (const std::string &dir : m_Host.m_Directories)
        EXPECT_EQ(m_Directory, dir);
}

TEST_F(Saves, EverySlotUpToTheEighthIsListed)
{
    std::filesystem::create_directory("Saves");
    for (int slot = 1; slot <= GAME_SAVE_SLOTS; slot++)
        WriteFile(SaveFile(slot), State(static_cast<unsigned char>(slot), 1));
    // A ninth good save must not even be looked for, so its name may not appear in the log.
    WriteFile(SaveFile(GAME_SAVE_SLOTS + 1), State(99, 1));
    ASSERT_EQ(8, GAME_SAVE_SLOTS);
    EXPECT_EQ(GAME_SAVE_SLOTS, m_Saves.GetTotalGameSaves(0));
    EXPECT_STREQ("Country 8, Round 1", m_Saves.GetGameSaveDisplayName(7));
    EXPECT_EQ(nullptr, m_Saves.GetGameSaveDisplayName(8));
    EXPECT_FALSE(Contains("valdrix9.sav"));
}

TEST_F(Saves, OnlyFilesOfExactlyTheStatesLengthAreListedOrLoaded)
{
    std::filesystem::create_directory("Saves");
    // One byte less, one byte more and nothing at all: the length has to match exactly. Loading
    // such a slot gives -1, while a slot with no file gives 0.
    for (size_t size : {TOURNAMENT_SAVE_SIZE - 1, TOURNAMENT_SAVE_SIZE + 1, size_t(0)}) {
        WriteFile(SaveFile(1), State(1, 1, size));
        Lines().clear();
        EXPECT_EQ(0, m_Saves.GetTotalGameSaves(0)) << size;
        EXPECT_TRUE(Contains("Had issues reading from save slot valdrix1.sav - stopping search\n")) << size;
        EXPECT_EQ(-1, m_Saves.LoadGameSave(0, 1)) << size;
    }
    // The length is checked before the host is handed any state.
    EXPECT_TRUE(m_Host.m_Loaded.empty());
}

TEST_F(Saves, SaveThenLoadHandsTheSameBytesBack)
{
    std::filesystem::create_directory("Saves");
    // A step of 7 runs through all 256 byte values before it repeats (36 gives 253, 37 gives 260,
    // stored as 4), so bytes lost or shifted on the way would show.
    for (size_t i = 0; i < TOURNAMENT_SAVE_SIZE; i++)
        m_Host.m_State[i] = (unsigned char)(i * 7 + 1);
    ASSERT_EQ(1, m_Saves.SaveGameSave(0, 3));
    EXPECT_EQ(m_Host.m_State, ReadFile(SaveFile(3)));
    EXPECT_FALSE(std::filesystem::exists(SaveFile(3) + ".tmp"));
    ASSERT_EQ(1, m_Saves.LoadGameSave(0, 3));
    EXPECT_EQ(m_Host.m_State, m_Host.m_Loaded);
    // One entry for the save and one for the load. Both must name the game's own folder, so the
    // host is never called with the working directory still inside "Saves".
    EXPECT_EQ(2u, m_Host.m_Directories.size());
    for (const std::string &dir : m_Host.m_Directories)
        EXPECT_EQ(m_Directory, dir);
    EXPECT_TRUE(Contains("CGameSaves::SaveGameSave(which=0, saveslot=3)\n"));
    EXPECT_TRUE(Contains("CGameSaves::LoadGameSave(which=0, saveslot=3)\n"));
}

// A save the loader refuses is neither loaded nor listed (the listing ends
// there), and the file stays as it was.
TEST_F(Saves, RecordTheLoaderRefusesFailsTheLoadAndKeepsTheFile)
{
    std::filesystem::create_directory("Saves");
    WriteFile(SaveFile(1), State(1, 1, TOURNAMENT_SAVE_SIZE));
    WriteFile(SaveFile(2), State(1, 1, TOURNAMENT_SAVE_SIZE));
    std::vector<unsigned char> before = ReadFile(SaveFile(2));
    // The files have the right length, so from here on only the host's answer can fail them.
    m_Host.m_Accept = false;
    EXPECT_EQ(-1, m_Saves.LoadGameSave(0, 2));
    EXPECT_TRUE(Contains("valdrix2.sav refused"));
    // Slot 1 is refused as well, so the listing ends at once with the same message that a wrong
    // length gives.
    EXPECT_EQ(0, m_Saves.GetTotalGameSaves(0));
    EXPECT_TRUE(Contains("Had issues reading from save slot valdrix1.sav - stopping search\n"));
    EXPECT_EQ(before, ReadFile(SaveFile(2)));
}

TEST_F(Saves, NoFolderOrNoSuchSlotFails)
{
    // Saving does not create the folder but fails, and the load after it still finds nothing.
    EXPECT_EQ(-1, m_Saves.SaveGameSave(0, 1));
    EXPECT_EQ(0, m_Saves.GetTotalGameSaves(0));
    EXPECT_EQ(0, m_Saves.LoadGameSave(0, 1)) << "no save: nothing to load";
    std::filesystem::create_directory("Saves");
    EXPECT_EQ(0, m_Saves.LoadGameSave(0, 1));
    // Slots run from 1 to 8. A number outside answers -1 even for a load, where a valid slot
    // without a file answers 0.
    for (int slot : {0, 9, -1}) {
        EXPECT_EQ(-1, m_Saves.SaveGameSave(0, slot)) << slot;
        EXPECT_EQ(-1, m_Saves.LoadGameSave(0, slot)) << slot;
    }
    // The refused saves left nothing behind, neither a file for slot 0 or 9 nor a temporary.
    EXPECT_TRUE(std::filesystem::is_empty("Saves"));
}

TEST_F(Saves, MemoryCardAnswers)
{
    WriteFile("there.txt", Bytes{1});
    std::filesystem::create_directory("folder.sav");
    // A link whose target does not exist: its name is taken, though opening it for reading fails.
    // DoesFileExist must still answer 1.
    std::filesystem::create_symlink("nowhere.sav", "dangling.sav");
    int count = 0, flag = 0;
    // Each call is wrapped so that answers of different types can be compared as int. The card
    // questions have fixed answers, and FindMemoryCard gives back the number it was asked for;
    // DoesFileExist depends on the name, here always with the same port and slot.
    const struct {
        std::function<int()> call;
        int result;
        const char *line;
    } cases[] = {
        {[&] { m_Saves.Initialize(); return (int)m_Saves.IsInitialized(); }, 1, "CGameSaves::Initialize()\n"},
        {[&] { return m_Saves.GetAmountSlots(1); }, 1, "CGameSaves::GetAmountSlots(whichport=1) - returning 1\n"},
        {[&] { return m_Saves.GetAmountMemoryCards(); }, 1, "CGameSaves::GetAmountMemoryCards() - returning 1\n"},
        {[&] { return (int)m_Saves.IsMemoryCardFormatted(2); }, 1,
         "CGameSaves::IsMemoryCardFormatted(which=2) - returning true\n"},
        {[&] { return m_Saves.FindMemoryCard(3); }, 3, "CGameSaves::FindMemoryCard(card=3) - returning 3\n"},
        {[&] { return m_Saves.FormatMemoryCard(0); }, 1, "CGameSaves::FormatMemoryCard(which=0) - returning 1\n"},
        {[&] { return m_Saves.FindMemoryCardContainingFile(1); }, 1,
         "CGameSaves::FindMemoryCardContainingFile(which=1) - returning 1\n"},
        {[&] { return m_Saves.GetAmountMemoryCardsContainingFile("a.sav", &count, &flag) + count + flag; }, 3,
         "CGameSaves::GetAmountMemoryCardsContainingFile(filename=\"a.sav\", , ) - returning 1\n"},
        {[&] { return m_Saves.DoesFileExist(0, 1, "there.txt"); }, 1,
         "CGameSaves::DoesFileExist(port=0, slot=1, filename=\"there.txt\")\n"},
        {[&] { return m_Saves.DoesFileExist(0, 1, "missing.txt"); }, 0,
         "CGameSaves::DoesFileExist(port=0, slot=1, filename=\"missing.txt\")\n"},
        {[&] { return m_Saves.DoesFileExist(0, 1, "nofolder\\missing.txt"); }, 0,
         "CGameSaves::DoesFileExist(port=0, slot=1, filename=\"nofolder\\missing.txt\")\n"},
        // There but not readable as a file: a folder, a link to nothing.
        {[&] { return m_Saves.DoesFileExist(0, 1, "folder.sav"); }, 1,
         "CGameSaves::DoesFileExist(port=0, slot=1, filename=\"folder.sav\")\n"},
        {[&] { return m_Saves.DoesFileExist(0, 1, "dangling.sav"); }, 1,
         "CGameSaves::DoesFileExist(port=0, slot=1, filename=\"dangling.sav\")\n"},
        {[&] { return (int)m_Saves.HasMemoryCardAltered(0, 1); }, 0,
         "CGameSaves::HasMemoryCardAltered(port=0, slot=1) - returning false\n"},
    };
    gc_TraceSettings.m_Verbosity = -1; // the answers print at level -1
    for (const auto &c : cases) {
        Lines().clear();
        EXPECT_EQ(c.result, c.call()) << c.line;
        // Compares the whole output, so each call prints its one line and nothing else.
        EXPECT_EQ(c.line, Output());
    }
}

} // namespace
