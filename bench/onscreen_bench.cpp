// The overlay's cost per frame: 2,000 glyphs of mixed fonts printed through
// PrintText (40 lines of 50 glyphs over seven fonts, one batch per font as the
// fonts' atlases change), and 500 plain textured quads (one full batch), each
// between Begin and End into the fake device's Im2D recorder, which copies
// every draw's vertices and indices as a driver would. The goal: both well
// under a millisecond, a small part of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include "FontLayouts.h"
#include "Onscreen.h"
#include "quiet_engine.h"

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

Scene *MakeScene()
{
    static Scene *scene = [] () -> Scene * {
        if (!ostelin::test::StartQuietEngine())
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
        if (!RwCameraBeginUpdate(made->camera))
            return nullptr;
        made->onscreen = std::make_unique<COnscreen>();
        made->onscreen->LoadFonts();
        return made;
    }();
    return scene;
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
    std::vector<std::string> lines;
    for (int i = 0; i < 40; i++)
    {
        std::string line;
        for (int c = 0; c < 50; c++)
            line += (char)('A' + (i + c) % 26);
        lines.push_back(line);
    }
    COnscreen &onscreen = *scene->onscreen;
    auto &device = ostelin::test::FakeDevice::Get();
    for (auto _ : state)
    {
        device.im2DDraws.clear();
        device.recordCalls.clear();
        device.renderStateSets.clear();
        onscreen.Begin();
        for (int i = 0; i < 40; i++)
            onscreen.PrintText(fonts[i / 6], 4.0f, 10.0f * (float)(i % 40), lines[(size_t)i].c_str(), 255, 255, 255,
                               255, false);
        onscreen.End();
        benchmark::DoNotOptimize(device.im2DDraws.data());
    }
    state.counters["glyphs"] = 2000;
    state.counters["draws"] = (double)device.im2DDraws.size();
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
    auto &device = ostelin::test::FakeDevice::Get();
    for (auto _ : state)
    {
        device.im2DDraws.clear();
        device.recordCalls.clear();
        device.renderStateSets.clear();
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
        benchmark::DoNotOptimize(device.im2DDraws.data());
    }
    state.counters["quads"] = 500;
    state.counters["draws"] = (double)device.im2DDraws.size();
}
BENCHMARK(PlainQuads)->Unit(benchmark::kMicrosecond);

} // namespace
