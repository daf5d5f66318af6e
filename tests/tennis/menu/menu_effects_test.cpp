// Transitions frame by frame, local-effect queues played by a page, the fixed
// pools and their exhaustion, and the absence of allocation while effects run.
#include "MenuArgs.h"
#include "MenuEffectState.h"
#include "MenuEffects.h"
#include "MenuKeywords.h"
#include "MenuTestFixture.h"


namespace {

// Drives menu effects by hand, one MENU_STEP at a time, and checks what each update leaves behind.
// Most tests load a small page, take a runner from it with AllocateLocalEffect, queue commands on
// it and call the page's Update until slot 0 holds no runner any more. Others put a transition
// straight on a component, without page or queue. Runners, commands and states come from pools
// shared by the whole program, so a test that expects a count of zero also relies on the tests
// before it having given everything back.
class MenuEffectsTest : public MenuTest {
protected:
    // A page with objects A and B (TEXT) and INTs X and Y; returns the page.
    CMenuPage *Page()
    {
        // EXPECT is used because gtest's ASSERT macros need a function returning void. After a
        // failed load the helper still returns what FindPage gave, null included.
        EXPECT_TRUE(Load("INT X\nINT Y\nMENU P\n OBJECT TEXT A\n END\n OBJECT TEXT B\n END\nEND\n"));
        CMenuPage *page = m_Handler.FindPage("P");
        EXPECT_NE(page, nullptr);
        return page;
    }
    static CMenuComponent *Child(CMenuPage *page, const char *name) { return page->FindObject(name); }

