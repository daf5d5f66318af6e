// The counting memory table: plain C allocation with bookkeeping around it.
#include "test_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace ostelin::test
{
namespace
{

// Puts bookkeeping and planned failures around the C allocator. TestMalloc logs the requested
// size, asks NextAllocationFails whether the plan refuses it, and only then allocates; TestCalloc
// goes through it, and TestRealloc does the same for growing blocks. Blocks obtained stay in live
// with their requested size until freed or moved, all in the one shared TestMemory object.
void *TestMalloc(size_t size)
{
    TestMemory &memory = TestMemory::Get();
    memory.sizes.push_back(size);
    if (memory.NextAllocationFails())
        return nullptr;
    void *block = std::malloc(size ? size : 1);
    if (block)
        memory.live[block] = size;
    return block;
}

void TestFree(void *block)
{
    if (!block)
        return;
    TestMemory &memory = TestMemory::Get();
    ++memory.frees;
    memory.live.erase(block);
    std::free(block);
}

void *TestRealloc(void *block, size_t size)
{
    if (!block)
        return TestMalloc(size);
    TestMemory &memory = TestMemory::Get();
    auto found = memory.live.find(block);
    const size_t oldSize = found != memory.live.end() ? found->second : 0;
    // Shrinking is neither counted nor made to fail. When growth fails, the old block stays valid
    // and in live, as realloc promises.
    if (size > oldSize)
    {
        memory.sizes.push_back(size);
        if (memory.NextAllocationFails())
            return nullptr;
    }
    void *grown = std::realloc(block, size ? size : 1);
    if (!grown)
        return nullptr;
    memory.live.erase(block);
    memory.live[grown] = size;
    return grown;
}

void *TestCalloc(size_t count, size_t size)
{
    // A product that would overflow is refused before TestMalloc, so it is not counted as an
    // attempt.
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size)
        return nullptr;
    void *block = TestMalloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

const RwMemoryFunctions g_Table = {TestMalloc, TestFree, TestRealloc, TestCalloc};

} // namespace

TestMemory &TestMemory::Get()
{
    static TestMemory memory;
    return memory;
}

void TestMemory::Reset()
{
    allocations = 0;
    failedAllocations = 0;
    frees = 0;
    sizes.clear();
    live.clear();
    m_FailAt = 0;
    m_FailFrom = false;
}

const RwMemoryFunctions *TestMemory::Functions() const { return &g_Table; }

void TestMemory::FailAllocation(int n)
{
    // The plan is kept as an absolute count: after 5 allocations, an n of 2 stores 7.
    m_FailAt = n > 0 ? allocations + n : 0;
    m_FailFrom = false;
}

void TestMemory::FailFrom(int n)
{
    m_FailAt = n > 0 ? allocations + n : 0;
    m_FailFrom = n > 0;
}

size_t TestMemory::LiveBytes() const
{
    size_t bytes = 0;
    for (const auto &block : live)
        bytes += block.second;
    return bytes;
}

bool TestMemory::NextAllocationFails()
{
    ++allocations;
    // Counting starts at 1, so a stored 0 can stand for no plan.
    const bool fails = m_FailAt != 0 && (allocations == m_FailAt || (m_FailFrom && allocations > m_FailAt));
    if (fails)
        ++failedAllocations;
    return fails;
}

} // namespace ostelin::test
