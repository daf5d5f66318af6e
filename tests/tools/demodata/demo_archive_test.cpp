// The built DATAPC.PAK read back as the game reads it: the archive opened by
// the game's reader, the engine's file functions routed to it, and every file
// of the manifest read by the engine reader for its kind. Textures the files
// name are looked up on the image path the game would have set, through the
// same image search the default texture reader makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <unistd.h>

#include "CharsDemo.h"
#include "CharsDemoFigure.h"
#include "DemoArena.h"
#include "DemoCourts.h"
#include "DemoManifest.h"
#include "DemoPakFixture.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rphanim.h"
#include "rpskin.h"
#include "rtpng.h"

namespace {

using namespace ostelin::test;
namespace fs = std::filesystem;

// The characters' makers stream bone hierarchies and animations too.
bool AttachWorld()
{
    // The chain stops at the first attach that fails, so one false covers all four. Plugins can
    // only be attached before the engine opens, and the animation set-up has to precede the
    // hierarchy plugin, which the skin plugin in turn relies on.
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach();
}

// What the image search found for a texture name and mask.
struct FoundImage {
    // An image that was not found keeps these defaults, so its zero width and height also fail the
    // power-of-two checks made on it later.
    bool found = false;
    RwInt32 width = 0, height = 0, depth = 0;
    bool someAlphaBelowOpaque = false;
};

// The default texture reader's image search: the name (and mask) with the
// first registered extension that exists on the image path, the mask applied.
FoundImage FindImage(const std::string &name, const std::string &mask)
{
    FoundImage result;
    std::string full = name, fullMask = mask;
    // A null result means no registered extension matched. The name is then tried exactly as
    // given.
    if (const RwChar *extension = RwImageFindFileType(full.c_str()))
        full += extension;
    // An empty mask means no mask was asked for. It must stay empty, or the search would look for
    // a file whose name is nothing but an extension.
    if (!fullMask.empty())
        if (const RwChar *extension = RwImageFindFileType(fullMask.c_str()))
            fullMask += extension;
    RwImage *image = RwImageReadMaskedImage(full.c_str(), fullMask.c_str());
    if (!image)
        return result;
    // The alpha flag starts false and only the scan below can raise it, so an image of any depth
    // other than 32 reports no see-through pixels.
    result = {true, image->width, image->height, image->depth, false};
    if (image->depth == 32)
        for (RwInt32 y = 0; y < image->height; y++)
            for (RwInt32 x = 0; x < image->width; x++)
                if (image->cpPixels[(size_t)y * image->stride + 4 * (size_t)x + 3] < 255)
                    result.someAlphaBelowOpaque = true;
    // The image belongs to this function once read. The result holds copied numbers only, so
    // nothing points into the image after this.
    RwImageDestroy(image);
    return result;
}

// A power of two has a single bit set, so taking one away clears it: 64 & 63 is 0, while 96 & 95
// is 64. Zero would pass the bit test, which is why v > 0 comes first.
bool PowerOfTwo(RwInt32 v) { return v > 0 && (v & (v - 1)) == 0; }

// Texture names a file asked for while it was read, with the image path then set.
struct TextureAsk {
    // The path is copied as text because the tests change the engine's image path between reads.
    std::string name, mask, path;
    FoundImage image;
};
// The read callback gets no pointer of the caller's, so it leaves its records here. The list is
// shared by every test in the program: whoever reads a file must check or clear it before the next
// check.
std::vector<TextureAsk> s_Asks;

// Stands in for the engine's texture reader. It searches for the image at once, while the path of
// the file being read is still set, and returns a texture that has the right name but no raster.
// The name is what tests compare on materials afterwards; the pixels are judged from the record
// instead.
RwTexture *RecordingRead(const RwChar *name, const RwChar *mask)
{
    s_Asks.push_back({name, mask ? mask : "", RwImageGetPath(), FindImage(name, mask ? mask : "")});
    RwTexture *texture = RwTextureCreate(nullptr);
    RwTextureSetName(texture, name);
    return texture;
}

class DemoArchiveTest : public DemoPakTest {
  protected:
    void SetUp() override
    {
        DemoPakTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // looked for here before the engine is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
        // From here on, any texture a model or world names while streaming in goes to
        // RecordingRead, which is what fills s_Asks.
        RwTextureSetReadCallBack(RecordingRead);
        s_Asks.clear();
    }
    void TearDown() override
    {
        DemoPakTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachWorld; }

