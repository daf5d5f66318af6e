// The fixture of the spline tests: the engine on the fake device with the
// plug-in attached, the counting memory table, the recording handler and files
// in memory; after every test no block and no file handle may be left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "memory_files.h"
#include "rpspline.h"
#include "splinepriv.h"

namespace ostelin::test
{

using Bytes = std::vector<std::uint8_t>;

// RwEngineInit, the plug-in, open and start; false when a step fails.
inline bool StartEngineWithSplines()
{
    static int openParams = 0;  // the fake device reads nothing from them
    if (!EngineInitForTest(kFreeListMode))
        return false;
    if (!RpSplinePluginAttach())
        return false;
    return RwEngineOpen(&openParams) && RwEngineStart();
}

class SplineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartEngineWithSplines());
        MemoryFiles::Get().Install();
        DebugRecorder::Get().Clear();
        TakeError();
    }

    void TearDown() override
    {
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0) << "a file was left open";
        EngineShutdownForTest();
        EXPECT_EQ(_rpSplineModule.numInstances, 0);
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "blocks still allocated after the engine terminated";
    }

    // The recorded error (cleared): its code, 0 when none.
    static RwInt32 TakeError()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode == E_RW_NOERROR ? 0 : error.errorCode;
    }

    // True when an ERROR report has exactly this text.
    static bool Reported(const std::string &text) { return DebugRecorder::Get().Has(rwDEBUGERROR, text); }
};

// Expects a within 1e-5 of b in every component.
#define EXPECT_V3D_NEAR(a, bx, by, bz)                                                                      \
    do                                                                                                      \
    {                                                                                                       \
        const RwV3d va_ = (a);                                                                              \
        EXPECT_NEAR(va_.x, (bx), 1e-5);                                                                     \
        EXPECT_NEAR(va_.y, (by), 1e-5);                                                                     \
        EXPECT_NEAR(va_.z, (bz), 1e-5);                                                                     \
    } while (0)

// The points of a unit square, anticlockwise from the origin.
inline const std::vector<RwV3d> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// The little-endian bytes of a spline chunk: header (type 0x0C, payload length, version
// stamp), the 32 name bytes, n, type, the points. payloadLength < 0: the true length.
Bytes SplineChunk(const std::string &name, std::int32_t n, std::int32_t type, const std::vector<RwV3d> &points,
                  std::uint32_t version = 0x35000, std::int64_t payloadLength = -1);

} // namespace ostelin::test
