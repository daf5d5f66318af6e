// Sorting routines of the pipeline system: arrays of fixed-size records
// sorted in place, ascending, by an unsigned 32-bit key inside each record.
// The radix-exchange sort splits ranges bit by bit from the highest bit of the
// maximum key and stops below 6 records, leaving the rest to an insertion
// sort whose scan is stopped by the smallest key moved into record 0. Keys are
// read with memcpy, so records need no particular alignment; the insertion
// sort also stops at record 0, so a key outside the given range can misorder
// the array but never reads before it.
#include "rwcore.h"

#include <cstring>

namespace
{

// A pending range of the radix phase.
struct rxSortRange
{
    RwInt32 first;
    RwInt32 last;
    RwUInt32 bit;
};

struct rxSortArray
{
    RwUInt8 *base;
    RwUInt32 recordSize;
    RwUInt32 keyOffset;
};

RwUInt32 SortKey(const rxSortArray &a, RwInt32 i)
{
    RwUInt32 key;
    std::memcpy(&key, a.base + static_cast<size_t>(i) * a.recordSize + a.keyOffset, sizeof(key));
    return key;
}

void SortSwap(const rxSortArray &a, RwInt32 i, RwInt32 j)
{
    RwUInt8 *ri = a.base + static_cast<size_t>(i) * a.recordSize;
    RwUInt8 *rj = a.base + static_cast<size_t>(j) * a.recordSize;
    for (RwUInt32 w = 0; w < a.recordSize; w += 4)
    {
        RwUInt8 tmp[4];
        std::memcpy(tmp, ri + w, 4);
        std::memcpy(ri + w, rj + w, 4);
        std::memcpy(rj + w, tmp, 4);
    }
}

bool SortArgsValid(const void *base, RwUInt32 recordSize, RwUInt32 keyOffset, RwUInt32 minKey, RwUInt32 maxKey)
{
    return base != nullptr && static_cast<RwUInt64>(keyOffset) + 4 <= recordSize && (recordSize & 3) == 0 &&
           minKey < maxKey;
}

void InsertionSort(const rxSortArray &a, RwUInt32 n)
{
    for (RwUInt32 i = 1; i < n; i++)
    {
        for (RwInt32 j = static_cast<RwInt32>(i); j > 0 && SortKey(a, j - 1) > SortKey(a, j); j--)
        {
            SortSwap(a, j - 1, j);
        }
    }
}

// Splits [first, last] so that keys with the bit clear come first; gives the first index of the upper part.
RwInt32 Repartition(const rxSortArray &a, RwInt32 first, RwInt32 last, RwUInt32 bit)
{
    RwInt32 i = first;
    RwInt32 j = last;
    for (;;)
    {
        while (i <= j && (SortKey(a, i) & bit) == 0)
        {
            i++;
        }
        while (j >= i && (SortKey(a, j) & bit) != 0)
        {
            j--;
        }
        if (i >= j)
        {
            return i;
        }
        SortSwap(a, i, j);
        i++;
        j--;
    }
}

} // namespace

RwInt32 _msbitpos(RwUInt32 value)
{
    RwInt32 pos = -1;
    while (value != 0)
    {
        value >>= 1;
        pos++;
    }
    return pos;
}

void _insertionsort(void *base, RwUInt32 n, RwUInt32 recordSize, RwUInt32 keyOffset)
{
    RWFUNCTION();
    RWASSERTRET(base != nullptr && static_cast<RwUInt64>(keyOffset) + 4 <= recordSize);
    InsertionSort({static_cast<RwUInt8 *>(base), recordSize, keyOffset}, n);
}

void _rx_rxRadixExchangeSort(void *base, RwUInt32 n, RwUInt32 recordSize, RwUInt32 keyOffset, RwUInt32 minKey,
                             RwUInt32 maxKey)
{
    RWFUNCTION();
    if (!SortArgsValid(base, recordSize, keyOffset, minKey, maxKey) || n > 0x7FFFFFFFu)
    {
        return;
    }
    const rxSortArray a = {static_cast<RwUInt8 *>(base), recordSize, keyOffset};

    if (n > 5)
    {
        rxSortRange stack[33];
        RwUInt32 depth = 0;
        rxSortRange range = {0, static_cast<RwInt32>(n) - 1, 1u << _msbitpos(maxKey)};
        for (;;)
        {
            const RwInt32 split = Repartition(a, range.first, range.last, range.bit);
            const RwUInt32 bit = range.bit >> 1;
            bool haveNext = false;
            if (bit != 0)
            {
                if (range.last - split + 1 >= 6 && depth < 33)
                {
                    stack[depth++] = {split, range.last, bit};
                }
                if (split - range.first >= 6)
                {
                    range = {range.first, split - 1, bit};
                    haveNext = true;
                }
            }
            if (!haveNext)
            {
                if (depth == 0)
                {
                    break;
                }
                range = stack[--depth];
            }
        }
    }

    if (n > 1)
    {
        const RwInt32 top = n - 1 < 4 ? static_cast<RwInt32>(n) - 1 : 4;
        RwInt32 smallest = top;
        for (RwInt32 i = top - 1; i >= 0; i--)
        {
            if (SortKey(a, i) < SortKey(a, smallest))
            {
                smallest = i;
            }
        }
        if (smallest != 0)
        {
            SortSwap(a, 0, smallest);
        }
        InsertionSort(a, n);
    }
}

void _rxSelectionSort(void *base, RwUInt32 n, RwUInt32 recordSize, RwUInt32 keyOffset, RwUInt32 minKey,
                      RwUInt32 maxKey)
{
    RWFUNCTION();
    if (!SortArgsValid(base, recordSize, keyOffset, minKey, maxKey) || n < 2 || n > 0x7FFFFFFFu)
    {
        return;
    }
    const rxSortArray a = {static_cast<RwUInt8 *>(base), recordSize, keyOffset};
    for (RwInt32 i = 0; i < static_cast<RwInt32>(n) - 1; i++)
    {
        RwInt32 best = i;
        for (RwInt32 j = i + 1; j < static_cast<RwInt32>(n); j++)
        {
            if (SortKey(a, j) < SortKey(a, best))
            {
                best = j;
            }
        }
        if (best != i)
        {
            SortSwap(a, i, best);
        }
    }
}
