// Binding tables and "Bindings.DAT": the first run's file, load and save,
// hostile files, failed writes, the directory limit, and binding capture
// from keys and joysticks.
#include "Bindings.h"
#include "FakePads.h"
#include "InputFixture.h"
#include "KeyNames.h"
#include "TempFolder.h"
#include "VirtualJoystick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Checks how control bindings are kept in Bindings.DAT and how new ones are captured from keys and
// joysticks. The BindingsFile tests work in a fresh directory: they write or spoil the file byte
// by byte, call the load and save functions, and compare the global tables, the printed lines and
// the files left behind. The Capture tests press test keys and move virtual joysticks, then poll
// the input and ask for a binding in one step. Both fixtures share global state, namely the
// tables, the names, the language and the current set, so they reset it before each test, and
// recorded pads stand in for real ones.
Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content. The stream closes on return, so the code under test reads a
// complete file.
void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// Reads four bytes, lowest first: CB 00 00 00 gives 203. The index is unchecked, so at + 3 must
// lie inside the buffer.
uint32_t U32(const Bytes &b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The inverse of U32: 256 is stored as 00 01 00 00, and 0xFFFFFFFF as four FF bytes, which read
// back as -1 when signed.
void PutU32(Bytes &b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (unsigned char)(value >> (8 * i));
}

// Offset of the names in the file. Before them come 4 tables of 10 entries of 8 bytes (320) and 4
// joystick numbers of 4 bytes (16). After them, 4 sets of 9 names of 16 bytes (576) bring the file
// to 912 bytes.
const size_t kNames = 336;

// Runs each test in a fresh working directory with recording pads.
class BindingsFile : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        // Stops before the directory changes if no temporary folder could be made.
        ASSERT_FALSE(m_Folder.Path().empty());
        m_Previous = std::filesystem::current_path();
        // The bindings code opens its file in the working directory, so this move is what keeps
        // each test to its own file.
        std::filesystem::current_path(m_Folder.Path());
        FakePads::Install();
        Glanguage = LANGUAGE_ENGLISH;
        // Sets are numbered from 1 here, while GbindingTables is indexed from 0.
        GcurrentBindingSet = 1;
    }
    void TearDown() override
    {
        // Leaves the folder before the member that owns it is destroyed.
        std::filesystem::current_path(m_Previous);
        FakePads::Remove();
        TraceCapture::TearDown();
    }
    std::string File() const { return m_Folder / "Bindings.DAT"; }
    // Gives the file image of the defaults. It also resets the live tables to them, which callers
    // must expect.
    Bytes DefaultBytes()
    {
        SetDefaultBindingTables();
        Bytes bytes(BINDINGS_FILE_SIZE);
        WriteBindings(bytes.data());
        return bytes;
    }

    TempFolder m_Folder;
    std::filesystem::path m_Previous;
};

