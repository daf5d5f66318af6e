// The three stream extensions: sizes and exact bytes, round trips of every
// kind, bumped textures rebuilt on reading and found again in the dictionary,
// textures that cannot be found, the atomic and world-sector words, and
// hostile payloads that must fail leaving an empty record and nothing held.
#include <cstring>

#include "matfx_test.h"

using namespace ostelin::test;

namespace
{

// Checks the stream callbacks against byte strings put together by hand. A material payload is the
// effects value followed by two slots, each a kind word and that kind's fields, with kind 0 for an
// empty slot; a texture field is a presence word and, when that is 1, a whole texture chunk.
// Material cases go through the fixture's WritePayload and ReadPayload, and several end on
// reference counts, where 1 means that only the dictionary still holds the texture.
class MatFXStreamTest : public MatFXTest
{
  protected:
    static std::vector<RwUInt8> TextureChunk(const RwTexture *texture)
    {
        MemoryWriter writer;
        EXPECT_TRUE(RwTextureStreamWrite(texture, writer.stream));
        return writer.Finish();
    }
    // Appends to the caller's object and returns the same reference, so the next word can be
    // chained onto it.
    static Bytes &Field(Bytes &bytes, const RwTexture *texture)
    {
        if (!texture)
            return bytes.U32(0);
        bytes.U32(1);
        const std::vector<RwUInt8> chunk = TextureChunk(texture);
        bytes.data.insert(bytes.data.end(), chunk.begin(), chunk.end());
        return bytes;
    }
    // Gives the bit pattern of a real as a word, so 0.5f becomes 0x3F000000. The copy through
    // memcpy avoids reading a float through an integer pointer, which the language leaves
    // undefined.
    static RwUInt32 Real(RwReal value)
    {
        RwUInt32 bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
};

TEST_P(MatFXStreamTest, SizesAndBytesFollowTheKinds)
{
    RpMaterial *material = RpMaterialCreate();
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTUVTRANSFORM), material);
    RwMatrix matrix;
    RwMatrixSetIdentity(&matrix);
    // Both matrices are set to show that they stay out of the stream: the payload is still just
    // the value 5, the kind 5 and an empty second slot.
    RpMatFXMaterialSetUVTransformMatrices(material, &matrix, &matrix);
    std::vector<RwUInt8> uv = WritePayload(material);
    EXPECT_EQ(uv, Bytes().U32(5).U32(5).U32(0).data);
    RpMaterial *back = RpMaterialCreate();
    ASSERT_TRUE(ReadPayload(back, uv));
    // The pointers start out non-null, so the nulls expected below can only have been stored by
    // the getter.
    RwMatrix *base = &matrix, *dual = &matrix;
    ASSERT_TRUE(RpMatFXMaterialGetUVTransformMatrices(back, &base, &dual));
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(dual, nullptr);

    RwTexture *env = Texture("env");
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP), material);
    ASSERT_TRUE(RpMatFXMaterialSetupEnvMap(material, env, nullptr, TRUE, 0.5f));
    const std::vector<RwUInt8> payload = WritePayload(material);
    // Six words make 24 bytes, and the texture's chunk header adds 12, because
    // RwTextureStreamGetSize counts the content without the header.
    EXPECT_EQ(payload.size(), 36u + RwTextureStreamGetSize(env));
    Bytes expected;
    // In order: effects value, slot kind, coefficient and the TRUE flag; the texture field and the
    // empty second slot follow.
    expected.U32(2).U32(2).U32(Real(0.5f)).U32(1);
    Field(expected, env).U32(0);
    EXPECT_EQ(payload, expected.data);

    /* An empty record writes nothing. */
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTNULL), material);
    EXPECT_EQ(MatFXMaterialStreamGetSize(material, MatFXInfo.materialDataOffset, 0), 0);
    RpMaterialDestroy(back);
    RpMaterialDestroy(material);
}

