// Skins in model streams: the current form written, read and written again
// byte for byte, its size, the older geometry and atomic forms, split data,
// stored identity flags, native skin data, and every malformed payload the
// readers must refuse with nothing left behind.
#include <cstring>

#include "../../src/plcore/stream_test_util.h"
#include "skin_test.h"

using namespace ostelin::test;

namespace
{

// Checks the skin stream code from both ends: skins built in memory are written and their payload
// bytes inspected, and payloads built by hand are fed to the readers. Good payloads are compared
// with the skin that comes out, while refused ones must give null and leave the count of live
// allocations where it was. The hand-built cases start from TwoVertices(), a valid skin, so that a
// refusal can be put down to the change made to it.
class SkinStreamTest : public SkinTest
{
  protected:
    // A geometry of four vertices with a skin of three bones, set.
    RpGeometry *SkinnedGeometry()
    {
        RpGeometry *geometry = MakeGeometry(4, true);
        const std::vector<RwMatrix> inverse = {MakeMatrix({1, 2, 3}), MakeMatrix({0, -1, 0}, {0, 0, 1}, 30),
                                               MakeMatrix({0.5f, 0, 0}, {1, 0, 0}, 45)};
        // The third vertex uses three weights, which fixes the stored weight count at 3, and its
        // weights are out of order on purpose: {0.2, 0.5, 0.3} has to be sorted on setting.
        RpSkin *skin = MakeSkin({{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.2f, 0.5f, 0.3f, 0}, {0.7f, 0.3f, 0, 0}},
                                {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 1, 0}, {2, 1, 0, 0}}, 3, inverse);
        // The geometry takes the skin over: the tests destroy the geometry alone, and the
        // fixture's teardown fails on any block left allocated.
        RpSkinGeometrySetSkin(geometry, skin);
        return geometry;
    }

    // A two-vertex geometry chunk carrying this skin sub-chunk (and any others after it).
    static std::vector<RwUInt8> GeometryChunk(const std::vector<RwUInt8> &extension, size_t vertices = 2)
    {
        ChunkWriter out;
        WriteGeometry(out, SkinnedGeometryDesc(vertices, extension));
        return out.bytes;
    }

    // The default description: 2 vertices on 2 bones, current form.
    static SkinDesc TwoVertices()
    {
        SkinDesc skin;
        skin.bones = {{0, 0, 0, 0}, {1, 0, 0, 0}};
        skin.weights = {{1, 0, 0, 0}, {0.75f, 0.25f, 0, 0}};
        return skin;
    }
};