TEST_F(BindingsFile, FirstRunWritesTheDefaultsAndLoadThenSaveKeepsTheBytes)
{
    // Fills the tables with a value that is no default, so the defaults found below must come from
    // the load.
    std::memset(GbindingTables, 0x7F, sizeof(GbindingTables));
    LoadBindingsFile();
    Bytes first = ReadFile(File());
    // ReadFile gives an empty vector for a missing file, so this also guards the indexing that
    // follows.
    ASSERT_EQ(912u, first.size());
    // One row for each set, in control order: four directions, four actions, camera, pause. In the
    // joystick sets 32 to 35 are the directions and 0 to 3 the buttons.
    const uint32_t codes[4][10] = {{203, 205, 200, 208, 28, 36, 37, 38, 211, 1},
                                   {30, 32, 17, 31, 20, 21, 34, 35, 0, 3},
                                   {32, 33, 34, 35, 0, 1, 2, 3, 0, 0},
                                   {32, 33, 34, 35, 0, 1, 2, 3, 0, 0}};
    for (int t = 0; t < 4; t++) {
        for (int c = 0; c < 10; c++) {
            // Only the first eight controls of the last two sets are joystick inputs; their camera
            // and pause entries are key 0, which means no key.
            uint32_t kind = (t >= 2 && c < 8) ? 1 : 0;
            // An entry is its kind followed by its code: table 1, control 3 has its kind at 80 +
            // 24 = 104 and its code, 31, at 108.
            EXPECT_EQ(kind, U32(first, t * 80 + c * 8)) << t << "/" << c;
            EXPECT_EQ(codes[t][c], U32(first, t * 80 + c * 8 + 4)) << t << "/" << c;
        }
    }
    const uint32_t joysticks[4] = {0, 0, 0, 1};
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(joysticks[t], U32(first, 320 + t * 4));
    // There are nine names for ten controls: the pause control has none in the file, and the
    // camera's is stored empty.
    const char *names[4][9] = {
        {"Left", "Right", "Up", "Down", "Enter", "J", "K", "L", ""},
        {"A", "D", "W", "S", "T", "Y", "G", "H", ""},
        {"JOY0_LEFT", "JOY0_RIGHT", "JOY0_UP", "JOY0_DOWN", "JOY0_BUTTON0", "JOY0_BUTTON1", "JOY0_BUTTON2",
         "JOY0_BUTTON3", ""},
        {"JOY1_LEFT", "JOY1_RIGHT", "JOY1_UP", "JOY1_DOWN", "JOY1_BUTTON0", "JOY1_BUTTON1", "JOY1_BUTTON2",
         "JOY1_BUTTON3", ""}};
    for (int s = 0; s < 4; s++) {
        for (int n = 0; n < 9; n++) {
            // Set 1, name 4 starts at 336 + 13 * 16 = 544 and reads "T".
            const char *stored = reinterpret_cast<const char *>(&first[kNames + (s * 9 + n) * 16]);
            EXPECT_STREQ(names[s][n], stored);
            // The last byte of each name is zero, so a stored name cannot run into the next one.
            EXPECT_EQ(0, first[kNames + (s * 9 + n) * 16 + 15]);
        }
    }
    EXPECT_TRUE(Contains("does not exist - going to try and create it.\n"));
    EXPECT_TRUE(Contains("control #0: bound button: Key Left\n"));
    EXPECT_TRUE(Contains("control #8: bound button: None\n")); // table 1's camera is key 0
    EXPECT_TRUE(Contains("control #9: bound button: Key 2\n"));
    EXPECT_TRUE(Contains("SaveBindingsFile() - successful.\n"));
    EXPECT_EQ(4u, FakePads::Opened().size());
    // The first number is the table's index and the last the joystick it reads: the fourth set is
    // on joystick 1.
    EXPECT_EQ((std::array<int, 3>{3, 0, 1}), FakePads::Opened()[3]);

    // Without this the messages of the first load could satisfy the checks on the second.
    Lines().clear();
    LoadBindingsFile();
    EXPECT_TRUE(Contains("LoadBindingsFile() - successful.\n"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Bindings.bad"));
    SaveBindingsFile();
    EXPECT_EQ(first, ReadFile(File()));
    // The save writes to this temporary name first, and a finished save leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Bindings.DAT.new"));
}

// Every entry a table can hold prints, and shows on the controls page, as a
// real text: never a null name reaching the report's %s.
TEST_F(BindingsFile, EveryEntryPrintsARealName)
{
    const struct {
        BindingEntry entry;
        const char *shown; // BoundInputName
        const char *line;  // PrintBindings, after "control #<n>: bound button: "
    } cases[] = {
        {{BINDING_KEYBOARD, 203}, "Left", "Key Left"},
        {{BINDING_KEYBOARD, 0}, "None", "None"}, // the defaults' free camera and pause keys
        {{BINDING_KEYBOARD, 84}, "Key 84", "Key 84"}, // a key the names do not list
        {{BINDING_JOYSTICK, 33}, "Joy Right", "Joy Right"},
        {{BINDING_JOYSTICK, 0}, "Joy 1", "Joy 1"},
        {{BINDING_JOYSTICK, 36}, "None", "None"}, // no such joystick input
        {{BINDING_NONE, BINDING_NONE}, "None", "None"},
    };
    // The cases are stored one to a control in table 0, so a longer list would write past its
    // entries.
    static_assert(sizeof(cases) / sizeof(cases[0]) <= CONTROL_COUNT, "one control a case");
    SetDefaultBindingTables();
    int c = 0;
    for (const auto &k : cases) {
        // Room for names that have to be put together, such as "Key 84", which is in no name list.
        char made[BINDING_NAME_SIZE];
        EXPECT_STREQ(k.shown, BoundInputName(k.entry, made)) << c;
        GbindingTables[0].m_Entries[c++] = k.entry;
    }
    PrintBindings(0);
    EXPECT_TRUE(Contains("Outputting bindings:\n"));
    c = 0;
    for (const auto &k : cases) {
        const std::string line = "control #" + std::to_string(c++) + ": bound button: " + k.line + "\n";
        EXPECT_TRUE(Contains(line)) << line;
    }
    // Some C libraries print this text for a null string, which would hide the mistake from the
    // checks above.
    for (const std::string &line : Lines())
        EXPECT_EQ(line.find("(null)"), std::string::npos) << line;
}

// The controls page names the input each control reads now, in the key-name
// language, whatever name the file kept, and finds the control that shares
// it (the pause control among them); controls bound to nothing share nothing.
TEST_F(BindingsFile, ThePageNamesTheInputReadAndTheControlSharingIt)
{
    SetDefaultBindingTables();
    // Only the entry changes, not the stored name, so the page must work out "Left" from code 203.
    GbindingTables[0].m_Entries[CONTROL_RIGHT] = {BINDING_KEYBOARD, 203};   // Left's key; the name kept is "Right"
    GbindingTables[0].m_Entries[CONTROL_ACTION2] = {BINDING_KEYBOARD, 1};   // the pause control's Escape
    GbindingTables[3].m_Entries[CONTROL_ACTION4] = {BINDING_JOYSTICK, 0};   // Action1's button
    // The set counts from 1, so set 4 is GbindingTables[3] and set 5 is past the end: it has no
    // name and shares nothing. A sharing value of -1 means no other control has the input.
    const struct {
        int set, control, language;
        const char *name;
        int sharing;
    } cases[] = {
        {1, CONTROL_LEFT, LANGUAGE_ENGLISH, "Left", CONTROL_RIGHT},
        {1, CONTROL_RIGHT, LANGUAGE_ENGLISH, "Left", CONTROL_LEFT},
        {1, CONTROL_RIGHT, LANGUAGE_FRENCH, "Gauche", CONTROL_LEFT},
        {1, CONTROL_ACTION2, LANGUAGE_SPANISH, "ESC", CONTROL_PAUSE},
        {1, CONTROL_PAUSE, LANGUAGE_ENGLISH, "Escape", CONTROL_ACTION2},
        {1, CONTROL_UP, LANGUAGE_ENGLISH, "Up", -1},
        {4, CONTROL_ACTION4, LANGUAGE_ENGLISH, "JOY1_BUTTON0", CONTROL_ACTION1},
        {4, CONTROL_DOWN, LANGUAGE_ENGLISH, "JOY1_DOWN", -1},
        {4, CONTROL_CAMERA, LANGUAGE_ENGLISH, "None", -1}, // key 0, as the pause control's
        {2, CONTROL_CAMERA, LANGUAGE_ENGLISH, "None", -1},
        {5, CONTROL_LEFT, LANGUAGE_ENGLISH, "", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << ", control " << c.control);
        Glanguage = c.language;
        char made[BINDING_NAME_SIZE];
        EXPECT_STREQ(c.name, ShownBindingName(c.set, c.control, made));
        EXPECT_EQ(c.sharing, SharingControl(c.set, c.control));
    }
    Glanguage = LANGUAGE_ENGLISH;
}

// A damaged entry gets its control's default back and nothing more: the
// player's other controls of that set, and the other sets, stay as written.
TEST_F(BindingsFile, HostileFilesTakeTheDefaultsForTheirBadPartsAndAreKept)
{
    // Each case spoils one part of an otherwise valid user file. The offsets follow the layout: 80
    // + 3 * 8 is the kind of table 1, control 3, whose default is key 31. Keys reach up to 255 and
    // joystick codes up to 35, so 256 and 36 are the first values refused. An entry is unbound
    // only if both kind and code are -1, so "half unbound" counts as damaged.
    const struct {
        const char *what;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own way to spoil the bytes.
        void (*spoil)(Bytes &);
        int badTable;       // the damaged entry's table and control; -1: every entry stays as written
        int badControl;
        BindingEntry putBack; // the damaged entry's default
        bool badJoysticks;  // the joystick numbers take the defaults
        bool wholeFile;     // the whole file is refused
    } cases[] = {
        {"short", [](Bytes &b) { b.pop_back(); }, -1, -1, {}, false, true},
        {"long", [](Bytes &b) { b.push_back(0); }, -1, -1, {}, false, true},
        {"empty", [](Bytes &b) { b.clear(); }, -1, -1, {}, false, true},
        {"kind 2", [](Bytes &b) { PutU32(b, 80 + 3 * 8, 2); }, 1, 3, {0, 31}, false, false},
        {"key 256", [](Bytes &b) { PutU32(b, 4, 256); }, 0, 0, {0, 203}, false, false},
        {"code -1", [](Bytes &b) { PutU32(b, 4, 0xFFFFFFFF); }, 0, 0, {0, 203}, false, false},
        {"joystick code 36", [](Bytes &b) { PutU32(b, 160 + 8 * 2 + 4, 36); }, 2, 2, {1, JOYSTICK_UP}, false, false},
        {"half unbound", [](Bytes &b) { PutU32(b, 240, 0xFFFFFFFF); }, 3, 0, {1, JOYSTICK_LEFT}, false, false},
        {"the moved key itself", [](Bytes &b) { PutU32(b, 7 * 8 + 4, 300); }, 0, 7, {0, 38}, false, false},
        {"joystick number 7", [](Bytes &b) { PutU32(b, 320 + 8, 7); }, -1, -1, {}, true, false},
        {"name without end", [](Bytes &b) { std::memset(&b[kNames + 16 * 2], 'x', 16); }, -1, -1, {}, false, false},
    };
    // Taken once before the loop, because each load below changes the live tables.
    const Bytes defaults = DefaultBytes();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Lines().clear();
        // A user's own bindings: keys moved, unbound entries, joystick numbers 1, 2, 3, 0.
        Bytes user = defaults;
        for (int t = 0; t < 4; t++) {
            PutU32(user, t * 80 + 7 * 8 + 4, 3 + t);        // action 4: key 3 + t (or button 3 + t)
            PutU32(user, t * 80 + 8 * 8, 0xFFFFFFFF);        // camera unbound
            PutU32(user, t * 80 + 8 * 8 + 4, 0xFFFFFFFF);
            PutU32(user, 320 + t * 4, (t + 1) % 4);
            // The five bytes include the terminator. A set's names take 9 * 16 = 144 bytes, and 7
            // is action 4, the control whose code was moved above.
            std::memcpy(&user[kNames + t * 144 + 7 * 16], "Mine", 5);
        }
        Bytes hostile = user;
        c.spoil(hostile);
        WriteFile(File(), hostile);
        LoadBindingsFile();

        // The copy must equal the spoiled bytes exactly, including a length that is too short, too
        // long or zero.
        EXPECT_EQ(hostile, ReadFile(m_Folder / "Bindings.bad"));
        EXPECT_TRUE(Contains("LoadBindingsFile() - the file as it was is kept in"));
        for (int t = 0; t < 4; t++) {
            // Every entry but the damaged one is the user's (or, for a refused file, the default).
            for (int control = 0; control < CONTROL_COUNT; control++) {
                const BindingEntry &entry = GbindingTables[t].m_Entries[control];
                const bool damaged = t == c.badTable && control == c.badControl;
                // The cast turns the stored 0xFFFFFFFF of the unbound camera into -1, so unbound
                // entries are checked like the rest.
                BindingEntry expected = {(int32_t)U32(user, t * 80 + control * 8),
                                         (int32_t)U32(user, t * 80 + control * 8 + 4)};
                if (c.wholeFile)
                    expected = {(int32_t)U32(defaults, t * 80 + control * 8),
                                (int32_t)U32(defaults, t * 80 + control * 8 + 4)};
                else if (damaged)
                    expected = c.putBack;
                EXPECT_EQ(expected.m_Kind, entry.m_Kind) << t << " " << control;
                EXPECT_EQ(expected.m_Code, entry.m_Code) << t << " " << control;
            }
            // A name is reset only along with its entry. In the case of key 300 in table 0,
            // control 7, the name goes back to "L", while the other sets keep "Mine".
            bool defaultName = c.wholeFile || (t == c.badTable && c.badControl == 7);
            EXPECT_STREQ(defaultName ? (t < 2 ? (t == 0 ? "L" : "H") : (t == 2 ? "JOY0_BUTTON3" : "JOY1_BUTTON3"))
                                     : "Mine",
                         BindingNames[t][7])
                << t;
        }
        // One bad joystick number resets all four: with the third set to 7 they become 0, 0, 0, 1
        // instead of the user's 1, 2, 3, 0.
        bool joysticksDefault = c.wholeFile || c.badJoysticks;
        for (int t = 0; t < 4; t++)
            EXPECT_EQ(joysticksDefault ? (t == 3 ? 1u : 0u) : uint32_t((t + 1) % 4), GjoystickNumber[t]) << t;
        for (int t = 0; t < 4; t++) {
            // Holds for the name without an end too: it must be cut or replaced so that its
            // terminator fits in 16 bytes.
            for (int n = 0; n < 9; n++)
                EXPECT_LT(std::strlen(BindingNames[t][n]), 16u);
        }
        EXPECT_TRUE(Contains("LoadBindingsFile() - successful.\n"));
        // The message counts controls from 0 but sets from 1: the "kind 2" case reports control 3
        // of set 2.
        if (c.badTable >= 0) {
            EXPECT_TRUE(Contains("control " + std::to_string(c.badControl) + " of set " +
                                 std::to_string(c.badTable + 1) + " is damaged"))
                << Output();
        }
        if (c.badJoysticks) {
            EXPECT_TRUE(Contains("the joystick numbers are damaged"));
        }
        // Otherwise the copy kept for this case could stand in for one the next case failed to
        // make.
        std::filesystem::remove(m_Folder / "Bindings.bad");
    }
}

TEST_F(BindingsFile, AFailedWriteKeepsTheOldFile)
{
    Bytes old = DefaultBytes();
    // Marks the old file with a byte the defaults do not have, so a rewrite from the tables would
    // show.
    old[kNames] = 'Q';
    WriteFile(File(), old);
    std::filesystem::create_directory(m_Folder / "Bindings.DAT.new"); // the temporary cannot be made
    // The tables now differ from the file, so there is something a save would change.
    GbindingTables[0].m_Entries[0].m_Code = 30;
    SaveBindingsFile();
    EXPECT_TRUE(Contains("SaveBindingsFile() - Couldn't open bindings.dat\n"));
    EXPECT_EQ(old, ReadFile(File()));

    std::filesystem::remove(m_Folder / "Bindings.DAT.new");
    std::filesystem::remove(File());
    // The temporary can be written this time, but a directory stands where it has to go, so the
    // failure comes at the last step.
    std::filesystem::create_directory(File()); // cannot be replaced
    Lines().clear();
    SaveBindingsFile();
    EXPECT_TRUE(Contains("the old file stays"));
    // After the failed replacement the temporary is cleaned up, so it does not block the next
    // save.
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Bindings.DAT.new"));
}

TEST_F(BindingsFile, AFileThatCannotBeReadIsNeverReplaced)
{
    std::filesystem::create_directory(File()); // opens, but reading fails
    // Makes the directory non-empty, so the check after the save can tell that it was neither
    // removed nor replaced.
    std::filesystem::create_directory(File() + "/inside");
    LoadBindingsFile();
    EXPECT_TRUE(Contains("couldn't read"));
    // With nothing read, the tables still hold usable defaults: 203 is the first set's Left.
    EXPECT_EQ(203, GbindingTables[0].m_Entries[0].m_Code);
    // The load remembers that its file could not be read, and this save refuses to touch it for
    // that reason.
    SaveBindingsFile();
    EXPECT_TRUE(Contains("could not be read at start - it is left as it is"));
    EXPECT_TRUE(std::filesystem::exists(File() + "/inside"));

    // With the path free, the next load takes the first-run way: it writes a default file and
    // lifts the refusal.
    std::filesystem::remove_all(File()); // a readable start makes saving possible again
    LoadBindingsFile();
    EXPECT_EQ(912u, ReadFile(File()).size());
}

TEST_F(BindingsFile, ALongWorkingDirectoryIsRefused)
{
    std::string deep = m_Folder.Path();
    // Adds 61 characters a level until the path is just past the limit, keeping each folder name
    // short enough for the file system.
    while (deep.size() <= BINDINGS_MAX_DIRECTORY)
        deep += "/" + std::string(60, 'd');
    std::filesystem::create_directories(deep);
    std::filesystem::current_path(deep);
    // A value that is not the default, so finding 30 afterwards shows that the refusal still set
    // the defaults.
    GbindingTables[1].m_Entries[0].m_Code = 99;
    LoadBindingsFile();
    EXPECT_TRUE(Contains("longer than 480 characters"));
    EXPECT_EQ(30, GbindingTables[1].m_Entries[0].m_Code); // the defaults
    // The pads are opened for all four sets even though no file was read.
    EXPECT_EQ(4u, FakePads::Opened().size());
    EXPECT_FALSE(std::filesystem::exists(deep + "/Bindings.DAT"));
    // Steps out of the deep directory while the fixture's folder still exists.
    std::filesystem::current_path(m_Folder.Path());
}

// ---- Capture ----

class Capture : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        FakePads::Install();
        SetDefaultBindingTables();
        Glanguage = LANGUAGE_ENGLISH;
        GcurrentBindingSet = 1;
    }
    // The virtual joysticks go last, so they are still attached while the input code shuts down.
    void TearDown() override
    {
        FakePads::Remove();
        Glanguage = LANGUAGE_ENGLISH;
        GcurrentBindingSet = 1;
        InputFixture::TearDown();
        m_Pads.clear();
    }
    // The joysticks must exist before InitializeJoystick, which counts those attached; the
    // assertion confirms the number.
    void Attach(int count)
    {
        for (int i = 0; i < count; i++)
            m_Pads.push_back(std::make_unique<VirtualJoystick>());
        InitializeJoystick();
        ASSERT_EQ(count, GetJoystickCount());
    }
    // One frame of a capture: the devices are read first, since CaptureBinding works on the state
    // PollInput leaves. The answer is "UNDEFINED" until an input is taken, and it is copied so
    // later calls cannot change it.
    std::string Poll(int control)
    {
        PollInput();
        return CaptureBinding(control);
    }
    std::vector<std::unique_ptr<VirtualJoystick>> m_Pads;
};

