// Interpolators: time moves with laps and callbacks, refusals of animations,
// schemes and steps that do not fit, broken key-frame order, poses blended,
// added and copied across node ranges, and relative animations.
#include <cmath>
#include <limits>

#include "anim_fixture.h"

namespace ostelin::test
{
namespace
{

// Node 0 has a key halfway; node 1 goes straight from 0 to 1.
std::vector<NodeKeys> TwoNodes() { return {{{0, 0}, {0.5f, 5}, {1, 10}}, {{0, 0}, {1, 100}}}; }

float Node0At(float t) { return t <= 0.5f ? 10.0f * t : 5.0f + 10.0f * (t - 0.5f); }

// Both callbacks receive a pointer to one of these as their data.
struct Counts
{
    int anim = 0, loop = 0;
};

RtAnimInterpolator *CountAnim(RtAnimInterpolator *interp, void *data)
{
    static_cast<Counts *>(data)->anim++;
    // Returning the interpolator keeps the callback installed; returning null, as the once
    // variants do, removes it after its first call.
    return interp;
}

RtAnimInterpolator *CountLoop(RtAnimInterpolator *interp, void *data)
{
    static_cast<Counts *>(data)->loop++;
    return interp;
}

RtAnimInterpolator *CountLoopOnce(RtAnimInterpolator *, void *data)
{
    static_cast<Counts *>(data)->loop++;
    return nullptr;
}

// An interpolator of two nodes playing a five-frame animation, ready at time 0. The base SetUp
// runs first because creating the animation needs the engine and the registered scheme.
class InterpolatorTest : public AnimTest
{
  protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        m_Anim = MakeValueAnimation(TwoNodes(), 1.0f, &m_Keys);
        ASSERT_NE(m_Anim, nullptr);
        m_Interp = RtAnimInterpolatorCreate(2, sizeof(ValueInterpFrame));
        ASSERT_NE(m_Interp, nullptr);
        ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(m_Interp, m_Anim));
    }
    void TearDown() override
    {
        // Both objects go before the base TearDown, which expects no live blocks once the engine
        // is down.
        RtAnimInterpolatorDestroy(m_Interp);
        RtAnimAnimationDestroy(m_Anim);
        AnimTest::TearDown();
    }

    RtAnimAnimation *m_Anim = nullptr;
    RtAnimInterpolator *m_Interp = nullptr;
    // m_Keys[i][k] points at key k of node i inside m_Anim, so writing through it changes the
    // animation being played.
    std::vector<std::vector<ValueKeyFrame *>> m_Keys;
};

enum class Move
{
    Add,
    Sub,
    Set
};

struct TimeCase
{
    const char *name;
    // start is reached before the callbacks are installed, so that move isn't counted.
    float start, callBackTime;
    float backFirst;  // a backward move made before the measured moves (0: none)
    Move move;
    // An amount for Add and Sub, but the absolute target time for Set.
    float step;
    int moves;     // times the measured move is made
    bool oneShot;  // the callbacks return null
    float time;
    // Totals over all the measured moves, not per move.
    int interpolations, animFires, loopFires;
    // Whether pNextFrame is null afterwards, as it is after a backward move that does not loop.
    bool nextNull;
};

RtAnimInterpolator *CountAnimOnce(RtAnimInterpolator *interp, void *data)
{
    CountAnim(interp, data);
    return nullptr;
}