TEST_F(SkinStreamTest, CurrentFormRoundTripsByteForByteWithAndWithoutSplitData)
{
    for (bool split : {false, true})
    {
        SCOPED_TRACE(split ? "split" : "not split");
        RpGeometry *geometry = SkinnedGeometry();
        RpSkin *skin = RpSkinGeometryGetSkin(geometry);
        if (split)
        {
            // The arguments after the skin are the bone limit, the bone count, the mesh count and
            // the run count.
            ASSERT_NE(_rpSkinSplitDataCreate(skin, 20, skin->numBones, 2, 3), nullptr);
            // The block is one allocation of 3 + 2 * (2 + 3) = 13 bytes, so filling it through its
            // first pointer also fills the mesh and run parts. Distinct values from 0x40 to 0x4C
            // would show up a part written out of place.
            for (RwInt32 i = 0; i < skin->numBones + 2 * (2 + 3); i++)
                skin->splitData.meshBoneRemapIndices[i] = static_cast<RwUInt8>(0x40 + i);
        }
        const std::vector<RwUInt8> first = WriteGeometryChunk(geometry);
        ASSERT_FALSE(first.empty());
        bool found = false;
        const std::vector<RwUInt8> payload = GeometryExtensionPayload(first, 0x116, &found);
        ASSERT_TRUE(found);
        EXPECT_EQ(payload.size(), static_cast<size_t>(_rpSkinGeometrySize(geometry, _rpSkinGlobals.geometryOffset, 4)));
        // 4 header bytes, 3 used bones, 4 index bytes and 16 weight bytes for each of 4 vertices,
        // and 3 matrices of 64 bytes make 279. The three split counts add 12 even without split
        // data, giving 291; the 13 byte block brings the split case to 304.
        EXPECT_EQ(payload.size(), 4 + 3 + 20 * 4 + 64 * 3 + (split ? 12 + 3 + 10 : 12u));
        EXPECT_EQ(payload[0], 3);  // bones
        EXPECT_EQ(payload[1], 3);  // used
        EXPECT_EQ(payload[2], 3);  // weights
        EXPECT_EQ(payload[3], 0);

        RpGeometry *read = ReadGeometryChunk(first);
        ASSERT_NE(read, nullptr);
        RpSkin *readSkin = RpSkinGeometryGetSkin(read);
        ASSERT_NE(readSkin, nullptr);
        EXPECT_EQ(RpSkinIsSplit(readSkin), split);
        // The skin in memory was sorted when it was set, so the weights read back must match the
        // sorted order, not the order given to MakeSkin.
        EXPECT_EQ(0, std::memcmp(readSkin->vertexMaps.matrixWeights, skin->vertexMaps.matrixWeights, 4 * 16));
        EXPECT_EQ(0, std::memcmp(readSkin->boneData.invBoneToSkinMat, skin->boneData.invBoneToSkinMat, 3 * 64));
        // The read geometry has gained a mesh header; its skin writes the same bytes.
        EXPECT_EQ(GeometryExtensionPayload(WriteGeometryChunk(read), 0x116), payload);
        RpGeometryDestroy(read);
        RpGeometryDestroy(geometry);
    }
}

TEST_F(SkinStreamTest, SingleWeightsWriteOneAndGeometriesWithoutSkinWriteNothing)
{
    RpGeometry *geometry = MakeGeometry(2);
    const std::vector<RwUInt8> plain = WriteGeometryChunk(geometry);
    // Starts true so that the false expected below can only come from the lookup.
    bool found = true;
    GeometryExtensionPayload(plain, 0x116, &found);
    EXPECT_FALSE(found);
    RpGeometry *read = ReadGeometryChunk(plain);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RpSkinGeometryGetSkin(read), nullptr);
    RpGeometryDestroy(read);

    RpSkinGeometrySetSkin(geometry, MakeSkin({{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 0, 0, 0}, {1, 0, 0, 0}}, 2));
    const std::vector<RwUInt8> payload = GeometryExtensionPayload(WriteGeometryChunk(geometry), 0x116, &found);
    ASSERT_TRUE(found);
    // The third header byte is the largest number of weights on a vertex, here 1, and not the four
    // slots that are stored.
    EXPECT_EQ(payload[2], 1);
    RpGeometryDestroy(geometry);
}

TEST_F(SkinStreamTest, TheWriterRefusesSkinsItsReaderWouldRefuse)
{
    struct Case
    {
        const char *name;
        std::array<RwReal, 4> weights;
        RwInt32 bones;
    };
    // The payload keeps its bone count in one byte, where 256 would wrap to 0, and a skin that
    // weights no bone has an empty used list. The reader refuses both.
    const Case cases[] = {{"256 bones", {1, 0, 0, 0}, 256}, {"no bone weighted", {0, 0, 0, 0}, 1}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpGeometry *geometry = MakeGeometry(1);
        RpSkinGeometrySetSkin(geometry, MakeSkin({c.weights}, {{0, 0, 0, 0}}, c.bones));
        // WriteGeometryChunk returns an empty vector when the stream write fails, so empty means
        // refused here.
        EXPECT_TRUE(WriteGeometryChunk(geometry).empty());
        RpGeometryDestroy(geometry);
    }
}