TEST_F(Capture, SetNumbersSelectTheSetAndNameQueriesFollowIt)
{
    // Numbers 256 to 259 are not controls but choose sets 1 to 4; 258, for example, makes set 3
    // current.
    for (int n = 256; n <= 259; n++) {
        EXPECT_STREQ("UNDEFINED", CaptureBinding(n));
        EXPECT_EQ(n - 255, GcurrentBindingSet);
    }
    // The loop ended on set 4, so the name comes from there. With the current set at 0, the query
    // below answers from the first set.
    EXPECT_STREQ("JOY1_UP", GetBindingName(2));
    GcurrentBindingSet = 0;
    EXPECT_STREQ("Up", GetBindingName(2));
    // Index 9 is the pause control, which has no stored name.
    EXPECT_STREQ("", GetBindingName(9));
}

// Every control the controls page asks for, in each binding set, takes the
// key pressed; a number no control has (the pause control, beyond, below)
// ends at once, leaves no capture waiting and keeps the menus' keys working.
TEST_F(Capture, EveryControlOfThePageTakesAKeyAndOthersEndAtOnce)
{
    // The numbers without a name include 255 and 260, the neighbours of the range that selects a
    // set.
    const struct {
        int m_Control;
        int m_Key;           // scan code
        const char *m_Name;  // nullptr: not a control the capture takes
    } cases[] = {
        {CONTROL_LEFT, 16, "Q"},     {CONTROL_RIGHT, 17, "W"},    {CONTROL_UP, 18, "E"},
        {CONTROL_DOWN, 19, "R"},     {CONTROL_ACTION1, 20, "T"},  {CONTROL_ACTION2, 21, "Y"},
        {CONTROL_ACTION3, 22, "U"},  {CONTROL_ACTION4, 23, "I"},  {CONTROL_CAMERA, 46, "C"},
        {CONTROL_PAUSE, 25, nullptr}, {CONTROL_COUNT, 24, nullptr}, {-1, 44, nullptr},
        {255, 45, nullptr},          {260, 47, nullptr},
    };
    for (int set = 1; set <= BINDING_TABLES; set++) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "set " << set << ", control " << c.m_Control);
            CaptureBinding(255 + set);
            // A copy of the whole table, so a refused number is shown to have changed no control
            // at all.
            const BindingTable before = GbindingTables[set - 1];
            DInputTestKey(c.m_Key, TRUE);
            const std::string answer = Poll(c.m_Control);
            EXPECT_FALSE(IsInputCaptureActive()) << "a capture is left waiting";
            if (c.m_Name != nullptr) {
                EXPECT_EQ(c.m_Name, answer);
                EXPECT_EQ(BINDING_KEYBOARD, GbindingTables[set - 1].m_Entries[c.m_Control].m_Kind);
                EXPECT_EQ(c.m_Key, GbindingTables[set - 1].m_Entries[c.m_Control].m_Code);
                EXPECT_STREQ(c.m_Name, GetBindingName(c.m_Control));
            } else {
                EXPECT_EQ("UNDEFINED", answer);
                EXPECT_EQ(0, std::memcmp(&before, &GbindingTables[set - 1], sizeof before)) << "a binding changed";
            }
            // The lowest key down wins, so a key still held, such as 16, would be taken instead of
            // 17 in the next case.
            DInputTestKey(c.m_Key, FALSE);
            // The menus see their keys again at once.
            Key(DIK_DOWN, true);
            EXPECT_EQ(0x8u, GetKeyboardButtons());
            Key(DIK_DOWN, false);
        }
    }
}

