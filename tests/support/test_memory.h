// A counting, failure-injecting memory-function table for RwEngineInit: it
// counts allocations and frees, tracks live blocks and their sizes, and can
// make the Nth allocation (malloc, calloc or growing realloc) fail.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

class TestMemory
{
  public:
    // The one table (its functions reach this object).
    static TestMemory &Get();

    // Forgets counts, failure plans and the live-block record.
    void Reset();
    // The table to give RwEngineInit.
    const RwMemoryFunctions *Functions() const;
    // The nth allocation from now (1 = the next) returns null; 0 cancels.
    void FailAllocation(int n);
    // Every allocation from the nth on returns null; 0 cancels.
    void FailFrom(int n);

    int allocations = 0;             // successful and failed allocation attempts
    int failedAllocations = 0;
    int frees = 0;                   // frees of non-null blocks
    std::vector<size_t> sizes;       // size of every allocation attempt, in order
    std::map<void *, size_t> live;   // blocks not yet freed

    // Bytes in live blocks.
    size_t LiveBytes() const;

    // Used by the table's functions.
    bool NextAllocationFails();

  private:
    int m_FailAt = 0;
    bool m_FailFrom = false;
};

} // namespace ostelin::test
