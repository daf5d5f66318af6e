// Registries, property tables and classes: layout and identifiers, sharing,
// the stored sizes of the pointer-holding records and old-data widening, the
// offset cache, class chunks, engine close, and hostile table and class data.
#include <gtest/gtest.h>

#include <vector>

#include "prtstd_fixture.h"

namespace ostelin::test
{
namespace
{

// Builds property tables and classes either in memory or from hand-made chunks, then compares
// their offsets, ids, reference counts and global registry rings. Bytes go from TableChunk through
// ReadTable into the library's reader, and what comes out is checked against tables made directly.
// These three constants are record sizes in memory; the stored sizes are 40, 172 and 52, so tests
// that write the stored numbers still expect offsets in terms of the constants. Each test needs a
// successful Start first, because the registries belong to the running engine.
constexpr RwInt32 kHead = static_cast<RwInt32>(sizeof(RpPrtStdEmitter));
constexpr RwInt32 kStd = static_cast<RwInt32>(sizeof(RpPrtStdEmitterStd));
constexpr RwInt32 kTank = static_cast<RwInt32>(sizeof(RpPrtStdEmitterPTank));

// Copies numProp + 1 entries: the extra last one is where the last property ends, which is the
// record's total size. Sizes 16, 12, 32, 32 give 0, 16, 28, 60, 92.
std::vector<RwInt32> Offsets(const RpPrtStdPropTab *t)
{
    return std::vector<RwInt32>(t->propOffset, t->propOffset + t->numProp + 1);
}

// A table record as stored: header, id, count, ids, sizes.
std::vector<RwUInt8> TableChunk(RwInt32 id, const std::vector<RwInt32> &ids, const std::vector<RwInt32> &sizes,
                                RwInt32 count = -1)
{
    std::vector<RwUInt8> out;
    if (count < 0)
        count = static_cast<RwInt32>(ids.size());
    // The length follows the words really written, not the count argument, so a case can claim
    // more properties than it carries. One id and one size give 8 + 4 * 2 = 16 bytes whatever
    // count says.
    PutHeader(out, rwID_PRTSYSTEMDATA, static_cast<RwUInt32>(8 + 4 * (ids.size() + sizes.size())));
    PutWord(out, static_cast<RwUInt32>(id));
    PutWord(out, static_cast<RwUInt32>(count));
    for (RwInt32 v : ids)
        PutWord(out, static_cast<RwUInt32>(v));
    for (RwInt32 v : sizes)
        PutWord(out, static_cast<RwUInt32>(v));
    return out;
}

class PrtStdTablesTest : public PrtStdTest
{
  protected:
    // Reads one table chunk at the given stream version.
    RpPrtStdPropTab *ReadTable(std::vector<RwUInt8> bytes, RwInt32 version = 3)
    {
        Bytes b;
        b.data = std::move(bytes);
        RwStream *stream = OpenRead(b);
        RwUInt32 length = 0;
        // The reader is passed only the stream and the length, so the version has to be in the
        // globals before the call. It goes back to 0 afterwards so that it cannot leak into later
        // reads. Null comes back when no chunk is found or the table is refused.
        rpPrtStdGlobals.streamVersion = version;
        RpPrtStdPropTab *t = nullptr;
        if (RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, &length, nullptr))
            t = _rpPrtStdPropTabStreamRead(stream, length);
        rpPrtStdGlobals.streamVersion = 0;
        RwStreamClose(stream, nullptr);
        return t;
    }
};

TEST_F(PrtStdTablesTest, RegistryRingOrderAndRemoval)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdPClass *a = RpPrtStdPClassCreate();
    RpPrtStdPClass *b = RpPrtStdPClassCreate();
    RpPrtStdPClass *c = RpPrtStdPClassCreate();
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a->id, b->id);
    // The list pointer names the newest class and its next is the oldest, so following next from
    // there walks the ring in creation order: c, a, b and back to c.
    EXPECT_EQ(c, rpPrtStdGlobals.pClassList);
    EXPECT_EQ(a, c->next);
    EXPECT_EQ(b, a->next);
    EXPECT_EQ(c, b->next);
    RpPrtStdPClassDestroy(c);
    // Removing the class the list pointer names moves the pointer back to the one created before
    // it, which keeps the creation order for the next insertion.
    EXPECT_EQ(b, rpPrtStdGlobals.pClassList);
    EXPECT_EQ(a, b->next);
    c = RpPrtStdPClassCreate();
    // Set by hand to act as a second holder: the destroy below then only drops the count to 1 and
    // the class must stay registered.
    c->refCount = 2;
    RpPrtStdPClassDestroy(c);
    EXPECT_EQ(1, c->refCount);
    EXPECT_EQ(c, rpPrtStdGlobals.pClassList);
    RpPrtStdPClassDestroy(a);
    RpPrtStdPClassDestroy(b);
    // A ring of one links to itself; only removing that last class makes the list pointer null.
    EXPECT_EQ(c, c->next);
    RpPrtStdPClassDestroy(c);
    EXPECT_EQ(nullptr, rpPrtStdGlobals.pClassList);
}

