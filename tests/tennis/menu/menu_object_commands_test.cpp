// Object commands, one table per group: each case runs one line for an object
// of a small page (or for the handler) and checks the state it leaves and the
// message it writes (or that it writes none).
#include "FakeMenuServices.h"
#include "FakeMenuWidgets.h"
#include "MenuCommand.h"
#include "MenuEffectState.h"
#include "MenuKeywords.h"
#include "MenuTestFixture.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

// The names overlap on purpose: SV holds "Q", which is also a page, and IV is both a variable and
// a page, so the rows can tell a name taken as written from a variable that is read. The order of
// the objects counts too, because an index such as T[1] steps on from T to U. HITENTER, KEYCLASH,
// KEYCLASHROW and the three Bind and Select objects are there for GETKEY to write to.
const char *const s_Page =
    "SDEFINE TITLE \"Main menu\"\nINT IV\nSET IV 7\nREAL RV\nSET RV 0.5\nSTRING SV\nSET SV \"Q\"\n"
    "INT HITENTER\nINT KEYCLASH\nINT KEYCLASHROW\n"
    "MENU P\n OBJECT TEXT T\n END\n OBJECT TEXT U\n END\n OBJECT TEXT CALLER\n END\n"
    " OBJECT TEXT MoveDownBind\n END\n OBJECT TEXT PlayerSelect\n END\n OBJECT TEXT MoveLeftBind\n END\nEND\n"
    "MENU Q\nEND\nMENU IV\nEND\nDIALOG D\nEND\n";

// The checks get the fixture by reference and run inside test classes derived from it. C++ refuses
// protected access through a base reference there, so whatever a check uses through that reference
// must be public.
class MenuObjectCommandsTest : public MenuTest {
public:
    CMenuScriptHandler &H() { return m_Handler; }

protected:
    // The page is loaded before GotoMenu, which needs P to exist. The captured lines are cleared
    // last, so a message found later comes from the command under test and not from loading or
    // entering the page.
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(Load(s_Page));
        m_Handler.SetSound(&m_Sound);
        m_Handler.SetBindings(&m_Bindings);
        m_Handler.SetHost(&m_Host);
        m_Handler.GotoMenu("P", 0, false, -1);
        Lines().clear();
    }

public:
    // Object goes through Page, and both look up by name on each call, so a check sees the page
    // that the latest SetUp loaded and not one from an earlier case.
    CMenuPage *Page() { return m_Handler.FindPage("P"); }
    CMenuComponent *Object(const char *name) { return Page()->FindObject(name); }
    // Runs "KEYWORD arguments" as a recorded command of the object.
    void Run(CMenuComponent *object, const std::string &line)
    {
        // A line without arguments has no blank: find then gives npos and substr takes the whole
        // line as the keyword.
        size_t space = line.find(' ');
        std::string keyword = line.substr(0, space);
        CMenuCommand command;
        // LookupKeyword matches upper case only, so the lines in the tables must spell their
        // keyword that way. An unknown one ends this call before anything is executed.
        command.SetToken(LookupKeyword(keyword.c_str()));
        ASSERT_GE(command.GetToken(), 0) << keyword;
        // The text keeps the blank in front of the arguments: "TEXT plain" is stored as " plain".
        command.SetText(space == std::string::npos ? "" : line.c_str() + space);
        ExecuteCommandNode(&command, object);
    }

    // A null m_Check is allowed for rows where only the message matters. m_ByHandler has a
    // default, so just the rows that run for the handler need to give it.
    struct Case {
        const char *m_Line;
        std::function<void(MenuObjectCommandsTest &)> m_Check;
        const char *m_Message;  // "" for none
        bool m_ByHandler = false;
    };
    // Each row starts from a freshly loaded page, so a row can change objects, variables or the
    // current page without affecting the next one.
    void RunCases(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.m_Line);
            // The framework has already run SetUp once before the test body and runs TearDown once
            // after it. Tearing down first keeps the pairs matched for each row, and the last
            // row's state is left standing for code that follows the table.
            TearDown();
            SetUp();
            Run(c.m_ByHandler ? static_cast<CMenuComponent *>(&m_Handler) : Object("CALLER"), c.m_Line);
            if (c.m_Check)
                c.m_Check(*this);
            // An expected message need only occur somewhere in the output. An empty one rules out
            // just the two error phrases, so the GOTOMENU IV row may still write other trace lines
            // and pass.
            if (c.m_Message[0] != '\0')
                EXPECT_TRUE(Contains(c.m_Message)) << Output();
            else
                EXPECT_FALSE(Contains("not found") || Contains("not in a menu")) << Output();
        }
    }

    // SetUp hands these fakes to the handler again but does not clear them, so recorded calls add
    // up over the rows of a table. The exact list expected by the QUIT row holds because no other
    // row there records a quit.
    FakeMenuSound m_Sound;
    FakeMenuBindings m_Bindings;
    FakeMenuHost m_Host;
};

