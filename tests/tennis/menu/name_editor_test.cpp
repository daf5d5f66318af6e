// The player name editor on a small page: typing and capitalising, the
// length and width refusals, delete and clear, done, saving and restoring the
// roster's names, key cursor movement and the drawing of the cursor keys.
#include "CustomNameEditor.h"
#include "FakeGameScreenHost.h"
#include "FakeMenuServices.h"
#include "MenuContainer.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives the page that the editor works on. Besides the editor it holds the objects the editor
// reaches by name: the picture it changes for the chosen player and the list that becomes active
// when editing is done. The 32 PLAYERNAME defines are numbered from 1 while roster records count
// from 0, so record p belongs to define p + 1. Each has room for 40 characters and starts as "X",
// which lets a test see whether the editor has written it.
std::string EditorScript()
{
    std::string script = "INT ALTEREDSETTINGS\n";
    for (int p = 1; p <= 32; ++p)
        script += "SDEFINEFL PLAYERNAME" + std::to_string(p) + " 40 x\n";
    script += "MENU NAMES\n OBJECT CUSTOMNAMEEDITOR EDITOR\n  POSWH 100 50 110 200\n END\n"
              " OBJECT IMAGE PLAYERPICY\n END\n OBJECT MENULIST PLAYERSUBMENU\n END\n"
              " OBJECT TEXT OTHER\n END\nEND\n";
    return script;
}

// Text 20 units a character: 21 characters are over 400.
class WideOverlay : public RecordingMenuOverlay {
public:
    // Only font 0 has a width. 20 characters measure exactly 400, which still fits, and a 21st
    // makes 420.
    int GetTextWidth(int font, const char *text) override { return font == 0 ? 20 * (int)strlen(text) : 0; }
};

// Tests act as a player would: they place the key cursor, select, and read back the text, the
// cursors, the last sound, the roster record and the define. The roster lies in m_Host, which is
// set globally and so has to be taken away again in TearDown, as do the overlay and sound that the
// handler points to.
class NameEditorTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetGameScreenHost(&m_Host);
        ASSERT_TRUE(Load(EditorScript()));
        m_Handler.SetSound(&m_Sound);
        m_Handler.SetOverlay(&m_Overlay);
        m_Editor = dynamic_cast<CCustomNameEditor *>(Find("EDITOR"));
        ASSERT_NE(m_Editor, nullptr);
    }
    void TearDown() override
    {
        m_Handler.SetOverlay(nullptr);
        m_Handler.SetSound(nullptr);
        SetGameScreenHost(nullptr);
        MenuTest::TearDown();
    }
    CMenuComponent *Find(const char *name) { return m_Handler.FindPage("NAMES")->FindObject(name); }
    // Selects the key of character c.
    void Type(char c)
    {
        // Looks the character up in the editor's own key string, so tests do not depend on the
        // layout. The letter keys are upper case; lower case in a name comes from the capitalising
        // that follows each insertion.
        const char *at = strchr(m_Editor->GetKeys(), c);
        ASSERT_NE(at, nullptr) << c;
        m_Editor->SetKeyCursor((int)(at - m_Editor->GetKeys()));
        m_Editor->OnSelect();
    }
    // Starts editing player p with an empty name.
    void Empty(int p)
    {
        // The call chooses the player and loads the stored name, and OnExtra4 then clears the text
        // while the player stays chosen.
        m_Editor->OnCall(p);
        m_Editor->OnExtra4();
    }
    std::string Text() { return m_Editor->GetText() != nullptr ? m_Editor->GetText() : ""; }
    std::string LastSound() { return m_Sound.m_Calls.empty() ? "" : m_Sound.m_Calls.back(); }
    std::string Define(int p)
    {
        CMenuDefine *define = FindDefine(("PLAYERNAME" + std::to_string(p)).c_str());
        return define != nullptr && define->GetText() != nullptr ? define->GetText() : "";
    }

    FakeGameScreenHost m_Host;
    FakeMenuSound m_Sound;
    RecordingMenuOverlay m_Overlay;
    CCustomNameEditor *m_Editor = nullptr;
};