TEST_F(PrtStdTablesTest, LayoutAndIdentifiers)
{
    ASSERT_TRUE(Start(false));
    const RwInt32 eIds[] = {0, 1, 2, 6, 5};
    const RwInt32 eSizes[] = {kHead, kStd, 64, kTank, 32};
    RpPrtStdPropTab *e = RpPrtStdPropTabCreate(5, eIds, eSizes);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0x3860, e->id);
    EXPECT_EQ((std::vector<RwInt32>{0, kHead, kHead + kStd, kHead + kStd + 64, kHead + kStd + 64 + kTank,
                                    kHead + kStd + 64 + kTank + 32}),
              Offsets(e));
    const RwInt32 pIds[] = {0, 6, 2, 5};
    const RwInt32 pSizes[] = {16, 12, 32, 32};
    RpPrtStdPropTab *p = RpPrtStdPropTabCreate(4, pIds, pSizes);
    EXPECT_EQ(0x3450, p->id);
    EXPECT_EQ((std::vector<RwInt32>{0, 16, 28, 60, 92}), Offsets(p));
    // A missing property gives -1, because 0 is the valid offset of the first property.
    EXPECT_EQ(-1, RpPrtStdPropTabGetPropOffset(p, 7));
    EXPECT_EQ(28, RpPrtStdPropTabGetPropOffset(p, 2));

    // Another order finds the same table with one more reference.
    const RwInt32 otherIds[] = {5, 2, 6, 0};
    const RwInt32 otherSizes[] = {32, 32, 12, 16};
    EXPECT_EQ(p, RpPrtStdPropTabCreate(4, otherIds, otherSizes));
    // The order of the first creation stays in force. In the caller's order property 2 would start
    // at 32, after property 5, but the shared table still has it at 28, so callers must ask for
    // offsets and not assume their own order.
    EXPECT_EQ(2, p->refCount);
    EXPECT_EQ(28, RpPrtStdPropTabGetPropOffset(p, 2));

    // A size that is not a multiple of 4 never matches an aligned one.
    const RwInt32 oddIds[] = {0, 9};
    const RwInt32 oddSizes[] = {16, 6};
    RpPrtStdPropTab *odd1 = RpPrtStdPropTabCreate(2, oddIds, oddSizes);
    RpPrtStdPropTab *odd2 = RpPrtStdPropTabCreate(2, oddIds, oddSizes);
    EXPECT_NE(odd1, odd2);
    // The 6-byte property takes up 8 bytes, so the record ends at 24 and not at 22.
    EXPECT_EQ(24, odd2->propOffset[2]);

    // Stored with the 32-bit sizes: 48-byte payload, sizes 40, 172, 64, 52, 32.
    Bytes b;
    RwStream *stream = OpenWrite(b);
    ASSERT_NE(nullptr, RpPrtStdPropTabStreamWrite(e, stream));
    CloseWrite(stream, b);
    // A 12-byte header, then id and count (8 bytes), five ids (20) and five sizes (20). The sizes
    // therefore start at byte 12 + 8 + 20 = 40, where the loop below reads them.
    ASSERT_EQ(12u + 48u, b.data.size());
    EXPECT_EQ(48u, WordAt(b.data, 4));
    EXPECT_EQ(0x3860u, WordAt(b.data, 12));
    const RwUInt32 stored[] = {40, 172, 64, 52, 32};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(stored[i], WordAt(b.data, 40 + 4 * i)) << i;
    // And read back as the same table.
    EXPECT_EQ(e, ReadTable(b.data));
    // Reading a registered table adds a reference to it instead of making a second one.
    EXPECT_EQ(2, e->refCount);
}