using T = MenuObjectCommandsTest;

TEST_F(MenuObjectCommandsTest, OwnProperties)
{
    // The object is looked up inside the lambda because each row has its own freshly loaded
    // CALLER.
    auto caller = [](T &t) { return t.Object("CALLER"); };
    // The first rows fix how a TEXT argument is read: quotes keep its case, a bare word becomes
    // upper case, a define gives its text and a string variable is bound. Further down, texture
    // slots outside the range are pulled to its ends, 9 to 7 and -3 to 0, and an unknown effect
    // name leaves the object without an effect state.
    RunCases({
        {"TEXT \"Mixed\"", [&](T &t) { EXPECT_STREQ(caller(t)->GetText(), "Mixed"); }, ""},
        {"TEXT plain", [&](T &t) { EXPECT_STREQ(caller(t)->GetText(), "PLAIN"); }, ""},
        {"TEXT TITLE", [&](T &t) { EXPECT_STREQ(caller(t)->GetText(), "Main menu"); }, ""},
        {"TEXT SV",
         [&](T &t) {
             EXPECT_STREQ(caller(t)->GetText(), "Q");  // bound: shows the variable
             t.H().SetVariableString("SV", "changed");
             EXPECT_STREQ(caller(t)->GetText(), "changed");
             // The object holds no copy of its own, which is why the change to SV showed without a
             // second TEXT command.
             EXPECT_EQ(caller(t)->GetOwnText(), nullptr);
         },
         ""},
        {"POSITION 100 50 300 80",
         [&](T &t) {
             EXPECT_EQ(caller(t)->GetX(), 100.0f);
             EXPECT_EQ(caller(t)->GetY(), 50.0f);
             // POSITION takes two corners, so the width is 300 - 100 = 200 and the height 80 - 50
             // = 30. POSWH in the next row takes the width itself as its third number.
             EXPECT_EQ(caller(t)->GetWidth(), 200.0f);
             EXPECT_EQ(caller(t)->GetHeight(), 30.0f);
         },
         ""},
        {"POSWH 1 2 3 4", [&](T &t) { EXPECT_EQ(caller(t)->GetWidth(), 3.0f); }, ""},
        {"COLOR 300 0 0 128",
         [&](T &t) {
             // Colour values are kept in a byte: 300 - 256 = 44. One COLOR command sets all four
             // corners alike.
             for (int corner = 0; corner < 4; ++corner) {
                 EXPECT_EQ(caller(t)->GetRed(corner), 44);
                 EXPECT_EQ(caller(t)->GetAlpha(corner), 128);
             }
             // The alpha of the corners and the render alpha are separate values; COLOR leaves the
             // second at 1.
             EXPECT_EQ(caller(t)->GetRenderAlpha(), 1.0f);
         },
         ""},
        {"USETEXDICTIONARY 9", [&](T &t) { EXPECT_EQ(caller(t)->GetTexDictionarySlot(), 7); }, ""},
        {"USETEXDICTIONARY -3", [&](T &t) { EXPECT_EQ(caller(t)->GetTexDictionarySlot(), 0); }, ""},
        {"EFFECTON SLIDELEFT 5 258",
         [&](T &t) {
             CMenuEffectState *state = caller(t)->GetEffectOnState();
             ASSERT_NE(state, nullptr);
             EXPECT_EQ(state->GetEffectKind(), MENU_EFFECT_SLIDE);
             EXPECT_EQ(state->GetDelay(), 5);
             // 258 - 256 = 2. The commands that name their object do not cut the step like this,
             // as a later test shows.
             EXPECT_EQ(state->GetStep(), 2);  // a byte
         },
         ""},
        {"EFFECTON NOSUCH 1 1", [&](T &t) { EXPECT_EQ(caller(t)->GetEffectOnState(), nullptr); }, ""},
        {"NOTVISIBLE", [&](T &t) { EXPECT_FALSE(caller(t)->IsVisible()); }, ""},
        {"HISELON", [&](T &t) { EXPECT_EQ(caller(t)->GetFlags() & 3, 3); }, ""},
        {"DISABLED", [&](T &t) { EXPECT_EQ(caller(t)->GetFlags() & MENU_FLAG_ENABLED, 0); }, ""},
    });
}

