// The menu object base: its state, text buffers, transitions, the wobble,
// event lists, local effects, images and rendering order.
#include "FakeMenuContainer.h"
#include "MenuEffectState.h"
#include "MenuImage.h"
#include "MenuKeywords.h"
#include "MenuRenderRecipe.h"
#include "MenuTestFixture.h"

#include <algorithm>
#include <string>

namespace {

using MenuComponentTest = MenuTest;

// Runs one script line for the object, as a container hands it over.
int Line(CMenuComponent &object, int token, const char *text = "")
{
    // Each call starts reading at the beginning of its own text, so no position carries over from
    // one line to the next.
    int position = 0;
    return object.ExecuteCommand(token, text, position);
}

// The defaults a script line can rely on without setting them: white and opaque at all four
// corners, enabled and visible. Text is null rather than empty until something sets it, and an
// object without an owner is its own root.
TEST(MenuComponentStateTest, NewObjectDefaults)
{
    CMenuComponent object(0);
    EXPECT_EQ(object.GetFlags(), MENU_FLAG_ENABLED | MENU_FLAG_VISIBLE);
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(object.GetRed(corner), 255);
        EXPECT_EQ(object.GetGreen(corner), 255);
        EXPECT_EQ(object.GetBlue(corner), 255);
        EXPECT_EQ(object.GetAlpha(corner), 255);
    }
    EXPECT_EQ(object.GetRenderAlpha(), 1.0f);
    EXPECT_EQ(object.GetText(), nullptr);
    EXPECT_EQ(object.GetRoot(), &object);
    EXPECT_EQ(object.GetParentX(), 0);
}

// A buffer holds the text and its terminator, rounded up to a multiple of 4: 48 characters need 49
// bytes and get 52, and 52 characters need 53 and get 56. A shorter text stays in the buffer it
// finds, so the capacity never shrinks in these steps. Image names follow the same rounding but
// start at 32 bytes.
TEST(MenuComponentStateTest, TextBuffersGrowByTheirRules)
{
    CMenuComponent object(0);
    struct {
        size_t m_Length;
        int m_Capacity;
        bool m_SameBuffer;
    } steps[] = {{47, 48, false}, {10, 48, true}, {48, 52, false}, {51, 52, true}, {52, 56, false}};
    const char *previous = nullptr;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.m_Length);
        std::string text(s.m_Length, 'x');
        object.SetText(text.c_str());
        EXPECT_EQ(object.GetText(), text);
        EXPECT_EQ(object.GetTextCapacity(), s.m_Capacity);
        if (s.m_SameBuffer) {
            EXPECT_EQ(object.GetOwnText(), previous);
        }
        previous = object.GetOwnText();
    }
    // Null text empties the object's text; GetText does not go back to returning null.
    object.SetText(nullptr);
    EXPECT_STREQ(object.GetText(), "");
    CMenuComponent bare(0);
    // An empty name allocates nothing on an object that never had an image, so the name stays
    // null. Once a buffer exists, the same call empties it instead, as the last step below shows.
    bare.SetImage("");
    EXPECT_EQ(bare.GetImageName(), nullptr);
    bare.SetImage("LOGO");
    EXPECT_EQ(bare.GetImageNameCapacity(), 32);
    bare.SetImage(std::string(32, 'I').c_str());
    EXPECT_EQ(bare.GetImageNameCapacity(), 36);
    bare.SetImage("");
    EXPECT_STREQ(bare.GetImageName(), "");
}

// A bound variable takes the place of the object's own text altogether. If it is not a string the
// result is null, with no fallback to "own" and no number turned into text, so callers must expect
// null.
TEST(MenuComponentStateTest, BoundVariableSuppliesTheText)
{
    CMenuComponent object(0);
    object.SetText("own");
    CMenuVariable text(1), number(1);
    text.SetString("bound");
    number.SetType(MENU_VAR_INT);
    object.BindVariable(&text);
    EXPECT_STREQ(object.GetText(), "bound");
    object.BindVariable(&number);
    EXPECT_EQ(object.GetText(), nullptr);
}

