// The fuzz corpora of the driver's readers, made by the engine's own writers:
// native texture bodies of every raster form, DDS files, and BMP and PNG
// texture files with mip levels and masks. Each seed starts with the option
// byte of its fuzz target (bit 0 the minimal profile, bit 1 conversion; for
// texture files three bytes) and must read on the profile it names, so the
// corpora start on the readers' paths, not their refusals. A disabled case
// writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rwd3d8 --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include "d3d8_raster_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "d3d8device.h"
#include "d3d8nativetex.h"
#include "memory_files.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "../../src/plcore/stream_test_util.h"

namespace ostelin::test
{
namespace
{

// Builds sample inputs in three groups, replays each through the reader it is meant for, and can
// save them to disk. A seed carries all that a replay needs: the target picks the reader and the
// output folder, and the leading bytes pick the profile and the reader's switches. The native and
// texture-file builders start the engine, write through it and shut it down again, while the DDS
// builder only assembles bytes. The replay then restarts the engine per profile, so a builder must
// not leave it running.
struct Seed
{
    std::string target, name;
    std::vector<RwUInt8> bytes;  // the option bytes, then the input
};

// A DXT raster made as the readers make one.
RwRaster *DXTRaster(RwInt32 side, D3DFORMAT fourCC, RwInt32 levels)
{
    // Created without pixels because the compressed texture is attached by hand below. The mipmap
    // flag is set only for more than one level, so the raster's format agrees with the texture's
    // level count.
    RwRaster *raster = RwRasterCreate(side, side, 16, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE | rwRASTERFORMAT4444 |
                                                          (levels > 1 ? rwRASTERFORMATMIPMAP : 0));
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    IDirect3DTexture8 *texture = nullptr;
    _RwD3DDevice->CreateTexture(side, side, levels, 0, fourCC, D3DPOOL_MANAGED, &texture);
    ext->texture = texture;
    ext->dxtFormat = fourCC;
    ext->alpha = 1;
    // With a texture attached, the flag that marks a raster without pixels no longer holds, so it
    // is taken off again.
    raster->cFlags = static_cast<RwUInt8>(raster->cFlags & ~rwRASTERDONTALLOCATE);
    return raster;
}

// Every level of every face filled with a pattern, and the palette of a palettised raster.
void Fill(RwRaster *raster)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    for (RwInt32 face = 0; face < (ext->cube ? 6 : 1); face++)
    {
        // Locks act on the selected face, so the face must be chosen before its levels are locked.
        if (ext->cube)
            _rwD3D8CubeRasterSelectFace(raster, face);
        for (RwInt32 level = 0; level < RwRasterGetNumLevels(raster); level++)
        {
            RwUInt8 *pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
            D3DSURFACE_DESC desc{};
            if (ext->cube)
                _rwD3D8RasterExtCubeTexture(ext)->GetLevelDesc(level, &desc);
            else
                _rwD3D8RasterExtTexture(ext)->GetLevelDesc(level, &desc);
            // Size is the level's byte count, so one flat loop serves both compressed blocks and
            // plain pixels. Level and face shift the pattern, which makes mixed-up levels or faces
            // show: byte 2 is 19 on level 0 of face 0, 50 on level 1, and 227 on level 1 of face
            // 3. Larger sums wrap to a byte, and a null lock skips the loop.
            for (UINT i = 0; pixels && i < desc.Size; i++)
                pixels[i] = static_cast<RwUInt8>(5 + 7 * i + 31 * level + 59 * face);
            RwRasterUnlock(raster);
        }
    }
    // The loop ends on face 5; going back to face 0 gives the writer a cube raster with its first
    // face selected.
    if (ext->cube)
        _rwD3D8CubeRasterSelectFace(raster, 0);
    if (RwRasterGetFormat(raster) & rwRASTERFORMATPAL8)
    {
        RwUInt8 *palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
        // 1024 bytes are 256 entries of four bytes each. The values wrap, so byte 86 (258) becomes
        // 2.
        for (int i = 0; palette && i < 1024; i++)
            palette[i] = static_cast<RwUInt8>(i * 3);
        RwRasterUnlockPalette(raster);
    }
}

// A DDS file: header fields as named, then dataBytes of pattern.
std::vector<RwUInt8> DDS(RwUInt32 flags, RwUInt32 side, RwUInt32 mips, RwUInt32 pfFlags, RwUInt32 fourCC,
                         RwUInt32 bits, RwUInt32 caps1, RwUInt32 caps2, size_t dataBytes)
{
    // The size is the 4-byte magic plus the 124-byte header. Fields not put below stay zero.
    std::vector<RwUInt8> d(128, 0);
    auto put = [&](size_t at, RwUInt32 v) {
        // Stores the low byte first, as DDS needs: 0x20534444 becomes 44 44 53 20, which reads
        // "DDS ".
        for (int i = 0; i < 4; i++)
            d[at + i] = static_cast<RwUInt8>(v >> (8 * i));
    };
    put(0, 0x20534444), put(4, 124), put(8, flags), put(12, side), put(16, side), put(28, mips), put(76, 32);
    put(80, pfFlags), put(84, fourCC), put(88, bits), put(108, caps1), put(112, caps2);
    // Channel masks apply only to uncompressed RGB (0x40), and the alpha mask only when the alpha
    // bit (1) is set too. Compressed formats are described by their fourCC alone.
    if (pfFlags & 0x40)
        put(92, 0x00FF0000), put(96, 0x0000FF00), put(100, 0x000000FF), put(104, (pfFlags & 1) ? 0xFF000000 : 0);
    // The length is not checked against the header, so the caller must pass the exact size of all
    // levels and faces.
    for (size_t i = 0; i < dataBytes; i++)
        d.push_back(static_cast<RwUInt8>(i * 37 + 11));
    return d;
}

class DriverSeedsTest : public D3D8RasterFixture
{
  protected:
    // Native bodies as the writer gives them, made on the full profile.
    std::vector<Seed> NativeSeeds()
    {
        StartOn(D3D8TEST_PROFILE_FULL);
        RwRaster *cube = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE | rwRASTERFORMAT8888);
        _rwD3D8CubeRasterCreate(cube, D3DFMT_A8R8G8B8, 1);
        // Option 0 means the full profile, 1 the minimal one without conversion, and 3 the minimal
        // one with conversion. Only flat565 is replayed on the minimal profile unconverted;
        // big1555 is replayed only with conversion, and the cube only on the full profile. An
        // option added here must be one the form really reads with, or the replay test fails.
        const struct
        {
            const char *name;
            RwRaster *raster;
            std::vector<RwUInt8> options;
        } forms[] = {
            {"mip8888", RwRasterCreate(16, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP),
             {0, 3}},
            {"flat565", RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT565), {0, 1}},
            {"pal8", RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATPAL8), {0, 3}},
            {"big1555", RwRasterCreate(512, 4, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT1555), {3}},
            {"dxt1alpha", DXTRaster(8, D3DFMT_DXT1, 2), {0, 3}},
            {"dxt3", DXTRaster(8, D3DFMT_DXT3, 1), {0, 3}},
            {"dxt5", DXTRaster(16, D3DFMT_DXT5, 3), {0, 3}},
            {"cube", cube, {0}},
        };
        std::vector<Seed> seeds;
        for (const auto &form : forms)
        {
            EXPECT_NE(form.raster, nullptr) << form.name;
            // A form that could not be made has already failed the test; skipping it still lets
            // the other forms give their seeds.
            if (!form.raster)
                continue;
            Fill(form.raster);
            RwTexture *texture = RwTextureCreate(form.raster);
            RwTextureSetName(texture, form.name);
            RwTextureSetFilterMode(texture, rwFILTERLINEARMIPLINEAR);
            MemoryWriter writer;
            EXPECT_TRUE(_rwD3D8NativeTextureWrite(writer.stream, texture, 0)) << form.name;
            const std::vector<RwUInt8> body = writer.Finish();
            // The body is written once and shared, so seeds such as dxt3_0 and dxt3_3 differ only
            // in their first byte.
            for (RwUInt8 option : form.options)
            {
                Seed seed{"native_texture", std::string(form.name) + "_" + std::to_string(option), {option}};
                seed.bytes.insert(seed.bytes.end(), body.begin(), body.end());
                seeds.push_back(seed);
            }
            // Destroys the raster along with the texture, so this has to come after the body is
            // written.
            RwTextureDestroy(texture);
        }
        Shutdown();
        return seeds;
    }

    static std::vector<Seed> DDSSeeds()
    {
        const RwUInt32 base = 0x1 | 0x2 | 0x4 | 0x1000;
        // The data sizes follow the formats. DXT1 takes 8 bytes per 4 x 4 block, so dxt1_mips
        // needs 32 for its 8 x 8 level and a whole block each for 4 x 4, 2 x 2 and 1 x 1, 56 in
        // all. DXT3 and DXT5 take 16 per block. In the cube, 0xFE00 marks a cube map with all six
        // faces, one block each.
        const struct
        {
            const char *name;
            std::vector<RwUInt8> file;
            std::vector<RwUInt8> options;
        } files[] = {
            {"dxt1_mips", DDS(base | 0x20000, 8, 4, 0x4, D3DFMT_DXT1, 0, 0x401008, 0, 32 + 8 + 8 + 8), {0, 1}},
            {"dxt3", DDS(base, 4, 0, 0x4, D3DFMT_DXT3, 0, 0x1000, 0, 16), {0, 1}},
            {"dxt5", DDS(base, 8, 0, 0x4, D3DFMT_DXT5, 0, 0x1000, 0, 64), {0, 1}},
            {"rgba8888", DDS(base, 4, 0, 0x41, 0, 32, 0x1000, 0, 64), {0, 1}},
            {"cube_dxt1", DDS(base, 4, 0, 0x4, D3DFMT_DXT1, 0, 0x1008, 0xFE00, 6 * 8), {0}},
        };
        std::vector<Seed> seeds;
        for (const auto &file : files)
            for (RwUInt8 option : file.options)
            {
                Seed seed{"dds_file", std::string(file.name) + "_" + std::to_string(option), {option}};
                seed.bytes.insert(seed.bytes.end(), file.file.begin(), file.file.end());
                seeds.push_back(seed);
            }
        return seeds;
    }

    // Texture files joined with the fuzz target's separator behind its three option bytes.
    std::vector<Seed> TextureFileSeeds()
    {
        StartOn(D3D8TEST_PROFILE_FULL);
        MemoryFiles::Get().Install();
        auto image = [](int side, int depth, bool png) {
            RwImage *made = RwImageCreate(side, side, depth);
            RwImageAllocatePixels(made);
            for (RwInt32 i = 0; i < made->stride * side; i++)
                made->cpPixels[i] = static_cast<RwUInt8>(i * 13);
            // The depth test comes first, so the shift is never done with 32, and only palettised
            // images have their palette filled.
            for (RwInt32 i = 0; depth != 32 && i < (1 << depth); i++)
                made->palette[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(255 - i), 40, 255};
            png ? RtPNGImageWrite(made, "seed") : RtBMPImageWrite(made, "seed");
            RwImageDestroy(made);
            // Returns a copy, so the next image can be written under the same name without
            // changing this one.
            return MemoryFiles::Get().files["seed"];
        };
        // Files are matched to names by position, so the empty second entry keeps the mask's place
        // and lets the 4 x 4 image land on texm1. In the options, 2 turns on mipmapping, 4
        // automatic mipmapping and 8 the mask. The formats value 0x5 is binary 0101, which makes
        // the first two files PNG.
        const struct
        {
            const char *name;
            RwUInt8 options;
            RwUInt16 formats;  // two bits per file: 0 BMP, 1 PNG
            std::vector<std::vector<RwUInt8>> files;
        } inputs[] = {
            {"bmp", 0, 0, {image(8, 32, false)}},
            {"png_masked", 8, 0x5, {image(8, 32, true), image(8, 8, true)}},
            {"png_mips", 2, 0x5555, {image(8, 32, true), {}, image(4, 32, true), image(2, 32, true), image(1, 32, true)}},
            {"bmp_mips_minimal", 1 | 2, 0, {image(8, 32, false), {}, image(4, 32, false), image(2, 32, false),
                                            image(1, 32, false)}},
            {"bmp_masked_minimal", 1 | 8, 0, {image(16, 32, false), image(16, 8, false)}},
            {"png_auto_mips", 2 | 4, 1, {image(32, 8, true)}},
        };
        std::vector<Seed> seeds;
        for (const auto &input : inputs)
        {
            Seed seed{"texture_files", input.name,
                      {input.options, static_cast<RwUInt8>(input.formats), static_cast<RwUInt8>(input.formats >> 8)}};
            for (size_t i = 0; i < input.files.size(); i++)
            {
                // The separator goes between files only, so an empty file shows as two separators
                // in a row. Reads splits at each match, so no file may contain these four bytes
                // itself.
                if (i)
                    seed.bytes.insert(seed.bytes.end(), {'#', '@', '!', '%'});
                seed.bytes.insert(seed.bytes.end(), input.files[i].begin(), input.files[i].end());
            }
            seeds.push_back(seed);
        }
        Shutdown();
        return seeds;
    }

    // Starts on the profile bit 0 of the option byte names, unless already on it.
    void StartFor(RwUInt8 option, int *current)
    {
        // The caller starts with -1, which matches neither profile, so the first seed always
        // brings the engine up.
        if (*current == (option & 1))
            return;
        Shutdown();
        StartOn((option & 1) ? D3D8TEST_PROFILE_MINIMAL : D3D8TEST_PROFILE_FULL);
        MemoryFiles::Get().Install();
        // Registered after each start, because RwTextureRead needs a reader for the file's
        // extension.
        RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
        RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
        // Every texture-file seed loads under the name "tex". Without a current dictionary, a
        // texture of that name cannot be found there in place of the seed's files.
        RwTexDictionarySetCurrent(nullptr);
        *current = option & 1;
    }

    // Whether the seed reads as its fuzz target reads it.
    static bool Reads(const Seed &seed)
    {
        const RwUInt8 option = seed.bytes[0];
        std::vector<RwUInt8> input(seed.bytes.begin() + 1, seed.bytes.end());
        if (seed.target == "native_texture")
        {
            // Conversion is a global switch, so it is set for this read and turned off again
            // before the next seed.
            _rwD3D8TexDictionaryEnableRasterFormatConversion((option & 2) ? TRUE : FALSE);
            MemoryReader reader(input);
            RwTexture *texture = nullptr;
            const bool read = _rwD3D8NativeTextureRead(reader.stream, &texture, 0) && texture;
            _rwD3D8TexDictionaryEnableRasterFormatConversion(FALSE);
            if (texture)
                RwTextureDestroy(texture);
            return read;
        }
        if (seed.target == "dds_file")
        {
            MemoryReader reader(input);
            RwRaster *raster = RwD3D8RasterStreamReadDDS(reader.stream);
            if (!raster)
                return false;
            RwRasterDestroy(raster);
            return true;
        }
        // Texture files: the first file is "tex", the second "texmask", then "texm1" and on.
        const char *names[] = {"tex", "texmask", "texm1", "texm2", "texm3", "texmaskm1"};
        // Joins the low and high bytes in the order TextureFileSeeds stored them.
        const RwUInt16 formats = static_cast<RwUInt16>(seed.bytes[1] | seed.bytes[2] << 8);
        const std::string all(seed.bytes.begin() + 3, seed.bytes.end());
        // Drops the files of the seed before, whose mip levels or mask could otherwise be picked
        // up by this one.
        MemoryFiles::Get().files.clear();
        size_t start = 0;
        // Allowing start to equal the size keeps an empty last file. After the last piece, start
        // lies past the end and the loop stops; pieces beyond the sixth name are ignored.
        for (int i = 0; i < 6 && start <= all.size(); i++)
        {
            size_t end = all.find("#@!%", start);
            end = end == std::string::npos ? all.size() : end;
            MemoryFiles::Get().Put(std::string(names[i]) + (((formats >> (2 * i)) & 3) ? ".png" : ".bmp"),
                                   std::vector<std::uint8_t>(all.begin() + static_cast<long>(start),
                                                             all.begin() + static_cast<long>(end)));
            start = end + 4;
        }
        RwTextureSetMipmapping((option & 2) ? TRUE : FALSE);
        RwTextureSetAutoMipmapping((option & 4) ? TRUE : FALSE);
        RwTexture *texture = RwTextureRead("tex", (option & 8) ? "texmask" : nullptr);
        RwTextureSetMipmapping(FALSE);
        RwTextureSetAutoMipmapping(FALSE);
        if (!texture)
            return false;
        RwTextureDestroy(texture);
        return true;
    }

    std::vector<Seed> AllSeeds()
    {
        // Each builder shuts the engine down before the next one starts it, so the seeds come back
        // with no engine running.
        std::vector<Seed> seeds = NativeSeeds();
        for (std::vector<Seed> more : {DDSSeeds(), TextureFileSeeds()})
            seeds.insert(seeds.end(), more.begin(), more.end());
        return seeds;
    }
};

TEST_F(DriverSeedsTest, EverySeedReadsOnItsProfile)
{
    std::vector<Seed> seeds = AllSeeds();
    int current = -1;
    // Going through the seeds by profile means one engine start for each profile, not one at every
    // change between neighbouring seeds.
    for (int profile : {0, 1})
        for (const Seed &seed : seeds)
        {
            if ((seed.bytes[0] & 1) != profile)
                continue;
            SCOPED_TRACE(seed.target + "/" + seed.name);
            StartFor(seed.bytes[0], &current);
            EXPECT_TRUE(Reads(seed));
        }
}

TEST_F(DriverSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    // Stops the case before any seed is made or any folder created.
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    for (const Seed &seed : AllSeeds())
    {
        const std::filesystem::path folder = std::filesystem::path(root) / seed.target;
        std::filesystem::create_directories(folder);
        // Binary mode keeps newline bytes in the seeds from being translated. A file of the same
        // name is replaced.
        std::ofstream out(folder / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
    }
}

} // namespace
} // namespace ostelin::test
