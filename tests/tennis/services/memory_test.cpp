// The global operators: objects start zero-filled, zero-sized requests give
// real blocks, and every variant frees through the same heap.
#include "GameMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

struct Plain {
    int values[300];  // no initialiser: the contents are whatever new gave
    char *pointer;
};

struct alignas(64) Wide {
    unsigned char bytes[256];
};

bool AllZero(const void *p, size_t size)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < size; i++)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(GlobalNew, ObjectsStartZeroFilled)
{
    // Dirty the heap first so a recycled block would show its old bytes.
    for (int i = 0; i < 8; i++) {
        void *dirty = LockedMalloc(sizeof(Plain));
        memset(dirty, 0xAB, sizeof(Plain));
        LockedFree(dirty);
    }
    Plain *plain = new Plain;
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(AllZero(plain, sizeof(Plain)));
    delete plain;

    Wide *wide = new Wide;
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    EXPECT_TRUE(AllZero(wide, sizeof(Wide)));
    delete wide;

    Plain *quiet = new (std::nothrow) Plain;
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(AllZero(quiet, sizeof(Plain)));
    delete quiet;
}

TEST(GlobalNew, ZeroSizedRequestsGiveDistinctBlocks)
{
    void *a = ::operator new(0);
    void *b = ::operator new(0);
    void *c = ::operator new[](0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
    ::operator delete[](c);
}

TEST(GlobalNew, ArraysAndSizedDeletesUseTheSameHeap)
{
    // Blocks cross between the operators and the locked C-heap functions. The sanitizer's
    // allocator stops the program at any pair that does not match, so an operator left to the
    // C++ library fails here.
    int *numbers = new int[1000];
    numbers[999] = 7;
    LockedFree(numbers);

    Wide *wides = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wides) % 64, 0u);
    LockedFree(wides);
    LockedFree(new Wide);

    ::operator delete[](LockedMalloc(4000));
    ::operator delete(LockedCalloc(1, sizeof(Plain)), sizeof(Plain));
    ::operator delete[](LockedMalloc(3 * sizeof(Plain)), 3 * sizeof(Plain));
    ::operator delete(LockedMalloc(sizeof(Wide)), std::align_val_t(64));
    ::operator delete[](LockedMalloc(sizeof(Wide)), sizeof(Wide), std::align_val_t(64));
    ::operator delete(LockedMalloc(8), std::nothrow);
}

TEST(LockedHeap, FunctionsKeepTheCLibraryContract)
{
    unsigned char *block = static_cast<unsigned char *>(LockedCalloc(10, 10));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 100));
    block[0] = 1;
    block[99] = 2;
    block = static_cast<unsigned char *>(LockedRealloc(block, 4000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[99], 2);
    LockedFree(block);
    LockedFree(nullptr);
}

} // namespace
