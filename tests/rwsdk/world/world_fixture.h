// The engine started with the world plug-in attached, on the fake device, in
// both allocation modes, with the tests' platform half building empty default
// pipelines as the device's half does; tear-down checks that nothing leaked.
// Also: material-chunk helpers shared by the material and list tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "fake_world_platform.h"
#include "../src/plcore/stream_test_util.h"
#include "rpworld.h"

namespace ostelin::test
{

inline bool AttachWorld() { return RpWorldPluginAttach() == TRUE; }

class WorldTest : public EngineModeTest
{
  protected:
    void SetUp() override
    {
        FakeWorldPlatform::Get().Reset();
        FakeWorldPlatform::Get().buildPipelines = true;
        EngineModeTest::SetUp();
    }
    void TearDown() override
    {
        EngineModeTest::TearDown();
        EXPECT_EQ(FakeWorldPlatform::Get().livePipelines, 0);
    }
    EnginePluginHook BeforeOpen() const override { return AttachWorld; }
};

// A little-endian 32-bit word of bytes at offset.
inline RwUInt32 WordAt(const std::vector<RwUInt8> &bytes, size_t offset)
{
    return static_cast<RwUInt32>(bytes[offset]) | (static_cast<RwUInt32>(bytes[offset + 1]) << 8) |
           (static_cast<RwUInt32>(bytes[offset + 2]) << 16) | (static_cast<RwUInt32>(bytes[offset + 3]) << 24);
}

// A material chunk's contents after its header: the struct (of structSize bytes, taken from
// the 28-byte form and padded with 0xEE), no texture, an empty extension chunk.
inline Bytes MaterialContents(RwRGBA color, RwSurfaceProperties props, RwUInt32 structSize = 28,
                              RwUInt32 structStamp = 0x1400FFFFu)
{
    Bytes full;
    full.U32(0).data.insert(full.data.end(), {color.red, color.green, color.blue, color.alpha});
    RwUInt32 bits[3];
    std::memcpy(bits, &props, sizeof(bits));
    full.U32(0).U32(0).U32(bits[0]).U32(bits[1]).U32(bits[2]);
    Bytes bytes;
    bytes.Header(rwID_STRUCT, structSize, structStamp);
    for (RwUInt32 i = 0; i < structSize; i++)
        bytes.data.push_back(i < full.Size() ? full.data[i] : 0xEE);
    bytes.Header(rwID_EXTENSION, 0);
    return bytes;
}

// The same with its chunk header.
inline Bytes MaterialChunk(RwRGBA color, RwSurfaceProperties props = {1.0f, 1.0f, 1.0f})
{
    Bytes contents = MaterialContents(color, props);
    Bytes bytes;
    bytes.Header(rwID_MATERIAL, contents.Size());
    return bytes.Append(contents);
}

// The world's sectors in walk order (left before right).
inline std::vector<RpWorldSector *> LeavesOf(RpWorld *world)
{
    std::vector<RpWorldSector *> seen;
    RpWorldForAllWorldSectors(
        world,
        [](RpWorldSector *s, void *d) {
            static_cast<std::vector<RpWorldSector *> *>(d)->push_back(s);
            return s;
        },
        &seen);
    return seen;
}

} // namespace ostelin::test