TEST_F(SkinStreamTest, OlderGeometryFormRecomputesWeightCountAndUsedBones)
{
    SkinDesc desc;
    desc.form = SkinForm::OlderGeometry;
    desc.numBones = 4;
    // With 4 bones, 9 would be out of range, so the read would fail or give a wrong list if these
    // values were taken from the description.
    desc.used = {9, 9, 9};  // ignored by this form
    desc.bones = {{3, 0, 0, 0}, {1, 3, 0, 0}, {2, 1, 0, 0}};
    desc.weights = {{1, 0, 0, 0}, {0.25f, 0.75f, 0, 0}, {0.5f, 0.5f, 0, 0}};
    RpGeometry *geometry = ReadGeometryChunk(GeometryChunk(SkinSubChunk(desc), 3));
    ASSERT_NE(geometry, nullptr);
    RpSkin *skin = RpSkinGeometryGetSkin(geometry);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->maxWeightCount, 2);
    // Bone 0 fills the unweighted slots but carries no weight, so it must stay out of the list,
    // which comes out in ascending order.
    EXPECT_EQ(std::vector<RwUInt8>(skin->boneData.usedBoneList, skin->boneData.usedBoneList + skin->numUsedBones),
              (std::vector<RwUInt8>{1, 2, 3}));
    // The second vertex gives bone 1 a weight of 0.25 and bone 3 a weight of 0.75, so the sort
    // swaps them and puts bone 3 in slot 0.
    EXPECT_EQ(skin->vertexMaps.matrixIndices[1], PackBones({3, 1, 0, 0}));  // sorted on setting
    EXPECT_FALSE(RpSkinIsSplit(skin));
    RpGeometryDestroy(geometry);
}

TEST_F(SkinStreamTest, OlderAtomicFormSkinsAnUnskinnedGeometryAndIsSkippedOtherwise)
{
    SkinDesc older = TwoVertices();
    older.form = SkinForm::OlderAtomic;
    // Three bones against the geometry's two, so the bone count alone tells which of the two skins
    // was kept.
    older.numBones = 3;
    older.bones = {{2, 0, 0, 0}, {1, 2, 0, 0}};
    SkinDesc current = TwoVertices();
    for (bool geometrySkinned : {false, true})
    {
        SCOPED_TRACE(geometrySkinned ? "skinned geometry" : "unskinned geometry");
        AtomicDesc atomic;
        atomic.withGeometry = true;
        atomic.geometry = SkinnedGeometryDesc(2, geometrySkinned ? SkinSubChunk(current) : std::vector<RwUInt8>{});
        atomic.extension = SkinSubChunk(older);
        ChunkWriter out;
        WriteAtomic(out, atomic);
        RpAtomic *read = ReadAtomicChunk(out.bytes);
        ASSERT_NE(read, nullptr);
        RpSkin *skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(read));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->numBones, geometrySkinned ? 2 : 3);
        EXPECT_EQ(skin->maxWeightCount, 2);
        EXPECT_EQ(skin->numUsedBones, 2);
        // The atomic's skin weights bones 1 and 2, so its list starts at 1; the geometry's own
        // skin uses bones 0 and 1. Both have two used bones and two weights, which is why those
        // checks cannot tell them apart.
        EXPECT_EQ(skin->boneData.usedBoneList[0], geometrySkinned ? 0 : 1);
        EXPECT_EQ(RpSkinAtomicGetType(read), rpSKINTYPEGENERIC);
        RpAtomicDestroy(read);
    }
}