    // Holds offsets from the object's place, not the place itself. MOVE changes the position
    // instead, so its test reads GetX and GetY and does not use Play.
    struct CPose {
        float m_X, m_Y, m_Alpha;
        bool m_Visible;
    };
    // Plays one PLAYEFFECT-style line on A and keeps A's pose after each
    // page update until the runner has finished.
    static std::vector<CPose> Play(CMenuPage *page, int token, const std::string &line)
    {
        CMenuEffects *runner = page->AllocateLocalEffect(false);
        EXPECT_NE(runner, nullptr);
        runner->AddCommand(token, line.c_str());
        CMenuComponent *a = page->FindObject("A");
        std::vector<CPose> poses;
        // Slot 0 is polled, so the page must have no other local effect running. The pose is
        // stored after Update, so the update that empties the slot still adds one. The limit of
        // 1000 ends the loop for a runner that never finishes.
        for (int i = 0; i < 1000 && page->GetLocalEffect(0) != nullptr; ++i) {
            page->Update(MENU_STEP);
            poses.push_back({a->GetOffsetX(), a->GetOffsetY(), a->GetRenderAlpha(), a->IsVisible()});
        }
        return poses;
    }
};

TEST_F(MenuEffectsTest, SlidesFadesAndRemoveFrameByFrame)
{
    struct Case {
        int m_Token;
        const char *m_Effect;
        CPose m_First, m_Last;
    };
    // PLAYEFFECT brings a slide in and PLAYEFFECTOFF takes it out: SLIDELEFT runs from 650 to 0 in
    // the first case and from 0 to -650 in the second. FADEIN turns round in the same way, its
    // alpha falling from 1 to 0 under PLAYEFFECTOFF.
    const Case cases[] = {
        {TOKEN_PLAYEFFECT, "SLIDELEFT", {650, 0, 1, true}, {0, 0, 1, true}},
        {TOKEN_PLAYEFFECTOFF, "SLIDELEFT", {0, 0, 1, true}, {-650, 0, 1, true}},
        {TOKEN_PLAYEFFECT, "SLIDERIGHT", {-650, 0, 1, true}, {0, 0, 1, true}},
        {TOKEN_PLAYEFFECTOFF, "SLIDEUP", {0, 0, 1, true}, {0, -532, 1, true}},
        {TOKEN_PLAYEFFECTOFF, "SLIDERIGHTDOWN", {0, 0, 1, true}, {650, 532, 1, true}},
        {TOKEN_PLAYEFFECT, "FADEIN", {0, 0, 0, true}, {0, 0, 1, true}},
        {TOKEN_PLAYEFFECTOFF, "FADEIN", {0, 0, 1, true}, {0, 0, 0, true}},
        {TOKEN_PLAYEFFECT, "FADEOUT", {0, 0, 1, true}, {0, 0, 0, true}},
        {TOKEN_PLAYEFFECTON, "FADEIN", {0, 0, 0, true}, {0, 0, 1, true}},
        // Invisible while it runs, back in view 600 units down.
        {TOKEN_PLAYEFFECT, "REMOVE", {0, 600, 1, false}, {0, 600, 1, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(GetKeywordName(c.m_Token)) + " " + c.m_Effect);
        CMenuPage *page = Page();
        std::vector<CPose> poses = Play(page, c.m_Token, std::string("A ") + c.m_Effect + " 0 1");
        ASSERT_EQ(poses.size(), 61u);  // the last pose is reached on the 61st update
        // The first pose is computed and may carry rounding, hence the tolerance. The last one is
        // compared exactly further down, so a transition has to end on its target and not merely
        // near it.
        EXPECT_NEAR(poses.front().m_X, c.m_First.m_X, 1e-3);
        EXPECT_NEAR(poses.front().m_Y, c.m_First.m_Y, 1e-3);
        EXPECT_FLOAT_EQ(poses.front().m_Alpha, c.m_First.m_Alpha);
        EXPECT_EQ(poses.front().m_Visible, c.m_First.m_Visible);
        // Index 59 is the 60th update. It must differ from the last pose in at least one value, or
        // the transition would have arrived early; for REMOVE that value is the visibility alone.
        EXPECT_FALSE(poses[59].m_X == c.m_Last.m_X && poses[59].m_Y == c.m_Last.m_Y &&
                     poses[59].m_Alpha == c.m_Last.m_Alpha && poses[59].m_Visible == c.m_Last.m_Visible);
        EXPECT_EQ(poses.back().m_X, c.m_Last.m_X);
        EXPECT_EQ(poses.back().m_Y, c.m_Last.m_Y);
        EXPECT_EQ(poses.back().m_Alpha, c.m_Last.m_Alpha);
        EXPECT_EQ(poses.back().m_Visible, c.m_Last.m_Visible);
        page->Update(MENU_STEP);  // the object's own update follows the last pose
        EXPECT_EQ(Child(page, "A")->GetRenderX(), c.m_Last.m_X);
        // Every case loads page P again, so the old one is cleared first and the source is set
        // again before the next Load.
        m_Handler.Reset();
        m_Handler.SetScriptSource(&m_Source);
    }
}

TEST_F(MenuEffectsTest, DelayHoldsTheStartPoseAndStepsShorten)
{
    struct Case {
        const char *m_Args;
        size_t m_Updates;
        int m_Held;  // updates after the first still at the start pose
    };
    // The arguments are delay and step. A transition has 60 frames and one closing update: 60 / 1
    // + 1 = 61, ten more with a delay of 10, 60 / 2 + 1 = 31 and 60 / 60 + 1 = 2.
    const Case cases[] = {{"0 1", 61, 0}, {"10 1", 71, 10}, {"0 2", 31, 0}, {"0 60", 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Args);
        CMenuPage *page = Page();
        std::vector<CPose> poses = Play(page, TOKEN_PLAYEFFECT, std::string("A SLIDELEFT ") + c.m_Args);
        EXPECT_EQ(poses.size(), c.m_Updates);
        int held = 0;
        // Counts the poses after the first that still equal it. With "10 1" these are poses 1 to
        // 10, and pose 11 is the first to move.
        while (held + 1 < (int)poses.size() && poses[held + 1].m_X == poses[0].m_X)
            ++held;
        EXPECT_EQ(held, c.m_Held);
        EXPECT_EQ(poses.back().m_X, 0.0f);
        m_Handler.Reset();
        m_Handler.SetScriptSource(&m_Source);
    }
}

TEST_F(MenuEffectsTest, MoveApproachesAsShowAndStepsEvenlyAsHide)
{
    CMenuPage *page = Page();
    CMenuComponent *a = Child(page, "A");
    std::vector<float> xs;
    CMenuEffects *runner = page->AllocateLocalEffect(false);
    runner->AddCommand(TOKEN_PLAYEFFECT, "A MOVE 0 1 120 60");
    while (page->GetLocalEffect(0) != nullptr) {
        page->Update(MENU_STEP);
        xs.push_back(a->GetX());
    }
    ASSERT_EQ(xs.size(), 61u);
    EXPECT_FLOAT_EQ(xs[0], 2.0f);  // 1/60 of the way
    // Each update covers a sixtieth of the distance still left: 120 - 2 = 118, so the second step
    // is about 1.97 and x about 3.97.
    EXPECT_FLOAT_EQ(xs[1], 2.0f + 118.0f / 60.0f);
    // Sixty such steps leave 120 * (59/60)^60, about 44 units, so x is near 76 here. Only the 61st
    // update sets it to 120.
    EXPECT_LT(xs[59], 120.0f - 30.0f);  // still far off before the jump
    EXPECT_EQ(xs[60], 120.0f);
    EXPECT_EQ(a->GetY(), 60.0f);

    // The first run left A on the target. Back at the origin, the second has the full 120 units to
    // travel.
    a->SetPosition(0.0f, 0.0f, 0.0f);
    runner = page->AllocateLocalEffect(false);
    runner->AddCommand(TOKEN_PLAYEFFECTOFF, "A MOVE 0 1 120 60");
    float previous = 0.0f;
    for (int update = 1; update <= 60; ++update) {
        page->Update(MENU_STEP);
        EXPECT_NEAR(a->GetX() - previous, 2.0f, 1e-3);  // 120 units in 60 equal steps
        previous = a->GetX();
    }
    // Sixty added steps of 2 are only near 120. This update sets the exact target and also frees
    // the slot.
    page->Update(MENU_STEP);  // the last frame lands on the target
    EXPECT_EQ(a->GetX(), 120.0f);
    EXPECT_EQ(page->GetLocalEffect(0), nullptr);
}

TEST(MenuTransitionTest, OwnTransitionsTakeTheirDirectionFromTheirRole)
{
    struct Case {
        const char *m_Effect;
        bool m_Show;
        float m_X, m_Y, m_Alpha;
    };
    // The role decides, not the name: FADEOUT used as the show effect ends at alpha 1, although
    // the same name under PLAYEFFECT ends at 0. Likewise SLIDELEFT ends in place as show and at
    // -650 as hide.
    const Case cases[] = {{"SLIDELEFT", true, 0, 0, 1},  {"SLIDELEFT", false, -650, 0, 1},
                          {"SLIDEUP", false, 0, -532, 1}, {"FADEOUT", true, 0, 0, 1},
                          {"FADEIN", false, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_Effect);
        CMenuComponent object(0);
        int kind, x, y;
        LookupEffect(c.m_Effect, &kind, &x, &y);
        CMenuEffectState *state = c.m_Show ? object.SetEffectOn(kind, x, y) : object.SetEffectOff(kind, x, y);
        ASSERT_NE(state, nullptr);
        if (c.m_Show)
            object.StartEffectOn();
        else
            object.StartEffectOff();
        // Update returns true while the transition runs, and the call that returns false is not
        // counted. A transition that never ended would leave the loop at 1000 and fail the check
        // below.
        int updates = 0;
        while (object.Update(MENU_STEP) && updates < 1000)
            ++updates;
        EXPECT_LT(updates, 61);
        EXPECT_EQ(object.GetRenderX(), c.m_X);
        EXPECT_EQ(object.GetRenderY(), c.m_Y);
        EXPECT_EQ(object.GetRenderAlpha(), c.m_Alpha);
    }
}

TEST(MenuTransitionTest, StepZeroHoldsForEverAndNegativeStepsBecomeOne)
{
    CMenuComponent object(0);
    CMenuEffectState *state = object.SetEffectOn(MENU_EFFECT_FADE, 1, 0);
    state->SetStep(0);
    state->Start();
    // 500 updates are far more than the 61 of a normal run. A step of 0 takes nothing off the
    // frames left, so the state never reports its end.
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE(state->Update());
    // The expected value is -1/60, about -0.017: nothing has been counted off yet, and the alpha
    // is not held at 0. One frame later, with 60 to go, the formula gives 0.
    EXPECT_FLOAT_EQ(object.GetRenderAlpha(), (1.0f / 60.0f) * (60.0f - 61.0f));  // the pose for 61 frames to go
    state->SetStep(-5);
    EXPECT_EQ(state->GetStep(), 1);
    // Cut to 16 bits, 0x18000 is 0x8000, that is -32768, so it is treated like -5 and becomes 1.
    state->SetStep(0x18000);  // negative as 16 bits
    EXPECT_EQ(state->GetStep(), 1);
}

TEST_F(MenuEffectsTest, QueueTimingPlayPausePlay)
{
    CMenuPage *page = Page();
    CMenuEffects *runner = page->AllocateLocalEffect(false);
    ASSERT_NE(runner, nullptr);
    runner->AddCommand(TOKEN_PLAYEFFECT, "A SLIDELEFT 0 1");
    runner->AddCommand(TOKEN_PAUSELOCALEFFECT, "10");
    runner->AddCommand(TOKEN_PLAYEFFECT, "B FADEIN 0 1");
    CMenuComponent *b = Child(page, "B");
    int bStarted = 0, finished = 0;
    for (int update = 1; update <= 300 && finished == 0; ++update) {
        page->Update(MENU_STEP);
        // Keeps only the first update in which the runner works on B. Once that is set, the runner
        // is not asked again, so it is not read after its release.
        if (bStarted == 0 && runner->GetTarget() == b)
            bStarted = update;
        if (page->GetLocalEffect(0) == nullptr)
            finished = update;
    }
    // A plays in updates 1 to 61, ten waits, B starts in the next update and
    // the runner ends in the update in which B's transition ends.
    EXPECT_EQ(bStarted, 72);
    // B's 61 updates are 72 to 132, the starting update being the first of them.
    EXPECT_EQ(finished, 132);
    EXPECT_EQ(Child(page, "A")->GetOffsetX(), 0.0f);
    EXPECT_EQ(b->GetRenderAlpha(), 1.0f);
    // The finished runner must have given back itself, its three commands and both states without
    // any call from the test.
    EXPECT_EQ(CountEffectRunnersInUse(), 0);
    EXPECT_EQ(CountEffectStatesInUse(), 0);
    EXPECT_EQ(CountEffectCommandsInUse(), 0);
}

TEST_F(MenuEffectsTest, LoopRunsUntilABeginLocalEffectAbortsIt)
{
    CMenuPage *page = Page();
    CMenuEffects *runner = page->AllocateLocalEffect(false);
    runner->AddCommand(TOKEN_PLAYEFFECT, "A SLIDELEFT 0 1");
    runner->AddCommand(TOKEN_ADD, "X 1");
    runner->AddCommand(TOKEN_LOOPLOCALEFFECT, "");
    // Three slides of 61 updates take 183 and a fourth would need 244, so 200 updates stop in the
    // middle of the fourth.
    for (int i = 0; i < 200; ++i)
        page->Update(MENU_STEP);
    EXPECT_EQ(Int("X"), 3);  // after each of three slides so far
    EXPECT_EQ(page->GetLocalEffect(0), runner);
    float x = Child(page, "A")->GetOffsetX();
    int position = 0;
    // Another object's BEGINLOCALEFFECT aborts it: the slide stops where it
    // is, the commands up to the next effect run once more, all goes back.
    Child(page, "B")->ExecuteCommand(TOKEN_BEGINLOCALEFFECT, "", position);
    EXPECT_EQ(Child(page, "A")->GetOffsetX(), x);
    // The interrupted slide had not reached its ADD yet. The abort runs that command once and does
    // not follow the loop back, so 3 becomes 4.
    EXPECT_EQ(Int("X"), 4);
    EXPECT_EQ(CountEffectRunnersInUse(), 1);  // the new recording
    EXPECT_EQ(CountEffectStatesInUse(), 0);
    EXPECT_EQ(CountEffectCommandsInUse(), 0);
    Child(page, "B")->ExecuteCommand(TOKEN_ENDLOCALEFFECT, "", position);
}

// A local effect whose own commands start a new one aborts itself; the abort
// runs its queue once more, which must not start yet another abort.
TEST_F(MenuEffectsTest, BeginLocalEffectFromInsideALocalEffectEnds)
{
    CMenuPage *page = Page();
    CMenuEffects *runner = page->AllocateLocalEffect(false);
    runner->AddCommand(TOKEN_ADD, "X 1");
    runner->AddCommand(TOKEN_BEGINLOCALEFFECT, "");
    runner->AddCommand(TOKEN_ADD, "Y 1");
    runner->AddCommand(TOKEN_LOOPLOCALEFFECT, "");
    page->Update(MENU_STEP);
    // The abort may run the queue again, so a small range is accepted, not one exact count. Aborts
    // starting further aborts would push X past 3 or never return.
    EXPECT_GE(Int("X"), 1);
    EXPECT_LE(Int("X"), 3);
    int position = 0;
    // Closes the recording that the queue's BEGINLOCALEFFECT opened on the page, so the updates
    // that follow run with no recording open.
    page->ExecuteCommand(TOKEN_ENDLOCALEFFECT, "", position);
    for (int i = 0; i < 5; ++i)
        page->Update(MENU_STEP);
    EXPECT_LE(CountEffectRunnersInUse(), MENU_LOCAL_EFFECT_SLOTS);
    EXPECT_EQ(CountEffectStatesInUse(), 0);
}

TEST_F(MenuEffectsTest, QueueOfCommandsAndLoopOnlyWalksOncePerUpdate)
{
    CMenuPage *page = Page();
    CMenuEffects *runner = page->AllocateLocalEffect(false);
    runner->AddCommand(TOKEN_ADD, "X 1");
    runner->AddCommand(TOKEN_LOOPLOCALEFFECT, "");
    // Nothing in this queue waits, so following the loop inside one update would never end. Each
    // update therefore walks the queue once, and X equals the number of updates.
    for (int update = 1; update <= 5; ++update) {
        page->Update(MENU_STEP);
        EXPECT_EQ(Int("X"), update);
    }
    // Five updates met the same loop, but the trace line may appear only once.
    int reports = 0;
    for (const std::string &line : Lines())
        reports += line.find("loops without a pause or effect") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

TEST_F(MenuEffectsTest, SelectionInsideOnePass)
{
    struct Case {
        int m_X;
        int m_Y;
    };
    const Case cases[] = {{1, 10}, {2, 20}, {3, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_X);
        CMenuPage *page = Page();
        m_Handler.SetVariableInt("X", c.m_X);
        CMenuEffects *runner = page->AllocateLocalEffect(false);
        // With X at 2 the IF is skipped, the ELSEIF sets 20, and ELSE then has to be jumped over
        // up to ENDIF. Were it entered, Y would end at 30 in every case.
        const std::pair<int, const char *> queue[] = {
            {TOKEN_IF, "X == 1"}, {TOKEN_SET, "Y 10"}, {TOKEN_ELSEIF, "X == 2"}, {TOKEN_SET, "Y 20"},
            {TOKEN_ELSE, ""},     {TOKEN_SET, "Y 30"}, {TOKEN_ENDIF, ""}};
        for (const auto &[token, text] : queue)
            runner->AddCommand(token, text);
        page->Update(MENU_STEP);
        EXPECT_EQ(Int("Y"), c.m_Y);
        // The queue holds neither effect nor pause, so it is walked to its end and its runner
        // released within a single update.
        EXPECT_EQ(page->GetLocalEffect(0), nullptr);
        m_Handler.Reset();
        m_Handler.SetScriptSource(&m_Source);
    }
}

TEST_F(MenuEffectsTest, ExhaustedPoolsRefuseWithTheirMessage)
{
    CMenuPage *page = Page();
    std::vector<CMenuEffects *> runners;
    // The runners are taken from the pool directly, leaving the page's own slots empty. The page's
    // refusal below therefore comes from the pool and not from a lack of slots.
    for (int i = 0; i < MENU_EFFECT_RUNNERS; ++i)
        runners.push_back(AllocateEffectRunner());
    EXPECT_EQ(AllocateEffectRunner(), nullptr);
    EXPECT_EQ(page->AllocateLocalEffect(true), nullptr);
    EXPECT_TRUE(Contains("NO FREE CMENUEFFECTS FOR LOCAL EFFECTS"));
    // Runner and command pools report with the same text, so the lines are cleared to make the
    // next match prove the second refusal.
    Lines().clear();
    // Commands: the 513th is refused, nothing is written past the pool.
    for (int i = 0; i < MENU_EFFECT_COMMANDS; ++i)
        ASSERT_TRUE(runners[i % MENU_EFFECT_RUNNERS]->AddCommand(TOKEN_ADD, "X 1"));
    EXPECT_FALSE(runners[0]->AddCommand(TOKEN_ADD, "X 1"));
    EXPECT_TRUE(Contains("NO FREE CMENUEFFECTS FOR LOCAL EFFECTS"));
    // The runners also hold every command of the pool. They must go back before the next
    // AddCommand can get one.
    for (CMenuEffects *runner : runners)
        runner->Release();
    // States: with none free, a PLAYEFFECT starts nothing and the pass ends;
    // like a missing object, the queue tries again on its next pass.
    std::vector<CMenuEffectState *> states;
    for (int i = 0; i < MENU_EFFECT_STATES; ++i)
        states.push_back(AllocateEffectState());
    EXPECT_EQ(AllocateEffectState(), nullptr);
    CMenuEffects *runner = page->AllocateLocalEffect(false);
    runner->AddCommand(TOKEN_PLAYEFFECT, "A SLIDELEFT 0 1");
    for (int i = 0; i < 3; ++i) {
        page->Update(MENU_STEP);
        EXPECT_EQ(runner->GetTarget(), nullptr);
        EXPECT_EQ(Child(page, "A")->GetOffsetX(), 0.0f);
    }
    for (CMenuEffectState *state : states)
        ReleaseEffectState(state);
    EXPECT_EQ(CountEffectStatesInUse(), 0);
    // With states free again, the PLAYEFFECT still waiting in the queue starts on this update,
    // without being queued a second time.
    page->Update(MENU_STEP);
    EXPECT_EQ(runner->GetTarget(), Child(page, "A"));
}

long s_Allocations = 0;
// Only counts. Returning true lets the allocation go ahead, so the menu behaves as it would
// without the gate.
bool CountAllocations(size_t)
{
    ++s_Allocations;
    return true;
}

TEST_F(MenuEffectsTest, NoAllocationWhileEffectsRun)
{
    ASSERT_TRUE(Load("INT X\nMENU P\n OBJECT TEXT A\n  EFFECTON SLIDELEFT 0 1\n END\n OBJECT TEXT B\n END\n"
                     " ONMENUENTER\n  BEGINLOCALEFFECT\n  PLAYEFFECT A FADEIN 0 2\n  ADD X 1\n"
                     "  PAUSELOCALEFFECT 3\n  PLAYEFFECT B MOVE 0 1 100 50\n  LOOPLOCALEFFECT\n  ENDLOCALEFFECT\n"
                     " END\nEND\n"));
    // The page is loaded and entered before the gate is set, so allocations made there are not
    // counted.
    ASSERT_TRUE(m_Handler.GotoMenu("P", 0, false, -1));
    s_Allocations = 0;
    SetMenuAllocGate(CountAllocations);
    for (int i = 0; i < 500; ++i)
        m_Handler.Update(MENU_STEP);
    // The gate is global and would go on counting in later tests if it stayed set.
    SetMenuAllocGate(nullptr);
    EXPECT_EQ(s_Allocations, 0);
    // Shows that the loop really ran. One round takes about 31 + 3 + 61 = 95 updates, so 500
    // updates reach the ADD about five times.
    EXPECT_GT(Int("X"), 3);
}

}  // namespace
