// The fixture of the animation toolkit tests: the engine started with the
// toolkit attached, files in memory, and a small scheme of one float per key
// frame that the tests can reason about exactly, with a builder that lays out
// an animation's key frames in the order interpolators need.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_fixture.h"
#include "memory_files.h"
#include "rtanim.h"

namespace ostelin::test
{

// The test scheme: a key frame holds one value, interpolated linearly.
inline constexpr RwInt32 kValueScheme = 7;
// Stream bytes of one of its key frames: time, value, previous-frame offset.
inline constexpr RwInt32 kValueStreamFrame = 12;

struct ValueKeyFrame
{
    ValueKeyFrame *prevFrame;
    RwReal time;
    RwReal value;
};

struct ValueInterpFrame
{
    ValueKeyFrame *keyFrame1;
    ValueKeyFrame *keyFrame2;
    RwReal value;
};

// Calls of the scheme's interpolate callback since the last reset.
extern int g_ValueInterpolations;

// The scheme's record (custom data size as given).
RtAnimInterpolatorInfo ValueSchemeInfo(RwInt32 customDataSize = 0);

// A key of one node: (time, value).
struct Key
{
    float time;
    float value;
};
using NodeKeys = std::vector<Key>;

// An animation of the value scheme with these keys per node (each node at least two keys,
// the first at 0, the last at the duration), its frames in the interpolators' order; the
// key frames of node i in time order are written to order[i] when order is given.
RtAnimAnimation *MakeValueAnimation(const std::vector<NodeKeys> &nodes, RwReal duration,
                                    std::vector<std::vector<ValueKeyFrame *>> *order = nullptr);

// The value the scheme gives between two keys at a time (what interpolation must equal).
RwReal ValueAt(const ValueKeyFrame *k1, const ValueKeyFrame *k2, RwReal time);

// Node i's interpolated frame.
inline ValueInterpFrame *Node(RtAnimInterpolator *interp, RwInt32 i)
{
    return static_cast<ValueInterpFrame *>(rtANIMGETINTERPFRAME(interp, i));
}

using Bytes = std::vector<std::uint8_t>;

// Little-endian builders of chunk bytes.
void PutWord(Bytes &b, std::uint32_t v);
void PutReal(Bytes &b, float v);
// An animation chunk: header (type 0x1B, the payload's length unless given) and payload.
Bytes AnimChunk(const Bytes &payload, std::int64_t length = -1);
// The chunk payload's 20-byte header.
Bytes AnimHeader(std::int32_t version, std::int32_t typeID, std::int32_t numFrames, std::int32_t flags,
                 float duration);

class AnimTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Stops and starts the engine again (schemes must be registered anew).
    static bool Restart();
    // The recorded error (cleared): its code, 0 when none.
    static RwInt32 TakeError();
    static void Put(const std::string &name, const Bytes &bytes) { MemoryFiles::Get().Put(name, bytes); }
    static const Bytes &File(const std::string &name) { return MemoryFiles::Get().files[name]; }
};

} // namespace ostelin::test
