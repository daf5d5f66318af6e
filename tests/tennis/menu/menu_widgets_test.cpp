// The selector, the menu list and the teletype, made from scripts and driven
// through their commands, input and updates against a recording overlay and
// sound.
#include "FakeMenuServices.h"
#include "MenuList.h"
#include "MenuSelector.h"
#include "MenuTeletype.h"
#include "MenuTestFixture.h"
#include "RecordingMenuOverlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test loads a script into the inherited handler, fetches the widget it made with Object and
// calls the widget's own methods, one Update(MENU_STEP) at a time. Drawing and sound go to
// m_Overlay and m_Sound, which keep every call as text, so the expected results are literal call
// lists. What a widget did during loading or an earlier step stays in those records until it is
// cleared or taken, which is why many tests drain them just before the step they check.
class MenuWidgetsTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        m_Handler.SetOverlay(&m_Overlay);
        m_Handler.SetSound(&m_Sound);
    }
    void TearDown() override
    {
        // The overlay and sound are members of this derived fixture and are destroyed before the
        // base part, so the handler has to let go of them first.
        m_Handler.SetOverlay(nullptr);
        m_Handler.SetSound(nullptr);
        MenuTest::TearDown();
    }
    // Gives null both when page P or the object is missing and when the object is of another type,
    // so one ASSERT_NE in the caller covers a failed load and a wrong OBJECT word.
    template <class T>
    T *Object(const char *name)
    {
        CMenuPage *page = m_Handler.FindPage("P");
        return page != nullptr ? dynamic_cast<T *>(page->FindObject(name)) : nullptr;
    }
    // A list of `items` defines I0.., `height` high with rows of `row`.
    CMenuList *MakeList(int items, int height, int row)
    {
        std::string script;
        for (int i = 0; i < items; ++i)
            script += "SDEFINE I" + std::to_string(i) + " \"Item " + std::to_string(i) + "\"\n";
        script += "MENU P\n OBJECT MENULIST L\n  POSWH 10 20 200 " + std::to_string(height) + "\n";
        for (int i = 0; i < items; ++i)
            script += "  MENULISTADDITEM I" + std::to_string(i) + "\n";
        script += "  MENULISTTEXTHEIGHT " + std::to_string(row) + "\n  ONUP\n   PRINTF up\n  END\n"
                  "  ONDOWN\n   PRINTF down\n  END\n  ONSELECT\n   PRINTF select\n  END\n END\nEND\n";
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a pointer. A failed load shows up again as the null the caller checks.
        EXPECT_TRUE(Load(script));
        return Object<CMenuList>("L");
    }
    RecordingMenuOverlay m_Overlay;
    FakeMenuSound m_Sound;
};

TEST_F(MenuWidgetsTest, ListOpeningSoundFollowsItsRows)
{
    struct Case {
        int height, row;
        const char *sound;
    };
    // Height over row height gives 5, 20 and 100 rows for the three cases. Only the list of 5 rows
    // gets the higher last number, 22050, although all three hold the same 3 items.
    const Case cases[] = {
        {100, 20, "PlaySfx 0 0 22050"},
        {400, 20, "PlaySfx 0 0 10050"},
        {100, 0, "PlaySfx 0 0 10050"},  // no row height yet: rows of 1
    };
    for (const Case &c : cases) {
        CMenuList *list = MakeList(3, c.height, c.row);
        ASSERT_NE(list, nullptr);
        m_Sound.m_Calls.clear();
        list->Open(10, 100);
        EXPECT_TRUE(list->IsVisible());
        ASSERT_EQ(m_Sound.m_Calls.size(), 1u);
        EXPECT_EQ(m_Sound.m_Calls[0], c.sound) << c.height << " " << c.row;
        list->Open(10, 100);  // open already: nothing
        EXPECT_EQ(m_Sound.m_Calls.size(), 1u);
        // Moving and drawing with rows of 0 divide by nothing.
        list->OnDown();
        list->Update(MENU_STEP);
        list->Render();
        // Each pass loads page P and the defines I0 to I2 again, so the handler is emptied first.
        // The script source, overlay and sound are handed over anew after the Reset and before the
        // next MakeList needs them.
        m_Handler.Reset();
        m_Handler.SetScriptSource(&m_Source);
        m_Handler.SetOverlay(&m_Overlay);
        m_Handler.SetSound(&m_Sound);
    }
}