TEST_F(NameEditorTest, TypingCapitalisesWords)
{
    struct Case {
        const char *keys;
        const char *text;
    } cases[] = {
        {"ABC DE", "Abc De"},
        {"AB1CD", "Ab1Cd"},
        {"AB-CD", "Ab-Cd"},
        {"\xC0\xC1 \xC9\x8A", "\xC0\xE1 \xC9\x9A"},
    };
    for (const Case &c : cases) {
        Empty(0);
        for (const char *k = c.keys; *k != '\0'; ++k) {
            // A blank goes in through its own button, OnExtra3, and not through a key looked up by
            // Type.
            if (*k == ' ')
                m_Editor->OnExtra3();
            else
                Type(*k);
        }
        EXPECT_EQ(Text(), c.text) << c.keys;
        EXPECT_EQ(m_Editor->GetEditCursor(), (int)strlen(c.text));
        EXPECT_EQ(LastSound(), "PlaySfx 10 -1 -1");
    }
    EXPECT_EQ(Int("ALTEREDSETTINGS"), 1);
}

TEST_F(NameEditorTest, CasePairsOfTheCodePage)
{
    // Lower case lies 0x20 above upper case in the first five ranges, 0x10 above for 0x8A and
    // 0x8E, and 0x60 above for 0x9F, so no single offset would do for all of them.
    struct Range {
        int upper, lower, count;
    } ranges[] = {
        {'A', 'a', 26}, {0xC0, 0xE0, 6}, {0xC7, 0xE7, 9}, {0xD1, 0xF1, 6},
        {0xD9, 0xF9, 5}, {0x8A, 0x9A, 1}, {0x8E, 0x9E, 1}, {0x9F, 0xFF, 1},
    };
    for (const Range &r : ranges) {
        for (int i = 0; i < r.count; ++i) {
            const unsigned char upper = (unsigned char)(r.upper + i), lower = (unsigned char)(r.lower + i);
            EXPECT_EQ(CCustomNameEditor::ToUpper(lower), upper) << std::hex << (int)lower;
            EXPECT_EQ(CCustomNameEditor::ToLower(upper), lower) << std::hex << (int)upper;
            // Both letters start in the wrong case, so Capitalise has to raise the first and lower
            // the second. The comparisons go through unsigned char because a plain char may be
            // negative for these codes.
            char name[3] = {(char)lower, (char)upper, '\0'};
            CCustomNameEditor::Capitalise(name);
            EXPECT_EQ((unsigned char)name[0], upper);
            EXPECT_EQ((unsigned char)name[1], lower);
        }
    }
    // Not letters: unchanged, and the letter after them is lower case.
    for (int c : {0xC6, 0xD7, 0xDE, 0xDF, 0xE6, 0xF7, 0x95, (int)'.', (int)'\''}) {
        EXPECT_EQ(CCustomNameEditor::ToUpper(c), c);
        EXPECT_EQ(CCustomNameEditor::ToLower(c), c);
    }
    // The apostrophe does not start a word, so "BRIEN" becomes "brien", while the blank and the
    // underscore do.
    char name[] = "o'BRIEN mc_dONALD";
    CCustomNameEditor::Capitalise(name);
    EXPECT_STREQ(name, "O'brien Mc_Donald");
}

TEST_F(NameEditorTest, LengthAndWidthRefusals)
{
    // 25 characters take no more.
    Empty(0);
    for (int i = 0; i < 25; ++i)
        Type('A');
    const std::string full = Text();
    ASSERT_EQ(full.size(), 25u);
    Type('B');
    EXPECT_EQ(Text(), full);
    EXPECT_EQ(LastSound(), "PlaySfx 1 -1 -1");
    EXPECT_EQ(m_Editor->GetEditCursor(), 25);

    // Nor does a name that would print wider than 400.
    WideOverlay wide;
    m_Handler.SetOverlay(&wide);
    Empty(0);
    for (int i = 0; i < 20; ++i)
        Type('A');
    const std::string wideName = Text();
    ASSERT_EQ(wideName.size(), 20u);
    // The cursor is put inside the name so that a refused key can be seen to leave both the text
    // and the cursor where they were.
    m_Editor->SetEditCursor(3);
    Type('Z');
    EXPECT_EQ(Text(), wideName);
    EXPECT_EQ(m_Editor->GetEditCursor(), 3);
    EXPECT_EQ(LastSound(), "PlaySfx 1 -1 -1");
    // The wide overlay is local to this test and is gone before TearDown runs, so the handler has
    // to be given another one here.
    m_Handler.SetOverlay(&m_Overlay);
}