TEST_F(PrtStdTablesTest, OldDataWidensOnlyTheReadPairs)
{
    ASSERT_TRUE(Start(false));
    // Version 2: 0 of 40 and 1 of 168 come out as the current standard emitter, later offsets moved.
    RpPrtStdPropTab *widened = ReadTable(TableChunk(0x2840, {0, 1, 5}, {40, 168, 32}), 2);
    ASSERT_NE(nullptr, widened);
    EXPECT_EQ((std::vector<RwInt32>{0, kHead, kHead + kStd, kHead + kStd + 32}), Offsets(widened));
    // A particle table (first entry 16) is left as read.
    RpPrtStdPropTab *particle = ReadTable(TableChunk(0x1234, {0, 1}, {16, 168}), 2);
    ASSERT_NE(nullptr, particle);
    // Property 1 has the same 168 bytes here as the old standard emitter, so only the first entry,
    // 16 instead of 40, shows that this table must not be widened.
    EXPECT_EQ(168, particle->propSize[1]);
    // A table found by an old read is not resized under its users.
    const RwInt32 ids[] = {0, 1};
    const RwInt32 sizes[] = {kHead, kStd};
    RpPrtStdPropTab *shared = RpPrtStdPropTabCreate(2, ids, sizes);
    EXPECT_EQ(shared, ReadTable(TableChunk(0x3010, {0, 1}, {40, 168}), 2));
    // Both reads name the registered table, which already has the in-memory sizes. Its end offset
    // must not move, since records laid out with it would then be read at wrong places.
    EXPECT_EQ(kHead + kStd, shared->propOffset[2]);
    EXPECT_EQ(shared, ReadTable(TableChunk(0x3010, {0, 1}, {40, 172}), 3));
    EXPECT_EQ(kHead + kStd, shared->propOffset[2]);
}

TEST_F(PrtStdTablesTest, HostileTablesAreRefused)
{
    ASSERT_TRUE(Start(false));
    struct Case
    {
        const char *name;
        std::vector<RwUInt8> bytes;
    };
    // CountOverflowingScratch is chosen for 32-bit wrap-around: 0x20000001 * 8 becomes 8, and with
    // the 8 bytes of id and count that equals the real 16-byte payload. In
    // PropertiesSummingBeyondAnyRecord each size is only 0x8000, but with the 16 they total
    // 0x10010, so the limit has to hold for the sum as well.
    std::vector<Case> cases = {
        {"NoProperty", TableChunk(1, {}, {})},
        {"NegativeCount", TableChunk(1, {}, {}, -3)},
        {"CountBeyondLength", TableChunk(1, {0}, {16}, 0x10000000)},
        {"CountOverflowingScratch", TableChunk(1, {0}, {16}, 0x20000001)},
        {"ZeroSize", TableChunk(1, {0, 2}, {16, 0})},
        {"NegativeSize", TableChunk(1, {0}, {-4})},
        {"PropertyBeyondAnyRecord", TableChunk(1, {0, 2}, {16, 0x1D900000})},
        {"PropertiesSummingBeyondAnyRecord", TableChunk(1, {0, 2, 3}, {16, 0x8000, 0x8000})},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(nullptr, ReadTable(c.bytes)) << c.name;
        // No valid table is made in this test, so a half-built one left in the registry by a
        // refused read shows up here.
        EXPECT_EQ(nullptr, rpPrtStdGlobals.propTabList) << c.name;
    }
}

