// The fixture of the image-file toolkit tests: the engine on the fake device
// with the counting memory table, files in memory, and checks after every
// test that no block and no file handle was left behind.
#pragma once

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "image_fixtures.h"
#include "memory_files.h"

namespace ostelin::test
{

class ToolTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MemoryFiles::Get().Install();
        TakeError();
    }

    void TearDown() override
    {
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0) << "a file was left open";
        EngineTest::TearDown();
    }

    // The recorded error (cleared): its code, 0 when none.
    static RwInt32 TakeError()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode == E_RW_NOERROR ? 0 : error.errorCode;
    }

    // Expects the image to have this depth and these rows of colours (top row first).
    static void ExpectImage(const RwImage *image, RwInt32 depth, const std::vector<std::vector<RwRGBA>> &rows)
    {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->depth, depth);
        ASSERT_EQ(image->height, static_cast<RwInt32>(rows.size()));
        ASSERT_EQ(image->width, static_cast<RwInt32>(rows[0].size()));
        for (int y = 0; y < image->height; y++)
            for (int x = 0; x < image->width; x++)
                EXPECT_TRUE(Same(PixelColour(image, x, y), rows[y][x]))
                    << "pixel " << x << ", " << y << " is " << Text(PixelColour(image, x, y)) << ", expected "
                    << Text(rows[y][x]);
    }

    static void Put(const std::string &name, const Bytes &bytes) { MemoryFiles::Get().Put(name, bytes); }
    static const Bytes &File(const std::string &name) { return MemoryFiles::Get().files[name]; }

    // Runs op (which releases what it makes and says whether it succeeded) with the Nth
    // allocation and every later one failing, for N = 1, 2, ... until it succeeds; every
    // failing run must leave no block and no open file behind. The N that succeeded.
    template <typename Op> static int RunUnderFailingMemory(Op op)
    {
        TestMemory &memory = TestMemory::Get();
        for (int n = 1; n < 200; n++)
        {
            const size_t live = memory.live.size();
            memory.FailFrom(n);
            const bool succeeded = op();
            memory.FailFrom(0);
            EXPECT_EQ(memory.live.size(), live) << "blocks left behind when allocation " << n << " failed";
            EXPECT_EQ(MemoryFiles::Get().openHandles, 0) << "file left open when allocation " << n << " failed";
            if (succeeded)
                return n;
        }
        ADD_FAILURE() << "the operation never succeeded";
        return 0;
    }

    // RunUnderFailingMemory for a reader of the named file.
    template <typename Read> static int ReadUnderFailingMemory(Read read)
    {
        return RunUnderFailingMemory([&read] {
            RwImage *image = read();
            RwImageDestroy(image);
            return image != nullptr;
        });
    }
};

} // namespace ostelin::test