TEST_F(NameEditorTest, EditCursorStaysWithinTheName)
{
    struct Case {
        int cursor;
        const char *afterDelete;
        int cursorAfter;
    } cases[] = {
        {2, "Abde", 2},   // the middle: the character after the cursor
        {5, "Abcd", 4},   // the end: the last character
        {9, "Abcd", 4},   // past the end
        {-1, "Bcde", 0},  // no cursor
    };
    for (const Case &c : cases) {
        m_Editor->SetText("Abcde");
        m_Editor->SetEditCursor(c.cursor);
        m_Editor->OnExtra2();
        EXPECT_EQ(Text(), c.afterDelete) << c.cursor;
        EXPECT_EQ(m_Editor->GetEditCursor(), c.cursorAfter) << c.cursor;
        EXPECT_EQ(LastSound(), "PlaySfx 1 -1 -1");
    }
    // Delete on an empty name does nothing.
    m_Sound.m_Calls.clear();
    m_Editor->SetText("");
    m_Editor->OnExtra2();
    EXPECT_TRUE(m_Sound.m_Calls.empty());

    // Inserting with no cursor, or one past the end, stays in the name.
    m_Editor->SetText("Ab");
    // The X goes in front, and the old capital A turns lower case because it no longer begins the
    // word.
    m_Editor->SetEditCursor(-1);
    Type('X');
    EXPECT_EQ(Text(), "Xab");
    m_Editor->SetEditCursor(40);
    Type('Y');
    EXPECT_EQ(Text(), "Xaby");
    EXPECT_EQ(m_Editor->GetEditCursor(), 4);

    // Cursor keys wrap around the name.
    m_Editor->SetEditCursor(0);
    m_Editor->OnSquare();
    EXPECT_EQ(m_Editor->GetEditCursor(), 4);
    m_Editor->OnCircle();
    EXPECT_EQ(m_Editor->GetEditCursor(), 0);
}

TEST_F(NameEditorTest, DoneStoresTheNameAndItsDefine)
{
    Empty(2);
    // An empty name is replaced by one made from the player's number, which is the record index
    // plus one: record 2 becomes "unnamed 3" in PLAYERNAME3. Being done also drops both cursors to
    // -1 and hands the page to the submenu.
    m_Editor->OnExtra1();
    EXPECT_STREQ(m_Host.m_Roster[2].m_Name, "unnamed 3\n");
    EXPECT_EQ(Define(3), "3 - unnamed 3\n");
    EXPECT_EQ(m_Editor->GetKeyCursor(), -1);
    EXPECT_EQ(m_Editor->GetEditCursor(), -1);
    EXPECT_EQ(m_Handler.FindPage("NAMES")->GetActiveChild(), Find("PLAYERSUBMENU"));

    m_Editor->OnCall(4);
    EXPECT_EQ(Text(), "Name 4");
    EXPECT_STREQ(Find("PLAYERPICY")->GetImageName(), "player17");
    m_Editor->OnCall(5);
    EXPECT_STREQ(Find("PLAYERPICY")->GetImageName(), "player18");
    // A call leaves the edit cursor at the start, so Q goes in front of "Name 5", and the old N is
    // lowered.
    Type('Q');
    m_Editor->OnExtra1();
    EXPECT_STREQ(m_Host.m_Roster[5].m_Name, "Qname 5");
    EXPECT_EQ(Define(6), "6 - Qname 5");
}

