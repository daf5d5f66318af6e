// The atomic's particle chunk and the global data chunk: sizes and words,
// byte-identical round trips of random standard emitters (embedded or not),
// version-2 data, copies of emitter atomics, and hostile data refused with
// nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "four_texel_texture.h"
#include "prtstd_fixture.h"

namespace ostelin::test
{
namespace
{

class PrtStdStreamTest : public PrtStdTest
{
  protected:
    std::vector<RwUInt8> WriteChunk(RpAtomic *atomic)
    {
        Bytes b;
        RwStream *stream = OpenWrite(b);
        const RwInt32 size = _rpPrtStdAtomicGetChunkSize(atomic, 0, 0);
        EXPECT_NE(nullptr, _rpPrtStdAtomicWriteChunk(stream, size, atomic, 0, 0));
        CloseWrite(stream, b);
        EXPECT_EQ(static_cast<size_t>(size), b.data.size());
        return b.data;
    }

    // Reads the chunk into a new atomic kept until tear-down; null when the read fails (the
    // atomic is then destroyed at once).
    RpAtomic *ReadChunk(std::vector<RwUInt8> bytes)
    {
        Bytes b;
        b.data = std::move(bytes);
        RpAtomic *atomic = RpAtomicCreate();
        RwFrame *frame = RwFrameCreate();
        RpAtomicSetFrame(atomic, frame);
        RwStream *stream = OpenRead(b);
        const bool ok = _rpPrtStdAtomicReadChunk(stream, static_cast<RwInt32>(b.data.size()), atomic, 0, 0) != nullptr;
        RwStreamClose(stream, nullptr);
        m_Atomics.push_back(atomic);
        if (!ok)
        {
            DestroyAtomic(atomic);
            return nullptr;
        }
        return atomic;
    }

    // A standard emitter of random classes and random stored fields.
    RpPrtStdEmitter *RandomEmitter(std::mt19937 &rng, RpAtomic *atomic)
    {
        std::uniform_real_distribution<RwReal> real(-100.0f, 100.0f);
        const RwInt32 eFlags = 0x01 | static_cast<RwInt32>(rng() & 0x7E);
        const RwInt32 pFlags = static_cast<RwInt32>(rng() & 0xFE);
        RpPrtStdEClass *e = RpPrtStdEClassStdCreate(eFlags);
        RpPrtStdPClass *p = RpPrtStdPClassStdCreate(pFlags);
        RpPrtStdEmitter *emt = RpPrtStdEmitterCreate(e);
        RpPrtStdEClassDestroy(e);
        if (!emt)
        {
            RpPrtStdPClassDestroy(p);
            return nullptr;
        }
        RpPrtStdEmitterSetPClass(emt, p, 1 + static_cast<RwInt32>(rng() % 50));
        RpPrtStdPClassDestroy(p);
        emt->flag |= rpPRTSTDEMITTERFLAGSTREAMREAD;
        RpPrtStdEmitterStd *s = Std(emt);
        s->seed = rng();
        s->maxPrt = static_cast<RwInt32>(rng() % 1000);
        for (RwReal *f : {&s->force.x, &s->emtPos.y, &s->emtSize.z, &s->emtGap, &s->prtLife, &s->prtDirBias.x,
                          &s->prtSize.y, &s->prtRotSpeed, &s->prtUV[3].v})
            *f = real(rng);
        s->emtCountBias = static_cast<RwInt32>(rng());
        s->prtColor = {static_cast<RwUInt8>(rng()), static_cast<RwUInt8>(rng()), static_cast<RwUInt8>(rng()),
                       static_cast<RwUInt8>(rng())};
        for (RwInt32 id : {2, 3, 4, 5})
            if (auto *r = Prop<RwReal>(emt, id))
                r[rng() % 4] = real(rng);
        if (auto *m = Prop<RpPrtStdEmitterPrtMatrix>(emt, 8))
        {
            RwMatrixSetIdentity(&m->prtCnsMtx);
            m->prtCnsMtx.pos = {real(rng), real(rng), real(rng)};
            m->prtPosMtxUpBias.y = real(rng);
            m->flags = static_cast<RwInt32>(rng() & 1);
        }
        if (RpPrtStdEmitterPTank *t = TankProp(emt))
        {
            t->updateFlags = rng();
            t->emitFlags = rng();
            t->srcBlend = static_cast<RwInt32>(rng() % 11);
        }
        RpPrtStdAtomicAddEmitter(atomic, emt);
        return emt;
    }

