// Fuzz target: texture and image files read by name through the engine, on
// the Direct3D 8 driver over the stand-in's null device: RwTextureRead with
// the default read callback (mip levels and masks), RwImageRead and
// RwImageReadMaskedImage, RwRasterRead and RwRasterReadMaskedRaster.
//
// The input is three option bytes and then up to eight files separated by
// "#@!%": "tex", "texmask", "texm1" to "texm3" and "texmaskm1" to
// "texmaskm3", each stored in memory as BMP, PNG or TIFF (two bits of options
// bytes 1 and 2 per file). Option byte 0: bit 0 the minimal adapter profile,
// bit 1 mip-mapping, bit 2 automatic mip levels, bit 3 a mask name. Images
// that read must be well formed. A file left open or a stand-in object left
// alive is a finding.
#include "driver_fuzz.h"
#include "image_file_fuzz.h"

#include <string>

#include "rtbmp.h"
#include "rtpng.h"
#include "rttiff.h"

using namespace ostelin::fuzz;
using ostelin::test::MemoryFiles;

namespace
{

constexpr char kSeparator[] = "#@!%";
constexpr size_t kSeparatorLength = sizeof(kSeparator) - 1;
const char *const kNames[] = {"tex", "texmask", "texm1", "texm2", "texm3", "texmaskm1", "texmaskm2", "texmaskm3"};
const char *const kExtensions[] = {".bmp", ".png", ".tif", ".bmp"};

void Prepare()
{
    MemoryFiles::Get().Install();
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImageRegisterImageFormat("tif", RtTIFFImageRead, nullptr);
    RwTexDictionarySetCurrent(nullptr);
}

// Puts the files of the input after the option bytes into the memory table.
void PutFiles(const uint8_t *data, size_t size, unsigned formats)
{
    MemoryFiles &files = MemoryFiles::Get();
    files.files.clear();
    const std::string input(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    for (int i = 0; i < 8 && start <= input.size(); i++)
    {
        size_t end = input.find(kSeparator, start);
        if (end == std::string::npos)
            end = input.size();
        const std::string name = std::string(kNames[i]) + kExtensions[(formats >> (2 * i)) & 3];
        files.Put(name, std::vector<std::uint8_t>(input.begin() + static_cast<long>(start),
                                                  input.begin() + static_cast<long>(end)));
        start = end + kSeparatorLength;
    }
}

void CheckOpenFiles()
{
    if (MemoryFiles::Get().openHandles != 0)
        std::abort();
}

void ReadImages(const char *mask)
{
    if (RwImage *image = RwImageRead("tex"))
    {
        CheckImage(image);
        RwImageDestroy(image);
    }
    if (RwImage *image = RwImageReadMaskedImage("tex", mask))
    {
        CheckImage(image);
        RwImageDestroy(image);
    }
    CheckOpenFiles();
}

void ReadRasters(const char *mask)
{
    if (RwRaster *raster = RwRasterRead("tex"))
        RwRasterDestroy(raster);
    if (RwRaster *raster = RwRasterReadMaskedRaster("tex", mask))
        RwRasterDestroy(raster);
    CheckOpenFiles();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DriverEngine engine(Prepare);
    if (size < 3 || size > kMaxInput || !engine.Use(ProfileOf(data[0])))
        return 0;
    const uint8_t options = data[0];
    PutFiles(data + 3, size - 3, static_cast<unsigned>(data[1]) | static_cast<unsigned>(data[2]) << 8);
    const char *mask = (options & 8) ? "texmask" : nullptr;

    RwTextureSetMipmapping((options & 2) ? TRUE : FALSE);
    RwTextureSetAutoMipmapping((options & 4) ? TRUE : FALSE);
    if (RwTexture *texture = RwTextureRead("tex", mask))
        RwTextureDestroy(texture);
    CheckOpenFiles();
    RwTextureSetMipmapping(FALSE);
    RwTextureSetAutoMipmapping(FALSE);

    ReadImages(mask);
    ReadRasters(mask);
    engine.CheckNothingLeft();
    return 0;
}