TEST_F(Capture, EnterIsBoundOnItsSecondPress)
{
    // This press comes before the capture begins, so it does not count as one of the two presses
    // inside it.
    Tap(DIK_RETURN); // the Enter that opened the capture
    CaptureBinding(257);
    EXPECT_EQ("UNDEFINED", Poll(4));
    // The first Enter inside the capture is passed over and the capture stays open; only the next
    // one is bound.
    Tap(DIK_RETURN);
    EXPECT_EQ("UNDEFINED", Poll(4));
    EXPECT_EQ(0u, GetKeyboardButtons()); // the menus see nothing while capturing
    Tap(DIK_RETURN);
    EXPECT_EQ("Enter", Poll(4));
    // 257 chose set 2, hence table 1; 28 is the scan code of Enter.
    EXPECT_EQ(28, GbindingTables[1].m_Entries[4].m_Code);
    EXPECT_STREQ("Enter", BindingNames[1][4]);
    EXPECT_FALSE(IsInputCaptureActive());
}

// Holds several keys at once: with 37 and 32 down, 32 is bound as "D". The name follows the
// language, so code 21 is "Z" in German, where the English cases above name it "Y".
TEST_F(Capture, TheLowestKeyDownIsTakenWithItsLocalName)
{
    const struct {
        int language;
        std::vector<int> keys;
        const char *name;
        int code;
    } cases[] = {
        {LANGUAGE_ENGLISH, {37, 32}, "D", 32},
        {LANGUAGE_FRENCH, {16}, "A", 16},
        {LANGUAGE_GERMAN, {44, 21}, "Z", 21},
        {LANGUAGE_SPANISH, {1, 28}, "ESC", 1},   // Enter held does not count
        {LANGUAGE_ENGLISH, {84}, "Key 84", 84},  // no name for this code
    };
    for (const auto &c : cases) {
        Glanguage = c.language;
        CaptureBinding(256);
        for (int k : c.keys)
            DInputTestKey(k, TRUE);
        EXPECT_EQ(c.name, Poll(6));
        EXPECT_EQ((BindingEntry{BINDING_KEYBOARD, c.code}).m_Code, GbindingTables[0].m_Entries[6].m_Code);
        EXPECT_EQ(BINDING_KEYBOARD, GbindingTables[0].m_Entries[6].m_Kind);
        EXPECT_STREQ(c.name, BindingNames[0][6]);
        EXPECT_STREQ(c.name, GkeyNameBuffer);
        for (int k : c.keys)
            DInputTestKey(k, FALSE);
        // Lets the input code see the releases before the next case starts a capture.
        PollInput();
    }
}

