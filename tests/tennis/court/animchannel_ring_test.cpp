// The channel ring: slots taken after the current channel and wrapping, the
// oldest dropped at four, fading with its drops, the static blend, and the
// sequence name text kept inside its buffer.
#include "AnimChannel.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Starts a channel in the next slot as a new animation does.
int Start(CAnimChannelRing *ring, int seq, float blendTime)
{
    // PrepareSlot chooses the slot and Push makes it the current channel, so the fields are filled
    // in between. Reset comes first because the slot may still hold a dropped channel's values.
    int slot = ring->PrepareSlot();
    CAnimChannel &c = ring->m_Channels[slot];
    c.Reset();
    c.m_Seq = seq;
    c.m_BlendTime = blendTime;
    c.m_bActive = 1;
    ring->Push();
    return slot;
}

TEST(AnimChannelRing, NewChannelsGoAfterTheCurrentAndTheFifthDropsTheOldest)
{
    CAnimChannelRing ring;
    EXPECT_EQ(ring.GetCurrent(), -1);
    EXPECT_EQ(ring.GetCurrentChannel(), nullptr);
    for (int seq = 0; seq < 4; seq++)
        EXPECT_EQ(Start(&ring, seq, 1.0f), seq);
    // A partial weight on the channel about to become the oldest, so the 1.0 expected below can
    // only come from the ring raising it.
    ring.m_Channels[1].m_BlendRatio = 0.3f;

    EXPECT_EQ(Start(&ring, 4, 1.0f), 0) << "the oldest slot is reused";
    EXPECT_EQ(ring.m_FirstChannel, 1);
    EXPECT_EQ(ring.m_nChannels, 4);
    EXPECT_EQ(ring.m_Channels[1].m_BlendRatio, 1.0f) << "the new oldest is the full base";
    EXPECT_EQ(ring.GetCurrent(), 0);
    EXPECT_EQ(ring.GetCurrentChannel()->m_Seq, 4);

    // Around the ring again: each new channel takes the slot after the current.
    const int expectSlot[] = {1, 2, 3, 0, 1};
    // The ring stays full, so the oldest is the slot after the one just taken: taking slot 1 moves
    // it to 2, and taking slot 3 wraps it to 0.
    const int expectFirst[] = {2, 3, 0, 1, 2};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(Start(&ring, 5 + i, 1.0f), expectSlot[i]) << i;
        EXPECT_EQ(ring.m_FirstChannel, expectFirst[i]) << i;
        EXPECT_EQ(ring.GetCurrentChannel()->m_Seq, 5 + i) << i;
    }
}

TEST(AnimChannelRing, FadingDropsEverythingOlderThanAFullChannel)
{
    struct Case {
        const char *name;
        // A 0 in the second or third place means there is no such channel; only the first may be a
        // real blend time of 0.
        float blendTimes[3]; // of the channels after the oldest
        float dt;
        int first, count;
        float ratios[3]; // by ring position after the fade, from position 1
        bool fading;
    };
    // Weights start at 0 and grow by dt / blend time: 0.25 / 0.5 gives 0.5. In "last full wins"
    // positions 1 and 2 both fill up, so the ring restarts at position 2 and the newest, at 0.2 /
    // 4 = 0.05, stays above it.
    const Case cases[] = {
        {"half way", {0.5f, 0, 0}, 0.25f, 0, 2, {0.5f}, true},
        {"done", {0.5f, 0, 0}, 0.5f, 1, 1, {}, false},
        {"blend time 0 on a step of 0 keeps the weight", {0.0f, 0, 0}, 0.0f, 0, 2, {0.0f}, true},
        {"blend time 0 on a positive step", {0.0f, 0, 0}, 0.001f, 1, 1, {}, false},
        {"full channel drops older past a mid-fade one", {1.0f, 0.1f, 0}, 0.2f, 2, 1, {}, false},
        {"mid-fade newest keeps the full one below it", {0.1f, 1.0f, 0}, 0.2f, 1, 2, {0.2f}, true},
        {"three fading, none full", {1.0f, 2.0f, 4.0f}, 0.5f, 0, 4, {0.5f, 0.25f, 0.125f}, true},
        {"last full wins", {0.1f, 0.1f, 4.0f}, 0.2f, 2, 2, {0.05f}, true},
    };
    for (const Case &c : cases) {
        for (int start = 0; start < ANIMCHAR_CHANNELS; start++) { // every wrap of the ring
            CAnimChannelRing ring;
            // Set while the ring is empty, so the channels started next fill the slots from here
            // on and wrap past the last one.
            ring.m_FirstChannel = start;
            int n = c.blendTimes[2] > 0.0f ? 4 : (c.blendTimes[1] > 0.0f ? 3 : 2);
            for (int i = 0; i < n; i++)
                Start(&ring, i, i == 0 ? 0.0f : c.blendTimes[i - 1]);
            // The oldest channel is the base that the others fade in over, so it gets its full
            // weight by hand.
            ring.m_Channels[ring.SlotAt(0)].m_BlendRatio = 1.0f;
            bool fading = ring.Fade(c.dt);
            SCOPED_TRACE(std::string(c.name) + ", oldest in slot " + std::to_string(start));
            EXPECT_EQ(fading, c.fading);
            EXPECT_EQ(ring.m_FirstChannel, (start + c.first) % ANIMCHAR_CHANNELS);
            EXPECT_EQ(ring.m_nChannels, c.count);
            for (int i = 1; i < c.count; i++)
                EXPECT_NEAR(ring.m_Channels[ring.SlotAt(i)].m_BlendRatio, c.ratios[i - 1], 1e-6f) << i;
            // Dropped channels are counted from the old start, because SlotAt counts from
            // m_FirstChannel, which the fade may have moved.
            for (int i = 0; i < c.first; i++)
                EXPECT_EQ(ring.m_Channels[(start + i) % ANIMCHAR_CHANNELS].m_bActive, 0) << "dropped " << i;
            for (int i = 0; i < c.count; i++)
                EXPECT_EQ(ring.m_Channels[ring.SlotAt(i)].m_bActive, 1) << "kept " << i;
        }
    }
}

