// Plug-in registries: offsets with 8-byte data alignment and guard words,
// constructor unwinding, duplicates, size limits, copies, the reset at close,
// and out-of-memory registration in both allocation modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// Tests a plug-in registry with template callbacks that append their name and index to g_Calls, so
// the order of construction, destruction and copying can be compared as a list of strings. The
// fixture starts the engine in the allocation mode given as its parameter and clears the log; a
// test then registers plug-ins, builds objects as zeroed byte vectors of the registry's current
// size, and inspects offsets and guard words in the raw bytes. Shutdown must leave no memory
// allocated. The last test stands apart with its own registry, for a failure particular to plain
// mode.
std::vector<std::string> g_Calls;
int g_FailingConstructor = -1;

template <int Index>
void *Construct(void *object, RwInt32 offset, RwInt32 size)
{
    // Logged before the failure check, so a constructor that fails still appears in the list.
    g_Calls.push_back("ctor" + std::to_string(Index));
    if (Index == g_FailingConstructor)
        return nullptr;
    // Fills just the plug-in's own bytes with a value per index, such as 0x42 for index 2; the
    // padding stays zero.
    std::memset(static_cast<RwUInt8 *>(object) + offset, 0x40 + Index, static_cast<size_t>(size));
    return object;
}

template <int Index>
void *Destruct(void *object, RwInt32, RwInt32)
{
    g_Calls.push_back("dtor" + std::to_string(Index));
    return object;
}

template <int Index>
void *Copy(void *dst, const void *src, RwInt32 offset, RwInt32 size)
{
    g_Calls.push_back("copy" + std::to_string(Index));
    // Copies the data alone, so the guards in the destination are the ones it had before.
    std::memcpy(static_cast<RwUInt8 *>(dst) + offset, static_cast<const RwUInt8 *>(src) + offset,
                static_cast<size_t>(size));
    return dst;
}

RwUInt32 WordAt(const std::vector<RwUInt8> &object, RwInt32 at)
{
    RwUInt32 word;
    std::memcpy(&word, object.data() + at, 4);
    return word;
}

class PluginRegistry : public ::testing::TestWithParam<RwUInt32>
{
  protected:
    void SetUp() override
    {
        g_Calls.clear();
        g_FailingConstructor = -1;
        ASSERT_TRUE(EngineInitForTest(GetParam()));
    }
    void TearDown() override
    {
        EngineShutdownForTest();
        EXPECT_TRUE(TestMemory::Get().live.empty());
    }
    // From base 20 the data of sizes 4, 12, 1 and 8 lands at 24, 40, 64 and 80, and the object
    // grows to 92 bytes.
    void RegisterFour()
    {
        ASSERT_GE(_rwPluginRegistryAddPlugin(&m_Reg, 4, 0x101, Construct<1>, Destruct<1>, Copy<1>), 0);
        ASSERT_GE(_rwPluginRegistryAddPlugin(&m_Reg, 12, 0x102, Construct<2>, Destruct<2>, Copy<2>), 0);
        ASSERT_GE(_rwPluginRegistryAddPlugin(&m_Reg, 1, 0x103, Construct<3>, Destruct<3>, Copy<3>), 0);
        ASSERT_GE(_rwPluginRegistryAddPlugin(&m_Reg, 8, 0x104, Construct<4>, Destruct<4>, Copy<4>), 0);
    }
    std::vector<RwUInt8> NewObject() const { return std::vector<RwUInt8>(static_cast<size_t>(m_Reg.sizeOfStruct), 0); }

    // Lives until after the engine's terminate, which resets it.
    RwPluginRegistry m_Reg = rwPLUGINREGISTRYINIT(20);
};

TEST_P(PluginRegistry, OffsetsAlignDataToEightBytes)
{
    struct Case
    {
        RwInt32 size;
        RwInt32 offset;
        RwInt32 structSize;
    };
    // Base 20: each block is padding to put the guard just before an 8-byte boundary,
    // the guard, the data rounded up to 8, and the closing guard.
    const Case cases[] = {{0, 24, 28}, {1, 32, 44}, {4, 48, 60}, {8, 64, 76}, {9, 80, 100}, {3, 104, 116}};
    RwUInt32 id = 0x200;
    for (const Case &c : cases)
    {
        SCOPED_TRACE("size " + std::to_string(c.size));
        // Size 9, for example, starts from 76: guard at 76, data at 80, 16 bytes after rounding,
        // closing guard at 96, new size 100. Size 0 takes no data but still gets both guards, at
        // 20 and 24.
        EXPECT_EQ(_rwPluginRegistryAddPlugin(&m_Reg, c.size, id, nullptr, nullptr, nullptr), c.offset);
        EXPECT_EQ(m_Reg.sizeOfStruct, c.structSize);
        EXPECT_EQ(_rwPluginRegistryGetPluginOffset(&m_Reg, id), c.offset);
        ++id;
    }
    EXPECT_EQ(_rwPluginRegistryGetPluginOffset(&m_Reg, 0x999), -1);
    EXPECT_EQ(m_Reg.origSizeOfStruct, 20);
}