TEST_F(Capture, JoystickDirectionsAndButtons)
{
    Attach(1);
    // Selects set 3, so the results land in table 2.
    CaptureBinding(258);
    EXPECT_EQ("UNDEFINED", Poll(0)); // at rest (128)
    m_Pads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -9000); // past the dead zone, within 50 of the centre
    EXPECT_EQ("UNDEFINED", Poll(0));

    // An axis or button of -1 means the case does not use one. The directions give codes 32 to 35,
    // and a button gives its own number.
    const struct {
        int axis;
        Sint16 value;
        int button;
        const char *name;
        int code;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1, "JOY0_LEFT", 32},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, -1, "JOY0_RIGHT", 33},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, -1, "JOY0_UP", 34},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, -1, "JOY0_DOWN", 35},
        {-1, 0, SDL_CONTROLLER_BUTTON_X, "JOY0_BUTTON2", 2},
    };
    for (const auto &c : cases) {
        // Centres the stick first, or the direction from the case before would still be read as
        // input.
        m_Pads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        m_Pads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        if (c.axis >= 0)
            m_Pads[0]->SetAxis(c.axis, c.value);
        if (c.button >= 0)
            m_Pads[0]->SetButton(c.button, true);
        // Control 3 takes whatever input comes, so a control's own meaning does not limit what can
        // be bound to it.
        EXPECT_EQ(c.name, Poll(3));
        EXPECT_EQ(BINDING_JOYSTICK, GbindingTables[2].m_Entries[3].m_Kind);
        EXPECT_EQ(c.code, GbindingTables[2].m_Entries[3].m_Code);
        if (c.button >= 0)
            m_Pads[0]->SetButton(c.button, false);
    }
}

