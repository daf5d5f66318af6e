// Direct3D 8 rasters: format correction on both adapter profiles, creation by
// type (format, depth, alpha, refusals), zero-size and storage-less rasters,
// the counters and the video-memory list, the shared depth surface, a device
// reset releasing and rebuilding what lives in video memory, palette numbers,
// camera-texture fallbacks, cube rasters, mip-level counts, and destruction
// unbinding every stage that holds the raster.
#include "d3d8_raster_fixture.h"

#include "d3d8fmtcheck.h"
#include "d3d8reset.h"

namespace ostelin::test
{
namespace
{

class D3D8RasterTest : public D3D8RasterFixture
{
  protected:
    static _rwD3D8RasterCounters Counters() { return _rwD3D8RasterGetCounters(); }
};

constexpr RwInt32 T = rwRASTERTYPETEXTURE;
constexpr RwInt32 N = rwRASTERTYPENORMAL;
constexpr RwInt32 Z = rwRASTERTYPEZBUFFER;
constexpr RwInt32 C = rwRASTERTYPECAMERA;
constexpr RwInt32 CT = rwRASTERTYPECAMERATEXTURE;
constexpr RwInt32 P8 = rwRASTERFORMATPAL8;
constexpr RwInt32 P4 = rwRASTERFORMATPAL4;

struct CorrectionCase
{
    RwInt32 type;
    RwInt32 requested; // format word
    RwInt32 full;      // answer on the full adapter (32-bit desktop, 32-bit depth buffer, palettes)
    RwInt32 minimal;   // answer on the minimal one (16-bit desktop and depth, no palettes, no 32-bit)
    bool error;        // E_RW_INVRASTERFORMAT on both
};

const CorrectionCase kCorrections[] = {
    {T, 0, 0x0500, 0x0300, false},
    {N, 0, 0x0500, 0x0300, false},
    {T, P8, P8 | 0x0500, 0x0300, false},
    {T, P8 | 0x0600, P8 | 0x0600, 0x0200, false},
    {T, P8 | 0x0500, P8 | 0x0500, 0x0300, false},
    {T, P4 | 0x0600, P8 | 0x0600, 0x0200, false},
    {T, P4, P8 | 0x0500, 0x0300, false},
    {T, 0x0500, 0x0500, 0x0300, false},
    {T, 0x0600, 0x0600, 0x0200, false},
    {T, 0x0300, 0x0300, 0x0300, false},
    {T, 0x0400, 0x0400, 0x0200, false},
    {T, 0x0100, 0x0100, 0x0100, false},
    {T, 0x0A00, 0x0A00, 0x0A00, false},
    {T, rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP | 0x0600, 0x9600, 0x9200, false},
    {Z, 0, 0x0900, 0x0700, false},
    {Z, 0x0700, 0x0700, 0x0700, true},
    {C, 0, 0x0600, 0x0200, false},
    {C, 0x0200, 0x0200, 0x0200, true},
    {CT, 0, 0x0600, 0x0200, false},
    {CT, 0x0500, 0x0500, 0x0200, false},
    {CT, 0x0300, 0x0500, 0x0200, false},
    {CT, 0x0200, 0x0600, 0x0200, false},
    {CT, 0x0A00, 0x0600, 0x0A00, false},
    {CT, rwRASTERFORMATMIPMAP | 0x0100, rwRASTERFORMATMIPMAP | 0x0500, rwRASTERFORMATMIPMAP | 0x0200, false},
    {3, 0x0500, 0x0500, 0x0500, true},
};

class D3D8CorrectionTest : public D3D8RasterFixture, public ::testing::WithParamInterface<D3D8TestProfile>
{
};

// Format correction gives the format creation accepts, and a texture of every corrected format
// can be made.
TEST_P(D3D8CorrectionTest, CorrectedFormatsByTypeAndDevice)
{
    const bool full = GetParam() == D3D8TEST_PROFILE_FULL;
    StartOn(GetParam());
    for (const CorrectionCase &c : kCorrections)
    {
        DebugRecorder::Get().Clear();
        const RwInt32 expected = full ? c.full : c.minimal;
        const RwInt32 got = _rwD3D8FindCorrectRasterFormat(static_cast<RwRasterType>(c.type), c.type | c.requested);
        EXPECT_EQ(expected, got) << std::hex << "type " << c.type << " format 0x" << c.requested;
        EXPECT_EQ(c.error, HasError("E_RW_INVRASTERFORMAT : Unrecognized raster format"))
            << std::hex << "type " << c.type << " format 0x" << c.requested;
        if ((c.type == T || c.type == N) && !c.error)
        {
            ScopedRaster raster(8, 8, c.type | got);
            EXPECT_NE(nullptr, raster.raster) << std::hex << "format 0x" << got;
            if (raster.raster)
            {
                EXPECT_EQ(got, RwRasterGetFormat(raster)) << std::hex << "format 0x" << got;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, D3D8CorrectionTest,
                         ::testing::Values(D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL),
                         [](const ::testing::TestParamInfo<D3D8TestProfile> &info) {
                             return info.param == D3D8TEST_PROFILE_FULL ? "Full" : "Minimal";
                         });

TEST_F(D3D8RasterTest, LuminanceWithoutL8FallsBackToTrueColour)
{
    StartOn(D3D8TEST_PROFILE_FULL,
            [](D3D8TestAdapter &a) { D3D8TestAllowFormat(a, D3DRTYPE_TEXTURE, D3DFMT_L8, 0, false); });
    EXPECT_EQ(0x0600, _rwD3D8FindCorrectRasterFormat(rwRASTERTYPETEXTURE, rwRASTERFORMATLUM8));
    // Creation itself does not correct: the luminance texture is refused.
    EXPECT_EQ(nullptr, RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE | rwRASTERFORMATLUM8));
}

struct CreationCase
{
    D3D8TestProfile profile;
    RwInt32 flags;
    bool created;
    RwInt32 format; // format word when created
    RwInt32 depth;
    RwUInt8 alpha;
    const char *error; // the error text when refused with one
};

const CreationCase kCreations[] = {
    {D3D8TEST_PROFILE_FULL, N, true, 0x0500, 32, 1, nullptr},
    {D3D8TEST_PROFILE_FULL, T | 0x0200, true, 0x0200, 16, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, T | 0x0100, true, 0x0100, 16, 1, nullptr},
    {D3D8TEST_PROFILE_FULL, T | 0x0400, true, 0x0400, 8, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, T | P8, true, P8 | 0x0500, 8, 1, nullptr},
    {D3D8TEST_PROFILE_FULL, T | P8 | 0x0600, true, P8 | 0x0600, 8, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, T | rwRASTERFORMATMIPMAP | 0x0600, true, rwRASTERFORMATMIPMAP | 0x0600, 32, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, T | P4 | 0x0500, false, 0, 0, 0, "E_RW_INVRASTERFORMAT : Unrecognized raster format"},
    {D3D8TEST_PROFILE_FULL, T | P4, false, 0, 0, 0, "E_RW_INVRASTERFORMAT : Unrecognized raster format"},
    {D3D8TEST_PROFILE_FULL, T | rwRASTERFORMAT32, false, 0, 0, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, T | P8 | 0x0200, false, 0, 0, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, Z, true, 0x0900, 32, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, Z | 0x0700, false, 0, 0, 0, "E_RW_INVRASTERFORMAT : Unrecognized raster format"},
    {D3D8TEST_PROFILE_FULL, C, true, 0x0600, 32, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, C | 0x0500, false, 0, 0, 0, "E_RW_INVRASTERFORMAT : Unrecognized raster format"},
    {D3D8TEST_PROFILE_FULL, CT, true, 0x0600, 32, 0, nullptr},
    {D3D8TEST_PROFILE_FULL, CT | 0x0500, true, 0x0500, 32, 1, nullptr},
    {D3D8TEST_PROFILE_FULL, CT | 0x0300, false, 0, 0, 0, "E_RW_INVRASTERFORMAT : Unrecognized raster format"},
    {D3D8TEST_PROFILE_FULL, CT | P8 | 0x0600, false, 0, 0, 0,
     "E_RW_DEVICEERROR : Device specific error: rwRASTERTYPECAMERATEXTURE can not be palletized."},
    {D3D8TEST_PROFILE_FULL, 3, false, 0, 0, 0, "E_RW_INVRASTERFORMAT : Unrecognized raster format"},
    {D3D8TEST_PROFILE_MINIMAL, N, true, 0x0300, 16, 1, nullptr},
    {D3D8TEST_PROFILE_MINIMAL, T | P8, false, 0, 0, 0, nullptr},
    {D3D8TEST_PROFILE_MINIMAL, T | P8 | 0x0600, false, 0, 0, 0, nullptr},
    {D3D8TEST_PROFILE_MINIMAL, T | 0x0500, false, 0, 0, 0, nullptr},
    {D3D8TEST_PROFILE_MINIMAL, Z, true, 0x0700, 16, 0, nullptr},
    {D3D8TEST_PROFILE_MINIMAL, C, true, 0x0200, 16, 0, nullptr},
    {D3D8TEST_PROFILE_MINIMAL, CT, true, 0x0200, 16, 0, nullptr},
};

TEST_F(D3D8RasterTest, CreationByTypeAndFormat)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        StartOn(profile);
        for (const CreationCase &c : kCreations)
        {
            if (c.profile != profile)
                continue;
            DebugRecorder::Get().Clear();
            ScopedRaster raster(64, 32, c.flags);
            EXPECT_EQ(c.created, raster.raster != nullptr) << std::hex << "flags 0x" << c.flags;
            if (raster.raster)
            {
                EXPECT_EQ(c.format, RwRasterGetFormat(raster)) << std::hex << "flags 0x" << c.flags;
                EXPECT_EQ(c.depth, raster->depth) << std::hex << "flags 0x" << c.flags;
                EXPECT_EQ(c.alpha, raster.ext()->alpha) << std::hex << "flags 0x" << c.flags;
                EXPECT_EQ((c.format & P8) != 0, raster.ext()->palette != nullptr) << std::hex << c.flags;
                EXPECT_EQ(255, raster.ext()->lockedMipLevel);
            }
            else
            {
                EXPECT_EQ(c.error ? 1u : 0u, DebugRecorder::Get().Count(rwDEBUGERROR)) << std::hex << c.flags;
                if (c.error)
                {
                    EXPECT_TRUE(HasError(c.error)) << std::hex << "flags 0x" << c.flags;
                }
            }
        }
        Shutdown();
    }
}

// Counted and listed by type; everything back to zero when destroyed.
TEST_F(D3D8RasterTest, CountersAndTheVideoMemoryList)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    {
        ScopedRaster normal(16, 16, N);
        ScopedRaster texture(16, 16, T);
        ScopedRaster palettised(16, 16, T | P8);
        ScopedRaster cameraTexture(16, 16, CT);
        ScopedRaster camera(16, 16, C);
        ScopedRaster zBuffer(16, 16, Z);
        ScopedRaster zeroCamera(0, 0, C);
        ScopedRaster zeroTexture(0, 8, T);
        ScopedRaster storageless(16, 16, T | rwRASTERDONTALLOCATE);
        const _rwD3D8RasterCounters c = Counters();
        EXPECT_EQ(1, c.normal);
        EXPECT_EQ(2, c.texture);
        EXPECT_EQ(1, c.cameraTexture);
        EXPECT_EQ(2, c.camera);
        EXPECT_EQ(1, c.zBuffer);
        // Cameras, the depth raster, the camera texture and the palettised texture.
        EXPECT_EQ(5, c.videoMemory);
        EXPECT_EQ(5, Counters().videoMemory);

        // A zero-size raster owns nothing: exactly the don't-allocate flag.
        EXPECT_EQ(rwRASTERDONTALLOCATE, zeroTexture->cFlags);
        EXPECT_EQ(nullptr, zeroTexture.ext()->texture);
        EXPECT_EQ(rwRASTERDONTALLOCATE, zeroCamera->cFlags);
        EXPECT_EQ(nullptr, storageless.ext()->texture);
    }
    const _rwD3D8RasterCounters c = Counters();
    EXPECT_EQ(0, c.normal + c.texture + c.cameraTexture + c.camera + c.zBuffer + c.videoMemory);
    RwEngineStop();
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
}

// A sub-raster takes its parent's type, and the camera count follows it: a camera texture made a
// window on the screen (the game's front-buffer texture) is a camera raster until destroyed, and
// a camera raster made a window on a camera texture is one no longer. Either way the engine
// closes with every counter at zero and no assertion.
TEST_F(D3D8RasterTest, SubRastersMoveInAndOutOfTheCameraCount)
{
    struct Case
    {
        const char *name;
        RwInt32 subType;
        RwInt32 parentType;
        RwInt32 camerasWhileAlive; // the parent and the sub-raster
        RwInt32 listedWhileAlive;
    };
    const Case cases[] = {
        {"camera texture on the screen", CT, C, 2, 2},
        {"camera on the screen", C, C, 2, 2},
        {"camera on a camera texture", C, CT, 0, 1},
        {"depth on depth", Z, Z, 0, 1},
    };
    StartOn(D3D8TEST_PROFILE_FULL);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            ScopedRaster parent(64, 32, c.parentType);
            ScopedRaster sub(0, 0, c.subType | rwRASTERDONTALLOCATE);
            ASSERT_NE(nullptr, parent.raster);
            ASSERT_NE(nullptr, sub.raster);
            RwRect rect{8, 8, 16, 16};
            ASSERT_EQ(sub.raster, RwRasterSubRaster(sub, parent, &rect));
            EXPECT_EQ(c.camerasWhileAlive, Counters().camera);
            EXPECT_EQ(c.listedWhileAlive, Counters().videoMemory);
        }
        const _rwD3D8RasterCounters after = Counters();
        EXPECT_EQ(0, after.camera);
        EXPECT_EQ(0, after.videoMemory);
    }
    RwEngineStop();
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
}