TEST_P(PluginRegistry, GuardWordsBracketEveryBlock)
{
    RegisterFour();
    std::vector<RwUInt8> object = NewObject();
    ASSERT_EQ(_rwPluginRegistryInitObject(&m_Reg, object.data()), &m_Reg);
    for (const RwPluginRegEntry *entry = m_Reg.firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        EXPECT_EQ(entry->offset % 8, 0);
        EXPECT_EQ(WordAt(object, entry->offset - 4), 0x12345678u);
        // Rounds the size up to 8, so a size of 12 puts the closing guard 16 bytes after the
        // offset.
        EXPECT_EQ(WordAt(object, entry->offset + ((entry->size + 7) & ~7)), 0x12345678u);
    }
    EXPECT_TRUE(_rwPluginRegistryValidateObject(&m_Reg, object.data()));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"ctor1", "ctor2", "ctor3", "ctor4"}));

    // The third plug-in (size 1) overruns its padded block into the closing guard.
    const RwInt32 third = _rwPluginRegistryGetPluginOffset(&m_Reg, 0x103);
    // Size 1 is padded to 8 bytes, so offset + 8 is the guard's first byte, which is not 0 in
    // either byte order.
    object[static_cast<size_t>(third + 8)] = 0;
    EXPECT_FALSE(_rwPluginRegistryValidateObject(&m_Reg, object.data()));
    g_Calls.clear();
    DebugRecorder::Get().Clear();
    // Corruption is reported but does not stop the destructors, which run in reverse order of
    // registration.
    _rwPluginRegistryDeInitObject(&m_Reg, object.data());
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE),
              (std::vector<std::string>{"Object plugin memory is corrupt at destruction"}));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"dtor4", "dtor3", "dtor2", "dtor1"}));
}

TEST_P(PluginRegistry, FailingConstructorUndoesTheEarlierOnes)
{
    RegisterFour();
    g_FailingConstructor = 3;
    std::vector<RwUInt8> object = NewObject();
    EXPECT_EQ(_rwPluginRegistryInitObject(&m_Reg, object.data()), nullptr);
    // The third constructor's own destructor is not called, since its construction failed, and the
    // fourth plug-in is not reached.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"ctor1", "ctor2", "ctor3", "dtor2", "dtor1"}));
}

TEST_P(PluginRegistry, DuplicateIdKeepsTheFirstRegistration)
{
    const RwInt32 first = _rwPluginRegistryAddPlugin(&m_Reg, 16, 0x1234, Construct<1>, nullptr, nullptr);
    const RwInt32 size = m_Reg.sizeOfStruct;
    DebugRecorder::Get().Clear();
    // A repeated id gives back the first offset, not -1, so the returned value alone does not show
    // that the new size and callbacks were ignored.
    EXPECT_EQ(_rwPluginRegistryAddPlugin(&m_Reg, 64, 0x1234, Construct<2>, nullptr, nullptr), first);
    EXPECT_EQ(m_Reg.sizeOfStruct, size);
    EXPECT_EQ(m_Reg.firstRegEntry->constructCB, Construct<1>);
    EXPECT_EQ(m_Reg.firstRegEntry, m_Reg.lastRegEntry);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE),
              (std::vector<std::string>{"Plugin ,Vendor ID = 0x12, Object ID = 0x34, already registered.\n"}));
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGERROR),
              (std::vector<std::string>{"E_RW_PLUGININIT : Plugin has already been initialized"}));
}

TEST_P(PluginRegistry, StaticSizeLimitsLaterRegistrations)
{
    ASSERT_TRUE(_rwPluginRegistrySetStaticPluginsSize(&m_Reg, 40));
    EXPECT_EQ(m_Reg.maxSizeOfStruct, 60);
    EXPECT_TRUE(m_Reg.staticAlloc);
    EXPECT_EQ(_rwPluginRegistryAddPlugin(&m_Reg, 16, 0x300, nullptr, nullptr, nullptr), 24);  // ends at 44
    DebugRecorder::Get().Clear();
    // Guard at 44, data at 48, 16 bytes after rounding and a guard at 64 end at 68, above the
    // limit of 20 + 40. The refusal adds no message and leaves the size at 44.
    EXPECT_EQ(_rwPluginRegistryAddPlugin(&m_Reg, 9, 0x301, nullptr, nullptr, nullptr), -1);  // would end at 68
    EXPECT_TRUE(DebugRecorder::Get().messages.empty());
    EXPECT_EQ(m_Reg.sizeOfStruct, 44);
    EXPECT_FALSE(_rwPluginRegistrySetStaticPluginsSize(&m_Reg, 100)) << "after a registration";
    EXPECT_EQ(m_Reg.maxSizeOfStruct, 60);
}

