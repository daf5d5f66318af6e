// Particle tanks as objects: flag validation with its messages, the two
// layouts, defaults, creation under failing allocations and refused sizes,
// locks and change bits, the render callback's order, constants, material
// and the caller errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bapipew.h"
#include "ptank_fixture.h"

namespace ostelin::test
{
namespace
{

// Checks the particle tank as an object, from creation to rendering, mostly through its public
// calls and then by reading the record behind it. Creation settles the flags, lays out one data
// block and marks everything as changed. Write locks and setters then add change bits to
// instFlags, and a render with active particles hands these to the instance callback and clears
// them. Tests that watch single bits first set instFlags to zero. Messages, allocations and render
// calls are observed through shared recorders, which are cleared or sampled before the step under
// test.
constexpr RwUInt32 P = rpPTANKDFLAGPOSITION, C = rpPTANKDFLAGCOLOR, S = rpPTANKDFLAGSIZE, M = rpPTANKDFLAGMATRIX,
                   R = rpPTANKDFLAG2DROTATE, VC = rpPTANKDFLAGVTXCOLOR, UV2 = rpPTANKDFLAGVTX2TEXCOORDS,
                   UV4 = rpPTANKDFLAGVTX4TEXCOORDS, ARRAY = rpPTANKDFLAGARRAY, STRUCT = rpPTANKDFLAGSTRUCTURE;

// One request and what creation must make of it. The piece count covers per-particle data only, so
// constant forms and layout flags do not add to it.
struct ValidationCase
{
    const char *name;
    RwUInt32 requested;
    RwUInt32 expected;
    RwInt32 pieceCount;
    std::vector<std::string> messages;
};

class PTankValidationTest : public PTankTest, public ::testing::WithParamInterface<ValidationCase>
{
};

// Conflicting flags do not stop creation: the tank is made with corrected flags and the conflicts
// are reported.
TEST_P(PTankValidationTest, FlagsAndMessages)
{
    const ValidationCase &c = GetParam();
    ASSERT_TRUE(Start(false));
    // Drops what the engine start recorded, so the messages compared below come from this
    // creation.
    DebugRecorder::Get().Clear();
    RpAtomic *tank = Tank(100, c.requested);
    ASSERT_NE(nullptr, tank);
    const RpPTankFormatDescriptor *format = RpPTankAtomicGetDataFormat(tank);
    EXPECT_EQ(c.expected, format->dataFlags);
    EXPECT_EQ(c.pieceCount, format->pieceCount);
    // Compares the whole list, so a missing, extra or reordered message fails as well as a wrong
    // text.
    EXPECT_EQ(c.messages, MessagesFrom("ValidateFlags"));
    // A corrected request is reported by messages alone and does not count as a caller error.
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
}

// A request without a layout flag gets the array layout, as in the first case, where the added
// position also raises the piece count to 2. In the last case matrix, vertex colours and both
// texture coordinate forms remain, which makes 4. Rotation is reported twice there, once against
// its constant form and once against the matrix, and is then dropped.
INSTANTIATE_TEST_SUITE_P(
    Flags, PTankValidationTest,
    ::testing::Values(
        ValidationCase{"ColourAlone", C, P | C | ARRAY, 2,
                       {"No position specifed for PTank, rpPTANKDFLAGPOSITION added"}},
        ValidationCase{"MatrixDropsPositionAndSize", M | P | S, M | ARRAY, 1,
                       {"rpPTANKDFLAGPOSITION and rpPTANKDFLAGMATRIX submited. rpPTANKDFLAGPOSITION is ignored",
                        "rpPTANKDFLAGSIZE and rpPTANKDFLAGMATRIX submited. rpPTANKDFLAGSIZE is ignored"}},
        ValidationCase{"StructureKept", P | S | STRUCT, P | S | STRUCT, 2, {}},
        // Every per-particle form wins over its constant form; the checks run on the request.
        ValidationCase{"ConflictsInOrder",
                       M | rpPTANKDFLAGCNSMATRIX | R | rpPTANKDFLAGCNS2DROTATE | VC | rpPTANKDFLAGCNSVTXCOLOR | UV2 |
                           rpPTANKDFLAGCNSVTX2TEXCOORDS | UV4 | rpPTANKDFLAGCNSVTX4TEXCOORDS,
                       M | VC | UV2 | UV4 | ARRAY, 4,
                       {"rpPTANKDFLAGMATRIX and rpPTANKDFLAGCNSMATRIX conflict",
                        "rpPTANKDFLAG2DROTATE and rpPTANKDFLAGCNS2DROTATE conflict",
                        "rpPTANKDFLAGVTXCOLOR and rpPTANKDFLAGCNSVTXCOLOR conflict",
                        "rpPTANKDFLAGVTX2TEXCOORDS and rpPTANKDFLAGCNSVTX2TEXCOORDS conflict",
                        "rpPTANKDFLAGVTX4TEXCOORDS and rpPTANKDFLAGCNSVTX4TEXCOORDS conflict",
                        "rpPTANKDFLAGROTATE and rpPTANKDFLAGMATRIX submited. rpPTANKDFLAGROTATE is ignored"}}),
    [](const ::testing::TestParamInfo<ValidationCase> &info) { return std::string(info.param.name); });

// Each piece has an array of its own, placed one after another: 100 positions of 12 bytes, 100
// sizes of 8 and 100 colours of 4.
TEST_F(PTankTest, ArrayLayoutIsOneAlignedBlockOfPieceArrays)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(100, P | S | C);
    ASSERT_NE(nullptr, tank);
    const RpPTankRecord *record = Record(tank);
    // Has to stop the test on failure, because looking up the size of an unknown block on the next
    // line would throw.
    ASSERT_TRUE(TestMemory::Get().live.count(record->dataBlock));
    // 1200 + 800 + 400 bytes of data, and 16 more so that the start can be moved up to a 16-byte
    // boundary.
    EXPECT_EQ(2416u, TestMemory::Get().live.at(record->dataBlock));
    const RpPTankData &data = record->publicData;
    RwUInt8 *start = data.pieces[rpPTANKPIECEPOSITION].data;
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(start) % 16);
    // The block is freed by its own address, not the aligned one, so the record keeps both. The
    // gap has to stay below the 16 spare bytes or the last piece would run past the end.
    EXPECT_LT(start - static_cast<RwUInt8 *>(record->dataBlock), 16);
    // Sizes follow the 1200 bytes of positions, and colours follow 800 bytes later, at 2000.
    EXPECT_EQ(start + 1200, data.pieces[rpPTANKPIECESIZE].data);
    EXPECT_EQ(start + 2000, data.pieces[rpPTANKPIECECOLOR].data);
    EXPECT_EQ(12, data.pieces[rpPTANKPIECEPOSITION].stride);
    EXPECT_EQ(8, data.pieces[rpPTANKPIECESIZE].stride);
    EXPECT_EQ(4, data.pieces[rpPTANKPIECECOLOR].stride);
    EXPECT_EQ(nullptr, data.pieces[rpPTANKPIECEMATRIX].data);
    EXPECT_EQ(3, data.format.pieceCount);
    // With separate arrays no single stride fits the tank, so the format holds zero and each piece
    // has its own.
    EXPECT_EQ(0, data.format.stride);
}