    // The image path is put in front of a texture's name as it stands, so the folder needs its
    // closing separator. ExpectAsksFound compares against the same form.
    static void SetImagePath(const std::string &folder) { RwImageSetPath((folder + "\\").c_str()); }

    // Opens a file by name and skips to the first chunk of the given type before calling the
    // reader, so chunk and reader must belong together, such as rwID_CLUMP with RpClumpStreamRead.
    // Null means the file did not open, the chunk was absent or the reader failed. The caller owns
    // the object and destroys it. Textures are asked for during this call, so the image path must
    // be set beforehand.
    template <typename T> static T *Read(const std::string &name, RwUInt32 chunk, T *(*reader)(RwStream *))
    {
        RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name.c_str());
        if (!stream)
            return nullptr;
        T *object = RwStreamFindChunk(stream, chunk, nullptr, nullptr) ? reader(stream) : nullptr;
        RwStreamClose(stream, nullptr);
        return object;
    }

    // Every texture asked for since the last check was found on the path expected.
    static void ExpectAsksFound(const std::string &folder)
    {
        // Without this, a file that named no textures at all would pass, since the loop would have
        // nothing to check.
        EXPECT_FALSE(s_Asks.empty());
        for (const TextureAsk &ask : s_Asks) {
            SCOPED_TRACE(ask.name);
            EXPECT_EQ(ask.path, folder + "\\");
            EXPECT_TRUE(ask.image.found);
            EXPECT_TRUE(PowerOfTwo(ask.image.width) && PowerOfTwo(ask.image.height));
            EXPECT_LE(std::max(ask.image.width, ask.image.height), 256);
        }
        // Clearing here keeps the next call to the textures asked for after this one.
        s_Asks.clear();
    }
};

// Reads straight from the pak object, not through the engine's file functions, so it still works
// after those have been put back to the host's. A file that cannot be opened gives an empty
// vector, the same as a file of no length.
std::vector<uint8_t> ArchiveBytes(const std::string &name)
{
    std::vector<uint8_t> bytes;
    const int handle = gc_DataPak.OpenFile(name.c_str());
    if (handle < 0)
        return bytes;
    bytes.resize((size_t)gc_DataPak.GetFileLength(handle));
    // The buffer is cut to the number of bytes really read, and a negative result counts as none.
    // A short read therefore shows up as a difference in size when the caller compares.
    bytes.resize((size_t)std::max(0, gc_DataPak.ReadFile(bytes.data(), bytes.size(), handle)));
    gc_DataPak.CloseFile(handle);
    return bytes;
}

