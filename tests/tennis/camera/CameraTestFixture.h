// The camera tests' fixture: the engine on the fake device with rasters that
// can be cut into sub-rasters, the spline plug-in attached, and a camera with
// recording hosts whose views 0 and 1 share a 640 x 448 main raster pair.
#pragma once

#include "Camera.h"
#include "FakeCameraHosts.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "CameraDemo.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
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
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        gc_TraceSettings.m_Verbosity = 0;
        m_Camera = std::make_unique<CCamera>();
        m_Camera->SetHosts(&m_Game, &m_Court, &m_App);
    }
    void TearDown() override
    {
        DestroyViews();
        m_Camera.reset();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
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

    // Puts the files into a fresh main archive.
    void LoadPak(PakContents files)
    {
        gc_DataPak.CloseArchive();
        ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", files).c_str()));
    }
    // An arena "ARENAS\TEST" with this CAMERA.INF and the demo spline files.
    void LoadArena(const std::string &text, PakContents extra = {})
    {
        extra.push_back({"ARENAS\\TEST\\CAMERA.INF", text});
        for (const auto &[name, bytes] : DemoCameraSplines())
            extra.push_back({"ARENAS\\TEST\\" + name, std::string(bytes.begin(), bytes.end())});
        LoadPak(extra);
    }
    // Reads the arena's CAMERA.INF; false when the load failed.
    bool ReadInf(const std::string &text, PakContents extra = {})
    {
        LoadArena(text, extra);
        return m_Camera->LoadCameraInf("ARENAS\\TEST\\CAMERA.INF");
    }
    int CountDefs() const
    {
        int count = 0;
        for (CCameraDef *def = m_Camera->GetFirstCameraDef(); def != nullptr; def = def->GetNext())
            count++;
        return count;
    }
    int CountLines(const std::string &text) const
    {
        int count = 0;
        for (const std::string &line : Lines())
            count += line.find(text) != std::string::npos;
        return count;
    }

    TempFolder m_Folder;
    FakeCameraGame m_Game;
    FakeCameraCourt m_Court;
    FakeCameraApp m_App;
    std::unique_ptr<CCamera> m_Camera;
    RwRaster *m_Colour = nullptr;
    RwRaster *m_Depth = nullptr;
};