TEST_F(D3D8RasterTest, CameraRasterMustFitTheWindow)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    EXPECT_EQ(nullptr, RwRasterCreate(641, 480, 0, C));
    EXPECT_TRUE(HasError("E_RW_DEVICEERROR : Device specific error: Camera raster is too big."));
    ScopedRaster unallocated(641, 480, C | rwRASTERDONTALLOCATE);
    ASSERT_NE(nullptr, unallocated.raster);
    EXPECT_EQ(641, unallocated->savedWidth);
    EXPECT_EQ(32, unallocated->depth);
}

// A depth raster of the window's size stands for the device's own depth surface, which neither
// its destruction nor a reset releases.
TEST_F(D3D8RasterTest, SharedDepthSurfaceIsNeverReleased)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster own(320, 240, Z);
    IDirect3DSurface8 *device = _RwD3D8DepthStencilSurface;
    auto references = [device] {
        const ULONG count = device->AddRef();
        device->Release();
        return count;
    };
    const ULONG before = references();
    {
        ScopedRaster shared(640, 480, Z);
        ASSERT_NE(nullptr, shared.raster);
        EXPECT_EQ(device, shared.ext()->texture);
        EXPECT_NE(nullptr, own.ext()->texture);
        EXPECT_NE(device, own.ext()->texture);

        _rxD3D8VideoMemoryRasterListRelease();
        EXPECT_EQ(device, shared.ext()->texture);
        EXPECT_EQ(nullptr, own.ext()->texture);
        EXPECT_TRUE(_rxD3D8VideoMemoryRasterListRestore());
        EXPECT_EQ(_RwD3D8DepthStencilSurface, shared.ext()->texture);
        EXPECT_NE(nullptr, own.ext()->texture);
    }
    EXPECT_EQ(before, references());
}