TEST_F(SkinStreamTest, AStoredIdentityFlagIsKeptOnlyOnTheIdentity)
{
    SkinDesc desc = TwoVertices();
    std::array<RwUInt32, 16> moved = IdentityWords(0x20003);
    const RwReal two = 2.0f;
    // Word 12 is the x of the translation row. The float goes in by its bits because the matrix is
    // kept as 32-bit words.
    std::memcpy(&moved[12], &two, 4);
    desc.matrices = {IdentityWords(0x20003), moved};
    RpGeometry *geometry = ReadGeometryChunk(GeometryChunk(SkinSubChunk(desc)));
    ASSERT_NE(geometry, nullptr);
    const RwMatrix *inverse = RpSkinGetSkinToBoneMatrices(RpSkinGeometryGetSkin(geometry));
    EXPECT_EQ(inverse[0].flags, 0x20003u);
    // The second matrix moves by 2 along x, so the stored 0x20000 bit would be a false claim and
    // is cleared, leaving 0x3.
    EXPECT_EQ(inverse[1].flags, 0x3u);
    RpGeometryDestroy(geometry);
}

TEST_F(SkinStreamTest, SplitDataStreamForm)
{
    RpSkin *skin = MakeSkin({{1, 0, 0, 0}}, {{0, 0, 0, 0}}, 10);
    {
        MemoryWriter writer;
        ASSERT_NE(_rpSkinSplitDataStreamWrite(writer.stream, skin), nullptr);
        // A skin without split data still writes its three counts, all zero, so the reader finds
        // the 12 bytes in either case.
        EXPECT_EQ(writer.Finish(), std::vector<RwUInt8>(12, 0));
        EXPECT_EQ(_rpSkinSplitDataStreamGetSize(skin), 12);
    }
    ASSERT_NE(_rpSkinSplitDataCreate(skin, 7, 10, 2, 3), nullptr);
    // The three parts share one block: 10 remap bytes, one a bone, then 2 * 2 mesh bytes up to
    // offset 14, then 2 * 3 run bytes up to 20.
    EXPECT_EQ(_rpSkinGetMeshBoneRLECount(skin), _rpSkinGetMeshBoneRemapIndices(skin) + 10);
    EXPECT_EQ(_rpSkinGetMeshBoneRLE(skin), _rpSkinGetMeshBoneRemapIndices(skin) + 14);
    for (int i = 0; i < 20; i++)
        skin->splitData.meshBoneRemapIndices[i] = static_cast<RwUInt8>(i * 7);
    // 12 bytes of counts plus the block of 20.
    EXPECT_EQ(_rpSkinSplitDataStreamGetSize(skin), 32);
    MemoryWriter writer;
    ASSERT_NE(_rpSkinSplitDataStreamWrite(writer.stream, skin), nullptr);
    std::vector<RwUInt8> bytes = writer.Finish();
    ASSERT_EQ(bytes.size(), 32u);

    // Given 10 bones like the first skin, since the size of the block depends on the bone count.
    RpSkin *back = MakeSkin({{1, 0, 0, 0}}, {{0, 0, 0, 0}}, 10);
    {
        MemoryReader reader(bytes);
        ASSERT_NE(_rpSkinSplitDataStreamRead(reader.stream, back, 32), nullptr);
    }
    EXPECT_TRUE(RpSkinIsSplit(back));
    EXPECT_EQ(back->splitData.splitBoneLimit, 7);
    EXPECT_EQ(back->splitData.splitRunCount, 3);
    EXPECT_EQ(0, std::memcmp(back->splitData.meshBoneRemapIndices, skin->splitData.meshBoneRemapIndices, 20));

    // A stream that ends inside the block fails and leaves no split data.
    std::vector<RwUInt8> cut(bytes.begin(), bytes.end() - 1);
    {
        MemoryReader reader(cut);
        // The skin still holds the split data of the read above, so this also checks that a failed
        // read clears what was there before. The length says 32 but only 31 bytes follow.
        EXPECT_EQ(_rpSkinSplitDataStreamRead(reader.stream, back, 32), nullptr);
    }
    EXPECT_FALSE(RpSkinIsSplit(back));
    EXPECT_EQ(back->splitData.meshBoneRemapIndices, nullptr);
    RpSkinDestroy(skin);
    RpSkinDestroy(back);
}