TEST_F(MenuObjectCommandsTest, CenteredPositionCentresTheText)
{
    // The text is set before POSITION because its width enters the result, and CENTERED is already
    // on when POSITION runs. Without CENTERED the same four numbers give a width of 200 and a
    // height of 30; with it the fourth number is the height as it stands.
    CMenuComponent *caller = Object("CALLER");
    Run(caller, "TEXT \"ten chars!\"");  // 60 units in the fake host's fonts
    Run(caller, "CENTERED");
    Run(caller, "POSITION 100 50 300 80");
    EXPECT_EQ(caller->GetWidth(), 120.0f);  // 300 / 2 - 60 / 2
    EXPECT_EQ(caller->GetHeight(), 80.0f);
}

// The command runs for CALLER but changes T, so these rows also cover finding an object by name on
// the caller's page. T[1] is the object after T, which is U, while T[9] runs past the last object
// and is reported like an unknown name.
TEST_F(MenuObjectCommandsTest, NamedObjects)
{
    auto target = [](T &t) { return t.Object("T"); };
    // Missing objects are not treated alike, and the rows pin the difference: SETTEXT, SETALPHA
    // and ACTIVATE write a message, SETPOSITION and CALL stay silent. SETIMAGE reads a string
    // variable but takes the name of an integer variable as the image name. A delay set on an
    // object without an effect creates no state. The last three rows run for the handler, which
    // lies in no page, so even the existing T cannot be found.
    RunCases({
        {"SETTEXT T IV", [&](T &t) { EXPECT_STREQ(target(t)->GetText(), "7"); }, ""},
        {"SETTEXT T RV", [&](T &t) { EXPECT_STREQ(target(t)->GetText(), "0.500000"); }, ""},
        {"SETTEXT T \"quoted\"", [&](T &t) { EXPECT_STREQ(target(t)->GetText(), "quoted"); }, ""},
        {"SETTEXT T TITLE", [&](T &t) { EXPECT_STREQ(target(t)->GetText(), "Main menu"); }, ""},
        {"SETTEXT NOBODY x", nullptr, "  (SETTEXT) Object NOBODY not found\n"},
        {"SETTEXT T[9] x", nullptr, "  (SETTEXT) Object T[9] not found\n"},
        {"SETTEXT T[1] x", [&](T &t) { EXPECT_STREQ(t.Object("U")->GetText(), "X"); }, ""},
        {"SETPOSITION NOBODY 1 2", nullptr, ""},
        {"SETPOSITION T 12 34", [&](T &t) { EXPECT_EQ(target(t)->GetRenderX(), 12.0f); }, ""},
        {"SETCOLOR T 300 1 2 3",
         [&](T &t) {
             // The four numbers are red, green, blue and alpha: 300 wraps to 44 in a byte, and
             // alpha is the last one, 3. Looking at two different corners shows that the command
             // is not limited to the first.
             EXPECT_EQ(target(t)->GetRed(2), 44);
             EXPECT_EQ(target(t)->GetAlpha(3), 3);
         },
         ""},
        {"SETALPHA NOBODY 1", nullptr, "  (SETALPHA) Object NOBODY not found\n"},
        {"SETRENDERALPHA T 0.25", [&](T &t) { EXPECT_EQ(target(t)->GetRenderAlpha(), 0.25f); }, ""},
        {"SETWIDTH T -5", [&](T &t) { EXPECT_EQ(target(t)->GetWidth(), 0.0f); }, ""},
        {"SETIMAGE T SV", [&](T &t) { EXPECT_STREQ(target(t)->GetImageName(), "Q"); }, ""},
        {"SETIMAGE T IV", [&](T &t) { EXPECT_STREQ(target(t)->GetImageName(), "IV"); }, ""},
        {"SETWOBBLE T \"up\"", [&](T &t) { EXPECT_EQ(target(t)->GetWobbleDirection(), 0); }, ""},
        {"SETWOBBLE T UP", [&](T &t) { EXPECT_EQ(target(t)->GetWobbleDirection(), MENU_WOBBLE_UP); }, ""},
        {"SETNOTVISIBLE T", [&](T &t) { EXPECT_FALSE(target(t)->IsVisible()); }, ""},
        {"SETNOTVISIBLE NOBODY", nullptr, "  (SETNOTVISIBLE) Object NOBODY not found\n"},
        {"SETDISABLED T", [&](T &t) { EXPECT_EQ(target(t)->GetFlags() & MENU_FLAG_ENABLED, 0); }, ""},
        {"SETEFFECTON T FADEIN", [&](T &t) { EXPECT_NE(target(t)->GetEffectOnState(), nullptr); }, ""},
        {"SETEFFECTOFF T NOSUCH", [&](T &t) { EXPECT_EQ(target(t)->GetEffectOffState(), nullptr); }, ""},
        {"SETEFFECTONDELAY T 300", [&](T &t) { EXPECT_EQ(target(t)->GetEffectOnState(), nullptr); }, ""},
        {"ACTIVATE T", [&](T &t) { EXPECT_EQ(t.Page()->GetActiveChild(), target(t)); }, ""},
        {"ACTIVATE NOBODY", nullptr, "  (ACTIVATE) Object NOBODY not found\n"},
        {"CALL T 3", nullptr, ""},
        {"CALL NOBODY 3", nullptr, ""},
        {"SETVISIBLE T", nullptr, "  (SETVISIBLE) OBJECT not in a menu container\n", true},
        {"SETTEXT T x", nullptr, "  (SETTEXT) OBJECT not in a menu page\n", true},
        {"CALL T 1", nullptr, "", true},
    });
}