// Around a reset: default-pool objects go (the stand-in refuses a reset while one lives) and come
// back; palettes are sent again.
TEST_F(D3D8RasterTest, ResetReleasesAndRestoresVideoMemoryRasters)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster cameraTexture(64, 64, CT);
    ScopedRaster zBuffer(64, 64, Z);
    ScopedRaster palettised(16, 16, T | P8);
    ScopedRaster texture(16, 16, T);
    ASSERT_NE(nullptr, palettised.raster);
    IUnknown *managed = texture.ext()->texture;
    const int defaultPool = D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT);

    Record();
    ASSERT_TRUE(D3D8DeviceReset());
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "NumVideoMemoryRasters: 3"));
    EXPECT_NE(nullptr, cameraTexture.ext()->texture);
    EXPECT_NE(nullptr, zBuffer.ext()->texture);
    EXPECT_EQ(managed, texture.ext()->texture);
    EXPECT_EQ(defaultPool, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));
    const std::vector<D3D8TestCall> palettes = D3D8TestCallsOf(D3D8CALL_SETPALETTEENTRIES);
    ASSERT_EQ(1u, palettes.size());
    EXPECT_EQ(static_cast<DWORD>(palettised.ext()->palette->globalindex), palettes[0].a[0]);

    // A camera texture that cannot come back leaves the walk FALSE but every raster visited.
    _rxD3D8VideoMemoryRasterListRelease();
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 1); // the depth surface is made first
    EXPECT_FALSE(_rxD3D8VideoMemoryRasterListRestore());
    EXPECT_EQ(nullptr, cameraTexture.ext()->texture);
    EXPECT_NE(nullptr, zBuffer.ext()->texture);
    _rxD3D8VideoMemoryRasterListRelease();
    EXPECT_TRUE(_rxD3D8VideoMemoryRasterListRestore());
    EXPECT_NE(nullptr, cameraTexture.ext()->texture);
}