// The same three pieces as in the array layout, now side by side in one record per particle:
// position at byte 0, size at 12, colour at 20, 24 bytes in total.
TEST_F(PTankTest, StructureLayoutInterleavesOneRecordAParticle)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(100, P | S | C | STRUCT);
    ASSERT_NE(nullptr, tank);
    const RpPTankData &data = Record(tank)->publicData;
    EXPECT_EQ(24, data.format.stride);
    RwUInt8 *start = data.pieces[rpPTANKPIECEPOSITION].data;
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(start) % 16);
    EXPECT_EQ(start + 12, data.pieces[rpPTANKPIECESIZE].data);
    EXPECT_EQ(start + 20, data.pieces[rpPTANKPIECECOLOR].data);
    // The block is as large as in the array layout, 2400 bytes plus 16 for alignment. Only the
    // order inside it differs.
    EXPECT_EQ(100u * 24 + 16, TestMemory::Get().live.at(Record(tank)->dataBlock));
    // A lock hands out the record stride.
    RpPTankLockRecord rec{};
    // Code that fills a piece must step by the stride of the lock and not by the element size:
    // here sizes are 8 bytes long but 24 bytes apart.
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, rpPTANKDFLAGSIZE, rpPTANKLFLAGREAD));
    EXPECT_EQ(start + 12, rec.data);
    EXPECT_EQ(24, rec.stride);
}

