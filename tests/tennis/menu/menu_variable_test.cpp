// Variables, their cells and lookups, the handler's variable API, and the
// string defines.
#include "MenuComponent.h"
#include "MenuKeywords.h"
#include "MenuTestFixture.h"

#include <string>

namespace {

using MenuVariableTest = MenuTest;

// A lookup with brackets stores the index in the variable itself, and one without brackets sets it
// back to 0. Two lookups of the same variable therefore share one index, and the later one decides
// which cell a read or write through the pointer reaches.
TEST_F(MenuVariableTest, IndexedCellsThroughTheApi)
{
    ASSERT_TRUE(Load("INT X 3\nINT I\nSET I 1\n"));
    m_Handler.SetVariableInt("X[2]", 7);
    CMenuVariable *x = m_Handler.FindVariable("X[2]");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetCell(2)->m_Int, 7);
    EXPECT_EQ(x->GetIndex(), 2);
    EXPECT_EQ(Int("X"), 0);  // no brackets: cell 0
    EXPECT_EQ(x->GetIndex(), 0);
    m_Handler.SetVariableInt("X[I]", 5);
    EXPECT_EQ(x->GetCell(1)->m_Int, 5);
    EXPECT_EQ(Int("X[I]"), 5);
}

TEST_F(MenuVariableTest, IndicesThatNameNoCellFindNothing)
{
    // Three cells means indices 0 to 2, so X[3] is the first one outside. X[2] gets a value here
    // so that a write wrongly clamped to the last cell would show.
    ASSERT_TRUE(Load("INT X 3\nSET X[2] 4\nSTRING S 2\n"));
    struct {
        const char *m_Name;
        const char *m_Message;
    } cases[] = {{"X[9]", "FindVariable: index of X[9] outside its 3 cells\n"},
                 {"X[3]", "FindVariable: index of X[3] outside its 3 cells\n"},
                 {"X[-1]", "FindVariable: index of X[-1] outside its 3 cells\n"},
                 {"X[ABC]", "FindVariable: index of X[ABC] is not a number\n"},
                 {"X[]", "FindVariable: index of X[] is not a number\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Cleared for each case, so a message left by an earlier one cannot satisfy the check.
        Lines().clear();
        EXPECT_EQ(m_Handler.FindVariable(c.m_Name), nullptr);
        EXPECT_TRUE(Contains(c.m_Message));
        m_Handler.SetVariableInt(c.m_Name, 99);  // writes change nothing
        // Reading a name that finds nothing gives 0, so this alone does not prove the write was
        // refused; the two reads of real cells below do.
        EXPECT_EQ(Int(c.m_Name), 0);
        EXPECT_EQ(Int("X[2]"), 4);
        EXPECT_EQ(Int("X"), 0);
    }
    // A failed read leaves the caller's buffer as it was, so callers have to fill it beforehand if
    // they use it regardless.
    char text[16] = "keep";
    m_Handler.GetVariableString("S[5]", text, sizeof text);
    EXPECT_STREQ(text, "keep");
    // A script's SET on such an index is refused the same way.
    ASSERT_TRUE(Load("SET X[7] 1\n"));
    EXPECT_TRUE(Contains("ERROR: (SET) Variable 1 'X[7]' not found\n"));
    // The API keeps clamping when code sets an index itself.
    CMenuVariable *x = m_Handler.FindVariable("X");
    // SetIndex clamps instead of refusing: 9 becomes 2, the last cell, and -1 becomes 0.
    x->SetIndex(9);
    EXPECT_EQ(x->GetIndex(), 2);
    x->SetIndex(-1);
    EXPECT_EQ(x->GetIndex(), 0);
}

TEST_F(MenuVariableTest, ApiWritesByType)
{
    ASSERT_TRUE(Load("INT I\nREAL R\nSTRING S\n"));
    // The value is converted to the variable's type, so a REAL receives 3.0.
    m_Handler.SetVariableInt("R", 3);
    float real = 0.0f;
    m_Handler.FindVariable("R")->GetReal(&real);
    EXPECT_EQ(real, 3.0f);
    // Through the handler a write of the wrong kind leaves the type alone. Calling SetInt on the
    // variable itself does change a STRING into an INT, as the Conversions test shows.
    m_Handler.SetVariableInt("S", 3);
    EXPECT_EQ(m_Handler.FindVariable("S")->GetType(), MENU_VAR_STRING);
    m_Handler.SetVariableString("I", "text");
    EXPECT_EQ(m_Handler.FindVariable("I")->GetType(), MENU_VAR_INT);
    m_Handler.SetVariableString("S", "Hello");
    EXPECT_STREQ(m_Handler.GetVariableStringBuffer("S"), "Hello");
    // A write to an unknown name creates nothing and leaves only a trace.
    m_Handler.SetVariable("NOPE", 1);
    EXPECT_TRUE(Contains("VARIABLE NOPE NOT FOUND\n"));
    Lines().clear();
    m_Handler.SetVariableString("NONE", "x");
    EXPECT_TRUE(Contains("VARIABLE NONE NOT FOUND\n"));
    EXPECT_EQ(Int("NOPE"), 0);
    // Names are matched exactly: scripts store them upper-cased.
    EXPECT_EQ(m_Handler.FindVariable("i"), nullptr);
}

TEST_F(MenuVariableTest, StringCellsHold127Characters)
{
    ASSERT_TRUE(Load("STRING S\n"));
    // Exactly at the limit the text is stored whole and without a trace; one character more, 128,
    // is cut to 127 and traced.
    std::string fits(127, 'a');
    m_Handler.SetVariableString("S", fits.c_str());
    EXPECT_EQ(m_Handler.GetVariableStringBuffer("S"), fits);
    EXPECT_FALSE(Contains("MENU VARIABLE TOO SMALL"));
    std::string over(128, 'b');
    m_Handler.SetVariableString("S", over.c_str());
    EXPECT_TRUE(Contains("~~~!!!!~~~!!!~~~!!!~~~  MENU VARIABLE TOO SMALL S\n"));
    EXPECT_EQ(m_Handler.GetVariableStringBuffer("S"), std::string(127, 'b'));
    // A cell that had no buffer yet is cut the same way.
    CMenuVariable *s = m_Handler.FindVariable("S");
    s->SetCellText(std::string(300, 'c').c_str(), 0);
    // Frees the buffer so that the next write has to make a new one, a different path from
    // overwriting the existing text.
    s->FreeCellText(0);
    s->SetCellText(std::string(300, 'c').c_str(), 0);
    EXPECT_EQ(std::string(s->PeekText()), std::string(127, 'c'));
}

TEST_F(MenuVariableTest, Conversions)
{
    CMenuVariable v(2);
    v.SetType(MENU_VAR_STRING);
    ASSERT_NE(v.PeekText(), nullptr);
    v.SetInt(4);  // a STRING variable becomes INT and loses the cell's text
    EXPECT_EQ(v.GetType(), MENU_VAR_INT);
    EXPECT_EQ(v.GetCell(0)->m_Text, nullptr);
    // Conversion to integer truncates towards zero: -2.9 reads as -2, not -3.
    v.SetReal(-2.9f);
    int value = 0;
    v.GetInt(&value);
    EXPECT_EQ(value, -2);
    v.Add(2.9f);
    v.GetInt(&value);
    EXPECT_EQ(value, 0);
    // A variable that was never given a type leaves the output untouched, so the caller's 17 and
    // 1.5 survive. Callers need to initialise what they pass in.
    CMenuVariable untyped(1);
    value = 17;
    untyped.GetInt(&value);
    EXPECT_EQ(value, 17);
    float real = 1.5f;
    untyped.GetReal(&real);
    EXPECT_EQ(real, 1.5f);
    EXPECT_EQ(v.GetCell(2), nullptr);
    EXPECT_EQ(v.GetCell(-1), nullptr);
    // Counts are 1 to 65535.
    EXPECT_EQ(CMenuVariable(0).GetCount(), 1);
    // The count is held at the limit rather than wrapped: 70000 kept in 16 bits would have become
    // 4464.
    EXPECT_EQ(CMenuVariable(70000).GetCount(), 65535);
}

// The target keeps its own type and the value is converted on the way: 3.75 becomes 3 in an INT,
// and 6 becomes 6.0 in a REAL.
TEST_F(MenuVariableTest, CopyFromConvertsToTheTargetsType)
{
    CMenuVariable integer(1), real(1), text(1);
    integer.SetType(MENU_VAR_INT);
    real.SetType(MENU_VAR_REAL);
    text.SetType(MENU_VAR_STRING);
    real.SetReal(3.75f);
    integer.CopyFrom(&real, 0);
    EXPECT_EQ(integer.GetCell(0)->m_Int, 3);
    integer.SetInt(6);
    real.CopyFrom(&integer, 0);
    EXPECT_EQ(real.GetCell(0)->m_Real, 6.0f);
    CMenuVariable other(1);
    other.SetString("word");
    text.CopyFrom(&other, 0);
    EXPECT_STREQ(text.PeekText(), "word");
    text.CopyFrom(&other, 1);  // no such cell: nothing
    EXPECT_STREQ(text.PeekText(), "word");
}

TEST_F(MenuVariableTest, LookupWalksTheOwnerChain)
{
    ASSERT_TRUE(Load("INT X\nSET X 1\nINT G\nSET G 5\n"));
    CMenuComponent object(0);
    // The handler becomes the next place to look when the object has no variable of that name.
    object.SetOwner(&m_Handler);
    int position = 0;
    // Run on the object, INT creates a second X that hides the handler's. The following SET
    // therefore changes only the object's copy, and the handler still reads 1.
    object.ExecuteCommand(TOKEN_INT, " X", position);
    position = 0;
    object.ExecuteCommand(TOKEN_SET, " X 2", position);
    EXPECT_EQ(Int("X"), 1);
    float value = 0.0f;
    object.FindVariable("X")->GetReal(&value);
    EXPECT_EQ(value, 2.0f);
    // The object has no G, so the search moves on to its owner and finds 5.
    object.FindVariable("G")->GetReal(&value);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(object.FindVariable("MISSING"), nullptr);
}

// Every variable the rest of the game reads or writes by name.
const struct {
    const char *m_Name;
    // True declares the variable as STRING, false as INT, and also selects which handler calls the
    // test uses.
    bool m_String;
} s_NamedVariables[] = {
    {"GAMESPEED", false}, {"INDICATORS", false}, {"TIEBREAK", false}, {"SETSPERMATCH", false},
    {"GAMESPERSET", false}, {"DIFFICULTYLEVEL", false}, {"AIDIFFICULTYLEVEL", false},
    {"WHICHTEAMSERVING", false}, {"NEXTTEAMTOSERVE", false}, {"ARCADEWINNINGTEAM", true},
    {"ARCADEWINNERPLAYER1", true}, {"ARCADEWINNERPLAYER2", true}, {"ARCADEWINNERPLAYER1CAPTION", false},
    {"ARCADEWINNERPLAYER2CAPTION", false}, {"AUDIOMODE", false}, {"SFXVOLUME", false}, {"MUSICVOLUME", false},
    {"SPEECHVOLUME", false}, {"CROWDVOLUME", false}, {"COMMENTARYVOLUME", false}, {"LANGUAGE", false},
    {"LANGUAGE_SELECT_DONE", false}, {"WIDESCREEN", false}, {"SCREENX", false}, {"SCREENY", false},
    {"GAMMA", false}, {"GAMEMODE", false}, {"ARCADEMODE", false}, {"ARCADEROUND", false},
    {"ARCADEHUMANPARTNER", false}, {"ARCADEPLAYERNAME1", true}, {"ARCADEPLAYERNAME2", true},
    {"ARCADEPLAYERNAME3", true}, {"ARCADEPLAYERNAME4", true}, {"COURTID", false}, {"COURTNAME", true},
    {"QUITCOURT", false}, {"CURRENTBYTEPOSITION", false}, {"TOTALBYTES", false}, {"DATE", true},
    {"MAINMENUNAME", true}, {"SKY", false}, {"GETKEY", false}, {"HITENTER", false}, {"CHOSENCOURT", false},
    {"COURTSELECTED", false}, {"DCCOUNTRY", false}, {"DCGAMEOVER", false}, {"DCHUMANWINNER", false},
    {"DCSAVETOURNAMENT", false}, {"DIALOGMODE", false}, {"ENDCRMENU", false}, {"ALTEREDSETTINGS", false},
    {"CONTROLCONFIG", false}, {"CONTROLVIBRATE", false},
};

TEST_F(MenuVariableTest, NamedVariablesAreReachableByName)
{
    // Fixes the number of entries, so adding or losing a name stops the build until the count is
    // changed on purpose.
    static_assert(sizeof s_NamedVariables / sizeof s_NamedVariables[0] == 55);
    std::string script;
    for (const auto &v : s_NamedVariables)
        script += std::string(v.m_String ? "STRING " : "INT ") + v.m_Name + "\n";
    ASSERT_TRUE(Load(script));
    int n = 0;
    for (const auto &v : s_NamedVariables) {
        SCOPED_TRACE(v.m_Name);
        // Each variable gets a value of its own, so a read cannot succeed on what was written to
        // the one before it.
        ++n;
        if (v.m_String) {
            std::string value = std::string("v") + std::to_string(n);
            m_Handler.SetVariableString(v.m_Name, value.c_str());
            EXPECT_EQ(m_Handler.GetVariableStringBuffer(v.m_Name), value);
        } else {
            m_Handler.SetVariableInt(v.m_Name, n);
            EXPECT_EQ(Int(v.m_Name), n);
        }
    }
    // Writes to an unknown name do not fail, they only trace, so this catches a lookup that missed
    // anywhere in the loop.
    EXPECT_FALSE(Contains("NOT FOUND"));
}

class MenuDefineTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        // Set after the base class has run its own SetUp, so this is the verbosity in force when
        // the test starts.
        gc_TraceSettings.m_Verbosity = 16;
    }
    void TearDown() override
    {
        // The defines live in one list outside the fixture. Without this, names from one test
        // would be found in the next and change its lookup order.
        DestroyDefineList();
        TraceCapture::TearDown();
    }
};