TEST_F(MenuObjectCommandsTest, EffectDelaysAndStepsOfNamedObjectsAreNotCut)
{
    CMenuComponent *caller = Object("CALLER");
    // The effect must come first, since the delay command alone leaves an object without a state
    // as it is.
    Run(caller, "SETEFFECTON T SLIDEUP");
    Run(caller, "SETEFFECTONDELAY T 300");
    Run(caller, "SETEFFECTONSPEED T 260");
    CMenuEffectState *state = Object("T")->GetEffectOnState();
    ASSERT_NE(state, nullptr);
    // Both numbers are above 255 so that a cut to a byte would show: 300 would become 44 and 260
    // would become 4.
    EXPECT_EQ(state->GetDelay(), 300);
    EXPECT_EQ(state->GetStep(), 260);
}

TEST_F(MenuObjectCommandsTest, PageFlow)
{
    // GOTOMENU SV follows the string variable to page Q, but GOTOMENU IV goes to the page called
    // IV and not to one named after the value 7.
    RunCases({
        {"GOTOMENU SV", [](T &t) { EXPECT_STREQ(t.H().GetCurrentPageName(), "Q"); }, "GOTOMENU Q\n"},
        {"GOTOMENU IV", [](T &t) { EXPECT_STREQ(t.H().GetCurrentPageName(), "IV"); }, ""},
        {"SHOWDIALOG D 5 6",
         [](T &t) {
             // The page that holds the caller keeps the shown dialog, while the position given in
             // the command goes to the dialog itself.
             EXPECT_EQ(t.Page()->GetShownDialog(), t.H().FindDialog("D"));
             EXPECT_EQ(t.H().FindDialog("D")->GetX(), 5.0f);
         },
         "SHOW DIALOG D\n"},
        {"ENDDIALOG 4", [](T &t) { EXPECT_EQ(t.H().GetDialogReturnCode(), 4); }, ""},
        {"ENDMENU 2",
         [](T &t) {
             EXPECT_TRUE(t.H().IsMenuFinished(true));
             EXPECT_EQ(t.H().GetEndCode(), 2);
         },
         ""},
        {"QUIT", [](T &t) { EXPECT_EQ(t.m_Host.m_Quits, std::vector<int>{0}); }, ""},
        {"GETDIALOGRETURNCODE NOPE", nullptr, "ERROR: (GETDIALOGRETURNCODE) Variable 'NOPE' not found\n"},
    });
    // The fixture still stands as the last row left it, and that row merely failed to find a
    // variable, so P and CALLER can be used directly. The integer code 9 has to arrive in a real
    // variable as 9.0.
    Run(Object("CALLER"), "ENDDIALOG 9");
    Run(Object("CALLER"), "GETDIALOGRETURNCODE RV");
    float value = 0.0f;
    m_Handler.FindVariable("RV")->GetReal(&value);
    EXPECT_EQ(value, 9.0f);
}