// With a key and a button down in the same poll, the joystick's input is the one that stays. The
// kind has to be checked as well, since code 0 is the first button on a joystick but no key on the
// keyboard.
TEST_F(Capture, JoystickZeroReplacesAKeyTakenInTheSameCall)
{
    Attach(1);
    CaptureBinding(256);
    DInputTestKey(DIK_A, TRUE);
    m_Pads[0]->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ("JOY0_BUTTON0", Poll(5));
    EXPECT_EQ(BINDING_JOYSTICK, GbindingTables[0].m_Entries[5].m_Kind);
    EXPECT_EQ(0, GbindingTables[0].m_Entries[5].m_Code);
}

TEST_F(Capture, ThePadIsReopenedOnTheJoystickThatGaveTheInput)
{
    Attach(2);
    GjoystickNumber[3] = 0; // the set as a file kept it: on the first joystick
    // Sets up a name that mentions the old joystick, to see it follow the set to the new one.
    std::strcpy(BindingNames[3][CONTROL_LEFT], "JOY0_LEFT");
    CaptureBinding(259);
    m_Pads[1]->SetButton(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ("JOY1_BUTTON1", Poll(4));
    // Exactly one pad is opened: the one of table 3, now on joystick 1. The other sets keep
    // theirs.
    ASSERT_EQ(1u, FakePads::Opened().size());
    EXPECT_EQ((std::array<int, 3>{3, 0, 1}), FakePads::Opened()[0]);
    EXPECT_EQ(1u, GjoystickNumber[3]);
    EXPECT_STREQ("JOY1_LEFT", BindingNames[3][CONTROL_LEFT]) << "the name the file keeps for the stick";

    // A key leaves the pad on the joystick it reads, and its other controls there.
    m_Pads[1]->SetButton(SDL_CONTROLLER_BUTTON_B, false);
    // The button is released first, because a joystick input would replace the key taken in the
    // same call.
    DInputTestKey(DIK_SPACE, TRUE);
    EXPECT_EQ("Space", Poll(4));
    EXPECT_EQ(1u, FakePads::Opened().size());
    EXPECT_EQ(1u, GjoystickNumber[3]);
    char made[BINDING_NAME_SIZE];
    // Only control 4 became a key; Left is still a stick direction and is named after joystick 1.
    EXPECT_STREQ("JOY1_LEFT", ShownBindingName(4, CONTROL_LEFT, made));
}

} // namespace