TEST_P(PluginRegistry, CopyRunsInOrderAndKeepsDestinationGuards)
{
    RegisterFour();
    std::vector<RwUInt8> source = NewObject();
    std::vector<RwUInt8> destination = NewObject();
    ASSERT_TRUE(_rwPluginRegistryInitObject(&m_Reg, source.data()));
    ASSERT_TRUE(_rwPluginRegistryInitObject(&m_Reg, destination.data()));
    g_Calls.clear();
    DebugRecorder::Get().Clear();
    EXPECT_EQ(_rwPluginRegistryCopyObject(&m_Reg, destination.data(), source.data()), &m_Reg);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"copy1", "copy2", "copy3", "copy4"}));
    // Holds for the whole objects because both were built alike: equal guards, zero padding and
    // now equal data.
    EXPECT_EQ(source, destination);
    EXPECT_TRUE(DebugRecorder::Get().messages.empty());

    // A destination never initialised has no guards; the copy reports it and carries on.
    std::vector<RwUInt8> raw = NewObject();
    _rwPluginRegistryCopyObject(&m_Reg, raw.data(), source.data());
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Destination object plugin memory is corrupt at copy"));
    EXPECT_EQ(WordAt(raw, m_Reg.firstRegEntry->offset - 4), 0u);
}

TEST_P(PluginRegistry, TerminateEmptiesEveryRegistry)
{
    RegisterFour();
    const RwInt32 firstOffset = m_Reg.firstRegEntry->offset;
    EngineShutdownForTest();
    EXPECT_EQ(m_Reg.sizeOfStruct, 20);
    EXPECT_EQ(m_Reg.firstRegEntry, nullptr);
    EXPECT_EQ(m_Reg.lastRegEntry, nullptr);
    // Started again to show that the registry can be reused, and because TearDown shuts the engine
    // down once more.
    ASSERT_TRUE(EngineInitForTest(GetParam()));
    EXPECT_EQ(_rwPluginRegistryAddPlugin(&m_Reg, 4, 0x101, nullptr, nullptr, nullptr), firstOffset);
}

TEST_P(PluginRegistry, OutOfMemoryLeavesTheRegistryUnchanged)
{
    TestMemory &memory = TestMemory::Get();
    memory.FailFrom(1);
    RwInt32 result = 0;
    // Free-list mode fails once its preallocated entry block is full; plain mode at once.
    for (RwUInt32 id = 0x500; id < 0x600 && result >= 0; ++id)
    {
        const RwInt32 before = m_Reg.sizeOfStruct;
        result = _rwPluginRegistryAddPlugin(&m_Reg, 4, id, nullptr, nullptr, nullptr);
        if (result < 0)
        {
            EXPECT_EQ(m_Reg.sizeOfStruct, before);
        }
    }
    // The loop gives up after 256 ids; if none was refused, result is still 0 or above and this
    // check fails.
    EXPECT_EQ(result, -1);
    memory.FailFrom(0);
    EXPECT_GE(_rwPluginRegistryAddPlugin(&m_Reg, 4, 0x700, nullptr, nullptr, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PluginRegistry, OSTELIN_ENGINE_MODES, EngineModeName);

// Without free lists the module remembers each registry in an array that grows
// by one; a failed growth used to go unnoticed and lose the registry's entries.
TEST(PluginRegistryPlain, FailedRememberingFailsTheRegistration)
{
    static RwPluginRegistry reg = rwPLUGINREGISTRYINIT(8);
    ASSERT_TRUE(EngineInitForTest(kPlainMode));
    // Fails one allocation, so the second registration below succeeds without a reset.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(_rwPluginRegistryAddPlugin(&reg, 4, 0x42, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(reg.sizeOfStruct, 8);
    EXPECT_EQ(reg.firstRegEntry, nullptr);
    // The size in the message is taken from the last recorded request, so the test does not depend
    // on the array's element size.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate " +
                                                           std::to_string(TestMemory::Get().sizes.back()) +
                                                           " bytes of memory"));
    // From base 8 the guard ends at 12 at the earliest, and the next multiple of 8 is 16.
    EXPECT_EQ(_rwPluginRegistryAddPlugin(&reg, 4, 0x42, nullptr, nullptr, nullptr), 16);
    EngineShutdownForTest();
    EXPECT_EQ(reg.firstRegEntry, nullptr) << "the close found the registry";
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

} // namespace