TEST_F(D3D8RasterTest, PaletteNumbersAreRecycled)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    std::vector<RwRaster *> rasters;
    for (int i = 0; i < 600; i++)
        rasters.push_back(RwRasterCreate(1, 1, 0, T | P8));
    for (int i = 0; i < 600; i++)
    {
        ASSERT_NE(nullptr, rasters[i]);
        EXPECT_EQ(i, RASTEREXTFROMRASTER(rasters[i])->palette->globalindex);
    }
    // Freed numbers are handed out again, last freed first; the stack grows past 512 entries.
    for (auto it = rasters.rbegin(); it != rasters.rend(); ++it)
        RwRasterDestroy(*it);
    for (int i = 0; i < 600; i++)
    {
        rasters[i] = RwRasterCreate(1, 1, 0, T | P8);
        ASSERT_NE(nullptr, rasters[i]);
        EXPECT_EQ(i, RASTEREXTFROMRASTER(rasters[i])->palette->globalindex);
    }
    ScopedRaster fresh(1, 1, T | P8);
    EXPECT_EQ(600, fresh.ext()->palette->globalindex);
    for (auto it = rasters.rbegin(); it != rasters.rend(); ++it)
        RwRasterDestroy(*it);

    // A texture that cannot be made gives its number back.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, E_OUTOFMEMORY);
    EXPECT_EQ(nullptr, RwRasterCreate(1, 1, 0, T | P8));
    EXPECT_TRUE(HasError("E_RW_DEVICEERROR : Device specific error: Failed to create texture."));
    ScopedRaster again(1, 1, T | P8);
    EXPECT_EQ(0, again.ext()->palette->globalindex);
    EXPECT_EQ(2, Counters().texture);
}

