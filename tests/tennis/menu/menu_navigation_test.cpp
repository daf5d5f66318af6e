// Page flow through the script runner: switches with their exit and entry
// effects, the reset flag, a switch made from an exit list, the end of the
// flow, keyboard events to the focused object, and the fixed step.
#include "FakeMenuServices.h"
#include "MenuDialog.h"
#include "MenuImage.h"
#include "MenuInput.h"
#include "MenuScriptRunner.h"

#include <gtest/gtest.h>

namespace {

// Page A slides its item out on exit; page B fades its item in.
const char *const s_TwoPages =
    "MENU A\n OBJECT TEXT ITEMA\n  EFFECTOFF SLIDELEFT 0 1\n END\n"
    " ONMENUENTER\n  PRINTF enterA\n  ACTIVATE ITEMA\n END\n ONMENUVISIBLE\n  PRINTF visibleA\n END\n"
    " ONMENUEXIT\n  PRINTF exitA\n END\nEND\n"
    "MENU B\n OBJECT TEXT ITEMB\n  EFFECTON FADEIN 0 1\n END\n"
    " ONMENUENTER\n  PRINTF enterB\n END\n ONMENUVISIBLE\n  PRINTF visibleB\n END\n"
    " ONMENUEXIT\n  PRINTF exitB\n END\nEND\n";

TEST(MenuNavigationTest, SwitchPlaysTheExitEffectBeforeTheNewPageIsVisible)
{
    MenuScriptRunner runner;
    ASSERT_TRUE(runner.LoadText(s_TwoPages));
    ASSERT_TRUE(runner.Goto("A"));
    runner.Frame();
    // A has no entry effect, so its enter and visible lists both run by the end of the first
    // frame.
    EXPECT_EQ(runner.Events(), "ENTERA VISIBLEA");
    EXPECT_EQ(runner.Focused(), "ITEMA");
    ASSERT_TRUE(runner.Goto("B"));
    // Goto runs the exit list of the old page and the enter list of the new one at once, before
    // any frame. Events() empties the log as it is read, so each check covers what happened since
    // the one before.
    EXPECT_EQ(runner.Events(), "EXITA ENTERB");
    EXPECT_EQ(runner.Current(), "B");
    EXPECT_EQ(runner.Leaving(), "A");
    int frames = 0;
    // The bound of 200 turns a page that never leaves into a failure of the checks below rather
    // than an endless loop.
    while (runner.Leaving() == "A" && frames < 200) {
        runner.Frame();
        ++frames;
        if (runner.Leaving() == "A") {
            EXPECT_EQ(runner.Events(), "");  // no visible list while A leaves
        }
    }
    // Together the two checks accept 56 to 61 frames for the slide.
    EXPECT_GT(frames, 55);
    EXPECT_LT(frames, 62);
    EXPECT_EQ(runner.Events(), "VISIBLEB");  // in the frame A stopped leaving
    // The item stays where the slide ended; leaving does not put it back to its starting offset.
    EXPECT_EQ(runner.Handler().FindPage("A")->FindObject("ITEMA")->GetOffsetX(), -650.0f);
    runner.Frames(5);
    EXPECT_EQ(runner.Events(), "");  // once
}

TEST(MenuNavigationTest, ResetDropsThePagesWithoutExit)
{
    MenuScriptRunner runner;
    ASSERT_TRUE(runner.LoadText(s_TwoPages));
    runner.Goto("A");
    runner.Frame();
    runner.Events();
    // With the reset flag A goes at once: its exit list does not run and it does not become the
    // leaving page, so there is no effect to wait for.
    ASSERT_TRUE(runner.Goto("B", true));
    EXPECT_EQ(runner.Events(), "ENTERB");
    EXPECT_EQ(runner.Leaving(), "");
}

TEST(MenuNavigationTest, MissingPageEndsTheFlow)
{
    MenuScriptRunner runner;
    ASSERT_TRUE(runner.LoadText(s_TwoPages));
    runner.Goto("A");
    runner.Frame();
    EXPECT_FALSE(runner.Handler().IsMenuFinished(false));
    // Going to an unknown page with the reset flag still returns true. It leaves no current page,
    // which finishes the menu with the end code -1.
    EXPECT_TRUE(runner.Goto("NOWHERE", true));
    EXPECT_EQ(runner.Current(), "");
    EXPECT_TRUE(runner.Handler().IsMenuFinished(false));
    EXPECT_EQ(runner.Handler().GetEndCode(), -1);
    EXPECT_TRUE(runner.Handler().Update(MENU_STEP));  // nothing left to update
}

TEST(MenuNavigationTest, EndMenuExitsThePageAndFinishesWhenItHasLeft)
{
    MenuScriptRunner runner;
    ASSERT_TRUE(runner.LoadText(s_TwoPages));
    runner.Goto("A");
    runner.Frame();
    runner.Events();
    runner.Handler().EndMenu(3);
    // The two arguments differ while the page is on its way out: with true the menu counts as
    // finished as soon as EndMenu is called, with false not until A has left.
    EXPECT_TRUE(runner.Handler().IsMenuFinished(true));
    EXPECT_FALSE(runner.Handler().IsMenuFinished(false));
    // EndMenu itself ran no list; the exit list comes with the next frame, which also turns A from
    // the current into the leaving page.
    runner.Frame();
    EXPECT_EQ(runner.Events(), "EXITA");
    EXPECT_EQ(runner.Current(), "");
    EXPECT_EQ(runner.Leaving(), "A");
    // More frames than the slide needs, which is at most 61 by the first test.
    runner.Frames(70);
    EXPECT_TRUE(runner.Handler().IsMenuFinished(false));
    EXPECT_FALSE(runner.Handler().IsMenuActive());
}

// The exit list of the page being left switches again.
TEST(MenuNavigationTest, SwitchFromAnExitList)
{
    struct Case {
        const char *m_Inner;     // page the exit list of A goes to
        const char *m_Events;    // during GotoMenu(B)
        const char *m_Leaving;   // afterwards
    };
    // The inner switch completes while the outer one is still in the exit list of A. With C, C is
    // entered, then left again as B is entered, so C is the page leaving. With A, A is entered
    // anew but its exit list does not run a second time. An unknown inner page changes nothing,
    // and A leaves as usual.
    const Case cases[] = {
        {"C", "EXITA ENTERC ENTERB", "C"},
        // The outer target itself: entered once, never leaving.
        {"B", "EXITA ENTERB", ""},
        {"A", "EXITA ENTERA ENTERB", "A"},
        {"NOWHERE", "EXITA ENTERB", "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Inner);
        MenuScriptRunner runner;
        ASSERT_TRUE(runner.LoadText(std::string("MENU A\n OBJECT TEXT X\n  EFFECTOFF FADEOUT 0 1\n END\n"
                                                " ONMENUENTER\n  PRINTF enterA\n END\n"
                                                " ONMENUEXIT\n  PRINTF exitA\n  GOTOMENU ") +
                                    c.m_Inner +
                                    "\n END\nEND\n"
                                    "MENU B\n ONMENUENTER\n  PRINTF enterB\n END\nEND\n"
                                    "MENU C\n OBJECT TEXT Y\n  EFFECTOFF FADEOUT 0 1\n END\n"
                                    " ONMENUENTER\n  PRINTF enterC\n END\nEND\n"));
        runner.Goto("A");
        runner.Frame();
        runner.Events();
        ASSERT_TRUE(runner.Goto("B"));
        EXPECT_EQ(runner.Events(), c.m_Events);
        EXPECT_EQ(runner.Current(), "B");
        EXPECT_EQ(runner.Leaving(), c.m_Leaving);
        // Long enough for the fade of the leaving page to finish, after which B must still be the
        // current one.
        runner.Frames(80);
        EXPECT_EQ(runner.Leaving(), "");
        EXPECT_EQ(runner.Current(), "B");
    }
}

TEST(MenuNavigationTest, KeysOfOneFrame)
{
    struct Case {
        int m_Mask;
        const char *m_Events;
    };
    // Up wins over down and left over right, so at most one of each pair is sent. The order within
    // a frame is vertical, select, then horizontal. Escape runs the page's cancel list and then
    // circle, and with it held F1 sends no square.
    const Case cases[] = {
        {MENU_KEY_UP | MENU_KEY_ENTER, "UP SELECT"},
        {MENU_KEY_LEFT | MENU_KEY_RIGHT, "LEFT"},
        {MENU_KEY_UP | MENU_KEY_DOWN, "UP"},
        {MENU_KEY_DOWN | MENU_KEY_SPACE | MENU_KEY_RIGHT, "DOWN SELECT RIGHT"},
        {MENU_KEY_ESCAPE | MENU_KEY_F1, "PAGECANCEL CIRCLE"},
        {MENU_KEY_F1, "SQUARE"},
        {MENU_KEY_TAB, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Mask);
        // A new runner for each case, since GETKEY is set at the end of the body and would silence
        // the next case.
        MenuScriptRunner runner;
        ASSERT_TRUE(runner.LoadText(
            "INT GETKEY\nMENU P\n OBJECT TEXT O\n  TEXT \"Start\"\n"
            "  ONUP\n   PRINTF up\n  END\n  ONDOWN\n   PRINTF down\n  END\n  ONLEFT\n   PRINTF left\n  END\n"
            "  ONRIGHT\n   PRINTF right\n  END\n  ONSELECT\n   PRINTF select\n  END\n"
            "  ONCIRCLE\n   PRINTF circle\n  END\n  ONSQUARE\n   PRINTF square\n  END\n END\n"
            " ONMENUENTER\n  ACTIVATE O\n END\n ONMENUCNTRLCANCEL\n  PRINTF pagecancel\n END\nEND\n"));
        runner.Goto("P");
        runner.Frame();
        runner.Events();
        runner.Frame(c.m_Mask);
        // Holds for F1 alone, not for the case that joins it with Escape, where no square is sent.
        if (c.m_Mask == MENU_KEY_F1) {
            EXPECT_TRUE(runner.TraceContains("object name: O text: Start, event: f1 - action: object->onsquare"));
        }
        EXPECT_EQ(runner.Events(), c.m_Events);
        // A screen capturing a key takes them all.
        runner.Handler().SetVariableInt("GETKEY", 1);
        // The same keys as before now give nothing, and for Escape this includes the page's own
        // cancel list.
        runner.Frame(c.m_Mask);
        EXPECT_EQ(runner.Events(), "");
    }
}

TEST(MenuNavigationTest, EscapeWithADialogCancelsItThenCircles)
{
    MenuScriptRunner runner;
    ASSERT_TRUE(runner.LoadText(
        "MENU P\n OBJECT TEXT O\n END\n ONMENUENTER\n  ACTIVATE O\n END\n"
        " ONMENUCNTRLCANCEL\n  PRINTF pagecancel\n END\nEND\n"
        "DIALOG D\n OBJECT TEXT YES\n  ONCIRCLE\n   PRINTF circle\n  END\n  ONSELECT\n   ENDDIALOG 7\n  END\n END\n"
        " ONDIALOGENTER\n  ACTIVATE YES\n END\n ONDIALOGCANCEL\n  PRINTF dialogcancel\n END\nEND\n"));
    runner.Goto("P");
    runner.Frame();
    ASSERT_TRUE(runner.Handler().ShowDialog("D", 0, 0));
    EXPECT_EQ(runner.Focused(), "YES");
    runner.Frame(MENU_KEY_ESCAPE);
    // The cancel goes to the dialog's list and not to the page's, then circle reaches the focused
    // YES. The dialog stays open after it, as the next key shows.
    EXPECT_EQ(runner.Events(), "DIALOGCANCEL CIRCLE");
    // Enter selects YES, whose list ends the dialog with 7; the focus then returns to O, which had
    // it before.
    runner.Frame(MENU_KEY_ENTER);
    EXPECT_EQ(runner.Handler().GetDialogReturnCode(), 7);
    EXPECT_EQ(runner.Focused(), "O");
    // An unknown dialog is refused, unlike an unknown page, which ends the flow.
    EXPECT_FALSE(runner.Handler().ShowDialog("NOSUCH", 0, 0));
}

TEST(MenuNavigationTest, InputIsIgnoredWhileLeavingOrDisabled)
{
    MenuScriptRunner runner;
    ASSERT_TRUE(runner.LoadText(s_TwoPages +
                                std::string("MENU C\n OBJECT TEXT O\n  ONSELECT\n   PRINTF select\n  END\n END\n"
                                            " ONMENUENTER\n  ACTIVATE O\n END\nEND\n")));
    runner.Goto("A");
    // No frame runs between the two switches, so the slide of A has yet to start when the key is
    // sent.
    runner.Goto("C");
    runner.Events();
    ASSERT_EQ(runner.Leaving(), "A");
    runner.Frame(MENU_KEY_ENTER);  // A is still leaving
    EXPECT_EQ(runner.Events(), "");
    runner.Frames(70);
    // Turning the pads off stops keyboard events as well. The key sent meanwhile is lost, not
    // kept: after enabling, a single new Enter gives a single SELECT.
    runner.Handler().EnablePads(false);
    runner.Frame(MENU_KEY_ENTER);
    EXPECT_EQ(runner.Events(), "");
    runner.Handler().EnablePads(true);
    runner.Frame(MENU_KEY_ENTER);
    EXPECT_EQ(runner.Events(), "SELECT");
}

TEST(MenuNavigationTest, ElapsedTimeDoesNotChangeTheStep)
{
    // If effects followed the elapsed time, 0.1 would end the fade in far fewer frames and 0 would
    // never end it, running into the bound of 200. All three take the same 58.
    for (float elapsed : {1.0f / 60.0f, 0.1f, 0.0f}) {
        SCOPED_TRACE(elapsed);
        MenuScriptRunner runner;
        ASSERT_TRUE(runner.LoadText(s_TwoPages));
        runner.Goto("B");
        int frames = 0;
        // Each pass reads and empties the log, so the ENTERB of the switch is dropped in the first
        // one and the loop ends with the frame that makes B visible.
        while (runner.Events().find("VISIBLEB") == std::string::npos && frames < 200) {
            runner.Frame(0, elapsed);
            ++frames;
        }
        EXPECT_EQ(frames, 58);
    }
}

TEST(MenuNavigationTest, RenderDrawsTheLeavingPageOverTheCurrentOne)
{
    MenuScriptRunner runner;
    FakeMenuHost host;
    runner.Handler().SetHost(&host);
    ASSERT_TRUE(runner.LoadText("MENU A\n OBJECT TEXT X\n  EFFECTOFF FADEOUT 0 1\n  ONRENDERBEGIN\n   PRINTF drawA\n"
                                "  END\n END\nEND\n"
                                "MENU B\n OBJECT TEXT Y\n  ONRENDERBEGIN\n   PRINTF drawB\n  END\n END\nEND\n"));
    runner.Handler().Render();  // no page: nothing, not even a batch
    EXPECT_EQ(host.m_Overlay, "");
    runner.Goto("A");
    runner.Goto("B");
    runner.Events();
    runner.Handler().Render();
    // The order of the events is the order of drawing: B first, then the fading A on top of it.
    EXPECT_EQ(runner.Events(), "DRAWB DRAWA");
    // Both pages share one overlay batch, with a single begin and end.
    EXPECT_EQ(host.m_Overlay, "begin end ");
    runner.Frames(70);
    runner.Handler().Render();
    EXPECT_EQ(runner.Events(), "DRAWB");
}

TEST(MenuNavigationTest, ResourcesOfEveryPageAndDialog)
{
    MenuScriptRunner runner;
    ASSERT_TRUE(runner.LoadText("MENU A\n OBJECT TEXT X\n  IMAGE PIC\n END\nEND\n"
                                "DIALOG D\n OBJECT TEXT Y\n  IMAGE PIC\n END\nEND\n"));
    // Handed to the handler by AddImage and not deleted by the test.
    CMenuImage *picture = new CMenuImage();
    picture->SetName("PIC");
    runner.Handler().AddImage(picture);
    CMenuComponent *x = runner.Handler().FindPage("A")->FindObject("X");
    CMenuComponent *y = runner.Handler().FindDialog("D")->FindObject("Y");
    // No page has been entered and no dialog shown, yet the image name is resolved in both
    // objects, so allocation does not depend on what is on screen.
    runner.Handler().AllocateMenuResources();
    EXPECT_EQ(x->GetImage(), picture);
    EXPECT_EQ(y->GetImage(), picture);
    runner.Goto("A");
    // With false the objects lose their images but the page stays current; with true, further
    // down, the current page is dropped as well.
    runner.Handler().FreeMenuResources(false);
    EXPECT_EQ(x->GetImage(), nullptr);
    EXPECT_EQ(y->GetImage(), nullptr);
    EXPECT_EQ(runner.Current(), "A");
    EXPECT_TRUE(runner.TraceContains("TRASHED RESOURCES"));
    runner.Handler().FreeMenuResources(true);
    EXPECT_EQ(runner.Current(), "");
}

}  // namespace