TEST_F(MenuWidgetsTest, ListUnrollsAndRollsUp)
{
    CMenuList *list = MakeList(3, 100, 20);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsVisible());
    list->Update(MENU_STEP);  // never opened: stays invisible
    EXPECT_FALSE(list->IsVisible());
    list->Open(10, 100);
    for (int i = 0; i < 10; ++i)
        list->Update(MENU_STEP);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ(list->GetProgress(), 0);  // over: open and still
    list->Update(MENU_STEP);
    EXPECT_TRUE(list->IsVisible());
    // Closing takes one update more than opening to show its result: after 10 updates the list
    // still counts as visible, and the 11th hides it.
    list->Close(10, 100);
    for (int i = 0; i < 10; ++i)
        list->Update(MENU_STEP);
    EXPECT_TRUE(list->IsVisible());
    list->Update(MENU_STEP);  // the 11th update
    EXPECT_FALSE(list->IsVisible());

    // Unrolling upward clips from the bottom edge: half way, the lower half.
    list->Open(-10, 100);
    for (int i = 0; i < 5; ++i)
        list->Update(MENU_STEP);
    m_Overlay.Take();
    list->Render();
    ASSERT_FALSE(m_Overlay.m_Calls.empty());
    EXPECT_EQ(m_Overlay.m_Calls[0], "SetClipRect 10 70 210 120");
}

TEST_F(MenuWidgetsTest, ListScrollsAndRunsItsEventsByThePadMask)
{
    CMenuList *list = MakeList(8, 100, 20);
    ASSERT_NE(list, nullptr);
    // Throws away whatever loading printed, so that the next Prints covers the input alone. The
    // script's unquoted words come back in upper case.
    Prints();
    list->OnUp();  // the first row of an unscrolled list: nothing moves, nothing runs
    EXPECT_EQ(list->GetCursorRow(), 0);
    EXPECT_EQ(list->GetScroll(), 0);
    EXPECT_EQ(Prints(), "");
    for (int i = 0; i < 4; ++i)
        list->OnDown();
    EXPECT_EQ(list->GetCursorRow(), 4);
    EXPECT_EQ(Prints(), "DOWN DOWN DOWN DOWN");
    // Rows of 20 in a height of 100 leave cursor rows 0 to 4. From here the cursor row stays at 4
    // and the scroll grows, reaching 3 after three calls: the selection is row plus scroll, 4 + 3
    // = 7, the last of 8 items.
    list->OnDown();  // row 5 would not fit: scroll instead
    EXPECT_EQ(list->GetCursorRow(), 4);
    EXPECT_EQ(list->GetScroll(), 1);
    list->OnDown();
    list->OnDown();
    EXPECT_EQ(list->GetSelection(), 7);
    Prints();
    list->OnDown();  // the last item: nothing runs
    EXPECT_EQ(list->GetSelection(), 7);
    EXPECT_EQ(Prints(), "");

    // Moves the cursor to row 0 but leaves the scroll at 3, which is why the OnUp that follows
    // scrolls and does not stop at the top.
    list->SetSelection(0);
    list->OnUp();  // first row, scroll 3 -> 2
    EXPECT_EQ(list->GetScroll(), 2);
    EXPECT_EQ(Prints(), "UP");

    list->EnableItem(2, false);
    EXPECT_FALSE(list->IsItemEnabled(2));
    // 48 is one past the last index of the item table, and such an index reads as disabled.
    EXPECT_FALSE(list->IsItemEnabled(48));
    list->OnSelect();  // selection 2 is disabled
    EXPECT_EQ(Prints(), "");
    // The call enables the items again, so the same OnSelect that ran nothing above now runs its
    // event.
    list->OnCall(0);
    EXPECT_TRUE(list->IsItemEnabled(2));
    EXPECT_EQ(list->GetCursorRow(), 0);
    list->OnSelect();
    EXPECT_EQ(Prints(), "SELECT");

    // With no pad allowed, input neither moves the cursor nor runs an event. Allowing pad 0 is
    // enough to bring both back.
    list->AllowNoPads();
    list->OnDown();
    list->OnSelect();
    EXPECT_EQ(list->GetCursorRow(), 0);
    EXPECT_EQ(Prints(), "");
    list->AllowPad(0);
    list->OnDown();
    EXPECT_EQ(Prints(), "DOWN");
}