// A new tank copies blending and vertex alpha from the current render states, so they must be set
// before it is created. Its other defaults are fixed.
TEST_F(PTankTest, DefaultsTakeTheRenderStatesCurrentAtCreation)
{
    ASSERT_TRUE(Start()); // render states are set inside a camera update
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(rwBLENDONE));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(rwBLENDDESTCOLOR));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void *>(1));
    RpAtomic *tank = Tank(10, P);
    ASSERT_NE(nullptr, tank);
    RwBlendFunction src{}, dst{};
    RpPTankAtomicGetBlendModes(tank, &src, &dst);
    EXPECT_EQ(rwBLENDONE, src);
    EXPECT_EQ(rwBLENDDESTCOLOR, dst);
    EXPECT_TRUE(RpPTankAtomicGetVertexAlpha(tank));

    const RpPTankData &data = Record(tank)->publicData;
    EXPECT_EQ(1.0f, data.constantSize.x);
    EXPECT_EQ(1.0f, data.constantSize.y);
    EXPECT_EQ(0.0f, data.constantRotate);
    EXPECT_EQ(0.0f, data.constantCenter.x);
    // Black but opaque: with an alpha of zero, blended particles would not show until a colour was
    // set.
    const RwRGBA black{0, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(&black, &data.constantColor, 4));
    for (const RwRGBA &c : data.constantVtxColors)
        EXPECT_EQ(0, std::memcmp(&black, &c, 4));
    // The pairs follow the vertex order of the four-pair form. Read as two pairs, the first two
    // are (0, 0) and (0, 1).
    const RpPTankUV uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(0, std::memcmp(uvs, data.constantUVs, sizeof(uvs)));
    EXPECT_TRUE(data.constantMatrix.flags & rwMATRIXINTERNALIDENTITY);
    EXPECT_EQ(0, RpPTankAtomicGetActiveParticlesCount(tank));
    EXPECT_EQ(10, RpPTankAtomicGetMaximumParticlesCount(tank));
    // Every change bit starts set, so the first render that has particles treats all data as new.
    EXPECT_EQ(0xFFFFFFFFu, Record(tank)->instFlags);
    EXPECT_EQ(nullptr, RpPTankAtomicGetTexture(tank));
}

// Fails the first allocation of a creation, then the second, and so on until one creation gets
// through. Each failed attempt must return null and free what it had already taken.
TEST_F(PTankTest, EveryFailingAllocationLeavesNothing)
{
    ASSERT_TRUE(Start(false));
    for (int n = 1;; n++)
    {
        // Ends the loop if creation keeps failing, which would otherwise run for ever.
        ASSERT_LT(n, 40) << "creation never succeeded";
        const size_t liveBefore = TestMemory::Get().live.size();
        TestMemory::Get().FailAllocation(n);
        // Created directly and not through Tank, because the tank is destroyed inside the loop and
        // must not be left in the kept list.
        RpAtomic *tank = RpPTankAtomicCreate(50, P | C | S | rpPTANKDFLAGNORMAL, 0);
        // Zero switches the failure off. It must be done before anything else, or a pending
        // failure could hit the checks or the next step.
        TestMemory::Get().FailAllocation(0);
        if (tank)
        {
            RpPTankAtomicDestroy(tank);
            EXPECT_EQ(liveBefore, TestMemory::Get().live.size());
            // Success at attempt n means that creation made fewer than n allocations. An n of 1 to
            // 3 would show that some of them went past the counted memory table.
            EXPECT_GT(n, 3) << "the atomic, record and block are three allocations";
            break;
        }
        EXPECT_EQ(liveBefore, TestMemory::Get().live.size()) << "allocation " << n;
    }
}