TEST(MenuComponentStateTest, GeometryAndColours)
{
    CMenuComponent object(0);
    // The arguments are left, top, width and height, while the getter returns inclusive edges cut
    // to whole numbers: right is 10 + 5 - 1 = 14, and bottom is 20 + 5.5 - 1 = 24.5, read as 24.
    object.SetTexCoords(10.0f, 20.0f, 5.0f, 5.5f);
    int left, top, right, bottom;
    object.GetTexCoords(&left, &top, &right, &bottom);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(right, 14);
    EXPECT_EQ(bottom, 24);
    object.SetWidth(-3.0f);
    object.SetHeight(7.0f);
    EXPECT_EQ(object.GetWidth(), 0.0f);
    EXPECT_EQ(object.GetHeight(), 7.0f);
    // The render position is the position plus the offset. SetPosition brings it up to date at
    // once, 10 + 1 = 11, while MoveBy leaves it stale until Update makes it 15 + 1 = 16.
    object.SetOffset(1.0f, 2.0f);
    object.SetPosition(10, 20, 0.0f);
    EXPECT_EQ(object.GetRenderX(), 11.0f);
    EXPECT_EQ(object.GetRenderY(), 22.0f);
    object.MoveBy(5.0f, 5.0f);
    EXPECT_EQ(object.GetX(), 15.0f);
    EXPECT_EQ(object.GetRenderX(), 11.0f);  // follows at the next update
    object.Update(1.0f / 60.0f);
    EXPECT_EQ(object.GetRenderX(), 16.0f);
    // Colour parts are kept to their low 8 bits and not clamped, so 300 reads back as 44. One call
    // sets every corner, which is why a single corner is enough to look at.
    object.SetColor(300, 1, 2, 3);
    EXPECT_EQ(object.GetRed(3), 300 & 0xFF);
    object.SetAlpha(9);
    EXPECT_EQ(object.GetAlpha(2), 9);
    FakeMenuContainer parent;
    // The parent's position is cut towards zero, not rounded down: -3.7 gives -3, not -4.
    parent.SetPosition(12.9f, -3.7f, 0.0f);
    object.SetParent(&parent);
    EXPECT_EQ(object.GetParentX(), 12);
    EXPECT_EQ(object.GetParentY(), -3);
}

TEST(MenuComponentStateTest, WobbleBouncesAndSettles)
{
    CMenuComponent object(0);
    object.SetPosition(100.0f, 200.0f, 0.0f);
    object.SetWobble(MENU_WOBBLE_UP);
    object.Update(1.0f / 60.0f);
    EXPECT_EQ(object.GetWobbleVelocity(), 1173);
    EXPECT_EQ(object.GetWobbleDisplacement(), 1173);
    EXPECT_FLOAT_EQ(object.GetRenderY(), 200.0f - 1.173333f);
    int updates = 1;
    int rebounds = 0;
    int lastVelocity = 0;
    float highest = 0.0f;
    // The cap on updates turns a wobble that never settles into a failed check below instead of a
    // hang.
    while (object.GetWobbleDirection() != MENU_WOBBLE_NONE && updates < 1000) {
        int before = object.GetWobbleVelocity();
        object.Update(1.0f / 60.0f);
        // A rebound is an update that begins with the object falling back and ends with it moving
        // out again.
        if (before < 0 && object.GetWobbleVelocity() > 0)
            ++rebounds;
        lastVelocity = object.GetWobbleVelocity();
        EXPECT_GE(object.GetWobbleDisplacement(), 0);
        EXPECT_LE(object.GetRenderY(), 200.0f);  // up only
        highest = std::max(highest, 200.0f - object.GetRenderY());
        ++updates;
    }
    EXPECT_EQ(object.GetWobbleDirection(), MENU_WOBBLE_NONE);
    // The last rebound could not lift the object through one more update.
    EXPECT_LT(lastVelocity, 327);
    EXPECT_GE(rebounds, 3);
    EXPECT_LT(updates, 100);
    EXPECT_GT(highest, 2.5f);
    EXPECT_EQ(object.GetRenderY(), 200.0f);
    // An unknown direction moves nothing but still runs out.
    CMenuComponent still(0);
    still.SetPosition(5.0f, 5.0f, 0.0f);
    still.SetWobble(7);
    for (int i = 0; i < 1000 && still.GetWobbleDirection() != 0; ++i) {
        still.Update(1.0f / 60.0f);
        EXPECT_EQ(still.GetRenderX(), 5.0f);
        EXPECT_EQ(still.GetRenderY(), 5.0f);
    }
    EXPECT_EQ(still.GetWobbleDirection(), 0);
}