TEST_F(MenuDefineTest, MissingDefines)
{
    // The blank text is one space, not an empty string, and a null name gives the same.
    EXPECT_STREQ(GetDefineTextOrBlank("NEVER"), " ");
    EXPECT_STREQ(GetDefineTextOrBlank(nullptr), " ");
    // GetDefine answers a miss with a record that reads MISSING, and null only for a null name.
    // FindDefine returns null on a miss, so it is the one to use for testing whether a name
    // exists.
    CMenuDefine *missing = GetDefine("NEVER");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->GetText(), "MISSING");
    missing->SetText("changed");
    EXPECT_EQ(GetDefine("OTHER"), missing);  // one shared record, reset at every miss
    EXPECT_STREQ(missing->GetText(), "MISSING");
    EXPECT_EQ(FindDefine("NEVER"), nullptr);
    EXPECT_EQ(GetDefine(nullptr), nullptr);
}

TEST_F(MenuDefineTest, LookupOrderFollowsTheList)
{
    // A new define goes in directly behind the head, so the list here is A, a, B. The search
    // ignores case and starts at the head, so the oldest A wins over the newer one.
    CMenuDefine *firstA = CreateDefine("A", -1);
    CreateDefine("B", -1);
    CMenuDefine *secondA = CreateDefine("a", -1);
    EXPECT_EQ(GetDefine("A"), firstA);  // the head of the list
    DestroyDefineList();
    // With B at the head, both A records lie behind it and the newest is met first. The pointers
    // from the destroyed list are no longer valid, which is why both are assigned anew.
    CreateDefine("B", -1);
    firstA = CreateDefine("A", -1);
    secondA = CreateDefine("A", -1);
    EXPECT_EQ(GetDefine("a"), secondA);  // behind the head, newest first
    EXPECT_NE(firstA, secondA);
    EXPECT_EQ(FindDefine("AB"), nullptr);
}