// Covers two kinds of refusal: a maximum that is zero or negative is reported as a caller error,
// while one that is too large must be caught by the size calculation.
TEST_F(PTankTest, RefusedMaximumsCreateNothing)
{
    ASSERT_TRUE(Start(false));
    for (RwInt32 max : {0, -3})
    {
        DebugRecorder::Get().Clear();
        EXPECT_EQ(nullptr, RpPTankAtomicCreate(max, P, 0));
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "maxParticleNum>0"));
    }
    // A block beyond what an allocation can name is refused before anything is asked for.
    const size_t liveBefore = TestMemory::Get().live.size();
    // The table logs the size of each request, even for blocks freed since, so this index marks
    // where the requests of the two calls begin.
    const size_t attemptsBefore = TestMemory::Get().sizes.size();
    EXPECT_EQ(nullptr, RpPTankAtomicCreate(0x7FFFFFFF, P | rpPTANKDFLAGMATRIX, 0));
    // 200,000,000 particles of 12 + 4 bytes need 3,200,000,000 bytes. That fits in 32 bits
    // unsigned but not signed, so it tests a different limit from the line above, where the
    // product passes 32 bits altogether.
    EXPECT_EQ(nullptr, RpPTankAtomicCreate(200000000, P | C, 0));
    EXPECT_EQ(liveBefore, TestMemory::Get().live.size());
    // Small records may be asked for before the refusal, so requests are not forbidden, but none
    // may reach 1 MiB. A large one would mean that the block size was not checked first.
    for (size_t i = attemptsBefore; i < TestMemory::Get().sizes.size(); i++)
        EXPECT_LT(TestMemory::Get().sizes[i], 1u << 20);
}

// Both refusals return FALSE and clear the caller's record, but they differ in noise: a piece the
// tank lacks is a quiet answer, while two pieces in one lock give a message.
TEST_F(PTankTest, LocksOfAbsentAndUnsupportedPieces)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(10, P | S);
    RpAtomic *both = Tank(10, P | C);
    ASSERT_TRUE(tank && both);
    // The values are junk, and the pointer need only be non-null. They make it visible that the
    // failed lock clears the record and does not just leave it alone.
    RpPTankLockRecord rec{reinterpret_cast<RwUInt8 *>(&rec), 99};
    DebugRecorder::Get().Clear();
    EXPECT_FALSE(RpPTankAtomicLock(tank, &rec, C, rpPTANKLFLAGWRITE));
    EXPECT_EQ(nullptr, rec.data);
    EXPECT_EQ(0, rec.stride);
    EXPECT_TRUE(DebugRecorder::Get().messages.empty());

    rec = {reinterpret_cast<RwUInt8 *>(&rec), 99};
    EXPECT_FALSE(RpPTankAtomicLock(both, &rec, P | C, rpPTANKLFLAGWRITE));
    EXPECT_EQ(nullptr, rec.data);
    EXPECT_EQ(0, rec.stride);
    EXPECT_EQ(std::vector<std::string>{"Lock was aborted as data piece type is not supported"},
              MessagesFrom("RpPTankAtomicLock"));
    // A refused lock must not leave its flags behind, or the next unlock would turn them into
    // change bits for data nobody wrote.
    EXPECT_EQ(0u, Record(both)->lockFlags);
}

// Follows one piece through a read lock and a write lock. The lock only notes its flags, and the
// unlock moves those of a write into instFlags, so a writer that forgets to unlock does not get
// its data instanced.
TEST_F(PTankTest, WriteLocksBecomeChangeBitsAtUnlock)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(10, P | C);
    ASSERT_NE(nullptr, tank);
    RpPTankRecord *record = Record(tank);
    // Creation leaves every bit set, which would hide the bits that the locks add.
    record->instFlags = 0;
    RpPTankLockRecord rec{};
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, C, rpPTANKLFLAGREAD));
    RpPTankAtomicUnlock(tank);
    EXPECT_EQ(0u, record->instFlags) << "read locks leave no trace";
    ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, C, rpPTANKLFLAGWRITE));
    EXPECT_EQ(0u, record->instFlags) << "nothing changes before the unlock";
    RpPTankAtomicUnlock(tank);
    // The piece's bit says what changed. The write flag comes along with it, so code that tests
    // instFlags has to expect both.
    EXPECT_EQ(C | rpPTANKLFLAGWRITE, record->instFlags);
    EXPECT_EQ(0u, record->lockFlags);
}