    // An atomic with the emitter ring only (no frame, no geometry), kept until tear-down.
    RpAtomic *BareAtomic()
    {
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetFrame(atomic, RwFrameCreate());
        m_Atomics.push_back(atomic);
        return atomic;
    }
};

TEST_F(PrtStdStreamTest, SizesAndTheCountWord)
{
    ASSERT_TRUE(Start(false));
    EXPECT_EQ(0, _rpPrtStdAtomicGetChunkSize(BareAtomic(), 0, 0));
    RpAtomic *dust = Dust();
    RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(dust);
    RwInt32 part = 0;
    _rpPrtStdEmitterGetPropOffset(emt);
    ASSERT_EQ(emt, RpPrtStdEmitterStdStreamGetSizeCB(dust, emt, &part));
    EXPECT_EQ(156 + 64 + 20 + 32, part);
    struct Case
    {
        RwBool embedded;
        RwInt32 record;
    };
    for (const Case c : {Case{FALSE, 292}, Case{TRUE, 444}})
    {
        RpPrtStdGlobalDataSetStreamEmbedded(c.embedded);
        RwInt32 size = 0;
        ASSERT_EQ(emt, _rpPrtStdEmitterStreamGetSize(dust, emt, &size));
        EXPECT_EQ(c.record, size);
        const std::vector<RwUInt8> bytes = WriteChunk(dust);
        ASSERT_EQ(static_cast<size_t>(4 + c.record), bytes.size());
        EXPECT_EQ(0x03000001u, WordAt(bytes, 0));
        EXPECT_EQ(0x33u, WordAt(bytes, 4));
        EXPECT_EQ(static_cast<RwUInt32>(c.embedded), WordAt(bytes, 20));
    }
}

TEST_F(PrtStdStreamTest, RandomEmittersRoundTripByteForByte)
{
    ASSERT_TRUE(Start(false));
    std::mt19937 rng(45);
    for (int round = 0; round < 24; round++)
    {
        RpPrtStdGlobalDataSetStreamEmbedded(round % 2 ? TRUE : FALSE);
        RpAtomic *atomic = BareAtomic();
        for (int i = 0; i < 1 + round % 3; i++)
            ASSERT_NE(nullptr, RandomEmitter(rng, atomic));
        const std::vector<RwUInt8> first = WriteChunk(atomic);
        RpAtomic *read = ReadChunk(first);
        ASSERT_NE(nullptr, read) << round;
        EXPECT_EQ(first, WriteChunk(read)) << round;
        EXPECT_EQ(0, rpPrtStdGlobals.streamVersion);
        // Read emitters own their data and render through the plug-in.
        RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(read);
        EXPECT_TRUE(emt->flag & rpPRTSTDEMITTERFLAGSTREAMREAD);
        EXPECT_EQ(read, emt->atomic);
    }
}

TEST_F(PrtStdStreamTest, VersionTwoDataHasNoRotationSpeed)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdGlobalDataSetStreamEmbedded(FALSE);
    RpAtomic *dust = Dust();
    Std(RpPrtStdAtomicGetEmitter(dust))->prtRotSpeed = 2.5f;
    TankProp(RpPrtStdAtomicGetEmitter(dust))->srcBlend = 5;
    std::vector<RwUInt8> bytes = WriteChunk(dust);
    // The rotation speed is the last word of the standard emitter data.
    const size_t rot = 4 + 20 + 152;
    bytes.erase(bytes.begin() + rot, bytes.begin() + rot + 4);
    bytes[3] = 2;
    RpAtomic *read = ReadChunk(bytes);
    ASSERT_NE(nullptr, read);
    RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(read);
    EXPECT_EQ(0.0f, Std(emt)->prtRotSpeed);
    EXPECT_EQ(5, TankProp(emt)->srcBlend);
    EXPECT_EQ(200, Std(emt)->maxPrt);
}

// An emitter naming a texture stores the present word 1 and the texture's own chunk inside the
// standard data (168 bytes plus that chunk); the read finds the texture by name and owns one
// reference to it, which the emitter gives back when destroyed, also when the rest of the record
// then fails to read.
TEST_F(PrtStdStreamTest, EmittersWithATextureRoundTrip)
{
    ASSERT_TRUE(Start(false));
    RwTexDictionary *dict = RwTexDictionaryCreate();
    ASSERT_NE(nullptr, dict);
    RwTexDictionarySetCurrent(dict);
    RwTexture *texture = FourTexelTextureCreate();
    ASSERT_NE(nullptr, texture);
    RwTextureSetName(texture, "dust");
    RwTexDictionaryAddTexture(dict, texture);
    const RwInt32 textureChunk = 12 + static_cast<RwInt32>(RwTextureStreamGetSize(texture));

    RpAtomic *dust = Dust();
    RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(dust);
    // Owned as a read emitter owns it, so what is read back writes the same flags.
    emt->flag |= rpPRTSTDEMITTERFLAGSTREAMREAD;
    Std(emt)->texture = texture;
    RwTextureAddRef(texture);
    Std(emt)->prtRotSpeed = 1.25f;
    RwInt32 part = 0;
    ASSERT_EQ(emt, RpPrtStdEmitterStdStreamGetSizeCB(dust, emt, &part));
    EXPECT_EQ(168 - 12 + textureChunk + 64 + 20 + 32, part);

    // The standard data follows the 20-byte emitter record (and, embedded, the four chunks).
    for (const RwBool embedded : {FALSE, TRUE})
    {
        RpPrtStdGlobalDataSetStreamEmbedded(embedded);
        const std::vector<RwUInt8> bytes = WriteChunk(dust);
        const size_t data = 4 + 20 + (embedded ? 152 : 0);
        ASSERT_EQ(data + part, bytes.size()) << embedded;
        EXPECT_EQ(1u, WordAt(bytes, data + 148)) << embedded;
        EXPECT_EQ(static_cast<RwUInt32>(rwID_TEXTURE), WordAt(bytes, data + 152)) << embedded;
        EXPECT_EQ(RwTextureStreamGetSize(texture), WordAt(bytes, data + 156)) << embedded;
        const RwReal rot = 1.25f;
        EXPECT_EQ(0, std::memcmp(&rot, &bytes[data + 152 + textureChunk], 4)) << embedded;

        const RwInt32 refs = texture->refCount;
        RpAtomic *read = ReadChunk(bytes);
        ASSERT_NE(nullptr, read) << embedded;
        RpPrtStdEmitter *got = RpPrtStdAtomicGetEmitter(read);
        EXPECT_EQ(texture, Std(got)->texture) << embedded;
        EXPECT_EQ(1.25f, Std(got)->prtRotSpeed) << embedded;
        EXPECT_EQ(refs + 1, texture->refCount) << embedded;
        EXPECT_EQ(bytes, WriteChunk(read)) << embedded;
        // A copy owns its own reference; the tank made on the first update holds the texture too.
        RpAtomic *copy = RpAtomicClone(read);
        ASSERT_NE(nullptr, copy);
        m_Atomics.push_back(copy);
        RpAtomicSetFrame(copy, RwFrameCreate());
        EXPECT_EQ(refs + 2, texture->refCount) << embedded;
        RwReal dt = 1.0f / 60.0f;
        EXPECT_NE(nullptr, RpPrtStdAtomicUpdate(copy, &dt)) << embedded;
        EXPECT_EQ(texture, RpPTankAtomicGetTexture(TankProp(RpPrtStdAtomicGetEmitter(copy))->pTank)) << embedded;
        DestroyAtomic(copy);
        DestroyAtomic(read);
        EXPECT_EQ(refs, texture->refCount) << embedded;
    }

    // Damaged: no texture chunk after the present word, the texture not to be found, the data
    // cut after the texture. Each read fails with nothing left behind and every reference given back.
    RpPrtStdGlobalDataSetStreamEmbedded(FALSE);
    const std::vector<RwUInt8> good = WriteChunk(dust);
    const size_t texAt = 4 + 20 + 152;
    std::vector<RwUInt8> noChunk = good;
    noChunk[texAt] = 0x07;
    std::vector<RwUInt8> unknown = good;
    const std::string name = "dust";
    const auto at = std::search(unknown.begin() + static_cast<std::ptrdiff_t>(texAt), unknown.end(), name.begin(),
                                name.end());
    ASSERT_NE(unknown.end(), at);
    *at = 'r';
    const std::vector<RwUInt8> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(texAt + textureChunk));
    const RwInt32 refs = texture->refCount;
    for (const auto &[label, bytes] : {std::pair{"NoTextureChunk", noChunk}, std::pair{"UnknownTexture", unknown},
                                       std::pair{"CutAfterTheTexture", cut}})
    {
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(nullptr, ReadChunk(bytes)) << label;
        EXPECT_EQ(live, TestMemory::Get().live.size()) << label;
        EXPECT_EQ(refs, texture->refCount) << label;
    }
    DestroyAtomic(dust);
    EXPECT_EQ(1, texture->refCount);
    RwTexDictionaryDestroy(dict);
}