TEST(AnimChannelRing, StaticBlendKeepsOnlyTheCurrentChannelHeld)
{
    CAnimChannelRing ring;
    // An empty ring has no channel to hold: the result is -1 and nothing is added.
    EXPECT_EQ(ring.MakeStatic(), -1);
    EXPECT_EQ(ring.m_nChannels, 0);

    // Starting at slot 3 puts the three channels in slots 3, 0 and 1, so the one to keep lies past
    // the wrap.
    ring.m_FirstChannel = 3;
    for (int i = 0; i < 3; i++)
        Start(&ring, i, 1.0f);
    ASSERT_EQ(ring.GetCurrent(), 1);
    EXPECT_EQ(ring.MakeStatic(), 1);
    EXPECT_EQ(ring.m_FirstChannel, 1);
    EXPECT_EQ(ring.m_nChannels, 1);
    for (int slot = 0; slot < ANIMCHAR_CHANNELS; slot++)
        EXPECT_EQ(ring.m_Channels[slot].m_bActive, slot == 1 ? 1 : 0) << slot;
    EXPECT_EQ(ring.m_Channels[1].m_bHeld, 1);
    EXPECT_EQ(ring.m_Channels[1].m_BlendRatio, 1.0f);
    // One channel at full weight is left, so there is nothing to fade.
    EXPECT_FALSE(ring.Fade(0.5f));
}

// The trace is captured because a name that is too long is reported there as an ASSERT line while
// the call still returns.
class SequenceName : public TraceCapture {};

TEST_F(SequenceName, FormsAndTheBoundOfTheBuffer)
{
    struct Case { const char *name2; bool fading; const char *text; };
    const Case cases[] = {
        {nullptr, false, "Run"},
        {nullptr, true, "<Run>"},
        {"Walk", false, "[Run:Walk]"},
        {"Walk", true, "<[Run:Walk]>"},
    };
    char buf[80];
    for (const Case &c : cases)
        EXPECT_STREQ(FormatSequenceName(buf, sizeof buf, "Run", c.name2, c.fading), c.text);
    // Checked before the long names below, whose own ASSERT line would match as well.
    EXPECT_FALSE(Contains("ASSERT"));

    // Two names of 79 characters: cut to 79 characters, terminated, reported.
    std::string a(79, 'a'), b(79, 'b');
    // One byte more than the size passed in; the last byte is a marker that shows a write past the
    // end.
    char guarded[81];
    guarded[80] = 'Z';
    FormatSequenceName(guarded, 80, a.c_str(), b.c_str(), true);
    EXPECT_EQ(std::strlen(guarded), 79u);
    // The full text would take 2 + 79 + 1 + 79 + 2 = 163 characters. Only 79 fit beside the
    // terminator, so after "<[" there is room for 77 of the first name, and the second name and
    // closing brackets are lost.
    EXPECT_EQ(std::string(guarded), "<[" + a.substr(0, 77));
    EXPECT_EQ(guarded[80], 'Z') << "nothing written past the buffer";
    EXPECT_TRUE(Contains("ASSERT: strlen(name) < sizeof(name)"));
}

} // namespace
