// Colours: the rounding from float to 8-bit channels (wrapping outside 0..1,
// never undefined), the exact way back, and the float arithmetic.
#include <gtest/gtest.h>

#include <limits>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

using Colour = EngineTest;

// The 32-bit cases rest on one rule: scale by 255, add a half, drop the fraction towards zero,
// keep the low byte.
TEST_F(Colour, FloatChannelsRoundAndWrapThroughTheLowByte)
{
    struct Case
    {
        RwReal channel;
        RwUInt8 expected;
    };
    // Worked values: 0.998 scales to 254.49, becomes 254.99 with the half added, and truncates to
    // 254. 1.5 gives 383, and 383 - 256 = 127. -0.01 gives -2.05, which truncates to -2 and wraps
    // to 254; flooring would give 253 instead.
    const Case cases[] = {
        {1.0f, 255}, {0.5f, 128}, {0.0f, 0}, {0.998f, 254}, {1.5f, 127}, {-0.01f, 254}, {2.0f, 254},
        // Beyond any 32-bit integer there is no value to wrap: 0, never undefined behaviour.
        {1e10f, 0}, {-1e10f, 0}, {std::numeric_limits<RwReal>::quiet_NaN(), 0},
        {std::numeric_limits<RwReal>::infinity(), 0},
    };
    for (const Case &c : cases) {
        const RwRGBAReal in = {c.channel, c.channel, c.channel, c.channel};
        RwRGBA out;
        RwRGBAFromRwRGBAReal(&out, &in);
        EXPECT_EQ(out.red, c.expected) << c.channel;
        EXPECT_EQ(out.alpha, c.expected) << c.channel;
    }
    // The loop above puts one value in all four channels, so swapped channels would pass there.
    // Distinct values here catch that.
    const RwRGBAReal mixed = {1.0f, 0.5f, 0.0f, 1.5f};
    RwRGBA out;
    RwRGBAFromRwRGBAReal(&out, &mixed);
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(out.green, 128);
    EXPECT_EQ(out.blue, 0);
    EXPECT_EQ(out.alpha, 127);
}

TEST_F(Colour, EveryByteSurvivesTheRoundTrip)
{
    // The counter is an int because an RwUInt8 would wrap from 255 to 0 and never end the loop.
    for (int value = 0; value < 256; value++) {
        const auto b = static_cast<RwUInt8>(value);
        const RwRGBA in = {b, b, b, b};
        RwRGBAReal real;
        RwRGBARealFromRwRGBA(&real, &in);
        RwRGBA back;
        RwRGBAFromRwRGBAReal(&back, &real);
        EXPECT_EQ(back.red, b);
        EXPECT_EQ(back.alpha, b);
    }
    // White must come out as exactly 1.0, not one rounding step below it.
    const RwRGBA white = {255, 255, 255, 255};
    RwRGBAReal real;
    RwRGBARealFromRwRGBA(&real, &white);
    EXPECT_EQ(real.red, 1.0f);
}

TEST_F(Colour, ArithmeticCoversAllFourChannels)
{
    // Halving a float only lowers its exponent, so the scaled alpha can be compared with 0.4f
    // exactly.
    const RwRGBAReal a = {0.5f, 0.25f, 1.0f, 0.8f};
    const RwRGBAReal b = {0.25f, 0.25f, 0.5f, 0.2f};
    RwRGBAReal r;
    RwRGBARealAdd(&r, &a, &b);
    EXPECT_EQ(r.red, 0.75f);
    EXPECT_EQ(r.alpha, 1.0f);
    RwRGBARealSub(&r, &a, &b);
    EXPECT_EQ(r.green, 0.0f);
    EXPECT_EQ(r.blue, 0.5f);
    RwRGBARealScale(&r, &a, 0.5f);
    EXPECT_EQ(r.red, 0.25f);
    EXPECT_EQ(r.alpha, 0.4f);  // alpha is scaled too
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

} // namespace