TEST_F(MenuObjectCommandsTest, PreviousAndNextPages)
{
    // PREVIOUSMENU and NEXTMENU take their target from the page that holds the caller, so both
    // names are set on P before either command runs.
    Page()->SetPreviousPageName("Q");
    Page()->SetNextPageName("IV");
    // The argument plays no part: the page reached is the stored Q.
    Run(Object("CALLER"), "PREVIOUSMENU x");
    EXPECT_STREQ(m_Handler.GetCurrentPageName(), "Q");
    m_Handler.GotoMenu("P", 0, true, -1);
    Run(Object("CALLER"), "NEXTMENU");
    EXPECT_STREQ(m_Handler.GetCurrentPageName(), "IV");
    Run(&m_Handler, "NEXTMENU");  // no container: nothing
    EXPECT_STREQ(m_Handler.GetCurrentPageName(), "IV");
}

TEST_F(MenuObjectCommandsTest, HandlerStatementsForPagesAndPads)
{
    // The lower-case p still finds page P, and a page name may be given bare or in quotes.
    Run(Object("CALLER"), "SETMENUPREVIOUS p Q");
    Run(Object("CALLER"), "SETMENUNEXT P \"IV\"");
    Run(Object("CALLER"), "SETMENUNEXT NOPAGE Q");  // nothing
    // Checked after the NOPAGE line, so these also show that an unknown page name did not spill
    // its Q into the links of P.
    EXPECT_STREQ(Page()->GetPreviousPageName(), "Q");
    EXPECT_STREQ(Page()->GetNextPageName(), "IV");
    Run(Object("CALLER"), "DISABLEMENUPAD");
    EXPECT_FALSE(m_Handler.ArePadsEnabled());
    EXPECT_TRUE(Contains("Disabling Pads!"));
    Run(Object("CALLER"), "ENABLEMENUPAD");
    EXPECT_TRUE(m_Handler.ArePadsEnabled());
}