// The count field holds 24 bits: an atomic with 2^24 emitters or more writes nothing and fails.
// Counting reads only each emitter's ring pointer, so the ring is a table of such pointers.
TEST_F(PrtStdStreamTest, TooManyEmittersForTheCountFieldFailTheWrite)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *atomic = BareAtomic();
    constexpr size_t kCount = size_t{1} << 24;
    std::vector<RpPrtStdEmitter *> ring(kCount);
    auto *first = reinterpret_cast<RpPrtStdEmitter *>(ring.data());
    for (size_t i = 0; i < kCount; i++)
        ring[i] = reinterpret_cast<RpPrtStdEmitter *>(&ring[(i + 1) % kCount]);
    *RPPRTSTDATOMICEXT(atomic) = first;
    Bytes b;
    RwStream *stream = OpenWrite(b);
    EXPECT_EQ(nullptr, _rpPrtStdAtomicWriteChunk(stream, 0, atomic, 0, 0));
    CloseWrite(stream, b);
    *RPPRTSTDATOMICEXT(atomic) = nullptr;
    EXPECT_TRUE(b.data.empty());
}

TEST_F(PrtStdStreamTest, HostileChunksFailWithNothingAdded)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdGlobalDataSetStreamEmbedded(FALSE);
    RpAtomic *dust = Dust();
    const std::vector<RwUInt8> good = WriteChunk(dust);
    struct Case
    {
        const char *name;
        std::vector<RwUInt8> bytes;
    };
    std::vector<Case> cases;
    auto patched = [&](size_t at, RwUInt32 word) {
        std::vector<RwUInt8> b = good;
        for (int i = 0; i < 4; i++)
            b[at + i] = static_cast<RwUInt8>(word >> (8 * i));
        return b;
    };
    cases.push_back({"CountBeyondLength", patched(0, 0x03000000u | 15)});
    cases.push_back({"UnknownEmitterClass", patched(4, 0x1234)});
    cases.push_back({"UnknownParticleClass", patched(12, 0x1234)});
    cases.push_back({"NoParticlesPerBatch", patched(16, 0)});
    cases.push_back({"NegativeParticlesPerBatch", patched(16, 0x80000000u)});
    // Past the stored limit, per batch (the emitter record) and in the tank (the standard data).
    cases.push_back({"TooManyParticlesPerBatch", patched(16, rpPRTSTDMAXSTOREDPARTICLES + 1)});
    cases.push_back({"TooManyParticlesInTheTank", patched(28, rpPRTSTDMAXSTOREDPARTICLES + 1)});
    cases.push_back({"NegativeParticlesInTheTank", patched(28, 0xFFFFFFFFu)});
    // A second emitter naming no class: the first is read, then the read stops and fails.
    std::vector<RwUInt8> two = patched(0, 0x03000002u);
    two.insert(two.end(), good.begin() + 4, good.end());
    for (int i = 0; i < 4; i++)
        two[good.size() + i] = 0x77;
    cases.push_back({"SecondEmitterBad", two});
    for (size_t cut = 4; cut < good.size(); cut += 13)
        cases.push_back({"Truncated", std::vector<RwUInt8>(good.begin(), good.begin() + cut)});
    for (const Case &c : cases)
    {
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(nullptr, ReadChunk(c.bytes)) << c.name;
        EXPECT_EQ(live, TestMemory::Get().live.size()) << c.name;
        EXPECT_EQ(0, rpPrtStdGlobals.streamVersion) << c.name;
    }
}

