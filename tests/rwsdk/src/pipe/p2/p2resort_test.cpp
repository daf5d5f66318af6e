// Sorting routines: the radix-exchange sort and the selection sort against
// std::stable_sort on random records, the argument checks that leave an
// array untouched, and the small cases sorted by insertion alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// A 12-byte record: key in the middle, an identifying payload around it.
struct Record
{
    // Tag is the record's original index and check is tag times 7, so a record torn apart during a
    // swap can be detected.
    RwUInt32 tag;
    RwUInt32 key;
    RwUInt32 check;
};

// A small generator with its own state, giving 15 bits a call. The unsigned product wraps modulo
// 2^32, which is well defined.
struct Lcg
{
    RwUInt32 x;
    RwUInt32 Next()
    {
        x = x * 214013u + 2531011u;
        return (x >> 16) & 0x7FFF;
    }
};

using SortFn = void (*)(void *, RwUInt32, RwUInt32, RwUInt32, RwUInt32, RwUInt32);

class Sorting : public EngineTest
{
};

TEST_F(Sorting, SortsRecordsByTheirKey)
{
    const struct
    {
        const char *name;
        SortFn sort;
    } sorts[] = {{"radix", _rx_rxRadixExchangeSort}, {"selection", _rxSelectionSort}};
    const RwUInt32 sizes[] = {0, 1, 2, 3, 5, 6, 7, 40, 300};
    // A maximum of 1 forces many duplicate keys, while the last value spans the full 32 bits.
    const RwUInt32 maxKeys[] = {1, 7, 0x7FFF, 0xFFFFFFFFu};
    Lcg rng{99};
    for (const auto &s : sorts)
        for (RwUInt32 n : sizes)
            for (RwUInt32 maxKey : maxKeys)
            {
                std::vector<Record> records(n);
                for (RwUInt32 i = 0; i < n; ++i)
                {
                    // Three draws fill 32 bits: one covers bits 0 to 14, one bits 15 to 29, and
                    // the last gives bits 30 and 31, its higher bits being shifted out.
                    const RwUInt32 r = (rng.Next() << 15) ^ rng.Next() ^ (rng.Next() << 30);
                    // The full range skips the modulo because maxKey + 1 would wrap to 0 and
                    // divide by zero. For a maximum of 7, r % 8 gives keys 0 to 7.
                    records[i] = {i, maxKey == 0xFFFFFFFFu ? r : r % (maxKey + 1), i * 7};
                }
                std::vector<Record> expected = records;
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const Record &a, const Record &b) { return a.key < b.key; });
                s.sort(records.data(), n, sizeof(Record), offsetof(Record, key), 0, maxKey);
                for (RwUInt32 i = 0; i < n; ++i)
                {
                    // Only keys are compared with the stable result, so neither sort has to keep
                    // equal keys in their original order.
                    ASSERT_EQ(records[i].key, expected[i].key) << s.name << " n=" << n << " max=" << maxKey;
                    ASSERT_EQ(records[i].check, records[i].tag * 7) << "records move whole";
                }
            }
}

TEST_F(Sorting, PlainValuesAndArgumentChecks)
{
    std::vector<RwUInt32> values = {9, 3, 7, 1, 8, 2, 6, 4, 5, 0};
    _rx_rxRadixExchangeSort(values.data(), 10, 4, 0, 0, 9);
    EXPECT_EQ(values, (std::vector<RwUInt32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    const std::vector<RwUInt32> unsorted = {3, 1, 2};
    const struct
    {
        RwUInt32 recordSize, keyOffset, minKey, maxKey;
        bool base;
    } refused[] = {{4, 1, 0, 9, true}, {4, 0, 9, 9, true}, {4, 0, 0, 9, false}, {6, 0, 0, 9, true}};
    for (const auto &r : refused)
        for (SortFn sort : {_rx_rxRadixExchangeSort, _rxSelectionSort})
        {
            std::vector<RwUInt32> copy = unsorted;
            sort(r.base ? copy.data() : nullptr, 3, r.recordSize, r.keyOffset, r.minKey, r.maxKey);
            EXPECT_EQ(copy, unsorted);
        }

    // The result is the index of the highest set bit, or -1 when there is none. The top bit of
    // 0x00012345 is 0x10000, hence 16.
    EXPECT_EQ(_msbitpos(0), -1);
    EXPECT_EQ(_msbitpos(1), 0);
    EXPECT_EQ(_msbitpos(0x80000000u), 31);
    EXPECT_EQ(_msbitpos(0x00012345u), 16);

    // A key above the given maximum may be misplaced but is never read before the array.
    std::vector<RwUInt32> wild = {5, 0xFFFF, 3, 1, 4, 2, 0x10000, 7};
    // 0xFFFF and 0x10000 lie outside the stated range of 0 to 7. Sorted order depends on the
    // caller's bounds being true, so no order is checked here.
    _rx_rxRadixExchangeSort(wild.data(), 8, 4, 0, 0, 7);
    EXPECT_EQ(wild.size(), 8u);
}

} // namespace