TEST_F(InterpolatorTest, TimeMovesWrapAndFireCallbacks)
{
    // A plain move interpolates the two nodes once, which counts 2. A loop or a rebuild from the
    // start adds 2 more, however many laps there are: 2.5 from 0 still costs 4 and makes one loop
    // call. Two moves of 1.25 go from 0 to 0.25 and on to 0.5, each with a loop, for 8 in total.
    const TimeCase cases[] = {
        {"adding 0 does nothing", 0.3f, 0.3f, 0, Move::Add, 0.0f, 1, false, 0.3f, 0, 0, 0, false},
        {"subtracting 0 interpolates again", 0.3f, 0.3f, 0, Move::Sub, 0.0f, 1, false, 0.3f, 2, 0, 0, true},
        {"setting the time held does nothing", 0.3f, 0.3f, 0, Move::Set, 0.3f, 1, false, 0.3f, 0, 0, 0, false},
        {"0.75 + 0.5 loops to 0.25", 0.75f, 5.0f, 0, Move::Add, 0.5f, 1, false, 0.25f, 4, 0, 1, false},
        {"the loop passes the callback time", 0.75f, 0.1f, 0, Move::Add, 0.5f, 1, false, 0.25f, 4, 1, 1, false},
        {"2.5 from 0 wraps twice, one loop call", 0.0f, 5.0f, 0, Move::Add, 2.5f, 1, false, 0.5f, 4, 0, 1, false},
        {"0.4 + 0.1 reaches 0.5", 0.4f, 0.5f, 0, Move::Add, 0.1f, 1, false, 0.5f, 2, 1, 0, false},
        {"0.5 + 0.1 has passed 0.5", 0.5f, 0.5f, 0, Move::Add, 0.1f, 1, false, 0.6f, 2, 0, 0, false},
        {"0.2 - 0.3 loops back to 0.9", 0.2f, -1.0f, 0, Move::Sub, 0.3f, 1, false, 0.9f, 4, 0, 1, false},
        {"0.2 - 0.3 passes 0.95 on the way", 0.2f, 0.95f, 0, Move::Sub, 0.3f, 1, false, 0.9f, 4, 1, 1, false},
        {"after a backward move a forward one rebuilds", 0.8f, -1.0f, 0.5f, Move::Add, 0.1f, 1, false, 0.4f, 4, 0, 0, false},
        {"callbacks returning null fire once", 0.0f, 0.5f, 0, Move::Add, 1.25f, 2, true, 0.5f, 8, 1, 1, false},
        {"callbacks returning themselves fire every time", 0.0f, 0.5f, 0, Move::Add, 1.25f, 2, false, 0.5f, 8, 2, 2, false},
        {"setting an earlier time moves back", 0.8f, 0.6f, 0, Move::Set, 0.3f, 1, false, 0.3f, 2, 1, 0, true},
        {"setting past the duration wraps", 0.2f, 5.0f, 0, Move::Set, 1.7f, 1, false, 0.7f, 4, 0, 1, false},
    };
    for (const TimeCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Setting the animation again takes the interpolator back to time 0, so each case starts
        // without the state of the one before.
        ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(m_Interp, m_Anim));
        ASSERT_TRUE(RtAnimInterpolatorAddAnimTime(m_Interp, c.start));
        if (c.backFirst > 0.0f)
        {
            // In the case that uses this, 0.8 goes back to 0.3, and the measured step of 0.1 must
            // then rebuild.
            ASSERT_TRUE(RtAnimInterpolatorSubAnimTime(m_Interp, c.backFirst));
        }
        Counts counts;
        RtAnimInterpolatorSetAnimCallBack(m_Interp, c.oneShot ? CountAnimOnce : CountAnim, c.callBackTime, &counts);
        RtAnimInterpolatorSetAnimLoopCallBack(m_Interp, c.oneShot ? CountLoopOnce : CountLoop, &counts);
        // Reset after the positioning moves, so that the count covers just the measured ones.
        g_ValueInterpolations = 0;
        for (int i = 0; i < c.moves; i++)
        {
            const RwBool moved = c.move == Move::Add   ? RtAnimInterpolatorAddAnimTime(m_Interp, c.step)
                                 : c.move == Move::Sub ? RtAnimInterpolatorSubAnimTime(m_Interp, c.step)
                                                       : RtAnimInterpolatorSetCurrentTime(m_Interp, c.step);
            EXPECT_TRUE(moved);
        }
        EXPECT_NEAR(m_Interp->currentTime, c.time, 1e-6f);
        EXPECT_EQ(g_ValueInterpolations, c.interpolations);
        EXPECT_EQ(counts.anim, c.animFires);
        EXPECT_EQ(counts.loop, c.loopFires);
        EXPECT_EQ(m_Interp->pNextFrame == nullptr, c.nextNull);
        // The expected values use the time actually reached, so rounding in the time isn't counted
        // as an error in the value.
        EXPECT_NEAR(Node(m_Interp, 0)->value, Node0At(m_Interp->currentTime), 1e-4f);
        EXPECT_NEAR(Node(m_Interp, 1)->value, 100.0f * m_Interp->currentTime, 1e-3f);
        // counts ends with this pass, so the callbacks must be removed before the next case moves
        // the interpolator.
        RtAnimInterpolatorSetAnimCallBack(m_Interp, nullptr, -1.0f, nullptr);
        RtAnimInterpolatorSetAnimLoopCallBack(m_Interp, nullptr, nullptr);
    }
}