// The stored limits themselves read: a batch and a tank of rpPRTSTDMAXSTOREDPARTICLES.
TEST_F(PrtStdStreamTest, StoredParticleCountsUpToTheLimitRead)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdGlobalDataSetStreamEmbedded(FALSE);
    std::vector<RwUInt8> bytes = WriteChunk(Dust());
    for (size_t at : {size_t{16}, size_t{28}})
        for (int i = 0; i < 4; i++)
            bytes[at + i] = static_cast<RwUInt8>(static_cast<RwUInt32>(rpPRTSTDMAXSTOREDPARTICLES) >> (8 * i));
    RpAtomic *atomic = ReadChunk(bytes);
    ASSERT_NE(nullptr, atomic);
    RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(atomic);
    ASSERT_NE(nullptr, emt);
    EXPECT_EQ(rpPRTSTDMAXSTOREDPARTICLES, emt->prtPerBatch);
    EXPECT_EQ(rpPRTSTDMAXSTOREDPARTICLES, Std(emt)->maxPrt);
}

TEST_F(PrtStdStreamTest, EmbeddedClassesWhoseTablesTheCallbacksCannotUseFail)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdGlobalDataSetStreamEmbedded(TRUE);
    std::vector<RwUInt8> bytes = WriteChunk(Dust());
    // The emitter table (second chunk) lists the standard emitter first: ids 0 and 1 swapped.
    const size_t table = 4 + 20 + 12 + 8 + 32 + 12;
    const size_t ids = table + 8;
    std::swap_ranges(bytes.begin() + ids, bytes.begin() + ids + 4, bytes.begin() + ids + 4);
    EXPECT_EQ(nullptr, ReadChunk(bytes));
}