TEST_F(MenuWidgetsTest, ListRefusesItemsPastItsTable)
{
    std::string script = "SDEFINE ONE \"One\"\nMENU P\n OBJECT MENULIST L\n";
    for (int i = 0; i < 50; ++i)
        script += "  MENULISTADDITEM ONE\n";
    // These two come after the table is full. Neither the quoted name nor the unknown define
    // raises the count above 48 or makes the load fail.
    script += "  MENULISTADDITEM \"ONE\"\n  MENULISTADDITEM NODEFINE\n END\nEND\n";
    ASSERT_TRUE(Load(script));
    CMenuList *list = Object<CMenuList>("L");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), MENU_LIST_ITEMS);
    EXPECT_TRUE(Contains("holds 48 items already"));
}

TEST_F(MenuWidgetsTest, ListDrawsItsRowsAndMarksTheSelection)
{
    ASSERT_TRUE(Load("SDEFINE A \"Alpha Beta\"\nSDEFINE B \"Gamma\"\n"
                     "MENU P\n OBJECT MENULIST L\n  POSWH 0 0 60 40\n  COLOR 1 2 3 4\n"
                     "  MENULISTADDITEM A\n  MENULISTADDITEM B\n  MENULISTTEXTHEIGHT 20\n"
                     "  MENULISTTEXTCOLOR 10 20 30 40\n  MENULISTACTIVETEXTCOLOR 50 60 70 80\n END\nEND\n"));
    CMenuList *list = Object<CMenuList>("L");
    ASSERT_NE(list, nullptr);
    // Open(0, 0) shows the list at its full height without an update, so the clip below is the
    // whole 60 by 40.
    list->Open(0, 0);
    list->EnableItem(1, false);
    list->SetSelection(1);
    m_Overlay.m_Frame = 0;  // no arrows
    m_Overlay.Take();
    // The selection bar starts 2 above its row and is 22 high: row 1 begins at 20, so it runs from
    // 18 to 40. A letter is 8 wide, so "Al Beta" at 7 letters fills the 56 exactly. Row 1 is
    // selected and disabled: it takes the active colour 50 60 70, but with alpha 40 and not 80.
    list->Render();
    // Rows are 56 wide for text: "Alpha Beta" (80) loses letters of its first word.
    EXPECT_EQ(m_Overlay.Take(),
              "SetClipRect 0 0 60 40; Flush; ClearTexture; SetQuadRect 0 18 60 22; SetQuadColour 1 2 3 4; DrawQuad; "
              "Flush; SetFont 0; SetFontStyle 0; SetQuadColour 10 20 30 40; "
              "SetQuadRect 0 0 60 20; SetQuadColour 10 20 30 40; DrawQuadText \"Al Beta\" -1; "
              "SetQuadRect 0 20 60 20; SetQuadColour 50 60 70 40; DrawQuadText \"Gamma\" -1; ResetClipRect");
}