TEST_F(InterpolatorTest, ForwardAfterBackwardRebuildsFromTheStart)
{
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(m_Interp, 0.8f));
    EXPECT_EQ(Node(m_Interp, 0)->keyFrame1, m_Keys[0][1]);
    ASSERT_TRUE(RtAnimInterpolatorSubAnimTime(m_Interp, 0.5f));
    // Going from 0.8 to 0.3 passes the key at 0.5, so node 0 returns to its first pair.
    EXPECT_EQ(Node(m_Interp, 0)->keyFrame1, m_Keys[0][0]);
    EXPECT_EQ(Node(m_Interp, 0)->keyFrame2, m_Keys[0][1]);
    // Null marks that the forward reading position is lost; the next forward move has to start
    // again from the first frames.
    EXPECT_EQ(m_Interp->pNextFrame, nullptr);

    ASSERT_TRUE(RtAnimInterpolatorAddAnimTime(m_Interp, 0.1f));
    EXPECT_EQ(m_Interp->pNextFrame, static_cast<void *>(m_Keys[0][2]));  // node 0's last key waits for 0.5
    // The time goes from 0.4 to 0.7, past 0.5, so the waiting key is brought in and node 0 holds
    // its second pair.
    ASSERT_TRUE(RtAnimInterpolatorAddAnimTime(m_Interp, 0.3f));
    EXPECT_EQ(Node(m_Interp, 0)->keyFrame1, m_Keys[0][1]);
    EXPECT_EQ(Node(m_Interp, 0)->keyFrame2, m_Keys[0][2]);
    EXPECT_NEAR(Node(m_Interp, 0)->value, Node0At(0.7f), 1e-4f);
}

TEST_F(InterpolatorTest, StepsThatCannotFinishAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // A known time that each of the refused moves below must leave unchanged.
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(m_Interp, 0.25f));
    // Subtracting laps from infinity would never end, and NaN has no place in the animation.
    EXPECT_FALSE(RtAnimInterpolatorAddAnimTime(m_Interp, inf));
    EXPECT_FALSE(RtAnimInterpolatorAddAnimTime(m_Interp, nan));
    EXPECT_FALSE(RtAnimInterpolatorSubAnimTime(m_Interp, inf));
    EXPECT_FALSE(RtAnimInterpolatorSetCurrentTime(m_Interp, -inf));
    EXPECT_FALSE(RtAnimInterpolatorSetCurrentTime(m_Interp, nan));
    EXPECT_EQ(m_Interp->currentTime, 0.25f);

    // A long but finite step takes the remainder after the exact laps.
    EXPECT_TRUE(RtAnimInterpolatorAddAnimTime(m_Interp, 1000.5f));
    // 0.25 + 1000.5 = 1000.75 leaves 0.75 after the laps. The tolerance is wide because floats
    // near 1000 are about 0.00006 apart.
    EXPECT_NEAR(m_Interp->currentTime, 0.75f, 1e-3f);
    EXPECT_TRUE(RtAnimInterpolatorSubAnimTime(m_Interp, 1000.5f));
    EXPECT_NEAR(m_Interp->currentTime, 0.25f, 1e-3f);

    // This interpolator is never given an animation, so there is nothing to move through.
    RtAnimInterpolator *empty = RtAnimInterpolatorCreate(1, 24);
    EXPECT_FALSE(RtAnimInterpolatorAddAnimTime(empty, 0.1f));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "anim->pCurrentAnim"));
    RtAnimInterpolatorDestroy(empty);
}