TEST_F(MenuDefineTest, Capacities)
{
    // The capacity includes the terminator, so 8 leaves room for 7 characters.
    CMenuDefine *fixed = CreateDefine("F", 8);
    fixed->SetText("abc");
    const char *buffer = fixed->GetText();
    fixed->SetText("abcdefghij");
    EXPECT_EQ(fixed->GetText(), buffer);  // one buffer, reused
    EXPECT_STREQ(fixed->GetText(), "abcdefg");
    EXPECT_TRUE(Contains("SDEFINEFL F: text cut to 7 characters\n"));
    // A capacity of -1 sets no fixed size, so the longer text fits. A null text is ignored and the
    // old one stays.
    CMenuDefine *loose = CreateDefine("L", -1);
    loose->SetText("a");
    loose->SetText("longer text");
    EXPECT_STREQ(loose->GetText(), "longer text");
    loose->SetText(nullptr);
    EXPECT_STREQ(loose->GetText(), "longer text");
    CMenuDefine *huge = CreateDefine("H", 2000000000);
    EXPECT_EQ(huge->GetCapacity(), MENU_DEFINE_MAX_CAPACITY);
    EXPECT_TRUE(Contains("SDEFINEFL H: capacity 2000000000 cut to 4096\n"));
}

TEST_F(MenuVariableTest, ScriptDefines)
{
    ASSERT_TRUE(Load("SDEFINEFL NAME 6 \"Player name\"\nSDEFINEFL Z 0 zero\nSDEFINE T \"a\\nb\"\n"));
    // Capacity 6 leaves five characters and the terminator, giving "Playe". Capacity 0 does not
    // cut, so Z keeps its whole word, upper-cased because it was not quoted.
    EXPECT_STREQ(FindDefine("NAME")->GetText(), "Playe");
    EXPECT_EQ(FindDefine("NAME")->GetCapacity(), 6);
    EXPECT_STREQ(FindDefine("Z")->GetText(), "ZERO");
    EXPECT_STREQ(GetDefineTextOrBlank("t"), "a\nb");
}

}  // namespace