TEST_F(MenuWidgetsTest, TeletypeTypesLetterByLetter)
{
    ASSERT_TRUE(Load("MENU P\n OBJECT TELETYPE T\n  TEXT \"ab\"\n END\n OBJECT TELETYPE E\n END\n"
                     " OBJECT TELETYPE F\n  FONT 3 0\n  TEXT \"xy\"\n END\nEND\n"));
    CMenuTeletype *t = Object<CMenuTeletype>("T");
    ASSERT_NE(t, nullptr);
    int firstAt = 0, secondAt = 0;
    // The count stays at 1 for several updates, so the test against 0 keeps only the first update
    // at which each letter appeared.
    for (int update = 1; update <= 40; ++update) {
        t->Update(MENU_STEP);
        if (t->GetLettersShown() == 1 && firstAt == 0)
            firstAt = update;
        if (t->GetLettersShown() == 2 && secondAt == 0)
            secondAt = update;
    }
    EXPECT_EQ(firstAt, 31);
    EXPECT_EQ(secondAt, 36);
    EXPECT_TRUE(t->HasEnded());
    EXPECT_EQ(t->GetCursorX(), 16);
    m_Overlay.Take();
    t->Render();
    EXPECT_EQ(m_Overlay.m_Calls[4], "DrawQuadText \"ab\" 2");

    // No text: ended from the start, the cursor blinking (shown 6 updates, hidden 3).
    CMenuTeletype *e = Object<CMenuTeletype>("E");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->HasEnded());
    std::string blink;
    // The state is sampled after each update, so the string holds five shown, three hidden and the
    // first four of the next shown phase.
    for (int update = 0; update < 12; ++update) {
        e->Update(MENU_STEP);
        blink += e->IsCursorShown() ? '1' : '0';
    }
    EXPECT_EQ(blink, "111110001111");

    // A font that does not exist types nothing.
    CMenuTeletype *f = Object<CMenuTeletype>("F");
    ASSERT_NE(f, nullptr);
    // The text of T, just as long, was finished by update 36, so 100 updates leave no doubt that
    // nothing is typed.
    for (int update = 0; update < 100; ++update)
        f->Update(MENU_STEP);
    EXPECT_EQ(f->GetLettersShown(), 0);
    EXPECT_FALSE(f->HasEnded());
}

TEST_F(MenuWidgetsTest, TeletypeWaitsLongerAfterALineFeed)
{
    ASSERT_TRUE(Load("MENU P\n OBJECT TELETYPE T\n  TTINITIALDELAY 0\n  TTLETTERDELAY 1\n  TTNEWLINEDELAY 3\n"
                     "  TEXT \"a\\nb\"\n END\nEND\n"));
    CMenuTeletype *t = Object<CMenuTeletype>("T");
    ASSERT_NE(t, nullptr);
    std::string shown;
    // A delay of n brings the next letter n + 1 updates later. "a" comes at update 1, the line
    // feed at 3 after a delay of 1, and "b" at 7 after a delay of 3. The line feed counts as a
    // letter shown, hence the final 3.
    for (int update = 0; update < 8; ++update) {
        t->Update(MENU_STEP);
        shown += (char)('0' + t->GetLettersShown());
    }
    EXPECT_EQ(shown, "11222233");
    EXPECT_EQ(t->GetCursorY(), 16);
    EXPECT_EQ(t->GetCursorX(), 8);
}

TEST_F(MenuWidgetsTest, SelectorKeepsATableOfPoints)
{
    // SELECTION 3 lies outside a table of 3, whose indices are 0 to 2, and the speed 2.7 loses its
    // fraction. The current selection 2 has no point of its own, so its x reads as zero.
    ASSERT_TRUE(Load("MENU P\n OBJECT SELECTOR S\n  TOTALSELECTIONS 3\n  SELECTION 1 10 20\n  SELECTION 3 9 9\n"
                     "  SELECTIONSPEED 2.7\n  CURRENTSELECTION 2\n  TOTALSELECTIONS -4\n END\nEND\n"));
    CMenuSelector *s = Object<CMenuSelector>("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCount(), 3);  // the negative count was refused
    EXPECT_TRUE(Contains("TOTALSELECTIONS -4 refused"));
    float x = -1, y = -1;
    ASSERT_TRUE(s->GetPoint(1, &x, &y));
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);
    ASSERT_TRUE(s->GetPoint(0, &x, &y));  // never set: zero
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(s->GetPoint(3, &x, &y));
    EXPECT_EQ(s->GetSpeed(), 2.0f);
    EXPECT_EQ(s->GetCurrentIndex(), 2);
    EXPECT_EQ(s->GetCurrentX(), 0.0f);
}

}  // namespace