// Each setter marks its own constant as changed, even when the tank's flags do not use that
// constant, as with the matrix here.
TEST_F(PTankTest, SettersSetTheirChangeBits)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(10, P | UV2);
    ASSERT_NE(nullptr, tank);
    RpPTankRecord *record = Record(tank);
    const RwV2d v{2.0f, 3.0f};
    // Four elements because the vertex colour setter and the four-pair setter read one for each
    // corner.
    const RwRGBA colours[4] = {};
    const RpPTankUV uvs[4] = {};
    RwMatrix matrix;
    RwMatrixSetIdentity(&matrix);
    struct Setter
    {
        // The complete value expected in instFlags, so a setter that also sets a foreign bit
        // fails.
        RwUInt32 bit;
        std::function<void()> call;
    };
    // The calls capture the locals by reference, so they must run while this test's variables
    // still exist. Vertex alpha is the exception with no bit: changing it leaves instFlags at
    // zero.
    const std::vector<Setter> setters = {
        {0x00800000, [&] { RpPTankAtomicSetActiveParticlesCount(tank, 5); }},
        {0x10000000, [&] { RpPTankAtomicSetBlendModes(tank, rwBLENDONE, rwBLENDONE); }},
        {0x01000000, [&] { RpPTankAtomicSetConstantCenter(tank, &v); }},
        {0x00004000, [&] { RpPTankAtomicSetConstantSize(tank, &v); }},
        {0x00020000, [&] { RpPTankAtomicSetConstantRotate(tank, 1.0f); }},
        {0x00008000, [&] { RpPTankAtomicSetConstantMatrix(tank, &matrix); }},
        {0x00002000, [&] { RpPTankAtomicSetConstantColor(tank, &colours[0]); }},
        {0x00040000, [&] { RpPTankAtomicSetConstantVtxColor(tank, colours); }},
        {0x00080000, [&] { RpPTankAtomicSetConstantVtx2TexCoords(tank, uvs); }},
        {0x00100000, [&] { RpPTankAtomicSetConstantVtx4TexCoords(tank, uvs); }},
        {0x00000000, [&] { RpPTankAtomicSetVertexAlpha(tank, TRUE); }},
    };
    for (const Setter &s : setters)
    {
        record->instFlags = 0;
        s.call();
        EXPECT_EQ(s.bit, record->instFlags);
    }
}

// A count outside 0 to the maximum is reported but still takes effect at the nearest limit: 11
// becomes 10 and -1 becomes 0. Instancing can therefore rely on the stored count fitting the data
// block.
TEST_F(PTankTest, ActiveCountsOutsideTheTankAreHeldToIt)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(10, P);
    ASSERT_NE(nullptr, tank);
    const struct
    {
        RwInt32 asked, kept;
        bool reported;
    } cases[] = {{10, 10, false}, {11, 10, true}, {-1, 0, true}, {0, 0, false}};
    for (const auto &c : cases)
    {
        DebugRecorder::Get().Clear();
        RpPTankAtomicSetActiveParticlesCount(tank, c.asked);
        EXPECT_EQ(c.kept, RpPTankAtomicGetActiveParticlesCount(tank)) << c.asked;
        EXPECT_EQ(c.reported, DebugRecorder::Get().Has(rwDEBUGASSERT, "count <= ptankGlobal->maxPCount"))
            << c.asked;
    }
}

// The two-pair and four-pair constants are one array of four, so setting one form changes what the
// other reads.
TEST_F(PTankTest, ConstantTexCoordsShareOneStorage)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(10, P);
    ASSERT_NE(nullptr, tank);
    EXPECT_EQ(RpPTankAtomicGetConstantVtx2TexCoords(tank), RpPTankAtomicGetConstantVtx4TexCoords(tank));
    const RpPTankUV four[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    const RpPTankUV two[2] = {{9, 10}, {11, 12}};
    RpPTankAtomicSetConstantVtx4TexCoords(tank, four);
    // Overwrites the first two pairs and keeps the rest, which leaves (9, 10), (11, 12), (5, 6),
    // (7, 8). A tank that switches forms should set all four again.
    RpPTankAtomicSetConstantVtx2TexCoords(tank, two);
    const RpPTankUV *uv = RpPTankAtomicGetConstantVtx4TexCoords(tank);
    EXPECT_EQ(9.0f, uv[0].u);
    EXPECT_EQ(12.0f, uv[1].v);
    EXPECT_EQ(5.0f, uv[2].u);
    EXPECT_EQ(8.0f, uv[3].v);
}