TEST_P(MatFXStreamTest, EveryKindWritesReadsAndWritesTheSameBytes)
{
    RwTexture *base = Texture("base");
    RwTexture *bump = Texture("bump");
    RwTexture *env = Texture("env");
    RwTexture *dual = Texture("dual");
    for (RwUInt32 flags = rpMATFXEFFECTBUMPMAP; flags < rpMATFXEFFECTMAX; flags++)
    {
        SCOPED_TRACE(flags);
        RpMaterial *material = RpMaterialCreate();
        RpMaterialSetTexture(material, base);
        ASSERT_TRUE(RpMatFXMaterialSetEffects(material, static_cast<RpMatFXMaterialFlags>(flags)));
        if (flags == rpMATFXEFFECTBUMPMAP || flags == rpMATFXEFFECTBUMPENVMAP)
        {
            // A negative coefficient with no exact binary form, so the sign and the rounded bits
            // both have to survive the trip.
            ASSERT_TRUE(RpMatFXMaterialSetupBumpMap(material, bump, nullptr, -0.7f));
        }
        if (flags == rpMATFXEFFECTENVMAP || flags == rpMATFXEFFECTBUMPENVMAP)
        {
            ASSERT_TRUE(RpMatFXMaterialSetupEnvMap(material, env, nullptr, FALSE, 0.25f));
        }
        if (flags == rpMATFXEFFECTDUAL || flags == rpMATFXEFFECTDUALUVTRANSFORM)
        {
            ASSERT_TRUE(RpMatFXMaterialSetupDualTexture(material, dual, rwBLENDDESTCOLOR, rwBLENDSRCCOLOR));
        }
        const std::vector<RwUInt8> first = WritePayload(material);
        RpMaterial *again = RpMaterialCreate();
        RpMaterialSetTexture(again, base);
        ASSERT_TRUE(ReadPayload(again, first));
        // Comparing bytes covers each stored field at once, including those that have no check of
        // their own here.
        EXPECT_EQ(WritePayload(again), first);
        EXPECT_EQ(RpMatFXMaterialGetEffects(again), static_cast<RpMatFXMaterialFlags>(flags));
        RpMaterialDestroy(again);
        RpMaterialDestroy(material);
    }
    // Back at 1 after all rounds: the two destroys in a round must release what setup and reading
    // took, and one missed release per round would add up here.
    EXPECT_EQ(bump->refCount, 1);
    EXPECT_EQ(env->refCount, 1);
    EXPECT_EQ(dual->refCount, 1);
}

TEST_P(MatFXStreamTest, ABumpStoredWithoutItsBumpedTextureIsRebuiltAndThenShared)
{
    RwTexture *base = Texture("ab");
    RwTexture *bump = Texture("xyz");
    Bytes payload;
    // The 0 after the coefficient stands where the bumped texture would be; the bump itself
    // follows, then the empty second slot.
    payload.U32(1).U32(1).U32(Real(0.5f)).U32(0);
    Field(payload, bump).U32(0);

    RpMaterial *first = RpMaterialCreate();
    RpMaterial *second = RpMaterialCreate();
    // Both materials read the same bytes. The first read has to make the bumped texture, and the
    // second has to find that one instead of making another.
    for (RpMaterial *material : {first, second})
    {
        RpMaterialSetTexture(material, base);
        ASSERT_TRUE(ReadPayload(material, payload.data));
        EXPECT_EQ(RpMatFXMaterialGetBumpMapCoefficient(material), 0.5f);
        EXPECT_EQ(RpMatFXMaterialGetBumpMapTexture(material), bump);
    }
    RwTexture *bumped = RpMatFXMaterialGetBumpMapBumpedTexture(first);
    ASSERT_NE(bumped, nullptr);
    // The name takes letters from base and bump in turn, then whatever is left: a, x, b, y, and
    // the remaining z. Names of unequal length are used so that the tail is covered.
    EXPECT_STREQ(RwTextureGetName(bumped), "axbyz");
    EXPECT_EQ(RpMatFXMaterialGetBumpMapBumpedTexture(second), bumped);
    // The bump has one reference from the dictionary and one from each material, 3 in all. The
    // bumped texture has just the 2 from the materials, so the read that made it must not keep an
    // extra one.
    EXPECT_EQ(bump->refCount, 3);
    EXPECT_EQ(bumped->refCount, 2);
    RpMaterialDestroy(first);
    RpMaterialDestroy(second);
    EXPECT_EQ(bump->refCount, 1);
}