// Effect 0 creates no state. Setting another effect later reuses the existing state, so pointers
// to it stay good. Starting is not symmetrical: a show stops a running hide, but a hide does not
// stop a running show.
TEST(MenuComponentStateTest, Transitions)
{
    CMenuComponent object(0);
    EXPECT_EQ(object.SetEffectOn(0, 1, 1), nullptr);
    object.StartEffectOn();  // no state: nothing
    CMenuEffectState *on = object.SetEffectOn(1, -1, 0);
    CMenuEffectState *off = object.SetEffectOff(3, -1, 0);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(on->IsShowing());
    EXPECT_FALSE(off->IsShowing());
    EXPECT_EQ(object.SetEffectOn(5, 0, 0), on);  // made once, effect replaced
    EXPECT_EQ(on->GetEffectKind(), 5);
    object.StartEffectOn();
    object.StartEffectOff();
    EXPECT_TRUE(on->IsRunning());  // hiding leaves the show running
    EXPECT_TRUE(off->IsRunning());
    object.StartEffectOn();
    EXPECT_FALSE(off->IsRunning());  // showing stops the hide first
    object.StopEffectOn();
    EXPECT_FALSE(on->IsRunning());
}

// Pairs the keyword that opens an event list with the method that runs it, so that one table
// drives both the recording and the firing.
struct CEventCase {
    int m_Token;
    void (CMenuComponent::*m_Fire)();
};

const CEventCase s_Events[] = {
    {TOKEN_ONSELECT, &CMenuComponent::OnSelect},       {TOKEN_ONCIRCLE, &CMenuComponent::OnCircle},
    {TOKEN_ONSQUARE, &CMenuComponent::OnSquare},       {TOKEN_ONACTIVATE, &CMenuComponent::OnActivate},
    {TOKEN_ONDEACTIVATE, &CMenuComponent::OnDeactivate}, {TOKEN_ONUP, &CMenuComponent::OnUp},
    {TOKEN_ONDOWN, &CMenuComponent::OnDown},           {TOKEN_ONLEFT, &CMenuComponent::OnLeft},
    {TOKEN_ONRIGHT, &CMenuComponent::OnRight},         {TOKEN_ONRENDERBEGIN, &CMenuComponent::OnRenderBegin},
    {TOKEN_ONRENDEREND, &CMenuComponent::OnRenderEnd},
};