TEST_F(PrtStdTablesTest, CachedTableClearedOnDestroy)
{
    ASSERT_TRUE(Start(false));
    const RwInt32 ids[] = {0, 2};
    const RwInt32 sizes[] = {16, 32};
    RpPrtStdPropTab *t = RpPrtStdPropTabCreate(2, ids, sizes);
    // Set without taking a reference, so the destroy below drops the last one. A cached pointer
    // that outlived the table could match a later table at the same address and give stale
    // offsets.
    rpPrtStdGlobals.cachedPrtPropTab = t;
    RpPrtStdPropTabDestroy(t);
    EXPECT_EQ(nullptr, rpPrtStdGlobals.cachedPrtPropTab);
}

TEST_F(PrtStdTablesTest, StandardClasses)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0x33, e->id);
    EXPECT_EQ((std::vector<RwInt32>{0, 1, 2, 6, 5}), std::vector<RwInt32>(e->propTab->propID, e->propTab->propID + 5));
    EXPECT_EQ(e->propTab->propOffset[5], e->objSize);
    EXPECT_EQ(0, e->objSize % 8);
    // Asking again for the same flags returns the registered class with one more reference, which
    // needs its own destroy.
    EXPECT_EQ(e, RpPrtStdEClassStdCreate(0x33));
    EXPECT_EQ(2, e->refCount);
    ASSERT_EQ(1, e->numCallBack);
    EXPECT_EQ(nullptr, e->callBack[0][rpPRTSTDEMITTERCALLBACKENDRENDER]);
    EXPECT_EQ(&RpPrtStdEmitterStdEmitCB, e->callBack[0][rpPRTSTDEMITTERCALLBACKEMIT]);

    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x65);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0x65, p->id);
    EXPECT_EQ((std::vector<RwInt32>{0, 6, 2, 5}), std::vector<RwInt32>(p->propTab->propID, p->propTab->propID + 4));
    // 16 + 12 + 32 + 32. Unlike the emitter class above, this size is not a multiple of 8.
    EXPECT_EQ(92, p->objSize);
    EXPECT_EQ(1, p->propTab->refCount); // held by the class alone
}

TEST_F(PrtStdTablesTest, ClassChunks)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x65);
    Bytes b;
    RwStream *stream = OpenWrite(b);
    ASSERT_NE(nullptr, RpPrtStdPClassStreamWrite(p, stream));
    CloseWrite(stream, b);
    ASSERT_EQ(20u, b.data.size());
    EXPECT_EQ(0x65u, WordAt(b.data, 12));
    EXPECT_EQ(static_cast<RwUInt32>(p->propTab->id), WordAt(b.data, 16));

    // Writes just the two payload words, because the class reader starts behind the chunk header.
    auto readClass = [&](RwUInt32 id, RwUInt32 table) {
        Bytes in;
        PutWord(in.data, id);
        PutWord(in.data, table);
        RwStream *s = OpenRead(in);
        RpPrtStdPClass *c = RpPrtStdPClassStreamRead(s);
        RwStreamClose(s, nullptr);
        return c;
    };
    // A registered id returns that class, whatever the table named.
    EXPECT_EQ(p, readClass(0x65, 0xDEAD));
    // The read handed out a reference of its own, beside the one from the create call.
    EXPECT_EQ(2, p->refCount);
    // An unknown id with a registered table makes a standard class of it.
    RpPrtStdPClass *made = readClass(0x77, static_cast<RwUInt32>(p->propTab->id));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(p->propTab, made->propTab);
    EXPECT_EQ(1, made->numCallBack);
    // An unregistered table fails the read and leaves nothing behind.
    EXPECT_EQ(nullptr, readClass(0x78, 0xDEAD));
    EXPECT_EQ(nullptr, RpPrtStdPClassGet(0x78));
}