TEST_F(PrtStdStreamTest, CopiedAtomicClonesEveryEmitterInOrder)
{
    ASSERT_TRUE(Start(false));
    std::mt19937 rng(7);
    RpAtomic *atomic = BareAtomic();
    std::vector<RpPrtStdEmitter *> source;
    for (int i = 0; i < 3; i++)
        source.push_back(RandomEmitter(rng, atomic));
    RpAtomicSetRenderCallBack(atomic, _rpPrtStdAtomicRender);
    RpAtomic *copy = RpAtomicClone(atomic);
    ASSERT_NE(nullptr, copy);
    m_Atomics.push_back(copy);
    RpPrtStdEmitter *head = RpPrtStdAtomicGetEmitter(copy);
    RpPrtStdEmitter *emt = head->next;
    for (RpPrtStdEmitter *src : source)
    {
        EXPECT_EQ(src->emtClass, emt->emtClass);
        EXPECT_EQ(copy, emt->atomic);
        EXPECT_EQ(0, std::memcmp(Std(src), Std(emt), sizeof(RpPrtStdEmitterStd)));
        emt = emt->next;
    }
    EXPECT_EQ(head->next, emt);
}

TEST_F(PrtStdStreamTest, GlobalDataRoundTrip)
{
    ASSERT_TRUE(Start(false));
    RpPrtStdEClassStdCreate(0x33);
    RpPrtStdPClassStdCreate(0x65);
    RpPrtStdEClassStdCreate(0x7F);
    auto writeAll = [&] {
        Bytes b;
        RwStream *stream = OpenWrite(b);
        EXPECT_NE(nullptr, RpPrtStdGlobalDataStreamWrite(stream));
        CloseWrite(stream, b);
        EXPECT_EQ(static_cast<size_t>(12 + RpPrtStdGlobalDataStreamGetSize()), b.data.size());
        return b.data;
    };
    const std::vector<RwUInt8> first = writeAll();
    EXPECT_EQ(3u, WordAt(first, 12));
    EXPECT_EQ(3u, WordAt(first, 16)); // three tables

    BeforeStop();
    Shutdown();
    ASSERT_TRUE(Start(false));
    Bytes b;
    b.data = first;
    RwStream *stream = OpenRead(b);
    ASSERT_TRUE(RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, nullptr, nullptr));
    ASSERT_NE(nullptr, RpPrtStdGlobalDataStreamRead(stream));
    RwStreamClose(stream, nullptr);
    EXPECT_EQ(3, rpPrtStdGlobals.streamVersion);
    ASSERT_NE(nullptr, RpPrtStdEClassGet(0x33));
    EXPECT_EQ(1, RpPrtStdEClassGet(0x33)->numCallBack);
    // Written again, the registries come out in the same order: byte-identical.
    EXPECT_EQ(first, writeAll());

    // A member chunk missing: the read fails, members read before stay.
    b.data.assign(first.begin(), first.begin() + 12 + 8 + 12 + 48);
    stream = OpenRead(b);
    ASSERT_TRUE(RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, nullptr, nullptr));
    EXPECT_EQ(nullptr, RpPrtStdGlobalDataStreamRead(stream));
    RwStreamClose(stream, nullptr);
    rpPrtStdGlobals.streamVersion = 0;
}

} // namespace
} // namespace ostelin::test