// Each list prints its own keyword, so a line recorded into the wrong list, or a method running
// another event's list, shows up as the wrong word. All lists are recorded before the first one
// fires, and the empty output in between proves that recording runs nothing.
TEST_F(MenuComponentTest, EventListsAreRecordedAndRun)
{
    CMenuComponent object(0);
    object.SetOwner(&m_Handler);
    for (const CEventCase &e : s_Events) {
        SCOPED_TRACE(GetKeywordName(e.m_Token));
        EXPECT_EQ(Line(object, e.m_Token), 1);
        EXPECT_EQ(Line(object, TOKEN_PRINTF, (std::string(" ") + GetKeywordName(e.m_Token) + "\n").c_str()), 1);
        EXPECT_EQ(Line(object, TOKEN_END), 1);  // closes the block, not the object
        EXPECT_EQ(object.GetOpenHandler(), nullptr);
    }
    EXPECT_EQ(Prints(), "");
    for (const CEventCase &e : s_Events) {
        (object.*e.m_Fire)();
        EXPECT_EQ(Prints(), GetKeywordName(e.m_Token));
    }
    // A disabled object ignores select but not the others.
    object.SetEnabled(false);
    object.OnSelect();
    object.OnUp();
    EXPECT_EQ(Prints(), "ONUP");
    CMenuComponent empty(0);
    empty.OnSelect();  // no list: nothing
    EXPECT_EQ(empty.PeekEventList(MENU_EVENT_SELECT), nullptr);
}

// OnActivate makes the object its parent's active child, and the one that was active before runs
// its ONDEACTIVATE list. The parent has to be set for this, since the active child is kept there.
TEST_F(MenuComponentTest, ActivationMovesTheContainersActiveChild)
{
    FakeMenuContainer page;
    page.SetOwner(&m_Handler);
    CMenuComponent a(0), b(0);
    for (CMenuComponent *object : {&a, &b}) {
        object->SetParent(&page);
        object->SetOwner(&page);
    }
    a.SetName("A");
    Line(a, TOKEN_ONDEACTIVATE);
    Line(a, TOKEN_PRINTF, " A-off");
    Line(a, TOKEN_END);
    a.OnActivate();
    EXPECT_EQ(page.GetActiveChild(), &a);
    a.OnActivate();
    EXPECT_EQ(Prints(), "");  // the same child: no deactivation
    b.OnActivate();
    EXPECT_EQ(page.GetActiveChild(), &b);
    EXPECT_EQ(Prints(), "A-OFF");
}

// BEGINLOCALEFFECT and ADDLOCALEFFECT each ask the parent for a runner, with false and true as the
// request. Until ENDLOCALEFFECT the object's lines go to that runner and are not executed.
TEST_F(MenuComponentTest, LocalEffectsAreQueuedToTheParentsRunner)
{
    FakeMenuContainer page;
    page.SetOwner(&m_Handler);
    CMenuComponent object(0);
    object.SetParent(&page);
    object.SetOwner(&page);
    EXPECT_EQ(Line(object, TOKEN_BEGINLOCALEFFECT), 1);
    EXPECT_EQ(Line(object, TOKEN_PRINTF, " queued\nnext line"), 1);
    EXPECT_EQ(Line(object, TOKEN_ENDLOCALEFFECT), 1);
    EXPECT_EQ(Line(object, TOKEN_ADDLOCALEFFECT), 1);
    EXPECT_EQ(Line(object, TOKEN_ENDLOCALEFFECT), 1);
    EXPECT_EQ(object.GetOpenLocalEffect(), nullptr);
    ASSERT_EQ(page.m_Requests.size(), 2u);
    EXPECT_FALSE(page.m_Requests[0]);
    EXPECT_TRUE(page.m_Requests[1]);
    ASSERT_EQ(page.m_Runners[0]->m_Commands.size(), 1u);
    EXPECT_EQ(page.m_Runners[0]->m_Commands[0].first, TOKEN_PRINTF);
    // A queued command keeps its text up to the end of the line: the rest of the script after the
    // newline is left out.
    EXPECT_EQ(page.m_Runners[0]->m_Commands[0].second, " queued");
    EXPECT_EQ(Prints(), "");
    // Without a runner the lines run at once and ENDLOCALEFFECT is not taken.
    page.m_GiveRunners = false;
    Line(object, TOKEN_BEGINLOCALEFFECT);
    Line(object, TOKEN_PRINTF, " now");
    EXPECT_EQ(Line(object, TOKEN_ENDLOCALEFFECT), 0);
    EXPECT_EQ(Prints(), "NOW");
    // Without a parent nothing opens.
    CMenuComponent orphan(0);
    EXPECT_EQ(Line(orphan, TOKEN_BEGINLOCALEFFECT), 1);
    EXPECT_EQ(orphan.GetOpenLocalEffect(), nullptr);
}