TEST_F(NameEditorTest, DefineKeepsWithinItsCapacity)
{
    // Loads the define again with room for only 8. "9 - Abc" is 7 characters and the terminator
    // takes the last place. The roster record is not bound by this and gets the whole name.
    ASSERT_TRUE(Load("SDEFINEFL PLAYERNAME9 8 x\n"));
    Empty(8);
    for (char c : std::string("ABCDEFGHIJ"))
        Type(c);
    m_Editor->OnExtra1();
    EXPECT_STREQ(m_Host.m_Roster[8].m_Name, "Abcdefghij");
    EXPECT_EQ(Define(9), "9 - Abc");
}

TEST_F(NameEditorTest, RestoreWithoutASaveKeepsTheNames)
{
    // Without a saved copy the restore must not write anything: the record keeps its name, and the
    // define still has the script's text.
    m_Editor->OnCall(-2);
    EXPECT_STREQ(m_Host.m_Roster[0].m_Name, "Name 0");
    EXPECT_EQ(Define(1), "X");
    EXPECT_TRUE(Contains("CALL -2 with no names saved"));
}

TEST_F(NameEditorTest, SaveAndRestoreEveryName)
{
    // -1 saves and -2 restores the full and the short names. The defines held "X" until now, so
    // the restore has to write them too, numbered from 1.
    m_Editor->OnCall(-1);
    for (int p = 0; p < 32; ++p) {
        snprintf(m_Host.m_Roster[(size_t)p].m_Name, PLAYER_NAME_SIZE, "Changed %d", p);
        snprintf(m_Host.m_Roster[(size_t)p].m_ShortName, PLAYER_SHORT_NAME_SIZE, "C%d", p);
    }
    m_Editor->OnCall(-2);
    for (int p = 0; p < 32; ++p) {
        EXPECT_EQ(std::string(m_Host.m_Roster[(size_t)p].m_Name), "Name " + std::to_string(p));
        EXPECT_EQ(std::string(m_Host.m_Roster[(size_t)p].m_ShortName), "N" + std::to_string(p));
        EXPECT_EQ(Define(p + 1), std::to_string(p + 1) + " - Name " + std::to_string(p));
    }
}

TEST_F(NameEditorTest, RosterIndicesAreChecked)
{
    FakeGameScreenHost small(20);
    SetGameScreenHost(&small);
    m_Editor->OnCall(3);
    m_Editor->SetText("Before");
    // An index past the roster is refused before anything changes: the text and the edited player
    // 3 stay as they were.
    m_Editor->OnCall(25);  // past the roster: skipped
    EXPECT_EQ(Text(), "Before");
    EXPECT_EQ(m_Editor->GetEditedPlayer(), 3);
    EXPECT_TRUE(Contains("no roster record 25 (roster of 20)"));
    // Saving and restoring touch only the roster there is.
    m_Editor->OnCall(-1);
    m_Editor->OnCall(-2);
    // With 20 records the loops end at PLAYERNAME20. PLAYERNAME21 exists in the script but has no
    // record behind it.
    EXPECT_EQ(Define(21), "X");  // as the script left it
    EXPECT_EQ(Define(20), "20 - Name 19");
    // Done without a chosen player writes no record.
    CCustomNameEditor fresh;
    fresh.OnExtra1();
    // The small roster is a local object, so the global host is set back before it goes out of
    // scope.
    SetGameScreenHost(&m_Host);
}

