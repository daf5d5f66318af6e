// The resource arena: least-recently-used eviction across purges, thrashing and
// exhaustion, usage figures, owner references and notifications, resizing, and
// an engine without an arena, whose entries live outside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// Room for exactly three entries of kEntrySize: each takes a 128-byte payload
// and a 32-byte block header, and the heap record and alignment take the rest.
constexpr RwUInt32 kThreeEntryArena = 576;
constexpr RwInt32 kEntrySize = 80;

// Owners that record what happens to their entries.
struct Owner
{
    std::string name;
    RwResEntry *entry = nullptr;
};
// File-scope because the callback receives nothing but the entry. Names are appended in the order
// of notification, so a comparison with a list also checks the order of eviction.
std::vector<std::string> s_Notified;
bool s_RefStillSetWhenNotified;

// Finds the owner through entry->owner, which works because Allocate passes the Owner itself as
// the owner argument. An entry allocated with another kind of owner must not use this callback.
void Notify(RwResEntry *entry)
{
    auto *owner = static_cast<Owner *>(entry->owner);
    s_Notified.push_back(owner->name);
    // Overwritten on every call, so after several notifications it tells only about the last one.
    s_RefStillSetWhenNotified = owner->entry == entry && entry->size >= 0;
}

class ResourceArena : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // s_RefStillSetWhenNotified is not reset here; a test that relies on it must see a
        // notification first or reset it itself.
        s_Notified.clear();
        // ArenaSize is virtual and is called here rather than in a constructor, so a derived
        // fixture's override takes effect.
        ASSERT_TRUE(EngineStartForTest(kFreeListMode, ArenaSize()));
    }
    void TearDown() override
    {
        EngineShutdownForTest();
        // Checked after shut-down, so any block a test leaves allocated fails that test, including
        // entries made outside the arena.
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }
    virtual RwUInt32 ArenaSize() const { return kThreeEntryArena; }

    // Hands over the address of owner.entry as well as the owner, so the library can fill that
    // pointer and clear it again when the entry goes.
    RwResEntry *Allocate(Owner &owner, RwInt32 size = kEntrySize)
    {
        return RwResourcesAllocateResEntry(&owner, &owner.entry, size, Notify);
    }

    // Members, so that entries still in the arena at shut-down notify live owners.
    Owner a{"a"}, b{"b"}, c{"c"}, d{"d"}, e{"e"}, big{"big"};
};

TEST_F(ResourceArena, EvictsTheLeastRecentlyUsedAcrossPurges)
{
    ASSERT_TRUE(Allocate(a) && Allocate(b) && Allocate(c));
    // The purge ends the frame. Entries that are not used again after it become the first
    // candidates for eviction.
    _rwResourcesPurge();
    // Next frame: a is used last, c before it; b is not used.
    RwResourcesUseResEntry(c.entry);
    RwResourcesUseResEntry(a.entry);
    _rwResourcesPurge();
    // The arena is full, so d needs a victim. The order from oldest use is b, c, a, and b goes
    // first.
    ASSERT_NE(Allocate(d), nullptr);
    EXPECT_EQ(s_Notified, std::vector<std::string>{"b"});
    EXPECT_EQ(b.entry, nullptr);
    ASSERT_NE(Allocate(e), nullptr);
    EXPECT_EQ(s_Notified, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(c.entry, nullptr);
    EXPECT_NE(a.entry, nullptr);
    EXPECT_EQ(d.entry->owner, &d);
    EXPECT_TRUE(s_RefStillSetWhenNotified);
    // Both victims were last used before the latest purge, so evicting them is not reported as
    // thrashing.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 0u);
}

TEST_F(ResourceArena, ThrashingEvictsFromThisFrameAndCountsItInTheUsage)
{
    ASSERT_TRUE(Allocate(a) && Allocate(b) && Allocate(c));
    EXPECT_EQ(RwResourcesGetArenaUsage(), 3u * kEntrySize);
    // No purge has run, so all three entries belong to the current frame, and the oldest of them,
    // a, has to give way.
    ASSERT_NE(Allocate(d), nullptr);
    EXPECT_EQ(s_Notified, std::vector<std::string>{"a"});
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Resource Arena memory thrashing."));
    // Usage counts the bytes asked for during the frame, not those resident: 4 * 80 = 320,
    // although only three entries fit at once.
    EXPECT_EQ(RwResourcesGetArenaUsage(), 4u * kEntrySize);
    _rwResourcesPurge();
    EXPECT_EQ(RwResourcesGetArenaUsage(), 0u);
    // Using an entry that survived the purge adds its 80 bytes to the new frame's figure.
    RwResourcesUseResEntry(b.entry);
    EXPECT_EQ(RwResourcesGetArenaUsage(), static_cast<RwUInt32>(kEntrySize));
}

TEST_F(ResourceArena, ARequestBeyondTheArenaEvictsAllThenFails)
{
    ASSERT_NE(Allocate(a), nullptr);
    big.entry = reinterpret_cast<RwResEntry *>(&big);  // stale: must be cleared
    // 4000 bytes can never fit in 576, yet a is evicted before the request is given up.
    EXPECT_EQ(Allocate(big, 4000), nullptr);
    EXPECT_EQ(big.entry, nullptr);
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Resource Arena memory exhausion."));
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGERROR, "E_RW_INSUFFICIENTRESOURCES : Insufficient resources to satisfy the allocation of 4000 bytes."));
    RwError error{};
    RwErrorGet(&error);
    EXPECT_EQ(error.pluginID, rwID_COREPLUGIN);
    EXPECT_EQ(error.errorCode, E_RW_INSUFFICIENTRESOURCES);
}