// The target is looked up by name among the children of the caller's parent, so the button has to
// be in the page's list. A name that is not found, or a target without that transition, is passed
// over, and no state is created for it.
TEST_F(MenuComponentTest, PlayEffectStartsANamedObjectsTransition)
{
    FakeMenuContainer page;
    page.SetOwner(&m_Handler);
    CMenuComponent button(0), caller(0);
    button.SetName("BUTTON");
    page.m_Children.push_back(&button);
    caller.SetParent(&page);
    caller.SetOwner(&page);
    CMenuEffectState *on = button.SetEffectOn(1, 1, 0);
    Line(caller, TOKEN_ONSELECT);
    Line(caller, TOKEN_PLAYEFFECTON, " BUTTON");
    Line(caller, TOKEN_PLAYEFFECTOFF, " BUTTON");  // no hide transition: nothing
    Line(caller, TOKEN_PLAYEFFECTON, " NOBODY");
    Line(caller, TOKEN_END);
    caller.OnSelect();
    EXPECT_TRUE(on->IsRunning());
    EXPECT_EQ(button.GetEffectOffState(), nullptr);
}

class RecordingRecipe : public IMenuRenderRecipe {
public:
    // Adds one mark per call, so the string tells how often the recipe ran as well as whether it
    // did.
    void RenderObject(CMenuComponent *) override { m_Order += "recipe "; }
    std::string m_Order;
};

TEST_F(MenuComponentTest, RenderRunsBeginRecipeEnd)
{
    CMenuComponent object(0);
    object.SetOwner(&m_Handler);
    RecordingRecipe recipe;
    object.SetRenderRecipe(&recipe);
    Line(object, TOKEN_ONRENDERBEGIN);
    Line(object, TOKEN_PRINTF, " begin");
    Line(object, TOKEN_END);
    Line(object, TOKEN_ONRENDEREND);
    Line(object, TOKEN_PRINTF, " end");
    Line(object, TOKEN_END);
    // Both conditions have to hold, a type other than 0 and visibility. When either fails, the
    // begin and end lists are skipped along with the recipe.
    object.Render();  // type 0: never drawn
    EXPECT_EQ(Prints(), "");
    EXPECT_EQ(recipe.m_Order, "");
    object.SetType(1);
    object.SetVisible(false);
    object.Render();
    EXPECT_EQ(Prints(), "");
    object.SetVisible(true);
    object.Render();
    EXPECT_EQ(Prints(), "BEGIN END");
    EXPECT_EQ(recipe.m_Order, "recipe ");
}

// The object has no images of its own, so the search reaches those of its owner. The whole name
// must match: LOG does not find LOGO, and logobig is not satisfied by the shorter LOGO in the same
// list.
TEST(MenuComponentStateTest, FindImageIgnoresCaseButNotLength)
{
    CMenuComponent root(0), object(0);
    object.SetOwner(&root);
    CMenuImage *logo = new CMenuImage();
    logo->SetName("LOGO");
    root.AddImage(logo);
    CMenuImage *longer = new CMenuImage();
    longer->SetName("LOGOBIG");
    root.AddImage(longer);
    EXPECT_EQ(object.FindImage("logo"), logo);
    EXPECT_EQ(object.FindImage("logobig"), longer);
    EXPECT_EQ(object.FindImage("LOG"), nullptr);
    EXPECT_EQ(object.FindImage(nullptr), nullptr);
    object.SetImage("Logo");
    // Turns the stored name into the image pointer by the same lookup, ignoring case.
    // FreeResources clears that pointer again.
    object.AllocateResources();
    EXPECT_EQ(object.GetImage(), logo);
    object.FreeResources();
    EXPECT_EQ(object.GetImage(), nullptr);
}

}  // namespace
