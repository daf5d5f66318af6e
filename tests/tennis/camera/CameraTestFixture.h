// The camera tests' fixture: the engine on the fake device with rasters that
// can be cut into sub-rasters, the spline plug-in attached, and a camera with
// recording hosts whose views 0 and 1 share a 640 x 448 main raster pair.
#pragma once

#include "Camera.h"
#include "FakeCameraHosts.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "rpspline.h"

#include <memory>

class CameraTest : public TraceCapture {
protected:
    static bool AttachSpline() { return RpSplinePluginAttach() != FALSE; }

    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachSpline));
        ostelin::test::FakeRasters::Get().Install();
        m_Camera = std::make_unique<CCamera>();
        m_Camera->SetHosts(&m_Game, &m_Court, &m_App);
    }
    void TearDown() override
    {
        DestroyViews();
        m_Camera.reset();
        ostelin::test::EngineShutdownForTest();
        TraceCapture::TearDown();
    }

    // The application's start: views 0 and 1 on the main rasters, 5 on its own, 2 to 4 split.
    void CreateViews()
    {
        m_Colour = RwRasterCreate(640, 448, 0, rwRASTERTYPECAMERA);
        m_Depth = RwRasterCreate(640, 448, 0, rwRASTERTYPEZBUFFER);
        ASSERT_NE(m_Colour, nullptr);
        ASSERT_NE(m_Depth, nullptr);
        ASSERT_TRUE(m_Camera->Create(m_Colour, m_Depth, 0));
        ASSERT_TRUE(m_Camera->Create(m_Colour, m_Depth, 1));
        ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 5));
        m_Camera->Initialise2View();
        m_Camera->SetCurrentView(0);
    }
    void DestroyViews()
    {
        if (!m_Camera)
            return;
        m_Camera->DestroyCameraDefs();
        m_Camera->Destroy2View();
        for (int view : {0, 1, 5})
            m_Camera->Destroy(view);
        m_Camera->DestroyScoreboardCamera();
        m_Camera->DestroyFrontAndBackBufferTextureRasters();
        RwRasterDestroy(m_Colour);
        RwRasterDestroy(m_Depth);
        m_Colour = m_Depth = nullptr;
    }

    FakeCameraGame m_Game;
    FakeCameraCourt m_Court;
    FakeCameraApp m_App;
    std::unique_ptr<CCamera> m_Camera;
    RwRaster *m_Colour = nullptr;
    RwRaster *m_Depth = nullptr;
};