TEST_P(MatFXStreamTest, ATextureThatCannotBeFoundLeavesTheSlotEmpty)
{
    // Loose, so no dictionary holds it. Its chunk has to be taken while it is alive; once it is
    // destroyed, the payload names a texture that no lookup can find.
    RwTexture *loose = Texture("nowhere", 2, 2, {}, 0, true);
    Bytes payload;
    payload.U32(4).U32(4).U32(rwBLENDONE).U32(rwBLENDONE);
    Field(payload, loose).U32(0);
    RwTextureDestroy(loose);
    RpMaterial *material = RpMaterialCreate();
    ASSERT_TRUE(ReadPayload(material, payload.data));
    EXPECT_EQ(RpMatFXMaterialGetEffects(material), rpMATFXEFFECTDUAL);
    EXPECT_EQ(RpMatFXMaterialGetDualTexture(material), nullptr);
    // The blend modes are still checked, since a missing texture must not cost the slot its other
    // fields.
    RwBlendFunction src{}, dst{};
    RpMatFXMaterialGetDualBlendModes(material, &src, &dst);
    EXPECT_EQ(src, rwBLENDONE);
    EXPECT_EQ(dst, rwBLENDONE);
    RpMaterialDestroy(material);
    TakeError();
}

TEST_P(MatFXStreamTest, HostilePayloadsFailLeavingAnEmptyRecord)
{
    RwTexture *env = Texture("env");
    RwTexture *bump = Texture("bump");
    // Takes the bytes by value, so the slot is added to a copy and the caller's object stays as it
    // was: kind 2, coefficient 1.0, flag 0, then the texture field.
    auto envSlot = [&](Bytes b) -> Bytes {
        b.U32(2).U32(Real(1.0f)).U32(0);
        return Field(b, env);
    };
    struct Case
    {
        const char *name;
        Bytes payload;
    };
    // Effects value 3 needs a bump slot and then an environment slot. The bytes stop after the
    // bump's two textures, so the reader already holds both when it fails and has to release them.
    Bytes bumpThenCut;
    bumpThenCut.U32(3).U32(1).U32(Real(1.0f));
    Field(bumpThenCut, bump);
    Field(bumpThenCut, bump);
    Bytes badTexture;
    // The presence word announces a texture and the chunk header agrees, but the four bytes inside
    // are no texture content.
    badTexture.U32(2).U32(2).U32(0).U32(0).U32(1).Header(rwID_TEXTURE, 4).U32(0);
    // Rows break different rules: the effects value must be in range, each slot must have the kind
    // that value gives, blend functions must be known, and the data must be complete. In the
    // dual-in-bump row, 4, 5, 6, 0 would be a proper slot, but the effects value 1 calls for kind
    // 1 first.
    const Case cases[] = {
        {"effects value 7", Bytes().U32(7).U32(0).U32(0)},
        {"effects value huge", Bytes().U32(0xFFFFFFFFu).U32(1).U32(0)},
        {"slot 0 not the kind the value gives", envSlot(Bytes().U32(1)).U32(0)},
        {"slot 1 not the kind the value gives", envSlot(Bytes().U32(2)).U32(2).U32(Real(1.0f)).U32(0).U32(0)},
        {"slot kind out of range", Bytes().U32(5).U32(9).U32(0)},
        {"dual slot in a bump material", Bytes().U32(1).U32(4).U32(5).U32(6).U32(0).U32(0)},
        {"unknown blend function", Bytes().U32(4).U32(4).U32(0).U32(99).U32(0).U32(0)},
        {"cut after the first slot's textures", bumpThenCut},
        {"cut in the flags", Bytes().Fill(2, 1)},
        {"texture chunk that is not a texture", badTexture},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpMaterial *material = RpMaterialCreate();
        // The record starts with a texture in it, so the counts below also show that a failed read
        // releases what the material held before.
        ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP), material);
        ASSERT_TRUE(RpMatFXMaterialSetEnvMapTexture(material, env));
        EXPECT_FALSE(ReadPayload(material, c.payload.data));
        EXPECT_EQ(RpMatFXMaterialGetEffects(material), rpMATFXEFFECTNULL);
        // The record itself stays allocated; only its contents are emptied.
        EXPECT_NE(*MATFXMATERIALGETDATA(material), nullptr);
        EXPECT_EQ(env->refCount, 1);
        EXPECT_EQ(bump->refCount, 1);
        RpMaterialDestroy(material);
        TakeError();
    }
    /* A payload whose texture lies past the extension's length fails too. */
    Bytes past = envSlot(Bytes().U32(2)).U32(0);
    RpMaterial *material = RpMaterialCreate();
    MemoryReader reader(past.data);
    // The 16 bytes end after effects value, kind, coefficient and flag, so even the presence word
    // lies outside. The stream does hold more data, which means the reader has to stop at the
    // given length and not at the end of the stream.
    EXPECT_EQ(MatFXMaterialStreamRead(reader.stream, 16, material, MatFXInfo.materialDataOffset, 0), nullptr);
    EXPECT_EQ(env->refCount, 1);
    RpMaterialDestroy(material);
    TakeError();
}