TEST_F(ResourceArena, FreeingNotifiesFirstThenClearsTheOwnersPointer)
{
    ASSERT_TRUE(Allocate(a) && Allocate(b));
    // Reset so that the check below can only pass through the notification made by this free.
    s_RefStillSetWhenNotified = false;
    EXPECT_TRUE(RwResourcesFreeResEntry(a.entry));
    EXPECT_TRUE(s_RefStillSetWhenNotified);
    EXPECT_EQ(a.entry, nullptr);
    // Freeing takes the entry's size off the usage: 160 - 80 leaves the 80 bytes of b.
    EXPECT_EQ(RwResourcesGetArenaUsage(), static_cast<RwUInt32>(kEntrySize));

    EXPECT_TRUE(RwResourcesEmptyArena());
    EXPECT_EQ(s_Notified, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.entry, nullptr);
    EXPECT_EQ(RwResourcesGetArenaUsage(), 0u);
    // Shows that no assertion has been recorded yet, so the one found below comes from the
    // negative size.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    EXPECT_EQ(RwResourcesAllocateResEntry(&a, &a.entry, -1, nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "size >= 0"));
}

TEST_F(ResourceArena, ResizingEmptiesTheArena)
{
    ASSERT_NE(Allocate(a), nullptr);
    EXPECT_TRUE(RwResourcesSetArenaSize(8192));
    EXPECT_EQ(s_Notified, std::vector<std::string>{"a"});
    EXPECT_EQ(RwResourcesGetArenaSize(), 8192u);
    // 6000 bytes fit only because the new size is in force; the first arena had 576.
    ASSERT_NE(Allocate(a, 6000), nullptr);
    // An attached link marks an entry that lives in the arena; those made outside it stay
    // unattached.
    EXPECT_TRUE(rwLLLinkAttached(&a.entry->link));

    // A resize that finds no memory leaves no arena; entries are then made outside it.
    TestMemory::Get().FailAllocation(1);
    EXPECT_FALSE(RwResourcesSetArenaSize(16384));
    EXPECT_EQ(RwResourcesGetArenaSize(), 0u);
    EXPECT_EQ(a.entry, nullptr);
    ASSERT_NE(Allocate(a), nullptr);
    EXPECT_FALSE(rwLLLinkAttached(&a.entry->link));
    // Freed by hand because the arena does not hold this entry, and TearDown expects no live
    // blocks.
    EXPECT_TRUE(RwResourcesFreeResEntry(a.entry));
}

TEST_F(ResourceArena, ASizeSetBeforeTheStartIsUsedByTheNextStart)
{
    // Only stopped, not closed, so the size can be set now and the engine started again for
    // TearDown to shut down.
    ASSERT_TRUE(RwEngineStop());
    EXPECT_TRUE(RwResourcesSetArenaSize(4096));
    // Drops the messages of the first start, so the one checked below must come from the restart.
    DebugRecorder::Get().Clear();
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(RwResourcesGetArenaSize(), 4096u);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "4096 bytes allocated for resources arena."));
}

class NoArena : public ResourceArena
{
  protected:
    RwUInt32 ArenaSize() const override { return 0; }
};

TEST_F(NoArena, EntriesAreMadeOutsideTheArena)
{
    EXPECT_EQ(RwResourcesGetArenaSize(), 0u);
    // Each entry made outside the arena is one allocation of its own, so two entries raise this
    // count by exactly two.
    const size_t liveBefore = TestMemory::Get().live.size();
    ASSERT_NE(Allocate(a, 100000), nullptr);
    ASSERT_NE(Allocate(b), nullptr);
    EXPECT_EQ(TestMemory::Get().live.size(), liveBefore + 2);
    EXPECT_FALSE(rwLLLinkAttached(&a.entry->link));
    EXPECT_EQ(a.entry->owner, &a);
    EXPECT_EQ(a.entry->size, 100000);
    // Using such an entry is allowed and simply gives it back, though it has no place in a list.
    EXPECT_EQ(RwResourcesUseResEntry(a.entry), a.entry);
    _rwResourcesPurge();
    EXPECT_TRUE(RwResourcesEmptyArena());  // they are not in it
    EXPECT_NE(a.entry, nullptr);

    EXPECT_TRUE(RwResourcesFreeResEntry(a.entry));
    EXPECT_TRUE(RwResourcesFreeResEntry(b.entry));
    EXPECT_EQ(s_Notified, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_EQ(TestMemory::Get().live.size(), liveBefore);

    // Makes the next allocation fail. Without an arena the error is E_RW_NOMEM, not the
    // E_RW_INSUFFICIENTRESOURCES of a full arena.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(Allocate(a), nullptr);
    RwError error{};
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_NOMEM);
}

} // namespace