// Makes each row again as a host file and compares it byte for byte with the packed copy, so an
// archive older than its makers fails here.
TEST_F(DemoArchiveTest, EveryManifestFileIsPackedAsTheBuilderMakesItNow)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("demodata_row_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    PakRestoreEngineFileFunctions();  // the makers write host files
    for (const CDemoEntry &row : DemoManifest()) {
        SCOPED_TRACE(row.m_Name);
        // Only the part after the last backslash is kept, so TEXTURES\PLOW\FSHIRT1.bmp becomes
        // FSHIRT1.bmp. With no backslash, npos + 1 wraps to 0 and the whole name is used. Rows
        // that share a last part overwrite one another, which does no harm because each is
        // compared before the next is made.
        const fs::path path = folder / row.m_Name.substr(row.m_Name.rfind('\\') + 1);
        std::string error;
        ASSERT_TRUE(row.m_Make(path.string(), &error)) << error;
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> made((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // ArchiveBytes returns nothing for a missing file, so two empty results would compare
        // equal without this check.
        EXPECT_FALSE(made.empty());
        EXPECT_EQ(ArchiveBytes(row.m_Name), made);
    }
    fs::remove_all(folder);
}

// The callback given to DemoBuild reports a fault every time it is asked, so the build should fail
// at the first row, name that row in its message and go no further.
TEST_F(DemoArchiveTest, AFaultTheEngineReportsStopsTheBuildAfterItsRow)
{
    const fs::path folder = fs::temp_directory_path() / ("demodata_fault_" + std::to_string(::getpid()));
    // Files left from an earlier run would spoil the count below.
    fs::remove_all(folder);
    PakRestoreEngineFileFunctions();
    std::string error;
    EXPECT_FALSE(DemoBuild(folder.string(), [] { return std::string("ASSERT: made up"); }, &error));
    EXPECT_EQ(error, DemoManifest()[0].m_Name + ": the engine reported ASSERT: made up");
    size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    // One file shows both halves of the rule: the first row was written before the fault was
    // looked at, and the second was never begun.
    EXPECT_EQ(files, 1u);
    fs::remove_all(folder);
}

TEST_F(DemoArchiveTest, ArenaWorldsReadBackWithTheirSectorsAndTexturesInsideTheArena)
{
    // Both folders are held to this one mesh, so the singles and doubles worlds must have the same
    // number of triangles.
    const CDemoMesh mesh = DemoArenaMesh();
    for (const char *folder : {kDemoArenaFolder, kDemoArenaDoublesFolder}) {
        SCOPED_TRACE(folder);
        SetImagePath(folder);
        RpWorld *world = Read<RpWorld>(std::string(folder) + "\\ARENA.BSP", rwID_WORLD, RpWorldStreamRead);
        ASSERT_NE(world, nullptr);
        ExpectAsksFound(folder);
        const RwUInt32 flags = RpWorldGetFlags(world);
        EXPECT_TRUE(flags & rpWORLDHASPRELIT);
        EXPECT_TRUE(flags & rpWORLDTEXTURED);
        // The sector callback is a plain function pointer and its lambda can capture nothing, so
        // the totals travel through the void pointer.
        struct Count {
            int sectors = 0;
            size_t polygons = 0;
            bool allPrelit = true, boxesHoldGeometry = true;
        } count;
        RpWorldForAllWorldSectors(
            world,
            [](RpWorldSector *sector, void *data) {
                auto *c = static_cast<Count *>(data);
                c->sectors++;
                c->polygons += sector->numPolygons;
                c->allPrelit = c->allPrelit && sector->preLitLum && sector->numVertices > 0;
                const RwBBox &box = sector->boundingBox, &tight = sector->tightBoundingBox;
                // Only x and z are compared; a sector's height plays no part in this check.
                c->boxesHoldGeometry = c->boxesHoldGeometry && tight.inf.x >= box.inf.x && tight.sup.x <= box.sup.x &&
                                       tight.inf.z >= box.inf.z && tight.sup.z <= box.sup.z;
                // Returning null would end the walk early and leave the remaining sectors
                // uncounted.
                return sector;
            },
            &count);
        EXPECT_GE(count.sectors, 1);
        // The sum over all sectors must equal the mesh's triangle count, so splitting the world
        // may neither lose a triangle nor cut one into more.
        EXPECT_EQ(count.polygons, mesh.m_Triangles.size());
        EXPECT_TRUE(count.allPrelit);
        EXPECT_TRUE(count.boxesHoldGeometry);
        // The ground reaches the arena's extents; only the stands rise behind
        // them, at the ends behind a walkway.
        const RwBBox *box = RpWorldGetBBox(world);
        // The arena is centred on the origin, so each side lies half the width or length away. The
        // stands add their depth on x, and the walkway plus that depth on z.
        const float hx = demo_court::kArenaWidth / 2, hz = demo_court::kArenaLength / 2;
        const float stands = demo_court::kStandDepth, ends = demo_court::kEndWalkway + stands;
        EXPECT_NEAR(box->inf.x, -hx - stands, 1e-3);
        EXPECT_NEAR(box->sup.x, hx + stands, 1e-3);
        EXPECT_NEAR(box->inf.z, -hz - ends, 1e-3);
        EXPECT_NEAR(box->sup.z, hz + ends, 1e-3);
        EXPECT_FLOAT_EQ(box->inf.y, 0.0f);
        EXPECT_GE(box->sup.y, demo_court::kStandHeight);
        RpWorldDestroy(world);
    }
}

// What a match frame draws is data we make: every world sector draws once per
// material it holds and every figure once per material of its geometry (in
// its own view, and its file's shadow figure in its shadow rasters). The
// arena and the officials stay within these counts; the boards the game
// changes by texture name keep a material of their own; a player's figure,
// like an official's, is one material (its kit picture holds the nine parts'
// colours), and so is each shadow figure.
TEST_F(DemoArchiveTest, TheArenaAndTheFiguresDrawWithinTheirBudgets)
{
    constexpr int kArenaDraws = 12;  // court, run-off, paint, the sides, eight boards
    SetImagePath(kDemoArenaFolder);
    RpWorld *world = Read<RpWorld>(std::string(kDemoArenaFolder) + "\\ARENA.BSP", rwID_WORLD, RpWorldStreamRead);
    ASSERT_NE(world, nullptr);
    int draws = 0;
    // A material is counted again in each sector that holds it, so splitting the world uses up the
    // budget too: three sectors of five materials each make 15 draws, over the limit of 12. A
    // sector with no mesh adds nothing.
    RpWorldForAllWorldSectors(
        world,
        [](RpWorldSector *sector, void *data) {
            *static_cast<int *>(data) += sector->mesh ? sector->mesh->numMeshes : 0;
            return sector;
        },
        &draws);
    EXPECT_LE(draws, kArenaDraws);
    EXPECT_GT(draws, 0);
    for (const char *board : {"SC_DIGI", "SPEEDBA", "SPEEDBB", "SPEEDBC", "OT_1", "OT_2", "OT_3", "OT_4"}) {
        SCOPED_TRACE(board);
        int materials = 0;
        for (RwInt32 m = 0; m < RpWorldGetNumMaterials(world); m++) {
            // A material may have no texture, so the pointer is tested before its name is read.
            // The names are there to compare because RecordingRead sets them.
            RwTexture *texture = RpMaterialGetTexture(RpWorldGetMaterial(world, m));
            materials += texture && std::string(RwTextureGetName(texture)) == board ? 1 : 0;
        }
        EXPECT_EQ(materials, 1);
    }
    RpWorldDestroy(world);

    const struct {
        const char *figure;
        RwInt32 materials;
    } figures[] = {{"umpire", 1}, {"umpire_low", 1}, {"LJ", 1}, {"LJhigh", 1}, {"bb", 1}, {"shadow", 1},
                   {"plbodyA", 1}, {"plbodyB", 1}, {"plshadow", 1}};
    for (const auto &row : figures) {
        SCOPED_TRACE(row.figure);
        RpClump *clump = Read<RpClump>(std::string("CHARS\\") + row.figure + ".dff", rwID_CLUMP, RpClumpStreamRead);
        ASSERT_NE(clump, nullptr);
        struct Count {
            RwInt32 atomics = 0, materials = 0, meshes = 0;
        } count;
        RpClumpForAllAtomics(
            clump,
            [](RpAtomic *atomic, void *data) {
                auto *c = static_cast<Count *>(data);
                const RpGeometry *geometry = RpAtomicGetGeometry(atomic);
                c->atomics++;
                c->materials += RpGeometryGetNumMaterials(geometry);
                c->meshes += geometry->mesh ? geometry->mesh->numMeshes : 0;
                return atomic;
            },
            &count);
        EXPECT_EQ(count.atomics, 1);
        EXPECT_EQ(count.materials, row.materials);
        // Meshes are counted as well as materials because the meshes are what gets drawn. A
        // material that no triangle uses would raise the first count and not the second.
        EXPECT_EQ(count.meshes, row.materials);
        RpClumpDestroy(clump);
    }
    // This test counts draws and does not judge the images, so the textures asked for are dropped
    // unchecked.
    s_Asks.clear();
}

// A player's figure is one material whose kit picture (the front shirt's,
// full and low detail) holds each kit part's colour in a cell: every triangle
// reads one place (its three corners' coordinates alike, so no filtering
// reaches past the cell), each part's place is the middle of its cell, and
// the four texels a filter mixes there are that part's colour in every kit.
TEST_F(DemoArchiveTest, KitPartsReadTheirColoursFromTheirCellsOfTheKitPicture)
{
    for (const char *figure : {"plbodyA", "plbodyB"}) {
        SCOPED_TRACE(figure);
        RpClump *clump = Read<RpClump>(std::string("CHARS\\") + figure + ".dff", rwID_CLUMP, RpClumpStreamRead);
        ASSERT_NE(clump, nullptr);
        RpAtomic *atomic = nullptr;
        // The lambda stores each atomic and returns it, so the walk goes on and the last one is
        // kept. These figures have a single atomic, which the budget test checks.
        RpClumpForAllAtomics(
            clump, [](RpAtomic *a, void *data) { return *static_cast<RpAtomic **>(data) = a; }, &atomic);
        ASSERT_NE(atomic, nullptr);
        const RpGeometry *g = RpAtomicGetGeometry(atomic);
        ASSERT_EQ(RpGeometryGetNumMaterials(g), 1);
        ASSERT_NE(RpMaterialGetTexture(RpGeometryGetMaterial(g, 0)), nullptr);
        EXPECT_STREQ(RwTextureGetName(RpMaterialGetTexture(RpGeometryGetMaterial(g, 0))), "FSHIRT1");
        // Texture coordinate sets are numbered from 1 in this call, so 1 is the first set.
        const RwTexCoords *uv = RpGeometryGetVertexTexCoords(g, 1);
        ASSERT_NE(uv, nullptr);
        std::set<int> parts;
        for (int t = 0; t < RpGeometryGetNumTriangles(g); t++) {
            const RwUInt16 *v = RpGeometryGetTriangles(g)[t].vertIndex;
            // The floats are compared exactly on purpose: the corners must carry the very same
            // coordinates, not merely close ones.
            EXPECT_TRUE(uv[v[0]].u == uv[v[1]].u && uv[v[0]].v == uv[v[1]].v && uv[v[0]].u == uv[v[2]].u &&
                        uv[v[0]].v == uv[v[2]].v)
                << "triangle " << t;
            int part = -1;
            // Looking at the first corner is enough, as the three were just checked to be alike.
            // The match is exact too, so the file must hold the very values DemoKitPartUv returns.
            for (int p = 0; p < 9; p++)
                if (DemoKitPartUv(p).u == uv[v[0]].u && DemoKitPartUv(p).v == uv[v[0]].v)
                    part = p;
            EXPECT_GE(part, 0) << "triangle " << t << " reads no part's place";
            parts.insert(part);
        }
        // A set counts each part once however many triangles use it, so nine means every part
        // appears on the figure. A triangle that matched no part adds -1 and spoils the count.
        EXPECT_EQ(parts.size(), 9u);
        RpClumpDestroy(clump);
    }
    for (int kit = 0; kit < 8; kit++)
        for (const char *detail : {"PLOW", "PHIGH"}) {
            const std::string name = std::string("TEXTURES\\") + detail + "\\FSHIRT" + std::to_string(kit + 1) + ".bmp";
            SCOPED_TRACE(name);
            const std::vector<uint8_t> &bmp = DemoCharacterFile(name);
            // A 54-byte header and 16 x 16 pixels of three bytes make 822. A row is 48 bytes,
            // already a multiple of four, so it has no padding. The texel arithmetic below depends
            // on this exact size, hence the fatal assertion.
            ASSERT_EQ(bmp.size(), 54u + 16 * 16 * 3);
            // Rows bottom up, blue, green, red.
            auto texel = [&bmp](int x, int y) {
                // Row 0 of the picture is the last one stored: texel (0, 0) is at 54 + (15 * 16 +
                // 0) * 3 = 774.
                const uint8_t *p = bmp.data() + 54 + ((15 - y) * 16 + x) * 3;
                return RwRGBA{p[2], p[1], p[0], 255};
            };
            for (int part = 0; part < 9; part++) {
                const RwRGBA want = DemoPlayerKitColour(kit, part);
                // Finds the upper left of the four texels around the part's place. Texel centres
                // lie at halves, so a u of 0.25 gives 4 - 0.5 = 3.5, cut to 3, and the filter
                // mixes columns 3 and 4.
                const int x = (int)(DemoKitPartUv(part).u * 16.0f - 0.5f), y = (int)(DemoKitPartUv(part).v * 16.0f - 0.5f);
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++) {
                        const RwRGBA got = texel(x + dx, y + dy);
                        EXPECT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
                            << "part " << part << " at " << x + dx << ", " << y + dy;
                    }
            }
        }
    s_Asks.clear();
}

// The officials' figures read their textures from the arena's folder: every arena folder, singles
// and doubles, holds them. The shadow is untextured.
TEST_F(DemoArchiveTest, OfficialsFindTheirTexturesInEveryArenaFolder)
{
    // Each court has two folders, its own name and the same name with .DBL, besides the two fixed
    // ones.
    std::vector<std::string> folders = {kDemoArenaFolder, kDemoArenaDoublesFolder};
    for (const CDemoCourt &court : DemoCourts()) {
        folders.push_back("ARENAS\\" + court.m_Name);
        folders.push_back("ARENAS\\" + court.m_Name + ".DBL");
    }
    for (const std::string &folder : folders)
        for (const char *figure : {"umpire", "umpire_low", "LJ", "LJhigh", "bb"}) {
            SCOPED_TRACE(folder + " " + figure);
            // The figure files are the same each time and only the path changes, so every figure
            // is read afresh for every folder.
            SetImagePath(folder);
            s_Asks.clear();
            RpClump *clump = Read<RpClump>(std::string("CHARS\\") + figure + ".dff", rwID_CLUMP, RpClumpStreamRead);
            ASSERT_NE(clump, nullptr);
            ExpectAsksFound(folder);
            RpClumpDestroy(clump);
        }
    SetImagePath(kDemoArenaFolder);
    RpClump *shadow = Read<RpClump>("CHARS\\shadow.dff", rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(shadow, nullptr);
    // The last ExpectAsksFound emptied the list, so anything in it now would have been asked for
    // by the shadow.
    EXPECT_TRUE(s_Asks.empty());
    RpClumpDestroy(shadow);
}

// Compares each model as read from the archive with the description it was made from. Triangles
// are summed over the whole clump, so the order in which atomics come back does not matter.
TEST_F(DemoArchiveTest, ModelsReadBackWithTheirAtomicsTrianglesAndTextures)
{
    for (const CDemoModel &model : DemoModels()) {
        SCOPED_TRACE(model.m_Name);
        SetImagePath(model.m_ImageFolder);
        RpClump *clump = Read<RpClump>(model.m_Name, rwID_CLUMP, RpClumpStreamRead);
        ASSERT_NE(clump, nullptr);
        // The count must match before the totals mean anything, so a mismatch ends the test.
        ASSERT_EQ(RpClumpGetNumAtomics(clump), (RwInt32)model.m_Atomics.size());
        std::vector<RpAtomic *> atomics;
        RpClumpForAllAtomics(
            clump,
            [](RpAtomic *atomic, void *data) {
                static_cast<std::vector<RpAtomic *> *>(data)->push_back(atomic);
                return atomic;
            },
            &atomics);
        size_t triangles = 0, expected = 0;
        bool textured = false;
        for (RpAtomic *atomic : atomics) {
            RpGeometry *geometry = RpAtomicGetGeometry(atomic);
            ASSERT_NE(geometry, nullptr);
            EXPECT_NE(RpGeometryGetPreLightColors(geometry), nullptr);
            triangles += (size_t)RpGeometryGetNumTriangles(geometry);
        }
        // The description also tells whether any material names a texture. ExpectAsksFound fails
        // on an empty list, so it may only be called for models that have one.
        for (const CDemoMesh &mesh : model.m_Atomics) {
            expected += mesh.m_Triangles.size();
            for (const CDemoMaterial &material : mesh.m_Materials)
                textured = textured || !material.m_Texture.empty();
        }
        EXPECT_EQ(triangles, expected);
        if (textured)
            ExpectAsksFound(model.m_ImageFolder);
        s_Asks.clear();
        RpClumpDestroy(clump);
    }
}

// These images are looked up by name and not through a model, so the test calls FindImage directly
// and s_Asks is not involved.
TEST_F(DemoArchiveTest, TexturesTheGameLooksUpByNameAreFoundWithTheirMasks)
{
    struct Lookup {
        const char *folder;
        std::string name, mask;
        RwInt32 minSize;       // the smaller side at least
        // Checked both ways: false requires every pixel to be opaque. NetTop has a mask file and
        // is still expected to come out fully opaque.
        bool masked;           // the mask leaves some pixels see-through
    };
    std::vector<Lookup> lookups = {
        {"textures", "scuff2.bmp", "scuff2.bmp", 8, true},
        {"textures", "lf", "", 128, true},
        {"textures", "camflash", "", 8, true},
        {"textures", "pows", "", 64, true},
        {"textures", "bsplat", "bsplat", 8, true},
        {"textures", "Net_midNEW1a", "", 8, false},
        {"textures", "NetTop", "NetTop_o", 8, false},
        {"textures", "NetTop2", "NetTop2_o", 8, false},
        {kDemoArenaFolder, "SC_DIGI", "", 8, false},
        {kDemoArenaFolder, "SPEEDBA", "", 8, false},
        {kDemoArenaFolder, "SPEEDBB", "", 8, false},
        {kDemoArenaFolder, "SPEEDBC", "", 8, false},
        {kDemoArenaFolder, "crowd_fidget", "", 64, true},
        {kDemoArenaFolder, "crowd_clap", "", 64, true},
        {kDemoArenaFolder, "crowd_cheer", "", 64, true},
        {kDemoArenaFolder, "flagpole.bmp", "", 8, false},
    };
    // Both ends are included, giving speed0 to speed9. The nets below run from 1 to 5 with their
    // masks named like netnew1o, and the OT_ boards from 1 to 4.
    for (int i = 0; i <= 9; i++)
        lookups.push_back({"textures", "speed" + std::to_string(i), "", 8, false});
    for (int i = 1; i <= 5; i++)
        lookups.push_back({"textures", "netnew" + std::to_string(i), "netnew" + std::to_string(i) + "o", 8, true});
    for (int i = 1; i <= 4; i++)
        lookups.push_back({kDemoArenaFolder, "OT_" + std::to_string(i), "", 8, false});
    for (const Lookup &lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        SetImagePath(lookup.folder);
        const FoundImage image = FindImage(lookup.name, lookup.mask);
        ASSERT_TRUE(image.found);
        // The see-through flag is only worked out for 32-bit images, so the last check in this
        // loop depends on this depth.
        EXPECT_EQ(image.depth, 32);
        EXPECT_TRUE(PowerOfTwo(image.width) && PowerOfTwo(image.height));
        EXPECT_LE(std::max(image.width, image.height), 256);
        EXPECT_GE(std::min(image.width, image.height), lookup.minSize);
        EXPECT_EQ(image.someAlphaBelowOpaque, lookup.masked);
    }
}

// Matches the line model against the court's lines in both directions: every vertex must land on a
// corner of some line, and every corner must be reached by some vertex.
TEST_F(DemoArchiveTest, PaintedLinesFallOnTheWorldsLinesOnceTheLoaderHasShiftedThem)
{
    RpClump *clump = Read<RpClump>(std::string(kDemoArenaFolder) + "\\LINES.DFF", rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(clump, nullptr);
    RpAtomic *atomic = nullptr;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *a, void *data) {
            *static_cast<RpAtomic **>(data) = a;
            // Returning null ends the walk, so the first atomic is the one kept.
            return (RpAtomic *)nullptr;
        },
        &atomic);
    ASSERT_NE(atomic, nullptr);
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    const RwV3d *verts = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    std::vector<std::pair<float, float>> corners;  // the world's line corners (x, z)
    for (const CDemoLine &line : DemoCourtLines())
        for (float x : {line.m_X0, line.m_X1})
            for (float z : {line.m_Z0, line.m_Z1})
                corners.push_back({x, z});
    std::vector<bool> reached(corners.size(), false);
    for (RwInt32 i = 0; i < RpGeometryGetNumVertices(geometry); i++) {
        RwV3d v = verts[i];
        // Only vertices stored with z from -7 to -6 are moved: one at -6.5 gets the shift, one at
        // -7.5 stays put. The file therefore holds these vertices away from their final place, and
        // comparing them unshifted would fail.
        if (v.z >= -7.0f && v.z <= -6.0f)
            v.z += demo_court::kLinesShift;  // as the arena loader moves them
        EXPECT_NEAR(v.y, 0.0f, 0.01f);
        bool onCorner = false;
        // The loop does not stop at a match. Lines that meet can share a corner, which is then
        // listed more than once, and each copy has to be marked as reached.
        for (size_t c = 0; c < corners.size(); c++)
            if (std::fabs(corners[c].first - v.x) < 1e-4f && std::fabs(corners[c].second - v.z) < 1e-4f)
                onCorner = reached[c] = true;
        EXPECT_TRUE(onCorner) << v.x << ", " << v.z;
    }
    // The vertex checks alone would pass if a whole line were absent from the model; a corner left
    // unreached shows that.
    EXPECT_EQ(std::count(reached.begin(), reached.end(), false), 0);
    RpClumpDestroy(clump);
}

} // namespace
