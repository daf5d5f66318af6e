// The material-effects tests' fixture: the engine on the fake device in both
// allocation modes with the world and material effects attached (the device
// halves are the recording stand-ins), rasters with pixel storage and pixel
// conversions, and a current texture dictionary. Tear-down checks that no
// block, raster or pipeline is left. Helpers make textures and move material
// extensions through memory streams.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "fake_conversions.h"
#include "fake_matfx_platform.h"
#include "fake_rasters.h"
#include "fake_world_platform.h"
#include "matfxpriv.h"
#include "../../src/plcore/stream_test_util.h"

namespace ostelin::test
{

class MatFXTest : public EngineModeTest
{
  protected:
    void SetUp() override;
    void TearDown() override;
    EnginePluginHook BeforeOpen() const override;

    // A texture of a 32-bit raster of the pixels (RGBA, row by row; opaque grey when empty),
    // named name, added to the current dictionary (which keeps the creating reference)
    // unless loose, when the caller owns it.
    RwTexture *Texture(const char *name, RwInt32 width = 2, RwInt32 height = 2,
                       const std::vector<RwRGBA> &pixels = {}, RwInt32 format = 0, bool loose = false);
    // The pixels of a texture's raster, level 0.
    static std::vector<RwRGBA> Pixels(const RwTexture *texture);

    // The material's effects payload as written (empty when the size callback gives 0).
    static std::vector<RwUInt8> WritePayload(const RpMaterial *material);
    // Reads a payload into the material; the reader's result.
    static bool ReadPayload(RpMaterial *material, std::vector<RwUInt8> bytes);

    static RwInt32 TakeError();
    static bool Asserted(const char *text) { return DebugRecorder::Get().Has(rwDEBUGASSERT, text); }

    RwTexDictionary *dict = nullptr;
};

} // namespace ostelin::test