TEST_F(D3D8RasterTest, CameraTextureFallbacks)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    Record();
    // Out of video memory once: the managed resources are discarded and the creation retried.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
    {
        ScopedRaster retried(32, 32, CT);
        EXPECT_NE(nullptr, retried.raster);
    }
    // Twice: refused.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 0, 2);
    EXPECT_EQ(nullptr, RwRasterCreate(32, 32, 0, CT));
    EXPECT_TRUE(HasError("E_RW_DEVICEERROR : Device specific error: Out of video memory. Failed to create raster."));
    // Another failure: a plain texture of the display format, which the back buffer draws for.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, E_FAIL);
    ScopedRaster plain(32, 32, CT | 0x0500);
    ASSERT_NE(nullptr, plain.raster);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGMESSAGE,
        "Device doesn't support camera textures, using normal textures. Backbuffer will be used for rendering"));
    EXPECT_EQ(0x0600, RwRasterGetFormat(plain));
    D3DSURFACE_DESC desc{};
    _rwD3D8RasterExtTexture(plain.ext())->GetLevelDesc(0, &desc);
    EXPECT_EQ(0u, desc.Usage & D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(0, Counters().normal + Counters().texture);
}

TEST_F(D3D8RasterTest, CubeRasters)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    {
    ScopedRaster cube(64, 64, T | rwRASTERDONTALLOCATE | rwRASTERFORMATMIPMAP | 0x0500);
    ASSERT_NE(nullptr, cube.raster);
    ASSERT_TRUE(_rwD3D8CubeRasterCreate(cube, D3DFMT_A8R8G8B8, 4));
    EXPECT_TRUE(_rwD3D8RasterIsCubeRaster(cube));
    EXPECT_EQ(0, cube->cFlags & rwRASTERDONTALLOCATE);
    EXPECT_EQ(4, RwRasterGetNumLevels(cube));
    _rwD3D8CubeRasterSelectFace(cube, 3);
    EXPECT_EQ(3, cube.ext()->face);
    _rwD3D8CubeRasterSelectFace(cube, 6);
    EXPECT_TRUE(HasAssert("face < 6"));
    EXPECT_EQ(3, cube.ext()->face);
    EXPECT_EQ(0, Counters().texture); // cube textures are never counted
    }
    Shutdown();

    // The minimal adapter has no cube textures and no cube mip-mapping.
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    ScopedRaster none(64, 64, T | rwRASTERDONTALLOCATE);
    EXPECT_FALSE(_rwD3D8CubeRasterCreate(none, D3DFMT_R5G6B5, 3));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Cube texture mip-mapping not supported"));
    EXPECT_TRUE(_rwD3D8RasterIsCubeRaster(none));
    EXPECT_EQ(nullptr, none.ext()->texture);
    EXPECT_FALSE(_rwD3D8CheckValidTextureFormat(D3DFMT_DXT1));
}