TEST_F(SkinStreamTest, MalformedSkinsAreRefusedWithNothingLeft)
{
    struct Case
    {
        const char *name;
        SkinDesc desc;
    };
    std::vector<Case> cases;
    // Each case changes its own copy of the valid two-bone skin, so cases don't affect each other.
    auto add = [&](const char *name, auto change) {
        SkinDesc desc = TwoVertices();
        change(desc);
        cases.push_back({name, desc});
    };
    add("current form one byte short", [](SkinDesc &d) { d.cut = 1; });
    add("no bones", [](SkinDesc &d) { d.numBones = 0; });
    add("five weights", [](SkinDesc &d) { d.maxWeights = 5; });
    add("no used bones", [](SkinDesc &d) { d.used = {}; });
    // With two bones the valid numbers are 0 and 1, so 2 is the first one out of range.
    add("slot 0 bone out of range", [](SkinDesc &d) { d.bones[0] = {2, 0, 0, 0}; });
    add("weighted slot out of range", [](SkinDesc &d) {
        d.weights[1] = {0.5f, 0.25f, 0.25f, 0};
        d.bones[1] = {0, 1, 2, 0};
    });
    // -0.0f compares equal to zero but its bits are not zero. Such a slot must still name a bone
    // in range, unlike the plain zero slot naming bone 250 that is accepted further down.
    add("negative zero weight out of range", [](SkinDesc &d) {
        d.weights[1] = {0.5f, 0.5f, -0.0f, 0};
        d.bones[1] = {0, 1, 200, 0};
    });
    add("used bone out of range", [](SkinDesc &d) { d.used = {0, 2}; });
    // Sorting by weight puts 0 ahead of -0.5, which would move bone 200 from an unweighted slot
    // into slot 0. Checking the slots only in their stored order would let it through.
    add("negative weight sorts a zero weight's bone into slot 0", [](SkinDesc &d) {
        d.weights[1] = {-0.5f, 0, 0, 0};
        d.bones[1] = {1, 200, 0, 0};
    });
    // The block size would come to 2 + 2 * (1 - 1) = 2, a plausible number, so the sign of each
    // count has to be checked and not just the total.
    add("split with negative runs", [](SkinDesc &d) {
        d.splitMeshes = 1;
        d.splitRuns = -1;
    });
    add("split block past the chunk", [](SkinDesc &d) {
        d.splitMeshes = 1;
        d.splitRuns = 1;
        d.splitBlock = {0, 1, 2, 3, 4};  // needs 2 + 2 + 2
    });
    // Without split data the payload ends with the three counts, so taking off 4 bytes removes the
    // last of them.
    add("ends in the split counts", [](SkinDesc &d) { d.cut = 4; });
    add("older geometry form short", [](SkinDesc &d) {
        d.form = SkinForm::OlderGeometry;
        d.cut = 1;
    });
    add("older geometry weighting no bone", [](SkinDesc &d) {
        d.form = SkinForm::OlderGeometry;
        d.weights = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    });
    // Bone 5 sits in the slot that weighs 0.25, so it counts as used although the skin has only
    // two bones.
    add("older geometry bone out of range", [](SkinDesc &d) {
        d.form = SkinForm::OlderGeometry;
        d.bones[1] = {0, 5, 0, 0};
    });
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken before the read, so that any block a refused read fails to free shows as a
        // difference.
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(ReadGeometryChunk(GeometryChunk(SkinSubChunk(c.desc))), nullptr);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
    }

    // A zero-weight slot may name any bone; a second skin sub-chunk is refused.
    SkinDesc unweighted = TwoVertices();
    unweighted.bones[1] = {1, 0, 0, 250};
    RpGeometry *geometry = ReadGeometryChunk(GeometryChunk(SkinSubChunk(unweighted)));
    EXPECT_NE(geometry, nullptr);
    RpGeometryDestroy(geometry);
    std::vector<RwUInt8> twice = SkinSubChunk(TwoVertices());
    // A copy is needed because a vector must not insert a range of its own elements into itself.
    const std::vector<RwUInt8> again = twice;
    twice.insert(twice.end(), again.begin(), again.end());
    // Drops earlier messages, so the one looked for has to come from this read.
    DebugRecorder::Get().Clear();
    EXPECT_EQ(ReadGeometryChunk(GeometryChunk(twice)), nullptr);
    EXPECT_TRUE(Messaged("Second skin for one geometry refused"));
}

