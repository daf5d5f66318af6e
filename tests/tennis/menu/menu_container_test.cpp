// Pages and dialogs as containers: routing of block lines, the object
// factory, child lookups with indices, process lists, the leaving page, and
// the life of a dialog shown over a page.
#include "MenuEffects.h"
#include "MenuKeywords.h"
#include "MenuTestFixture.h"

namespace {

class MenuContainerTest : public MenuTest {
protected:
    CMenuPage *Page(const char *name = "P")
    {
        CMenuPage *page = m_Handler.FindPage(name);
        EXPECT_NE(page, nullptr);
        return page;
    }
    // A table's next row starts from no scripts and no log lines.
    void StartAgain()
    {
        m_Handler.Reset();
        m_Handler.SetScriptSource(&m_Source);
        Lines().clear();
    }
    static std::vector<std::string> ChildNames(CMenuContainer *container)
    {
        std::vector<std::string> names;
        for (CMenuComponent *child = container->GetChildren(); child != nullptr; child = MenuNext(child))
            names.push_back(child->GetName());
        return names;
    }
};

TEST_F(MenuContainerTest, ObjectBlocksTakeTheirLinesAndTheirEnd)
{
    ASSERT_TRUE(Load("MENU P\n OBJECT TEXT A\n  INT INSIDE\n  ONSELECT\n   PRINTF selected\n  END\n END\n"
                     " OBJECT MENULIST B 3\n END\n INT PAGEVAR\nEND\nINT AFTER\n"));
    CMenuPage *page = Page();
    EXPECT_EQ(ChildNames(page), (std::vector<std::string>{"A", "B"}));
    CMenuComponent *a = page->FindObject("A");
    EXPECT_EQ(a->GetType(), 1003);
    EXPECT_EQ(a->GetParent(), page);
    EXPECT_EQ(a->GetOwner(), page);
    EXPECT_STREQ(a->GetVariables()->GetName(), "INSIDE");
    EXPECT_NE(a->PeekEventList(MENU_EVENT_SELECT), nullptr);  // the child's list, not the page's
    EXPECT_EQ(page->PeekEventList(MENU_EVENT_SELECT), nullptr);
    EXPECT_EQ(page->FindObject("B")->GetType(), 23);  // plain object of its type for now
    EXPECT_STREQ(page->GetVariables()->GetName(), "PAGEVAR");
    EXPECT_EQ(m_Handler.GetBlock(), nullptr);  // the second END ended the page
    EXPECT_STREQ(m_Handler.GetVariables()->GetName(), "AFTER");
    a->OnSelect();
    EXPECT_EQ(Prints(), "SELECTED");
}

TEST_F(MenuContainerTest, ObjectTypesAndRecipes)
{
    ASSERT_TRUE(Load("COMPONENT SELECTOR\n DRAW\nENDCOMPONENT\nMENU P\n OBJECT SELECTOR S\n END\n"
                     " OBJECT CUSTOM3 C\n END\n OBJECT NOSUCHTYPE N\n END\nEND\n"));
    CMenuPage *page = Page();
    CMenuComponent *s = page->FindObject("S");
    EXPECT_EQ(s->GetKind(), MENU_KIND_RECIPE_OBJECT);  // the recipe wins over the table
    EXPECT_EQ(s->GetType(), 1);
    EXPECT_EQ(page->FindObject("C")->GetType(), 5);
    EXPECT_EQ(page->FindObject("N")->GetType(), 0);
    EXPECT_TRUE(Contains("UNKNOWN OBJECT NOSUCHTYPE"));
}

TEST_F(MenuContainerTest, FindObjectWithIndices)
{
    ASSERT_TRUE(Load("MENU P\n INT ONE 1\n SET ONE 1\n REAL HALF\n SET HALF 2.7\n STRING S\n"
                     " OBJECT TEXT ITEM\n END\n OBJECT TEXT ITEM\n END\n OBJECT TEXT OTHER\n END\n"
                     " OBJECT TEXT \"item\"\n END\nEND\n"));
    CMenuPage *page = Page();
    CMenuComponent *first = page->GetChildren();
    CMenuComponent *second = MenuNext(first);
    CMenuComponent *other = MenuNext(second);
    CMenuComponent *quoted = MenuNext(other);
    struct Case {
        const char *m_Name;
        CMenuComponent *m_Found;
    };
    const Case cases[] = {
        {"ITEM", first},     {"ITEM[0]", first},  {"ITEM[1]", second}, {"ITEM[2]", other},
        {"ITEM[3]", quoted}, {"ITEM[4]", nullptr}, {"ITEM[-1]", first}, {"ITEM[ONE]", second},
        {"ITEM[HALF]", other}, {"ITEM[S]", first}, {"item", first},     {"ITE", nullptr},
        {"ITEM[1", second},  {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(page->FindObject(c.m_Name), c.m_Found);
    }
    EXPECT_EQ(page->FindObject(nullptr), nullptr);
    CMenuPage empty;
    EXPECT_EQ(empty.FindObject("ITEM"), nullptr);
}

TEST_F(MenuContainerTest, LongNamesAreCutWithATraceLine)
{
    std::string longName(200, 'N');
    std::string longIndex(200, '1');
    ASSERT_TRUE(Load("MENU P\n OBJECT TEXT " + longName + "\n END\nEND\n"));
    CMenuPage *page = Page();
    EXPECT_EQ(strlen(page->GetChildren()->GetName()), 159u);
    Lines().clear();
    EXPECT_EQ(page->FindObject(longName.c_str()), page->GetChildren());
    EXPECT_TRUE(Contains("FindObject: name cut to 159 characters"));
    EXPECT_EQ(page->FindObject((longName + "[" + longIndex + "]").c_str()), nullptr);
    EXPECT_TRUE(Contains("FindObject: index cut to 127 characters"));
    page->SetPreviousPageName(longName.c_str());
    EXPECT_EQ(strlen(page->GetPreviousPageName()), 127u);
    EXPECT_TRUE(Contains("Page name cut to 127 characters"));
    page->SetNextPageName(nullptr);
    EXPECT_STREQ(page->GetNextPageName(), "");
}

TEST_F(MenuContainerTest, ProcessBodiesJoinAndRunWhileEntered)
{
    ASSERT_TRUE(Load("MENU P\n ONPROCESS\n  PRINTF one\n END\n OBJECT TEXT A\n END\n ONPROCESS\n  PRINTF two\n"
                     " END\nEND\n"));
    CMenuPage *page = Page();
    page->Update(MENU_STEP);
    EXPECT_EQ(Prints(), "ONE TWO");
    page->Exit();
    page->Update(-MENU_STEP);
    EXPECT_EQ(Prints(), "");
    page->Enter();
    page->Update(MENU_STEP);
    EXPECT_EQ(Prints(), "ONE TWO");
}

// A list whose END was lost (a damaged script) meets the next block's opening
// line, which no event list can hold: the list is closed there, named in the
// log, and the line opens its own block, whose END then closes it as the
// script meant. Kept in the list, the line would, run, open another list (or
// the same one) recording the lines run after it on every run: the per-frame
// list filling the cancel list each frame.
TEST_F(MenuContainerTest, AnEventListMeetingABlockLineIsClosedThere)
{
    struct Case {
        const char *name;
        const char *script;
        int frames;       // updates of the entered page, then a cancel and the exit
        int x;            // X at the end
        int children;     // objects of the page
        const char *line; // in the log
    };
    const Case cases[] = {
        {"the enter list before the exit list", "INT X\nMENU P\n ONMENUENTER\n ONMENUEXIT\n  ADD X 1\n END\nEND\n", 0, 1, 0,
         "P: END lost before ONMENUEXIT, its event list closed there\n"},
        {"the per-frame list before the cancel list",
         "INT X\nMENU P\n ONPROCESS\n  ADD X 1\n ONMENUCNTRLCANCEL\n  ADD X 1000\n END\nEND\n", 600, 1600, 0,
         "P: END lost before ONMENUCNTRLCANCEL, its event list closed there\n"},
        {"the per-frame list before another of its blocks",
         "INT X\nMENU P\n ONPROCESS\n  ADD X 1\n ONPROCESS\n  ADD X 10\n END\nEND\n", 600, 6600, 0,
         "P: END lost before ONPROCESS, its event list closed there\n"},
        {"the per-frame list before an object",
         "INT X\nMENU P\n ONPROCESS\n  ADD X 1\n OBJECT TEXT A\n  ONSELECT\n   ADD X 5\n  END\n END\nEND\n", 600,
         600, 1, "P: END lost before OBJECT, its event list closed there\n"},
        {"an object's list before the next of its lists",
         "INT X\nMENU P\n OBJECT TEXT A\n  ONSELECT\n   ADD X 5\n  ONACTIVATE\n   ADD X 7\n  END\n END\nEND\n", 0, 0,
         1, "A: END lost before ONACTIVATE, its event list closed there\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        ASSERT_TRUE(Load(c.script));
        CMenuPage *page = Page();
        SetMenuStepBudget(100000); // a list that grows for ever ends here, not in a hang
        page->Enter();
        for (int frame = 0; frame < c.frames; frame++)
            page->Update(MENU_STEP);
        page->Cancel();
        page->Exit();
        EXPECT_GT(GetMenuStepBudget(), 0) << "the runs ended by themselves";
        SetMenuStepBudget(-1);
        EXPECT_EQ(Int("X"), c.x);
        EXPECT_EQ((int)ChildNames(page).size(), c.children);
        // Every list holds what the script gave it and no more.
        for (int event = 0; event < MENU_PAGE_EVENT_COUNT; event++)
            if (CMenuCommandList *list = page->PeekPageEvent(event))
                EXPECT_LE(list->GetCount(), 2) << "page event " << event;
        EXPECT_LE(page->GetOnProcessList()->GetCount(), 2);
        if (CMenuComponent *a = page->FindObject("A")) {
            EXPECT_EQ(a->PeekEventList(MENU_EVENT_SELECT)->GetCount(), 1);
            a->OnSelect();
            EXPECT_EQ(Int("X"), c.x + 5);
        }
        EXPECT_TRUE(Contains(c.line));
    }
}

// An object whose END a damaged script lost (its list's END, its own, or
// both) meets the next object's or page's line, which no object holds: the
// object is closed there with one log line and the line opens its own block,
// so the next button is built and selected as the script meant. A local
// effect whose ENDLOCALEFFECT a list lost ends with that list, with one log
// line: the owner's later commands run instead of filling the effect.
TEST_F(MenuContainerTest, AnObjectOrLocalEffectWhoseEndWasLostIsClosedThere)
{
    const std::string b = " OBJECT TEXT B\n  ONSELECT\n   ADD X 10\n  END\n END\nEND\n";
    struct Case {
        const char *name;
        std::string script;
        const char *page;
        int frames;                         // updates of the entered page; then A is selected twice, B once
        int x;                              // X at the end
        std::vector<std::string> children;  // of the page
        const char *line;                   // the one kind of line naming a lost end
    };
    const Case cases[] = {
        {"a button's list END", "INT X\nMENU P\n OBJECT TEXT A\n  ONSELECT\n   ADD X 1\n END\n" + b, "P", 0, 12,
         {"A", "B"}, "A: END lost before OBJECT, the object closed there\n"},
        {"a button's own END", "INT X\nMENU P\n OBJECT TEXT A\n  ONSELECT\n   ADD X 1\n  END\n" + b, "P", 0, 12,
         {"A", "B"}, "A: END lost before OBJECT, the object closed there\n"},
        {"both", "INT X\nMENU P\n OBJECT TEXT A\n  ONSELECT\n   ADD X 1\n" + b, "P", 0, 12, {"A", "B"},
         "A: END lost before OBJECT, the object closed there\n"},
        {"before the next page", "INT X\nMENU Q\n OBJECT TEXT A\n  ONSELECT\n   ADD X 1\n  END\nMENU P\n" + b, "P", 0,
         10, {"B"}, "A: END lost before MENU, the object closed there\n"},
        {"an effect in the page's enter list",
         "INT X\nMENU P\n ONMENUENTER\n  BEGINLOCALEFFECT\n END\n ONPROCESS\n  ADD X 1\n END\n" + b, "P", 600, 610,
         {"B"}, "P: ENDLOCALEFFECT lost before the end of its ONMENUENTER list, its local effect closed there\n"},
        {"an effect in a button's list",
         "INT X\nMENU P\n OBJECT TEXT A\n  ONSELECT\n   ADD X 1\n   BEGINLOCALEFFECT\n  END\n END\n" + b, "P", 0, 12,
         {"A", "B"}, "A: ENDLOCALEFFECT lost before the end of its ONSELECT list, its local effect closed there\n"},
        {"an effect in an object's block",
         "INT X\nMENU P\n OBJECT TEXT A\n  BEGINLOCALEFFECT\n  ONSELECT\n   ADD X 1\n  END\n END\n" + b, "P", 0, 12,
         {"A", "B"}, "A: ENDLOCALEFFECT lost before ONSELECT, its local effect closed there\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        ASSERT_TRUE(Load(c.script));
        CMenuPage *page = Page(c.page);
        if (page == nullptr)
            continue;
        EXPECT_EQ(ChildNames(page), c.children);
        page->Enter();
        for (int frame = 0; frame < c.frames; frame++)
            page->Update(MENU_STEP);
        for (const char *name : {"A", "A", "B"})
            if (CMenuComponent *button = page->FindObject(name))
                button->OnSelect();
        EXPECT_EQ(Int("X"), c.x);
        EXPECT_TRUE(Contains(c.line)) << Output();
        for (const std::string &line : Lines())
            if (line.find(" lost before ") != std::string::npos || line.find("left open") != std::string::npos)
                EXPECT_EQ(line, c.line);
        EXPECT_FALSE(Contains("NO FREE CMENUEFFECTS")) << Output();
    }
}

// A list is never recorded into while it runs. A script loaded by a page's
// list while the page is still being defined (GOTOMENU in the page's block
// runs its enter list and a frame) may open that list again; a page's own
// handler block (an ONSELECT of the page) stays open past its END, which the
// page takes for its own. Either way the list is closed with one log line and
// the lines run as they come: recorded, they would be run by the run itself,
// and added again by every later run.
TEST_F(MenuContainerTest, AListOpenedAgainWhileItRunsIsNotRecordedInto)
{
    struct Case {
        const char *name;
        const char *script;
        const char *loaded; // the script B
        const char *line;
        int count;          // commands the list holds
    };
    const Case cases[] = {
        {"the enter list", "INT X\nMENU P\n ONMENUENTER\n  LOADOBJECTS B\n END\n GOTOMENU P\nEND\n",
         "ONMENUENTER\n ADD X 1\nEND\n", "P: event list opened while it runs, closed\n", 1},
        {"the per-frame list", "INT X\nMENU P\n ONPROCESS\n  LOADOBJECTS B\n END\n GOTOMENU P\nEND\n",
         "ONPROCESS\n ADD X 1\nEND\n", "P: event list opened while it runs, closed\n", 1},
        {"the page's own select block", "INT X\nMENU P\n ONSELECT\n  ADD X 1\n END\nEND\n", "",
         "P: handler block opened while it runs, closed\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        m_Source.AddScript("B", c.loaded);
        ASSERT_TRUE(Load(c.script));
        CMenuPage *page = Page();
        CMenuCommandList *list = page->PeekEventList(MENU_EVENT_SELECT);
        if (list != nullptr)
            page->OnSelect();
        else
            list = std::string(c.name) == "the enter list" ? page->PeekPageEvent(MENU_PAGE_ENTER)
                                                          : page->GetOnProcessList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Int("X"), 1);
        EXPECT_TRUE(Contains(c.line)) << Output();
        EXPECT_EQ(list->GetCount(), c.count) << "the list holds what its block gave it";
    }
}

// A block's opening line that got into a list all the same is skipped when
// the list runs, named in the log once, and the list's other lines run: run
// every frame, it opens no list and builds no object.
TEST_F(MenuContainerTest, ABlockLineRunFromAListIsSkipped)
{
    ASSERT_TRUE(Load("INT X\nMENU P\nEND\n"));
    CMenuPage *page = Page();
    CMenuCommandList *list = page->GetOnProcessList();
    for (int token : {TOKEN_ONMENUCNTRLCANCEL, TOKEN_OBJECT, TOKEN_ONPROCESS})
        list->AddCommand(token, token == TOKEN_OBJECT ? "TEXT A" : "");
    list->AddCommand(TOKEN_ADD, "X 1");
    Lines().clear();
    for (int frame = 0; frame < 600; frame++)
        page->Update(MENU_STEP);
    EXPECT_EQ(Int("X"), 600);
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_EQ(page->PeekPageEvent(MENU_PAGE_CONTROL_CANCEL), nullptr);
    EXPECT_EQ(page->GetChildren(), nullptr);
    for (const char *keyword : {"ONMENUCNTRLCANCEL", "OBJECT", "ONPROCESS"}) {
        const std::string line = std::string("P: ") + keyword + " run from a list (an END lost before it), skipped\n";
        int count = 0;
        for (const std::string &said : Lines())
            count += said == line;
        EXPECT_EQ(count, 1) << line;
    }
}

// However it is filled, a list holds at most its limit of commands; the first
// one dropped is named in the log.
TEST_F(MenuContainerTest, AListHoldsAtMostItsLimit)
{
    ASSERT_TRUE(Load("MENU P\nEND\n"));
    CMenuCommandList list(Page());
    for (int i = 0; i < MENU_MAX_LIST_COMMANDS; i++)
        ASSERT_TRUE(list.AddCommand(TOKEN_PRINTF, "x"));
    EXPECT_FALSE(list.AddCommand(TOKEN_PRINTF, "x"));
    EXPECT_FALSE(list.AddCommand(TOKEN_PRINTF, "x"));
    EXPECT_EQ(list.GetCount(), MENU_MAX_LIST_COMMANDS);
    int count = 0;
    for (const std::string &line : Lines())
        count += line.find("P: an event list holds 4096 commands already, later lines dropped\n") != std::string::npos;
    EXPECT_EQ(count, 1);
}

TEST_F(MenuContainerTest, LeavingPageRunsLocalEffectsButNotItsProcessList)
{
    ASSERT_TRUE(Load("INT X\nMENU P\n OBJECT TEXT A\n END\n ONPROCESS\n  ADD X 100\n END\nEND\n"));
    CMenuPage *page = Page();
    page->Exit();
    CMenuEffects *runner = page->AllocateLocalEffect(false);
    runner->AddCommand(TOKEN_ADD, "X 1");
    runner->AddCommand(TOKEN_PAUSELOCALEFFECT, "0");
    page->Update(-MENU_STEP);
    EXPECT_EQ(Int("X"), 1);
}

TEST_F(MenuContainerTest, DialogVisibleListRunsOncePerShowing)
{
    ASSERT_TRUE(Load("MENU P\nEND\nDIALOG D\n OBJECT TEXT A\n  EFFECTON FADEIN 0 20\n END\n"
                     " ONDIALOGENTER\n  PRINTF enter\n END\n ONDIALOGVISIBLE\n  PRINTF visible\n END\n"
                     " ONDIALOGEXIT\n  PRINTF exit\n END\nEND\n"));
    CMenuPage *page = Page();
    CMenuDialog *dialog = m_Handler.FindDialog("D");
    ASSERT_TRUE(page->ShowDialog(dialog, 40, 30));
    EXPECT_EQ(dialog->GetX(), 40.0f);
    EXPECT_EQ(Prints(), "ENTER");
    for (int i = 0; i < 10; ++i)
        page->Update(MENU_STEP);
    EXPECT_EQ(Prints(), "VISIBLE");
    page->EndDialog();
    EXPECT_EQ(Prints(), "EXIT");
    EXPECT_EQ(page->GetShownDialog(), nullptr);
    ASSERT_TRUE(page->ShowDialog(dialog, 0, 0));
    for (int i = 0; i < 10; ++i)
        page->Update(MENU_STEP);
    EXPECT_EQ(Prints(), "ENTER VISIBLE");
    EXPECT_FALSE(page->ShowDialog(nullptr, 0, 0));
    EXPECT_EQ(page->GetShownDialog(), nullptr);
}

TEST_F(MenuContainerTest, EndingOneDialogAndShowingAnother)
{
    ASSERT_TRUE(Load("MENU P\n ONMENUDIALOGCLOSE\n  PRINTF closed\n END\nEND\n"
                     "DIALOG ONE\n OBJECT TEXT A\n  EFFECTOFF FADEOUT 0 1\n  ONRENDERBEGIN\n   PRINTF drawone\n  END\n"
                     " END\nEND\n"
                     "DIALOG TWO\n OBJECT TEXT B\n  ONRENDERBEGIN\n   PRINTF drawtwo\n  END\n END\nEND\n"));
    CMenuPage *page = Page();
    page->ShowDialog(m_Handler.FindDialog("ONE"), 0, 0);
    page->EndDialog();
    page->ShowDialog(m_Handler.FindDialog("TWO"), 0, 0);
    EXPECT_EQ(page->GetClosingDialog(), m_Handler.FindDialog("ONE"));
    Prints();
    page->Render();
    EXPECT_EQ(Prints(), "DRAWTWO DRAWONE");  // the closing one over the new one
    int updates = 0;
    while (page->GetClosingDialog() != nullptr && updates < 100) {
        page->Update(MENU_STEP);
        ++updates;
    }
    EXPECT_LT(updates, 62);
    EXPECT_EQ(Prints(), "CLOSED");
    page->Render();
    EXPECT_EQ(Prints(), "DRAWTWO");
}

TEST_F(MenuContainerTest, CancelGoesToTheDialogWhenOneIsShown)
{
    ASSERT_TRUE(Load("MENU P\n ONMENUCNTRLCANCEL\n  PRINTF pagecancel\n END\n ONMENUCNTRLCHANGE\n  PRINTF change\n"
                     " END\nEND\nDIALOG D\n ONDIALOGCANCEL\n  PRINTF dialogcancel\n END\nEND\n"));
    CMenuPage *page = Page();
    page->Cancel();
    EXPECT_EQ(Prints(), "PAGECANCEL");
    page->ShowDialog(m_Handler.FindDialog("D"), 0, 0);
    page->Cancel();
    EXPECT_EQ(Prints(), "DIALOGCANCEL");
    for (int i = 0; i < 100; ++i)
        page->Update(MENU_STEP);
    EXPECT_EQ(Prints(), "");  // no dialog closed, no control change
}

// The page's control-change list runs when the focus moves to another of its
// objects (by ACTIVATE, as the pages move it), after the old one's ONDEACTIVATE
// and before the new one's ONACTIVATE; focusing the focused one again, or a
// dialog's object, changes no control of the page.
TEST_F(MenuContainerTest, ControlChangeRunsWhenTheFocusMovesToAnotherObject)
{
    ASSERT_TRUE(Load("MENU P\n ONMENUCNTRLCHANGE\n  PRINTF change\n END\n"
                     " OBJECT BUTTON A\n  ONACTIVATE\n   PRINTF a\n  END\n  ONDEACTIVATE\n   PRINTF offa\n  END\n"
                     "  ONDOWN\n   ACTIVATE B\n  END\n END\n"
                     " OBJECT BUTTON B\n  ONACTIVATE\n   PRINTF b\n  END\n  ONUP\n   ACTIVATE A\n  END\n END\n"
                     "END\nDIALOG D\n OBJECT BUTTON C\n END\nEND\n"));
    CMenuPage *page = Page();
    page->FindObject("A")->OnActivate();
    EXPECT_EQ(Prints(), "CHANGE A");
    page->FindObject("A")->OnActivate();
    EXPECT_EQ(Prints(), "A");
    page->FindObject("A")->OnDown();
    EXPECT_EQ(Prints(), "OFFA CHANGE B");
    page->FindObject("B")->OnUp();
    EXPECT_EQ(Prints(), "CHANGE A");
    m_Handler.FindDialog("D")->FindObject("C")->OnActivate();
    EXPECT_EQ(Prints(), "");
}

TEST_F(MenuContainerTest, EventKeywordsOfTheOtherKindGoToTheHandler)
{
    ASSERT_TRUE(Load("DIALOG D\n ONMENUENTER\n  PRINTF x\n END\nEND\n"));
    CMenuDialog *dialog = m_Handler.FindDialog("D");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PeekDialogEvent(MENU_DIALOG_ENTER), nullptr);
}

TEST_F(MenuContainerTest, ObjectLeftOpenAtTheEndOfTheScriptIsClosed)
{
    ASSERT_TRUE(Load("MENU P\n OBJECT TEXT A\n  INT X\n"));
    EXPECT_TRUE(Contains("OBJECT A left open in T, closed"));
    Lines().clear();
    ASSERT_TRUE(Load("INT AFTER\n"));
    EXPECT_STREQ(m_Handler.GetVariables()->GetName(), "AFTER");
}

}  // namespace