TEST_F(NameEditorTest, KeyCursorWraps)
{
    const int count = m_Editor->GetKeyCount();
    ASSERT_EQ(count, 72);
    m_Editor->SetKeyCursor(0);
    m_Editor->OnLeft();
    EXPECT_EQ(m_Editor->GetKeyCursor(), count - 1);
    m_Editor->OnRight();
    EXPECT_EQ(m_Editor->GetKeyCursor(), 0);
    // 110 wide with glyphs 10 wide: 10 keys per step.
    m_Editor->SetKeyCursor(3);
    m_Editor->OnUp();
    // Steps wrap over the 72 keys: 3 - 10 = -7 becomes 65, and 65 + 10 = 75 becomes 3 again.
    // Likewise 68 + 10 = 78 gives 6.
    EXPECT_EQ(m_Editor->GetKeyCursor(), 65);
    m_Editor->OnDown();
    EXPECT_EQ(m_Editor->GetKeyCursor(), 3);
    m_Editor->SetKeyCursor(68);
    m_Editor->OnDown();
    EXPECT_EQ(m_Editor->GetKeyCursor(), 6);
    // A step longer than the key string still lands on a key.
    m_Editor->SetWidth(5000.0f);
    for (int i = 0; i < 5; ++i) {
        m_Editor->OnUp();
        EXPECT_GE(m_Editor->GetKeyCursor(), 0);
        EXPECT_LT(m_Editor->GetKeyCursor(), count);
    }
    // CALL 40: the clear key, cursor at the start.
    m_Editor->OnCall(40);
    // The clear key is the fourth from the end, the same place the action key test selects it
    // from.
    EXPECT_EQ(m_Editor->GetKeyCursor(), count - 4);
    EXPECT_EQ(m_Editor->GetEditCursor(), 0);
}

TEST_F(NameEditorTest, ActionKeysBySelect)
{
    struct Case {
        int fromEnd;
        const char *text;
        int cursor;
    } cases[] = {
        {6, "Ab C", 3},  // blank
        {5, "Ab", 2},    // delete
        {4, "", 0},      // clear
        {2, "Abc", 1},   // cursor left
        {1, "Abc", 3},   // cursor right
    };
    for (const Case &c : cases) {
        m_Editor->SetText("Abc");
        m_Editor->SetEditCursor(2);
        m_Editor->SetKeyCursor(m_Editor->GetKeyCount() - c.fromEnd);
        m_Editor->OnSelect();
        EXPECT_EQ(Text(), c.text) << c.fromEnd;
        EXPECT_EQ(m_Editor->GetEditCursor(), c.cursor) << c.fromEnd;
    }
}

TEST_F(NameEditorTest, DrawsTheCursorKeyMagnified)
{
    m_Editor->SetVisible(true);
    m_Editor->Update(MENU_STEP);
    m_Editor->SetText("Ab");
    m_Editor->SetEditCursor(1);
    m_Editor->SetKeyCursor(11);  // "L": second row, second key
    m_Overlay.m_Pulse = 1.0f;
    // Drops what was drawn before, so the searches below see this one Render.
    m_Overlay.Take();
    m_Editor->Render();
    const std::string calls = m_Overlay.Take();
    // Grid: keys 12 apart, 9 to a row of 110, rows 22 apart; "L" is not in the grid.
    EXPECT_NE(calls.find("SetQuadRect 100 48 10 20"), std::string::npos);
    // Key 11 is 9 + 2, so its box starts at 100 + 2 * 12 = 124 and 48 + 22 = 70. The magnified box
    // 119 62 20 36 has the same centre, 129 80. Letters are drawn centred on an x with width 0,
    // hence 117 for the key to its left and 129 for "L".
    EXPECT_NE(calls.find("SetQuadRect 124 70 10 20"), std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 117 72 0 16"), std::string::npos);
    // First and last match being the same means that "L" is drawn once. The search for the
    // magnified letter below shows that this one is the large one.
    EXPECT_EQ(calls.find("DrawQuadText \"L\""), calls.rfind("DrawQuadText \"L\""));
    // Edit cursor under "b", then the magnified key and its letter at scale 2.
    EXPECT_NE(calls.find("SetQuadRect 135 232 8 20; SetQuadColour 92 80 40 160; DrawQuad; Flush"),
              std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 119 62 20 36; SetQuadColour 242 228 80 255; DrawQuad; Flush"),
              std::string::npos);
    EXPECT_NE(calls.find("SetTextScale 2"), std::string::npos);
    EXPECT_NE(calls.find("SetQuadRect 129 64 0 32; SetQuadColour 92 80 40 255; DrawQuadText \"L\" -1"),
              std::string::npos);
}

} // namespace