TEST_F(SkinStreamTest, MalformedOlderAtomicFormsAreRefused)
{
    struct Case
    {
        const char *name;
        RwInt32 count;
        size_t cut;
        bool weighted;
    };
    // Bone numbers are single bytes, 0 to 255, so no vertex could name the last of 257 bones. The
    // count of -4 checks that the sign is looked at before the count is used as a size.
    const Case cases[] = {{"no bones", 0, 0, true},
                          {"257 bones", 257, 0, true},
                          {"negative count", -4, 0, true},
                          {"one byte short", 2, 1, true},
                          {"weighting no bone", 2, 0, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        SkinDesc desc = TwoVertices();
        desc.form = SkinForm::OlderAtomic;
        // The stored count is set apart from the bones and weights, which stay those of the valid
        // two-bone skin.
        desc.olderAtomicBones = c.count;
        desc.setOlderAtomicBones = true;
        desc.cut = c.cut;
        if (!c.weighted)
            desc.weights = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        AtomicDesc atomic;
        atomic.withGeometry = true;
        // The geometry has no skin of its own; with one, the atomic's older form would be skipped
        // and not be put to the test.
        atomic.geometry = SkinnedGeometryDesc(2, {});
        atomic.extension = SkinSubChunk(desc);
        ChunkWriter out;
        WriteAtomic(out, atomic);
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(ReadAtomicChunk(out.bytes), nullptr);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
    }
}

TEST_F(SkinStreamTest, NativeSkinDataIsCheckedAndDropped)
{
    struct Case
    {
        const char *name;
        std::vector<RwUInt8> subChunk;
        bool read;
        const char *assertion;
        RwInt32 error;
    };
    // Only the first is read, and its skin is dropped with a message. Another platform trips the
    // assertion, and a later version stamp fails with a version error.
    const Case cases[] = {
        {"platform 8", NativeSkinSubChunk(8, 12), true, nullptr, 0},
        {"another platform", NativeSkinSubChunk(5, 12), false, "rwID_PCD3D8 == id", 0},
        {"too new", NativeSkinSubChunk(8, 12, ChunkStamp(0x36000)), false, nullptr, E_RW_BADVERSION},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ChunkWriter out;
        GeometryDesc desc = SkinnedGeometryDesc(0, c.subChunk);
        desc.format = 0x01000002;
        desc.morphTargets[0].positionsPresent = 0;
        desc.morphTargets[0].normalsPresent = 0;
        // Set after the description was built for 0 vertices: the struct states 3 vertices with no
        // positions or normals in it.
        desc.numVertices = 3;
        WriteGeometry(out, desc);
        DebugRecorder::Get().Clear();
        // Clears any pending error so that the one compared below belongs to this read.
        TakeError();
        RpGeometry *geometry = ReadGeometryChunk(out.bytes);
        EXPECT_EQ(geometry != nullptr, c.read);
        if (c.assertion)
        {
            EXPECT_TRUE(Asserted(c.assertion));
        }
        // A case with error 0 makes no claim about the error, even where the read fails.
        if (c.error)
        {
            EXPECT_EQ(TakeError(), c.error);
        }
        if (geometry)
        {
            EXPECT_EQ(RpSkinGeometryGetSkin(geometry), nullptr);
            EXPECT_TRUE(Messaged("Native skin data of 12 bones dropped: the geometry is drawn unskinned"));
            // Nothing is written for it.
            bool found = true;
            GeometryExtensionPayload(WriteGeometryChunk(geometry), 0x116, &found);
            EXPECT_FALSE(found);
            RpGeometryDestroy(geometry);
        }
    }
}

} // namespace