TEST_F(MenuObjectCommandsTest, Sound)
{
    struct Case {
        const char *m_Line;
        std::vector<std::string> m_Calls;
        // -1 stands for nothing playing, and a row overrides it to make the fake report a busy
        // channel.
        int m_Playing = -1;
    };
    // SFX plays even while channel 0 is busy, but SFX2, which plays on channel 1, is dropped when
    // that channel is busy. SFXQ puts its second argument where the others pass -1. PLAYCROWD 0
    // stops through the music call, whereas commentary has a stop call of its own.
    const Case cases[] = {
        {"SFX 5", {"PlaySfx 5 0 -1"}},
        {"SFX 5", {"PlaySfx 5 0 -1"}, 0},
        {"SFX2 6", {"PlaySfx 6 1 -1"}},
        {"SFX2 6", {}, 1},
        {"SFXQ 3 22050", {"PlaySfx 3 0 22050"}},
        {"PLAYMUSIC 0", {"PlayMusic 18"}},
        {"STOPMUSIC", {"StopMusic"}},
        {"PLAYCROWD 1", {"StartCrowdStream 3 -1"}},
        {"PLAYCROWD 0", {"StopMusic"}},
        {"PLAYCOMMENTARY 1", {"PlayCommentaryStream 0 -1 31 63"}},
        {"PLAYCOMMENTARY 0", {"StopCommentaryStream"}},
        // The handler's own, from an object's event list.
        {"PAUSESOUND", {"PauseAll"}},
        {"RESUMESOUND", {"ResumeAll"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Line);
        // All rows share one page and one fake, so the record is emptied before each; the
        // comparison is with the complete list of calls.
        m_Sound.m_Calls.clear();
        m_Sound.m_PlayingChannel = c.m_Playing;
        Run(Object("CALLER"), c.m_Line);
        EXPECT_EQ(m_Sound.m_Calls, c.m_Calls);
    }
    m_Sound.m_Calls.clear();
    Run(Object("CALLER"), "PLAYSPEECH");
    // Fatal on purpose: the next check reads element 0, which must not happen on an empty list.
    ASSERT_EQ(m_Sound.m_Calls.size(), 1u);
    // The command may pick either of two samples, 11 or 12, so both are accepted; the other
    // numbers are fixed.
    EXPECT_TRUE(m_Sound.m_Calls[0] == "PlaySampleDelayed 11 0 -1 -1 -2 -1" ||
                m_Sound.m_Calls[0] == "PlaySampleDelayed 12 0 -1 -1 -2 -1")
        << m_Sound.m_Calls[0];
    m_Handler.SetSound(nullptr);
    Run(Object("CALLER"), "SFX 1");  // no sound manager: silent
}

TEST_F(MenuObjectCommandsTest, PlayAndScreenSettingsGoToTheHost)
{
    struct Case {
        const char *m_Line;
        const char *m_Call;
    };
    // WIDESCREEN turns a nonzero argument into 1, so 2 reaches the host as 1. The screen position
    // keeps its sign.
    const Case cases[] = {{"SKIPTOGAME", "SkipToGame"},
                          {"WIDESCREEN 2", "SetWidescreen 1"},
                          {"WIDESCREEN 0", "SetWidescreen 0"},
                          {"SCREENPOS -4 7", "SetScreenPosition -4 7"},
                          {"GAMMA 40", "SetGamma 40"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Line);
        m_Host.m_Calls.clear();
        Run(Object("CALLER"), c.m_Line);
        EXPECT_EQ(m_Host.m_Calls, std::vector<std::string>{c.m_Call});
    }
}

TEST_F(MenuObjectCommandsTest, PadsIntoVariables)
{
    m_Bindings.m_Joysticks = 1;
    struct Case {
        const char *m_Line;
        int m_Value;
    };
    const Case cases[] = {{"GETPADPRESSURELEFT IV", 255}, {"GETPADPRESSURERIGHT IV", 255},
                          {"GETPADPRESSUREUP IV", 0},     {"GETPADPRESSUREDOWN IV", 0},
                          {"GETTOTALPADS IV", 3},         {"GETPADID IV", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Line);
        // -9 is no expected result, so a row that expects 0 passes only if the command really
        // wrote the variable.
        m_Handler.SetVariableInt("IV", -9);
        Run(Object("CALLER"), c.m_Line);
        EXPECT_EQ(Int("IV"), c.m_Value);
    }
    Run(Object("CALLER"), "GETPADID NOPE");
    EXPECT_TRUE(Contains("ERROR: (GETPADID) Variable 'NOPE' not found\n"));
    Run(Object("CALLER"), "PADDEBOUNCE 4");
    EXPECT_EQ(m_Handler.GetPadDebounce(), 4);
}

TEST_F(MenuObjectCommandsTest, GetKeyCapturesBindings)
{
    CMenuComponent *caller = Object("CALLER");
    m_Handler.SetVariableInt("HITENTER", 0);
    // Without a pressed key the command returns with HITENTER and the row's text untouched, so a
    // script can tell waiting (0) from done (-1).
    Run(caller, "GETKEY 3");  // nothing pressed
    EXPECT_EQ(Int("HITENTER"), 0);
    EXPECT_EQ(Object("MoveDownBind")->GetText(), nullptr);
    m_Bindings.m_Pressed = "Cursor Down";
    Run(caller, "GETKEY 3");
    EXPECT_EQ(Int("HITENTER"), -1);
    EXPECT_STREQ(Object("MoveDownBind")->GetText(), "Cursor Down");
    // 257 selects a player and does not bind a key: PlayerSelect changes to "Player 2".
    Run(caller, "GETKEY 257");
    EXPECT_STREQ(Object("PlayerSelect")->GetText(), "Player 2");
    // -1 shows the current bindings again, replacing the "Cursor Down" written by the capture. The
    // digit after C is the control, so MoveDownBind shows control 3, the number used to capture it
    // above.
    Run(caller, "GETKEY -1");
    EXPECT_STREQ(Object("MoveLeftBind")->GetText(), "S2C0");
    EXPECT_STREQ(Object("MoveDownBind")->GetText(), "S2C3");
    // A number no control has captures nothing, and a page waiting for its key
    // hears at once that none will come: it never waits for ever.
    size_t captures = m_Bindings.m_Captures.size();
    for (const char *line : {"GETKEY 9", "GETKEY 255", "GETKEY 260", "GETKEY -2"}) {
        SCOPED_TRACE(line);
        Lines().clear();
        // Set back to 0 for each line, so the -1 below must come from this command.
        m_Handler.SetVariableInt("HITENTER", 0);
        Run(caller, line);
        EXPECT_TRUE(Contains("no such control, no key is awaited"));
        EXPECT_EQ(Int("HITENTER"), -1);
        EXPECT_STREQ(Object("MoveDownBind")->GetText(), "S2C3");
    }
    // The refusals must not have reached the bindings at all: the number of captures is the same
    // as before the four lines.
    EXPECT_EQ(m_Bindings.m_Captures.size(), captures);
}

// A shared input: a capture names the other control (its number + 1, pause
// 10) for the row just bound (KEYCLASHROW 0); showing the set names the first
// row that shares an earlier row's input or the pause control's, and that control.
TEST_F(MenuObjectCommandsTest, GetKeyNamesTheControlThatSharesTheInput)
{
    const struct {
        const char *m_Name;
        // Sharing is mutual, so each pair is listed in both directions.
        std::vector<std::pair<int, int>> m_Shared; // control, the control sharing its input
        const char *m_Line;
        // Both count from 1, and 0 means none. With control 0 and control 1 on one key, row 1 is
        // passed over because its partner comes later; row 2 shares with the earlier control 0,
        // which gives clash 0 + 1 = 1 and row 1 + 1 = 2. In the fourth case control 2 is passed
        // over in the same way, and control 4 on pause's key gives clash 10 and row 5.
        int m_Clash, m_Row;
    } cases[] = {
        {"nothing shared", {}, "GETKEY -1", 0, 0},
        {"right on left's key", {{0, 1}, {1, 0}}, "GETKEY -1", 1, 2},
        {"lob on pause's key", {{5, 9}, {9, 5}}, "GETKEY -1", 10, 6},
        {"the first row that shares", {{2, 7}, {7, 2}, {4, 9}, {9, 4}}, "GETKEY -1", 10, 5},
        {"lob just bound to pause's key", {{5, 9}, {9, 5}}, "GETKEY 5", 10, 0},
        {"camera just bound to shot's key", {{8, 4}, {4, 8}}, "GETKEY 8", 5, 0},
    };
    m_Bindings.m_Pressed = "Key";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Name);
        // -1 marks a control that shares with none. The whole table is reset so that pairs from
        // the previous case do not linger.
        for (int &sharing : m_Bindings.m_Sharing)
            sharing = -1;
        for (const auto &[control, other] : c.m_Shared)
            m_Bindings.m_Sharing[control] = other;
        // Neither variable may keep -9: where nothing is shared the command has to write 0 into
        // both.
        m_Handler.SetVariableInt("KEYCLASH", -9);
        m_Handler.SetVariableInt("KEYCLASHROW", -9);
        Run(Object("CALLER"), c.m_Line);
        EXPECT_EQ(Int("KEYCLASH"), c.m_Clash);
        EXPECT_EQ(Int("KEYCLASHROW"), c.m_Row);
    }
}