TEST_P(MatFXStreamTest, AtomicWordIsWrittenOnlyWhenEnabledAndSwitchesThePipelineOnReading)
{
    RpAtomic *atomic = RpAtomicCreate();
    EXPECT_EQ(MatFXAtomicStreamGetSize(atomic, MatFXInfo.atomicDataOffset, 0), 0);
    ASSERT_TRUE(RpMatFXAtomicEnableEffects(atomic));
    EXPECT_EQ(MatFXAtomicStreamGetSize(atomic, MatFXInfo.atomicDataOffset, 0), 4);
    MemoryWriter writer;
    ASSERT_TRUE(MatFXAtomicStreamWrite(writer.stream, 4, atomic, MatFXInfo.atomicDataOffset, 0));
    std::vector<RwUInt8> word = writer.Finish();
    EXPECT_EQ(word, Bytes().U32(1).data);

    RpAtomic *read = RpAtomicCreate();
    MemoryReader reader(word);
    ASSERT_TRUE(MatFXAtomicStreamRead(reader.stream, 4, read, MatFXInfo.atomicDataOffset, 0));
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(read));
    EXPECT_EQ(read->pipeline, FakeMatFXPlatform::Get().atomicPipe);

    /* A zero word leaves the atomic alone; a refused pipeline fails the read. */
    std::vector<RwUInt8> zero = Bytes().U32(0).data;
    RpAtomic *plain = RpAtomicCreate();
    MemoryReader zeroReader(zero);
    ASSERT_TRUE(MatFXAtomicStreamRead(zeroReader.stream, 4, plain, MatFXInfo.atomicDataOffset, 0));
    EXPECT_FALSE(RpMatFXAtomicQueryEffects(plain));
    // Tried on the atomic that the zero word left disabled: one already enabled would return
    // before the setup and never meet the refusal.
    FakeMatFXPlatform::Get().failAtomicSetup = true;
    MemoryReader again(word);
    EXPECT_EQ(MatFXAtomicStreamRead(again.stream, 4, plain, MatFXInfo.atomicDataOffset, 0), nullptr);
    EXPECT_FALSE(RpMatFXAtomicQueryEffects(plain));
    for (RpAtomic *a : {atomic, read, plain})
        RpAtomicDestroy(a);
}

INSTANTIATE_TEST_SUITE_P(Modes, MatFXStreamTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