// Compressed textures are made without storage and given their texture by their reader: the
// full adapter holds DXT textures and cube maps, the minimal one refuses both; neither kind is
// counted, and both are released with their raster.
TEST_F(D3D8RasterTest, CompressedTexturesOnBothAdapters)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        const bool full = profile == D3D8TEST_PROFILE_FULL;
        StartOn(profile);
        {
            EXPECT_EQ(full, _rwD3D8CheckValidTextureFormat(D3DFMT_DXT1) == TRUE);
            ScopedRaster compressed(64, 64, T | rwRASTERDONTALLOCATE | rwRASTERFORMAT565);
            ASSERT_NE(nullptr, compressed.raster);
            IDirect3DTexture8 *texture = nullptr;
            const HRESULT hr = _RwD3DDevice->CreateTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture);
            EXPECT_EQ(full, SUCCEEDED(hr));
            if (texture)
            {
                compressed.ext()->texture = texture;
                compressed.ext()->dxtFormat = D3DFMT_DXT1;
                compressed->cFlags = static_cast<RwUInt8>(compressed->cFlags & ~rwRASTERDONTALLOCATE);
            }
            ScopedRaster cube(32, 32, T | rwRASTERDONTALLOCATE | rwRASTERFORMAT565);
            EXPECT_EQ(full, _rwD3D8CubeRasterCreate(cube, D3DFMT_DXT5, 1) == TRUE);
            EXPECT_EQ(0, Counters().texture);
        }
        Shutdown();
        EXPECT_EQ(0, D3D8TestLiveObjects()) << "released with their rasters";
    }
}

TEST_F(D3D8RasterTest, MipLevelCounts)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    const struct
    {
        RwInt32 width, height, flags, levels;
    } cases[] = {
        {256, 64, T | rwRASTERDONTALLOCATE, 9},
        {0, 0, T, 0},
        {256, 256, T | rwRASTERFORMATMIPMAP, 9},
        {256, 256, T, 1},
        {64, 64, Z, 1},
        {64, 64, C, 1},
    };
    for (const auto &c : cases)
    {
        ScopedRaster raster(c.width, c.height, c.flags);
        ASSERT_NE(nullptr, raster.raster);
        RwInt32 levels = -1;
        EXPECT_TRUE(_rwD3D8RasterGetMipLevels(&levels, raster, 0));
        EXPECT_EQ(c.levels, levels) << c.width << "x" << c.height << std::hex << " 0x" << c.flags;
    }
}

// Raster records come from a free list: a destroyed raster must leave no stage, so that a new
// raster at the same address is bound for real.
TEST_F(D3D8RasterTest, DestroyUnbindsEveryStage)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    RwRaster *first = RwRasterCreate(16, 16, 0, T);
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(_rwD3D8RWSetRasterStage(first, 0));
    ASSERT_TRUE(_rwD3D8RWSetRasterStage(first, 3));
    RwRasterDestroy(first);
    for (RwUInt32 stage = 0; stage < MAX_TEXTURE_STAGES; stage++)
        EXPECT_EQ(nullptr, _rwD3D8RWGetRasterStage(stage)) << stage;

    ScopedRaster second(16, 16, T);
    ASSERT_NE(nullptr, second.raster);
    Record();
    ASSERT_TRUE(_rwD3D8RWSetRasterStage(second, 3));
    EXPECT_EQ(std::vector<const void *>{second.ext()->texture}, Bindings(3));
    _rwD3D8RWSetRasterStage(nullptr, 3);
}

} // namespace
} // namespace ostelin::test
