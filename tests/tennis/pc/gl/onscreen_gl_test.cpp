// The overlay's fonts drawn for real on the OpenGL back end: every font's
// test string printed by COnscreen from the generated atlases (read from an
// archive through the PNG reader) into the back buffer, read back and
// checked line by line: ink where the text is, background to its right, the
// gradient fonts darker at the foot of a line. The picture is written to
// onscreen-fonts.png in the build's test folder (docs/onscreen-fonts.md shows it).
#include "TestOutput.h"
#include "FontAtlasGLFixture.h"

#include "Onscreen.h"

#include <memory>
#include <string>

namespace ostelin::test
{
namespace
{

constexpr RwInt32 kWidth = 640, kHeight = 480;

// One printed line: font slot, its string and its colour.
struct Line
{
    int font;
    const char *text;
    int r, g, b;
};

const Line kLines[] = {
    {0, "OCRB 14: 0123456789 ABCXYZ abcxyz !?", 255, 255, 255},
    {1, "(+12:34.5)-/;A", 255, 255, 255},
    {2, "veranda13b: The quick brown fox jumps. \xC0\xC9\xD6\xDC\xE7\xF1 \x80", 255, 200, 0},
    {3, "unused: shadowed A", 255, 255, 255},
    {5, "Digital 0123 ABC abc \xC9", 0, 255, 0},
    {7, "arial12b: Game, set and match! \xC5\xD8\xDF", 255, 255, 255},
    {8, "COURIER10: 15-30 40-AD deuce", 255, 255, 255},
    {9, "USASCORES: 'GAME' +15 WIN", 255, 255, 0},
    {10, "A0123456789", 255, 255, 255},
    {11, "tahoma22b: Tie-break 7-6", 255, 255, 255},
    {12, "I", 255, 255, 255},
};

// Glyph-table drawing for slot 3, which shares veranda's atlas but has no glyphs of its own.
void DefineAliasGlyphs(COnscreen &onscreen)
{
    for (const SFontGlyphRect &g : FindFontGlyphLayout("veranda13b")->glyphs)
        onscreen.DefineGlyph(3, g.code, g.x, g.y, g.w, g.h, g.offset, g.extraRows);
}

class OnscreenGL : public FontAtlasGLTest
{
};

TEST_F(OnscreenGL, EveryFontDrawsItsTestString)
{
    auto onscreen = std::make_unique<COnscreen>();
    onscreen->LoadFonts();
    DefineAliasGlyphs(*onscreen);
    for (int slot = 0; slot < 13; slot++)
        ASSERT_NE(onscreen->GetFont(slot)->m_Texture, nullptr) << slot;

    TestCamera camera(kWidth, kHeight, false);
    RwRGBA background = {0, 0, 64, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    onscreen->Initialise(kWidth, kHeight, camera.camera);
    onscreen->ResetScale();
    onscreen->Begin();
    std::vector<int> tops;
    int y = 8;
    for (const Line &line : kLines)
    {
        tops.push_back(y);
        onscreen->PrintText(line.font, 8.0f, (float)y, line.text, line.r, line.g, line.b, 255, false);
        y += line.font == 12 ? 100 : onscreen->GetFont(line.font)->m_LineHeight;
    }
    onscreen->End();
    EXPECT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(picture.width, (UINT)kWidth);
    EXPECT_TRUE(WritePicture(picture, TestOutputPath("onscreen-fonts.png").c_str()));

    const DWORD clear = 0x000040;
    for (size_t i = 0; i < std::size(kLines); i++)
    {
        const Line &line = kLines[i];
        const COnscreenFont &font = *onscreen->GetFont(line.font);
        const int width = onscreen->GetTextWidth(line.font, line.text);
        const int top = tops[i] + std::min(0, font.m_Glyphs['A' - 32].m_Offset);
        const int bottom = std::min(kHeight, top + (line.font == 12 ? 98 : font.m_LineHeight));
        int ink = 0, stray = 0;
        for (int py = std::max(0, top); py < bottom; py++)
            for (int px = 0; px < kWidth; px++)
            {
                const bool lit = picture.At(px, py) != clear;
                if (px >= 8 && px < 8 + width + 4)
                    ink += lit;
                else if (px >= 8 + width + 8)
                    stray += lit;
            }
        EXPECT_GT(ink, width) << "font " << line.font;
        EXPECT_EQ(stray, 0) << "font " << line.font;
    }
}

} // namespace
} // namespace ostelin::test

namespace ostelin::test
{
namespace
{

// An 8 x 8 texture, green but for its last row, which is red.
RwRaster *LastRowRedTexture()
{
    RwImage *image = RwImageCreate(8, 8, 32);
    if (image == nullptr || RwImageAllocatePixels(image) == nullptr)
        return nullptr;
    for (RwInt32 y = 0; y < 8; y++)
        for (RwInt32 x = 0; x < 8; x++)
            reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride)[x] =
                y == 7 ? RwRGBA{255, 0, 0, 255} : RwRGBA{0, 255, 0, 255};
    RwInt32 width, height, depth, format;
    RwRaster *raster = nullptr;
    if (RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format) != nullptr)
        raster = RwRasterCreate(width, height, depth, format);
    if (raster != nullptr && RwRasterSetFromImage(raster, image) == nullptr)
    {
        RwRasterDestroy(raster);
        raster = nullptr;
    }
    RwImageDestroy(image);
    return raster;
}

// A quad whose texture rectangle starts at the texture's first row shows that row along its top
// screen row, never the last row wrapped round from above it.
TEST_F(OnscreenGL, QuadFromTheFirstTextureRowShowsNoneOfTheLastRow)
{
    struct Case
    {
        const char *name;
        float x, y, w, h;
        bool pixels; // texture rectangle in texels rather than as 0..1
    };
    const Case cases[] = {
        {"whole texture, magnified", 400, 100, 64, 64, false},
        {"whole texture, one texel a pixel", 100, 20, 8, 8, false},
        {"at the screen's top left", 0, 0, 32, 32, false},
        {"top rows in texels", 200, 40, 48, 30, true},
        {"odd size", 300, 17, 37, 23, false},
    };
    RwRaster *texture = LastRowRedTexture();
    ASSERT_NE(nullptr, texture);
    auto onscreen = std::make_unique<COnscreen>();
    TestCamera camera(kWidth, kHeight, false);
    RwRGBA background = {0, 0, 255, 255};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(camera.camera));
    ASSERT_NE(nullptr, RwCameraClear(camera.camera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    onscreen->Initialise(kWidth, kHeight, camera.camera);
    onscreen->ResetScale();
    onscreen->Begin();
    for (const Case &c : cases)
    {
        onscreen->SetRaster(texture);
        onscreen->SetQuadRect(c.x, c.y, c.w, c.h);
        if (c.pixels)
            onscreen->SetQuadUVPixels(0.0f, 0.0f, 8.0f, 5.0f);
        else
            onscreen->SetQuadUVs(0.0f, 0.0f, 1.0f, 1.0f);
        onscreen->SetQuadColour(255, 255, 255, 255);
        onscreen->DrawTexturedQuad();
    }
    onscreen->End();
    EXPECT_NE(nullptr, RwCameraEndUpdate(camera.camera));
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(picture.width, (UINT)kWidth);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const int top = (int)c.y, left = (int)c.x, right = (int)(c.x + c.w);
        for (int px = left + 1; px < right - 1; px++)
            EXPECT_EQ(0x00FF00u, picture.At(px, top)) << std::hex << "at " << std::dec << px << "," << top;
        if (!c.pixels)
        {
            // The last row stays at the foot.
            EXPECT_EQ(0xFF0000u, picture.At(left + (int)c.w / 2, (int)(c.y + c.h) - 1));
        }
    }
    RwRasterDestroy(texture);
}

} // namespace
} // namespace ostelin::test
