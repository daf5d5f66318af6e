// Test fixture for the overlay: the engine on the fake device with memory
// rasters and the recording Im3D table, a camera in its update (render states
// need one), a host with a 640 x 448 window, the trace captured, and a fresh
// COnscreen per test. Draws are read back from the fake device's record.
#pragma once

#include "FakeOnscreenHost.h"
#include "Onscreen.h"
#include "ScreenCamera.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_conversions.h"
#include "fake_im3d.h"
#include "fake_rasters.h"

#include <memory>
#include <vector>

class OnscreenTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        SetTraceVerbosity(16);
        ostelin::test::FakeIm3D::Get().Install();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode));
        ostelin::test::FakeRasters::Get().Install();
        ostelin::test::FakeConversions::Get().Install();
        BeginScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        if (HasFatalFailure())
            return;
        m_Onscreen = std::make_unique<COnscreen>();
        Device().renderStateSets.clear();
    }
    void TearDown() override
    {
        m_Onscreen.reset();
        for (RwTexture *texture : m_Textures)
            RwTextureDestroy(texture);
        EndScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        ostelin::test::EngineShutdownForTest();
        ostelin::test::FakeIm3D::Get().Remove();
        TraceCapture::TearDown();
    }

    static ostelin::test::FakeDevice &Device() { return ostelin::test::FakeDevice::Get(); }
    static std::vector<ostelin::test::Im2DDraw> &Draws() { return Device().im2DDraws; }

    // A texture of a 32-bit raster of this size, destroyed after the test.
    RwTexture *MakeTexture(int width, int height, int depth = 32, RwInt32 format = 0)
    {
        RwRaster *raster = RwRasterCreate(width, height, depth, rwRASTERTYPETEXTURE | format);
        RwTexture *texture = raster != nullptr ? RwTextureCreate(raster) : nullptr;
        if (texture != nullptr)
            m_Textures.push_back(texture);
        return texture;
    }

    FakeOnscreenHost m_Host;
    std::unique_ptr<COnscreen> m_Onscreen;
    RwFrame *m_Frame = nullptr;
    RwCamera *m_Camera = nullptr;
    RwRaster *m_CameraRaster = nullptr;
    std::vector<RwTexture *> m_Textures;
};
