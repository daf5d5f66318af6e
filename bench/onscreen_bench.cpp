// The overlay's cost per frame: 2,000 glyphs of mixed fonts printed through
// PrintText (40 lines of 50 glyphs over seven fonts, one batch per font as the
// fonts' atlases change), and 500 plain textured quads (one full batch), each
// between Begin and End, drawn through the Direct3D 8 driver on the stand-in's
// null device (the game's own path: the driver's Im2D submission, vertex
// buffer locks and draw calls). One more frame of each is recorded and its
// triangles counted: two for every glyph or quad. The goal: both well under a
// millisecond, a small part of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include "FontLayouts.h"
#include "Onscreen.h"
#include "OnscreenFont.h"
#include "d3d8_testctl.h"
#include "rwcore.h"
#include "trace.h"
#include "win32.h"

#include <cstdlib>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The engine on the fake device, a camera in its update and the atlases in a dictionary.
struct Scene
{
    RwCamera *camera = nullptr;
    RwTexture *plain = nullptr;
    std::unique_ptr<COnscreen> onscreen;
};

void DropMessage(RwDebugType, const RwChar *) {}
void DropTrace(const char *) {}

Scene *MakeScene()
{
    static Scene *scene = [] () -> Scene * {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SetTraceDebugOutput(DropTrace);
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        static HWND window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0))
            return nullptr;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&window) || !RwEngineStart())
            return nullptr;
        auto *made = new Scene;
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        for (const SFontAtlasInfo &atlas : FontAtlases())
        {
            RwTexture *texture = RwTextureCreate(RwRasterCreate(atlas.width, atlas.height, 32, rwRASTERTYPETEXTURE));
            RwTextureSetName(texture, atlas.name);
            RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), texture);
        }
        made->plain = RwTextureCreate(RwRasterCreate(64, 64, 32, rwRASTERTYPETEXTURE));
        made->camera = RwCameraCreate();
        RwCameraSetFrame(made->camera, RwFrameCreate());
        RwCameraSetRaster(made->camera, RwRasterCreate(640, 448, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(made->camera, RwRasterCreate(640, 448, 0, rwRASTERTYPEZBUFFER));
        if (!RwCameraBeginUpdate(made->camera))
            return nullptr;
        made->onscreen = std::make_unique<COnscreen>();
        made->onscreen->LoadFonts();
        return made;
    }();
    return scene;
}

// The triangles one frame drew, recorded on the null device.
RwUInt32 TrianglesOf(const std::function<void()> &frame)
{
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    frame();
    D3D8TestRecord(false);
    RwUInt32 triangles = 0;
    for (const D3D8TestCall &call : D3D8TestCalls())
        if (call.kind == D3D8CALL_DRAWPRIMITIVE)
            triangles += call.a[2];
        else if (call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVE)
            triangles += call.a[4];
        else if (call.kind == D3D8CALL_DRAWPRIMITIVEUP)
            triangles += call.a[1];
        else if (call.kind == D3D8CALL_DRAWINDEXEDPRIMITIVEUP)
            triangles += call.a[3];
    D3D8TestClearCalls();
    return triangles;
}

void PrintGlyphs(benchmark::State &state)
{
    Scene *scene = MakeScene();
    if (scene == nullptr)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    const int fonts[] = {0, 2, 5, 7, 8, 9, 11};
    COnscreen &onscreen = *scene->onscreen;
    // Each line from the letters and digits its font has (some fonts have only a few), so that all
    // 2,000 glyphs are drawn; a font with a shadow draws each glyph twice.
    std::vector<std::string> lines;
    int quads = 0;
    for (int i = 0; i < 40; i++)
    {
        const COnscreenFont *font = onscreen.GetFont(fonts[i / 6]);
        std::string codes;
        for (const char *set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789"})
            for (const char *c = set; *c; c++)
                if (font && font->GetGlyph((unsigned char)*c) && font->GetGlyph((unsigned char)*c)->m_Width > 0)
                    codes += *c;
        if (codes.empty())
            return state.SkipWithError("a font without letters or digits");
        std::string line;
        for (int c = 0; c < 50; c++)
            line += codes[(size_t)(i + c) % codes.size()];
        lines.push_back(line);
        quads += 50 * (font->m_Shadow ? 2 : 1);
    }
    // At half their size the widest font's lines (830 units, 1.25 pixels a unit) fit the 640-pixel
    // screen, so every glyph is drawn, none clipped away.
    auto frame = [&] {
        onscreen.Begin();
        onscreen.SetTextScale(0.5f);
        for (int i = 0; i < 40; i++)
            onscreen.PrintText(fonts[i / 6], 4.0f, 10.0f * (float)(i % 40), lines[(size_t)i].c_str(), 255, 255, 255,
                               255, false);
        onscreen.End();
    };
    for (auto _ : state)
        frame();
    const RwUInt32 triangles = TrianglesOf(frame);
    if (triangles != 2u * (RwUInt32)quads)
        return state.SkipWithError(("the frame drew " + std::to_string(triangles) + " triangles, not " +
                                    std::to_string(2 * quads)).c_str());
    state.counters["glyphs"] = 2000;
    state.counters["quads"] = quads;
}
BENCHMARK(PrintGlyphs)->Unit(benchmark::kMicrosecond);

void PlainQuads(benchmark::State &state)
{
    Scene *scene = MakeScene();
    if (scene == nullptr)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    COnscreen &onscreen = *scene->onscreen;
    auto frame = [&] {
        onscreen.Begin();
        onscreen.SetTexture(scene->plain);
        for (int i = 0; i < 500; i++)
        {
            onscreen.SetQuadRect((float)(i % 25) * 24.0f, (float)(i / 25) * 20.0f, 20.0f, 16.0f);
            onscreen.SetQuadUVs(0.0f, 0.0f, 1.0f, 1.0f);
            onscreen.SetQuadColour(255, 255, 255, 255);
            onscreen.DrawTexturedQuad();
        }
        onscreen.End();
    };
    for (auto _ : state)
        frame();
    const RwUInt32 triangles = TrianglesOf(frame);
    if (triangles != 2 * 500)
        return state.SkipWithError(("the frame drew " + std::to_string(triangles) + " triangles, not 1000").c_str());
    state.counters["quads"] = 500;
}
BENCHMARK(PlainQuads)->Unit(benchmark::kMicrosecond);

} // namespace