// The colour is stored twice, in the tank's data and in its material, and the setter must keep the
// two equal.
TEST_F(PTankTest, ConstantColourAlsoColoursTheMaterial)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(10, P);
    ASSERT_NE(nullptr, tank);
    const RwRGBA colour{10, 20, 30, 40};
    RpPTankAtomicSetConstantColor(tank, &colour);
    const RwRGBA *material = RpMaterialGetColor(RpPTankAtomicGetMaterial(tank));
    EXPECT_EQ(0, std::memcmp(&colour, material, 4));
    EXPECT_EQ(0, std::memcmp(&colour, RpPTankAtomicGetConstantColor(tank), 4));
}

// Counts references through an exchange of materials: the tank takes one on the new material and
// gives up its own on the old one, and the pipeline set on the old material moves over.
TEST_F(PTankTest, SetMaterialHoldsTheNewOneAndReleasesTheOld)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *tank = Tank(10, P | UV2);
    ASSERT_NE(nullptr, tank);
    RpMaterial *old = RpPTankAtomicGetMaterial(tank);
    RpMaterialAddRef(old); // kept alive here to watch its count
    RxPipeline *pipeline = RxPipelineCreate();
    RpMaterialSetPipeline(old, pipeline);
    // Read after the extra reference was added, so the exchange must lower it by exactly one.
    const RwInt16 oldRefs = old->refCount;

    RpMaterial *material = RpMaterialCreate();
    EXPECT_EQ(tank, RpPTankAtomicSetMaterial(tank, material));
    EXPECT_EQ(material, RpPTankAtomicGetMaterial(tank));
    // One reference belongs to this test from the creation, the other to the tank.
    EXPECT_EQ(2, material->refCount);
    EXPECT_EQ(oldRefs - 1, old->refCount);
    RxPipeline *carried = nullptr;
    RpMaterialGetPipeline(material, &carried);
    EXPECT_EQ(pipeline, carried);
    // The same material again keeps one list reference.
    EXPECT_EQ(tank, RpPTankAtomicSetMaterial(tank, material));
    EXPECT_EQ(2, material->refCount);
    // Textures go to the new material.
    RwTexture *texture = Texture();
    RpPTankAtomicSetTexture(tank, texture);
    EXPECT_EQ(texture, RpMaterialGetTexture(material));

    // Gives up the test's own references. The tank still holds the new material, so it has to go
    // before the pipeline, which both materials name. It is then taken off the kept list so that
    // tear-down does not destroy it twice.
    RpMaterialDestroy(material);
    RpMaterialDestroy(old);
    RpPTankAtomicDestroy(tank);
    std::erase(m_Tanks, tank);
    _rxPipelineDestroy(pipeline);
}

// Wrong calls are reported as asserts and then refused, so the program goes on. The cases are a
// null or plain atomic, null arguments, a texture on a tank without texture coordinates, and a
// clone.
TEST_F(PTankTest, CallerErrorsAreReportedAndRefused)
{
    ASSERT_TRUE(Start(false));
    RpAtomic *plain = RpAtomicCreate();
    RpAtomic *tank = Tank(10, P);
    ASSERT_TRUE(plain && tank);
    RpPTankLockRecord rec{};
    // The cast gives both list entries the same type, without which the type of the loop's list
    // cannot be deduced.
    for (RpAtomic *atomic : {static_cast<RpAtomic *>(nullptr), plain})
    {
        DebugRecorder::Get().Clear();
        EXPECT_EQ(nullptr, RpPTankAtomicGetDataFormat(atomic));
        EXPECT_FALSE(RpPTankAtomicLock(atomic, &rec, P, rpPTANKLFLAGWRITE));
        RpPTankAtomicSetActiveParticlesCount(atomic, 3);
        EXPECT_EQ(nullptr, RpPTankAtomicUnlock(atomic));
        // One report for each of the four calls above, so none is refused silently and none is
        // reported twice.
        EXPECT_EQ(4u, DebugRecorder::Get().Count(rwDEBUGASSERT));
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "RpAtomicIsPTank(atomic)"));
    }
    DebugRecorder::Get().Clear();
    EXPECT_FALSE(RpPTankAtomicLock(tank, nullptr, P, rpPTANKLFLAGWRITE));
    RwBlendFunction src{};
    RpPTankAtomicGetBlendModes(tank, &src, nullptr);
    RpPTankAtomicSetConstantSize(tank, nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "NULL != dstBlendMode"));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "NULL != size"));
    // The null size was refused before anything was stored, so the default of 1 remains.
    EXPECT_EQ(1.0f, RpPTankAtomicGetConstantSize(tank)->x);
    // A texture needs texture coordinates to be seen.
    DebugRecorder::Get().Clear();
    // This tank has positions only. The texture is reported once, and is taken off again below
    // before the cloning.
    RpPTankAtomicSetTexture(tank, Texture());
    EXPECT_EQ(1u, DebugRecorder::Get().Count(rwDEBUGASSERT));
    RpPTankAtomicSetTexture(tank, nullptr);
    // A clone is no tank.
    RpAtomic *clone = RpAtomicClone(tank);
    ASSERT_NE(nullptr, clone);
    // The clone lacks what marks a tank, so the tank calls refuse it like a plain atomic. It was
    // not made through Tank, which is why the test destroys it itself.
    EXPECT_FALSE(RpAtomicIsPTank(clone));
    RpAtomicDestroy(clone);
    RpAtomicDestroy(plain);
}