TEST_F(InterpolatorTest, AnimationsAndSchemesThatDoNotFitAreRefused)
{
    // Three nodes need six frames; this two-node animation has five.
    RtAnimInterpolator *three = RtAnimInterpolatorCreate(3, sizeof(ValueInterpFrame));
    EXPECT_FALSE(RtAnimInterpolatorSetCurrentAnim(three, m_Anim));
    EXPECT_EQ(three->pCurrentAnim, nullptr);
    // After the refusal the interpolator is still without an animation, and its key frame size
    // says so with -1.
    EXPECT_EQ(three->currentAnimKeyFrameSize, -1);
    RtAnimInterpolatorDestroy(three);

    // Node frames smaller than the scheme's.
    RtAnimInterpolator *small = RtAnimInterpolatorCreate(2, 16);
    EXPECT_FALSE(RtAnimInterpolatorSetCurrentAnim(small, m_Anim));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "animI->currentInterpKeyFrameSize <= animI->maxInterpKeyFrameSize"));
    EXPECT_FALSE(RtAnimInterpolatorSetKeyFrameCallBacks(small, kValueScheme));
    // The refusal must come before the callbacks are stored, or a later blend would run over the
    // small frames.
    EXPECT_EQ(small->keyFrameBlendCB, nullptr);
    EXPECT_FALSE(RtAnimInterpolatorSetKeyFrameCallBacks(small, 99));
    EXPECT_EQ(TakeError(), E_RT_ANIM_INTERP_IDUNKNOWN);
    RtAnimInterpolatorDestroy(small);

    // Key frames too small for the header the interpolator reads.
    RtAnimInterpolatorInfo tiny = ValueSchemeInfo();
    tiny.typeID = 9;
    // With 8-byte pointers this has room for the previous-frame pointer alone and none for the
    // time.
    tiny.animKeyFrameSize = 8;
    ASSERT_TRUE(RtAnimRegisterInterpolationScheme(&tiny));
    RtAnimAnimation *tinyAnim = RtAnimAnimationCreate(9, 4, 0, 1.0f);
    EXPECT_FALSE(RtAnimInterpolatorSetCurrentAnim(m_Interp, tinyAnim));
    // A refused animation must leave the one already playing in place.
    EXPECT_EQ(m_Interp->pCurrentAnim, m_Anim);
    RtAnimAnimationDestroy(tinyAnim);
}

TEST_F(InterpolatorTest, CreateRoundsSizesAndRefusesBadArguments)
{
    RtAnimInterpolator *interp = RtAnimInterpolatorCreate(3, 20);
    ASSERT_NE(interp, nullptr);
    // The requested 20 bytes are rounded up to 24, and that rounded size is the distance between
    // nodes.
    EXPECT_EQ(interp->maxInterpKeyFrameSize, 24);
    EXPECT_EQ(interp->currentInterpKeyFrameSize, 24);
    // Times in an animation are never negative, so -1 can't be reached and serves as no callback
    // time.
    EXPECT_EQ(interp->animCallBackTime, -1.0f);
    // An interpolator that isn't a sub-interpolator is its own parent.
    EXPECT_EQ(interp->parentAnimation, interp);
    // The node frames share the interpolator's block: 3 * 24 = 72 bytes behind the header.
    EXPECT_EQ(TestMemory::Get().live.at(interp), sizeof(RtAnimInterpolator) + 3 * 24);
    RtAnimInterpolatorDestroy(interp);

    EXPECT_EQ(RtAnimInterpolatorCreate(0, 24), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numNodes >= 1"));
    EXPECT_EQ(RtAnimInterpolatorCreate(2, -8), nullptr);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RtAnimInterpolatorCreate(2, 24), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NOMEM);
}