TEST_F(PrtStdTablesTest, SetupRefusesTablesTheStandardRecordsDoNotFit)
{
    ASSERT_TRUE(Start(false));
    struct Case
    {
        const char *name;
        std::vector<RwInt32> ids, sizes;
        bool emitter;
    };
    // TankOffEightBytes puts the tank at kHead + 4, while the closing 4-byte property brings the
    // total to kHead + kTank + 8. The total alone therefore does not give the misplacement away;
    // the tank's own offset has to be checked.
    const std::vector<Case> cases = {
        {"EmitterWithoutHeaderFirst", {1, 0}, {kStd, kHead}, true},
        {"EmitterHeaderTooSmall", {0, 1}, {40, kStd}, true},
        {"StandardTooSmall", {0, 1}, {kHead, 100}, true},
        {"TankOffEightBytes", {0, 2, 6, 9}, {kHead, 4, kTank, 4}, true},
        {"ParticleWithoutStandardFirst", {2, 0}, {32, 16}, false},
        {"ParticleColourTooSmall", {0, 2}, {16, 8}, false},
    };
    for (const Case &c : cases)
    {
        RpPrtStdPropTab *t = RpPrtStdPropTabCreate(static_cast<RwInt32>(c.ids.size()), c.ids.data(), c.sizes.data());
        ASSERT_NE(nullptr, t) << c.name;
        if (c.emitter)
        {
            RpPrtStdEClass *e = RpPrtStdEClassCreate();
            RpPrtStdEClassSetPropTab(e, t);
            // The setup callback is called directly, so its refusal is seen apart from class
            // creation. The class survives the refusal and is still the test's to destroy.
            EXPECT_EQ(nullptr, RpPrtStdEClassStdSetupCB(e)) << c.name;
            RpPrtStdEClassDestroy(e);
        }
        else
        {
            RpPrtStdPClass *p = RpPrtStdPClassCreate();
            RpPrtStdPClassSetPropTab(p, t);
            EXPECT_EQ(nullptr, RpPrtStdPClassStdSetupCB(p)) << c.name;
            RpPrtStdPClassDestroy(p);
        }
        RpPrtStdPropTabDestroy(t);
    }
    // A class without a table cannot hold an emitter at all.
    RpPrtStdEClass *bare = RpPrtStdEClassCreate();
    EXPECT_EQ(nullptr, RpPrtStdEmitterCreate(bare));
    // The failed create must not keep a reference to the class, or the class could never be freed
    // by its owner.
    EXPECT_EQ(1, bare->refCount);
}

TEST_F(PrtStdTablesTest, EngineCloseEmptiesRegistriesAndRestarts)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    RpPrtStdEClassStdCreate(0x33);
    RpPrtStdPClassStdCreate(0x65);
    ASSERT_NE(nullptr, e);
    // Nothing is released first: the emitter class still has two references and the particle class
    // one. Closing the engine has to free them whatever their counts, so e must not be used after
    // this.
    BeforeStop();
    Shutdown();
    EXPECT_EQ(nullptr, rpPrtStdGlobals.eClassList);
    EXPECT_EQ(nullptr, rpPrtStdGlobals.pClassList);
    EXPECT_EQ(nullptr, rpPrtStdGlobals.propTabList);
    EXPECT_EQ(0u, TestMemory::Get().live.size());
    ASSERT_TRUE(Start(false));
    // Creating the class anew shows that the emptied registries work after a restart.
    EXPECT_NE(nullptr, RpPrtStdEClassStdCreate(0x33));
}

} // namespace
} // namespace ostelin::test