// Callbacks of a custom tank that record what the render callback hands them.
struct RenderLog
{
    std::vector<RwUInt32> instFlags;
    std::vector<RwInt32> counts;
    int renders = 0;
    int defaultRenders = 0;
    // An input, not a record: the answer LogRender gives, which decides whether the default render
    // follows.
    RwBool renderResult = FALSE;
};
// Shared because the callbacks receive no user pointer. A test must reset it before its first
// render.
RenderLog g_Log;

// Notes the change bits and the count it is handed, and reports success so that the render step
// follows.
RwBool LogInstance(RpAtomic *, RpPTankData *, RwInt32 count, RwUInt32 instFlags)
{
    g_Log.instFlags.push_back(instFlags);
    g_Log.counts.push_back(count);
    return TRUE;
}

RwBool LogRender(RpAtomic *, RpPTankData *, RwInt32)
{
    g_Log.renders++;
    return g_Log.renderResult;
}

RpAtomic *LogDefaultRender(RpAtomic *atomic)
{
    g_Log.defaultRenders++;
    return atomic;
}

// Follows the change bits over four renders: an empty one, the first with particles, an unchanged
// repeat, and one that draws through the default callback. No camera is needed because the
// callbacks only log.
TEST_F(PTankTest, RenderPassesChangeBitsOnceAndSkipsEmptyTanks)
{
    ASSERT_TRUE(Start(false));
    g_Log = RenderLog{};
    const RpPTankCallBacks callbacks{nullptr, nullptr, LogInstance, LogRender};
    RpAtomic *tank = _rpPTankAtomicCreateCustom(8, P | C | ARRAY, 0, &callbacks);
    ASSERT_NE(nullptr, tank);
    m_Tanks.push_back(tank);
    // Replaced so that a call to the atomic's own callback is counted and does not reach a
    // pipeline.
    Record(tank)->defaultRenderCallBack = LogDefaultRender;

    // No particles: nothing runs and the bits wait.
    RpAtomicRender(tank);
    EXPECT_TRUE(g_Log.instFlags.empty());
    EXPECT_EQ(0, g_Log.renders);
    // An empty tank keeps its bits. Clearing them here would make the first visible frame miss the
    // data written before it.
    EXPECT_EQ(0xFFFFFFFFu, Record(tank)->instFlags);

    RpPTankAtomicSetActiveParticlesCount(tank, 3);
    RpAtomicRender(tank);
    RpAtomicRender(tank);
    // The first render hands over all bits and clears them, so the second gets zero. Instancing
    // still runs then, and a callback may use the zero to skip work.
    EXPECT_EQ((std::vector<RwUInt32>{0xFFFFFFFFu, 0u}), g_Log.instFlags);
    EXPECT_EQ((std::vector<RwInt32>{3, 3}), g_Log.counts);
    EXPECT_EQ(2, g_Log.renders);
    // LogRender answered FALSE both times, meaning that it had done the drawing itself.
    EXPECT_EQ(0, g_Log.defaultRenders);
    // A render callback answering TRUE lets the atomic's own callback draw.
    g_Log.renderResult = TRUE;
    RpAtomicRender(tank);
    EXPECT_EQ(1, g_Log.defaultRenders);
}

} // namespace
} // namespace ostelin::test
