// The character's channels: SetAnim and the ring, the static blend, replacing
// and adding sequences, and the advance with its loop and end behaviour.
#include "AnimChar.h"
#include "CharFixture.h"

#include <gtest/gtest.h>

using namespace chartest;

namespace {

// A character that counts its end-of-sequence calls and exposes the step.
class ProbeChar : public CAnimChar {
public:
    // Returning false leaves the end handling to the character, so the freeze, wrap and restart
    // checked below are its own and not the probe's.
    bool OnEndOfSequence(int seq) override
    {
        m_Ends++;
        m_LastEnd = seq;
        return false;
    }
    // Advances the channels by exactly dt, without a model or a full update, so each test picks
    // its own frame times.
    void Step(float dt) { StepChannels(dt); }
    int m_Ends = 0;
    // Starts at -1 because 0 is a real sequence index; a call for sequence 0 can be told from no
    // call at all.
    int m_LastEnd = -1;
};

// Reads a small character file with three sequences before each test. Later tests refer to them by
// index, so the order in the list matters.
class AnimCharChannels : public CharFixture {
protected:
    void SetUp() override
    {
        CharFixture::SetUp();
        FileDesc f;
        SeqDesc freeze; // 0: one second, freezes at its end
        freeze.name = "Freeze";
        SeqDesc hold = freeze; // 1: keeps its last time at the end
        hold.name = "Hold";
        hold.endBehaviour = 1;
        // Copied from hold, so it has end behaviour 1 too. Its range of 0.5 to 1.5 leaves one
        // second to play out of two.
        SeqDesc ranged = hold; // 2: a range inside 2 seconds
        ranged.name = "Ranged";
        ranged.duration = 2.0f;
        ranged.start = 0.5f;
        ranged.end = 1.5f;
        f.sequences = {freeze, hold, ranged};
        Put("Test.chr", CharFileBytes(f));
        ASSERT_TRUE(m_File.Read("Test.chr", true, false, false, nullptr));
        ASSERT_EQ(m_File.GetSequenceCount(), 3);
        m_Char.SetCharFile(&m_File);
    }
    // The pointer is dereferenced unchecked, so use this only once a SetAnim has put a channel in
    // the ring.
    const CAnimChannel &Current() { return *m_Char.GetCurrentAnimChannel(); }