// Frames are brought in only from links some node holds; a broken link stops for the move.
TEST_F(InterpolatorTest, BrokenOrderStopsBringingFramesIn)
{
    // The second orphan is a real frame, but node 1 starts at it and ends at its next key. A new
    // frame must link to a frame that some node ends at, so it finds no match either.
    for (ValueKeyFrame *orphan : {static_cast<ValueKeyFrame *>(nullptr), m_Keys[1][0]})
    {
        SCOPED_TRACE(orphan ? "a link to a frame no node ends at" : "no link");
        m_Keys[0][2]->prevFrame = orphan;
        ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(m_Interp, m_Anim));
        // The message from the first pass must not satisfy the check in the second.
        DebugRecorder::Get().Clear();
        ASSERT_TRUE(RtAnimInterpolatorAddAnimTime(m_Interp, 0.75f));
        EXPECT_TRUE(DebugRecorder::Get().Has(
            rwDEBUGMESSAGE,
            "Infinite loop. Either an RtAnimInterpFrameHeader or RtAnimAnimation previous frame pointer is probably invalid."));
        // The frame that couldn't be placed has been passed over. It was the last of the five, so
        // the pointer stands at the end of the array.
        EXPECT_EQ(m_Interp->pNextFrame, static_cast<void *>(m_Keys[0][2] + 1));
        EXPECT_EQ(Node(m_Interp, 0)->keyFrame2, m_Keys[0][1]);
        // From (0, 0) and (0.5, 5) the factor at 0.75 is 1.5, which gives 7.5.
        EXPECT_NEAR(Node(m_Interp, 0)->value, 7.5f, 1e-4f);  // carried on from the pair held
        EXPECT_NEAR(Node(m_Interp, 1)->value, 75.0f, 1e-3f);
    }
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "count < numNodes"));
}

TEST_F(InterpolatorTest, BackwardMoveStopsAtAFrameWithoutPrevious)
{
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(m_Interp, 0.5f));
    m_Keys[1][0]->time = 0.4f;  // node 1 now starts after the time it will be taken to
    // The target is 0.2, before node 1's first key, which has nothing before it. Node 1 keeps its
    // first pair while node 0 still moves back to its own.
    ASSERT_TRUE(RtAnimInterpolatorSubAnimTime(m_Interp, 0.3f));
    EXPECT_EQ(Node(m_Interp, 1)->keyFrame1, m_Keys[1][0]);
    EXPECT_EQ(Node(m_Interp, 1)->keyFrame2, m_Keys[1][1]);
    EXPECT_EQ(Node(m_Interp, 0)->keyFrame1, m_Keys[0][0]);

    // A key frame linking to itself ends the walk instead of looping for ever.
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(m_Interp, 0.8f));
    m_Keys[0][1]->prevFrame = m_Keys[0][1];
    ASSERT_TRUE(RtAnimInterpolatorSubAnimTime(m_Interp, 0.6f));
    // The target of 0.2 lies before key 1 at 0.5, but its link leads nowhere else, so the node
    // stays there.
    EXPECT_EQ(Node(m_Interp, 0)->keyFrame1, m_Keys[0][1]);
}

// These tests work on poses without an animation: values are written straight into the node
// frames, and the scheme's callbacks are installed by hand.
class PoseTest : public AnimTest
{
  protected:
    // An interpolator of n nodes with the value scheme's callbacks and node i holding base + i.
    static RtAnimInterpolator *Pose(RwInt32 n, float base, RwInt32 frameSize = sizeof(ValueInterpFrame))
    {
        RtAnimInterpolator *interp = RtAnimInterpolatorCreate(n, frameSize);
        // Setting an animation is not part of these tests, so this call is what supplies blend and
        // add.
        EXPECT_TRUE(RtAnimInterpolatorSetKeyFrameCallBacks(interp, kValueScheme));
        for (RwInt32 i = 0; i < n; i++)
            Node(interp, i)->value = base + static_cast<float>(i);
        return interp;
    }
    static std::vector<float> Values(RtAnimInterpolator *interp)
    {
        std::vector<float> v;
        for (RwInt32 i = 0; i < interp->numNodes; i++)
            v.push_back(Node(interp, i)->value);
        return v;
    }
};

TEST_F(PoseTest, BlendAddAndCopyEveryNode)
{
    RtAnimInterpolator *a = Pose(3, 0), *b = Pose(3, 10), *out = Pose(3, -1);
    EXPECT_TRUE(RtAnimInterpolatorBlend(out, a, b, 0.25f));
    // Node 0 is 0 + (10 - 0) * 0.25 = 2.5, and each further node is 1 higher. out started at -1,
    // 0, 1, so a node left out would show.
    EXPECT_EQ(Values(out), (std::vector<float>{2.5f, 3.5f, 4.5f}));
    EXPECT_TRUE(RtAnimInterpolatorAddTogether(out, a, b));
    EXPECT_EQ(Values(out), (std::vector<float>{10, 12, 14}));

    // Copy between different strides goes node by node.
    RtAnimInterpolator *wide = Pose(3, 50, 64);
    EXPECT_TRUE(RtAnimInterpolatorCopy(out, wide));
    EXPECT_EQ(Values(out), (std::vector<float>{50, 51, 52}));
    EXPECT_TRUE(RtAnimInterpolatorCopy(wide, a));
    EXPECT_EQ(Values(wide), (std::vector<float>{0, 1, 2}));
    for (RtAnimInterpolator *p : {a, b, out, wide})
        RtAnimInterpolatorDestroy(p);
}