// Widget commands reach lists, teletypes and models through their widget
// queries; aimed at a plain object they change nothing.
TEST_F(MenuObjectCommandsTest, WidgetCommands)
{
    auto *list = new FakeMenuListObject();
    auto *teletype = new FakeTeletypeObject();
    auto *model = new FakeModelObject();
    list->SetName("LIST");
    teletype->SetName("TT");
    model->SetName("MODEL");
    Page()->AddChild(list);
    Page()->AddChild(teletype);
    Page()->AddChild(model);
    // m_Widget is the one whose record is compared. For a row aimed at T it names the widget that
    // must not be reached, so its list is empty.
    struct Case {
        const char *m_Line;
        FakeWidgetCalls *m_Widget;
        std::vector<std::string> m_Calls;
        int m_IV;  // IV afterwards (7 unchanged)
        const char *m_Message;
    };
    // Item numbers the list cannot have are stopped before the widget: enabling item 48 makes no
    // call, and asking about item 60 writes 0 over the 7 in IV. A getter aimed at T, which is no
    // list, leaves IV alone.
    const Case cases[] = {
        {"MENULISTOPEN LIST 1 2", list, {"Open 1 2"}, 7, ""},
        {"MENULISTCLOSE LIST 3 4", list, {"Close 3 4"}, 7, ""},
        {"MENULISTSETSELECTION LIST 6", list, {"SetSelection 6"}, 7, ""},
        {"MENULISTGETSELECTION LIST IV", list, {}, 5, ""},
        {"MENULISTENABLEITEM LIST 48 1", list, {}, 7, ""},
        {"MENULISTENABLEITEM LIST 3 1", list, {"EnableItem 3 1"}, 7, ""},
        {"MENULISTGETENABLED LIST 2 IV", list, {}, 1, ""},
        {"MENULISTGETENABLED LIST 60 IV", list, {}, 0, ""},
        {"MENULISTGETSELECTION LIST NOPE", list, {}, 7, "ERROR: (MENULIST_GETSELECTION) Variable 'NOPE' not found"},
        {"MENULISTGETSELECTION T IV", list, {}, 7, ""},  // not a list: nothing
        {"RESTARTTT TT", teletype, {"Restart"}, 7, ""},
        {"SETTTLETTERDELAY TT 4", teletype, {"TTLETTERDELAY  4"}, 7, ""},
        {"HASTTENDED TT IV", teletype, {}, 1, ""},
        {"RESTARTTT T", teletype, {}, 7, ""},
        {"SETSCALE3D MODEL 1 2 3", model, {"SetScale 1 2 3"}, 7, ""},
        {"SETSCALE3D T 1 2 3", model, {}, 7, ""},  // a flat object: nothing
        {"SETSCALE3D NOBODY 1 2 3", model, {}, 7, "  (SETSCALE3D) Object NOBODY not found"},
        {"SETROTATION3D MODEL 4 5 6", model, {"SetRotation 4 5 6"}, 7, ""},
        {"SETMORPHSPEED MODEL 0.5", model, {"SetMorphSpeed 0.5"}, 7, ""},
        {"RESETMORPH MODEL", model, {"ResetMorph"}, 7, ""},
        {"RESETMORPH NOBODY", model, {}, 7, "  (RESETMORPH) Object NOBODY not found"},
        {"ENVDIRECTIONLINK MODEL T", model, {"SetEnvironmentLink T"}, 7, ""},
        {"LIGHTDIRECTIONLINK MODEL U", model, {"SetLightLink U"}, 7, ""},
        {"LIGHTDIRECTIONLINK MODEL NOBODY", model, {}, 7, ""},
        {"SETENVIROMENTMAP MODEL 1 2", model, {}, 7, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Line);
        list->m_Calls.clear();
        teletype->m_Calls.clear();
        model->m_Calls.clear();
        m_Handler.SetVariableInt("IV", 7);
        Lines().clear();
        Run(Object("CALLER"), c.m_Line);
        EXPECT_EQ(c.m_Widget->m_Calls, c.m_Calls);
        EXPECT_EQ(Int("IV"), c.m_IV);
        // Unlike RunCases, an empty message here checks nothing about the output.
        if (c.m_Message[0] != '\0') {
            EXPECT_TRUE(Contains(c.m_Message)) << Output();
        }
    }
    Lines().clear();
    Run(&m_Handler, "SETPOSITION3D MODEL 1 2 3");
    EXPECT_TRUE(Contains("  (SETPOSITION3D) OBJECT not in a menu container"));
    // The message carries the name ENVVECTORLINK, not the keyword from the script.
    Run(&m_Handler, "ENVDIRECTIONLINK MODEL T");
    EXPECT_TRUE(Contains("  (ENVVECTORLINK) OBJECT not in a menu container"));
    Run(Object("CALLER"), "SETPOSITION3D MODEL 8 9 1");
    // The 3D position lands in the component's own position, so it is read there and not from the
    // recorded calls.
    EXPECT_EQ(model->GetX(), 8.0f);
}

}  // namespace