    // Declared before m_Char so that it is destroyed after it; the character was handed its
    // address.
    CCharFile m_File;
    ProbeChar m_Char;
};

TEST_F(AnimCharChannels, SetAnimWhileStoppedShowsNoCrossFade)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    // The character is stopped, so this call takes over the one channel instead of adding a
    // second, even though it asks for a blend of 0.5 s.
    m_Char.SetAnim(1, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(m_Char.GetRing()->m_nChannels, 1);
    EXPECT_FALSE(m_Char.IsFading());
    EXPECT_EQ(Current().m_Seq, 1);

    m_Char.Play(1);
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(m_Char.GetRing()->m_nChannels, 2);
    EXPECT_TRUE(m_Char.IsFading());
    // Sequence 0 was set twice, first while stopped and then while playing. Both count, though no
    // step was ever run.
    EXPECT_EQ(m_File.GetSequence(0)->m_PlayCount, 2);
}

TEST_F(AnimCharChannels, RangeAndSpeedComeFromTheSequence)
{
    m_File.GetSequence(2)->m_Speed = 2.0f;
    // The last two arguments are start and end; zeros mean the sequence's own range. The speed is
    // a product: 1.5 asked times 2.0 of the sequence gives 3.0. The time 0.25 is stored as given,
    // although it is below the range start of 0.5.
    m_Char.SetAnim(2, 0.25f, 1.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Current().m_Start, 0.5f);
    EXPECT_EQ(Current().m_End, 1.5f);
    EXPECT_EQ(Current().m_Speed, 3.0f);
    EXPECT_EQ(Current().m_Time, 0.25f);
    // A range given by the caller wins over the 0.5 to 1.5 of the sequence.
    m_Char.SetAnim(2, 0.0f, 1.0f, 0.0f, 0.7f, 0.9f);
    EXPECT_EQ(Current().m_Start, 0.7f);
    EXPECT_EQ(Current().m_End, 0.9f);
}

TEST_F(AnimCharChannels, QueriesOfTheCurrentSequence)
{
    EXPECT_EQ(m_Char.GetSequenceDuration(), 0.0f) << "empty ring";
    EXPECT_STREQ(m_Char.GetCharacterName(), "") << "a file without characters";
    m_Char.SetAnimSpeed(2.0f); // nothing to change
    m_File.GetSequence(2)->m_Speed = 1.5f;
    m_File.GetSequence(2)->m_Stride = 1.25f;
    m_Char.SetAnim(2, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    // The length of the range, 1.5 - 0.5, not shortened by the sequence's speed of 1.5.
    EXPECT_EQ(m_Char.GetSequenceDuration(), 1.0f) << "0.5 to 1.5";
    EXPECT_EQ(m_Char.GetSequenceStride(), 1.25f);
    m_Char.SetAnimSpeed(2.0f);
    // The new speed is again multiplied by the sequence's own: 2.0 times 1.5.
    EXPECT_EQ(Current().m_Speed, 3.0f);
    m_Char.Play(1);
    m_Char.SetAnim(99, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    // The two queries part here: the stride goes by the sequence last asked for, the duration by
    // the channel still in the ring.
    EXPECT_EQ(m_Char.GetSequenceStride(), 0.0f) << "the last asked is missing";
    EXPECT_EQ(m_Char.GetSequenceDuration(), 1.0f) << "the frozen channel still shows sequence 2";
}

TEST_F(AnimCharChannels, AMissingSequenceFreezesThePose)
{
    m_Char.Play(1);
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    // Playing, so this starts a cross-fade and the ring holds two channels when the missing
    // sequence is asked for.
    m_Char.SetAnim(1, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    m_Char.Step(0.1f);
    float shown = Current().m_Time;
    m_Char.SetAnim(99, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    // The fade collapses into one held channel that still carries the index of the last valid
    // sequence, not 99.
    EXPECT_EQ(m_Char.GetRing()->m_nChannels, 1);
    EXPECT_EQ(Current().m_Seq, 1);
    EXPECT_EQ(Current().m_bHeld, 1);
    EXPECT_TRUE(m_Char.IsPlaying());
    m_Char.Step(0.1f);
    EXPECT_EQ(Current().m_Time, shown) << "held: its time stands";
}

// Four steps of 0.6 s reach the end of the one-second range on the second step. Behaviour 0 then
// holds the channel at 0.6, so no further end is reported. Without loop, behaviour 1 also stays at
// 0.6 but is not held, so steps two, three and four each report an end. With loop the time runs
// 0.6, 0.2, 0.8, 0.4, which makes two ends.
TEST_F(AnimCharChannels, EndOfSequenceByEndBehaviourAndLoop)
{
    struct Case { const char *name; int seq; bool loop; int endsAfterFour; float time; int held; };
    const Case cases[] = {
        {"behaviour 0 freezes and ends once", 0, true, 1, 0.6f, 1},
        {"behaviour 0 without loop", 0, false, 1, 0.6f, 1},
        {"non-zero without loop ends every frame", 1, false, 3, 0.6f, 0},
        {"non-zero with loop wraps", 1, true, 2, 0.4f, 0},
    };
    for (const Case &c : cases) {
        // A new character for each case keeps the counts and the ring apart; only the file is
        // shared.
        ProbeChar ch;
        ch.SetCharFile(&m_File);
        ch.SetLoop(c.loop);
        ch.SetAnim(c.seq, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        ch.Play(1);
        for (int i = 0; i < 4; i++)
            ch.Step(0.6f); // times 0.6, then the end of a 1-second range
        const CAnimChannel &cur = *ch.GetCurrentAnimChannel();
        EXPECT_EQ(ch.m_Ends, c.endsAfterFour) << c.name;
        EXPECT_EQ(ch.m_LastEnd, c.seq) << c.name;
        EXPECT_NEAR(cur.m_Time, c.time, 1e-5f) << c.name;
        EXPECT_EQ(cur.m_bHeld, c.held) << c.name;
    }
}

TEST_F(AnimCharChannels, ALoopingPathSequenceRestartsWithAHalfSecondCrossFade)
{
    // This flag is what turns the plain wrap of sequence 1 into a restart on a new channel.
    m_File.GetSequence(1)->m_bSpline = 1;
    m_Char.SetAnim(1, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Step(0.6f);
    m_Char.Step(0.6f);
    EXPECT_EQ(m_Char.m_Ends, 1);
    ASSERT_EQ(m_Char.GetRing()->m_nChannels, 2);
    // SlotAt(0) gives the slot of the older channel, the one being faded out.
    const CAnimChannel &old = m_Char.GetRing()->m_Channels[m_Char.GetRing()->SlotAt(0)];
    EXPECT_EQ(old.m_bHeld, 1);
    EXPECT_EQ(old.m_BlendRatio, 1.0f);
    EXPECT_NEAR(old.m_Time, 0.6f, 1e-6f) << "the finished channel stays on its last pose";
    EXPECT_EQ(Current().m_Seq, 1);
    // The restart begins at 0 and drops the 0.2 s of overshoot, unlike a plain wrap, which keeps
    // it.
    EXPECT_EQ(Current().m_Time, 0.0f);
    // The blend time belongs to the restart; the SetAnim above asked for 0.
    EXPECT_EQ(Current().m_BlendTime, 0.5f);
    EXPECT_EQ(Current().m_Speed, 1.0f);
    EXPECT_TRUE(m_Char.IsFading());
    m_Char.Step(0.5f);
    EXPECT_EQ(m_Char.GetRing()->m_nChannels, 1) << "faded in over half a second";
}

TEST_F(AnimCharChannels, BlendTimeZeroWaitsForAPositiveStep)
{
    // Play comes before any channel exists. The playing state is kept, so the second SetAnim below
    // adds a channel instead of replacing the first.
    m_Char.Play(1);
    m_Char.SetAnim(1, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    // A step of no time must not finish even a blend of zero length: both channels stay and the
    // new one has no weight yet. The next positive step, however short, completes it.
    m_Char.Step(0.0f);
    EXPECT_EQ(m_Char.GetRing()->m_nChannels, 2);
    EXPECT_EQ(Current().m_BlendRatio, 0.0f);
    m_Char.Step(1.0f / 60.0f);
    EXPECT_EQ(m_Char.GetRing()->m_nChannels, 1);
    EXPECT_EQ(Current().m_Seq, 0);
    EXPECT_FALSE(m_Char.IsFading());
}

TEST_F(AnimCharChannels, ReplaceAddAndRatioOnTheCurrentChannel)
{
    // Emptied so that the counts below see only the messages of this test.
    Lines().clear();
    m_Char.ReplaceAnim(1);
    m_Char.AddAnim(1, 0.5f);
    m_Char.SetSkelBlendRatio(0.5f);
    // No message is expected for this one; on an empty ring it only has to return.
    m_Char.SetStaticBlend(0.0f);
    EXPECT_EQ(Count("WARNING!!! ANIM CHAR: ReplaceAnim. CHANNEL -1"), 1);
    EXPECT_EQ(Count("WARNING!!! ANIM CHAR: AddAnim. CHANNEL -1"), 1);
    EXPECT_EQ(Count("WARNING!!! ANIM CHAR: SetSkelBlendRatio. CHANNEL -1"), 1);

    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Step(0.3f);
    m_Char.AddAnim(2, 0.25f);
    EXPECT_EQ(Current().m_Seq2, 2);
    EXPECT_EQ(Current().m_SkelBlendRatio, 0.25f);
    // The channel already holds sequences 0 and 2, so a third is refused with a message and
    // sequence 2 stays.
    m_Char.AddAnim(1, 0.5f);
    EXPECT_EQ(Count("Cannot have more than 2 animation sequences in one channel"), 1);
    EXPECT_EQ(Current().m_Seq2, 2);
    EXPECT_STREQ(m_Char.GetSequenceName(), "[Freeze:Ranged]");
    // Replacing ends the blend inside the channel as well: the second sequence goes back to -1 and
    // the ratio to 0.
    m_Char.ReplaceAnim(1);
    EXPECT_EQ(Current().m_Seq, 1);
    EXPECT_EQ(Current().m_Seq2, -1);
    EXPECT_EQ(Current().m_SkelBlendRatio, 0.0f);
    EXPECT_NEAR(Current().m_Time, 0.3f, 1e-6f) << "the channel keeps its time";
    EXPECT_STREQ(m_Char.GetSequenceName(), "Hold");
}

} // namespace