TEST_F(PoseTest, NodesOutsideAnInterpolatorAreRefused)
{
    RtAnimInterpolator *two = Pose(2, 0), *three = Pose(3, 10), *four = Pose(4, 20);
    // out has three nodes and the first input has two, so node 2 would be read past its end. The
    // next line puts the short input second.
    EXPECT_FALSE(RtAnimInterpolatorBlend(three, two, four, 0.5f));
    EXPECT_FALSE(RtAnimInterpolatorBlend(three, four, two, 0.5f));
    EXPECT_FALSE(RtAnimInterpolatorAddTogether(three, two, three));
    EXPECT_FALSE(RtAnimInterpolatorCopy(three, two));
    // None of the refused calls may have written to out, not even to the nodes that did fit.
    EXPECT_EQ(Values(three), (std::vector<float>{10, 11, 12}));
    // A larger input is only reported.
    EXPECT_TRUE(RtAnimInterpolatorCopy(three, four));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "outAnim->numNodes == inAnim->numNodes"));
    // Frames too small for out's scheme.
    RtAnimInterpolator *narrow = RtAnimInterpolatorCreate(3, 16);
    EXPECT_FALSE(RtAnimInterpolatorBlend(three, narrow, three, 0.5f));
    // No blend callback yet.
    RtAnimInterpolator *bare = RtAnimInterpolatorCreate(3, 24);
    // A new interpolator has no callbacks until a scheme or an animation is set, so out can't be
    // blended into.
    EXPECT_FALSE(RtAnimInterpolatorBlend(bare, three, three, 0.5f));
    for (RtAnimInterpolator *p : {two, three, four, narrow, bare})
        RtAnimInterpolatorDestroy(p);
}

TEST_F(PoseTest, SubInterpolatorsStayInsideTheirParent)
{
    RtAnimInterpolator *parent = Pose(10, 0);
    struct Case
    {
        RwInt32 start, count;
        // 8 + 3 and 10 + 1 both end at 11, past the ten nodes. In the last case start + count
        // doesn't fit in 32 signed bits, so a check on the plain sum could be fooled by the
        // wrapped result.
        bool made;
    } cases[] = {{3, 3, true}, {0, 10, true}, {8, 3, false}, {10, 1, false}, {-1, 2, false}, {2, 0x7FFFFFFF, false}};
    for (const Case &c : cases)
    {
        RtAnimInterpolator *sub = RtAnimInterpolatorCreateSubInterpolator(parent, c.start, c.count, -1);
        EXPECT_EQ(sub != nullptr, c.made) << c.start << " " << c.count;
        if (sub)
        {
            EXPECT_TRUE(sub->isSubInterpolator);
            EXPECT_EQ(sub->offsetInParent, c.start);
            EXPECT_EQ(sub->parentAnimation, parent);
            // The frame size of -1 passed above stands for the parent's size.
            EXPECT_EQ(sub->maxInterpKeyFrameSize, parent->maxInterpKeyFrameSize);
        }
        RtAnimInterpolatorDestroy(sub);
    }
    // The range of all ten nodes fails this condition, as 10 > 10 is false, yet the
    // sub-interpolator is still made.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "parentAnim->numNodes > numNodes"));
    RtAnimInterpolatorDestroy(parent);
}

TEST_F(PoseTest, BlendingWithASubInterpolatorCopiesTheRestFromTheFullPose)
{
    RtAnimInterpolator *full = Pose(10, 0);
    // Nodes 0 to 2 of the sub-interpolator stand for nodes 3 to 5 of full. They have frames of
    // their own, so writing 100 to them leaves full unchanged.
    RtAnimInterpolator *sub = RtAnimInterpolatorCreateSubInterpolator(full, 3, 3, -1);
    ASSERT_TRUE(RtAnimInterpolatorSetKeyFrameCallBacks(sub, kValueScheme));
    for (RwInt32 j = 0; j < 3; j++)
        Node(sub, j)->value = 100.0f;
    RtAnimInterpolator *out = Pose(10, -50);

    // Nodes 3 to 5 are halfway between 100 and 3, 4 and 5; the others are full's values as they
    // are.
    const std::vector<float> expected{0, 1, 2, 51.5f, 52, 52.5f, 6, 7, 8, 9};
    EXPECT_TRUE(RtAnimInterpolatorBlendSubInterpolator(out, sub, full, 0.5f));
    EXPECT_EQ(Values(out), expected);
    // At 0.5 the order of the inputs makes no difference, so the same result is expected with the
    // sub-interpolator second.
    EXPECT_TRUE(RtAnimInterpolatorBlendSubInterpolator(out, full, sub, 0.5f));
    EXPECT_EQ(Values(out), expected);

    // Out as the sub-interpolator: the full inputs are read at its parent's nodes.
    RtAnimInterpolator *other = Pose(10, 20);
    EXPECT_TRUE(RtAnimInterpolatorBlendSubInterpolator(sub, full, other, 0.5f));
    // The halfway values of nodes 3 to 5 are (3 + 23) / 2 = 13, then 14 and 15.
    EXPECT_EQ(Values(sub), (std::vector<float>{13, 14, 15}));

    // Adding the sub-interpolator's pose onto the main one at its range.
    EXPECT_TRUE(RtAnimInterpolatorAddSubInterpolator(out, full, sub));
    // This builds on the pose just blended into sub: 3 + 13, 4 + 14 and 5 + 15. The other nodes
    // are copied from full.
    EXPECT_EQ(Values(out), (std::vector<float>{0, 1, 2, 16, 18, 20, 6, 7, 8, 9}));

    // A sub-interpolator whose range does not fit the out interpolator is refused.
    RtAnimInterpolator *small = Pose(4, 0);
    EXPECT_FALSE(RtAnimInterpolatorBlendSubInterpolator(small, sub, full, 0.5f));
    EXPECT_FALSE(RtAnimInterpolatorAddSubInterpolator(small, full, sub));
    for (RtAnimInterpolator *p : {full, sub, out, other, small})
        RtAnimInterpolatorDestroy(p);
}

TEST_F(AnimTest, MakeDeltaSubtractsThePoseAtTheTime)
{
    std::vector<std::vector<ValueKeyFrame *>> keys;
    RtAnimAnimation *anim = MakeValueAnimation({{{0, 1}, {0.5f, 5}, {1, 9}}, {{0, 2}, {1, 4}}}, 1.0f, &keys);
    // The keys are changed in place, so the pointers in keys show the results directly.
    ASSERT_TRUE(RtAnimAnimationMakeDelta(anim, 2, 0.5f));
    // The pose at 0.5 is (5, 3).
    EXPECT_EQ(keys[0][0]->value, -4.0f);
    // The key at the chosen time becomes 0, and the others become their distance from it: 1 - 5 =
    // -4 and 9 - 5 = 4.
    EXPECT_EQ(keys[0][1]->value, 0.0f);
    EXPECT_EQ(keys[0][2]->value, 4.0f);
    EXPECT_EQ(keys[1][0]->value, -1.0f);
    EXPECT_EQ(keys[1][1]->value, 1.0f);

    // A node whose keys stop short of the duration ends at the end of the frames.
    keys[0][2]->time = 0.9f;
    ASSERT_TRUE(RtAnimAnimationMakeDelta(anim, 2, 0.0f));
    // The second call works on the values left by the first. The pose at time 0 is now -4 for node
    // 0, so its last key becomes 4 + 4 = 8.
    EXPECT_EQ(keys[0][2]->value, 4.0f - (-4.0f));

    // Too many nodes for the frames: the work interpolator refuses it.
    EXPECT_FALSE(RtAnimAnimationMakeDelta(anim, 3, 0.0f));
    RtAnimAnimationDestroy(anim);
}

} // namespace
} // namespace ostelin::test
