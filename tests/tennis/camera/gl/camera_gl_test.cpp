// The camera views drawn for real on the OpenGL back end: the split views as
// two pictures side by side inside their borders, and a court-sized quad
// drawn through view 0 from the demo file's MAIN1 broadcast camera and read
// back through view 1, which shares view 0's rasters.
#include "d3d8_gl_driver_fixture.h"

#include "Camera.h"
#include "CameraDemo.h"
#include "FakeCameraHosts.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "TempFolder.h"
#include "rpspline.h"

#include <memory>

namespace ostelin::test
{
namespace
{

// Drives CCamera views that share one colour and one depth raster on a real device, then reads the
// render surface back and checks its pixels. SetUp starts the engine, creates views 0 and 1 on
// those rasters and only then calls Initialise2View. A test selects a view, draws between
// BeginUpdate and EndUpdate, and finishes with an empty update of view 1 before ReadSurface.
// TearDown lets go of the camera before the rasters, and of the rasters before the engine.
constexpr RwInt32 kWidth = 640, kHeight = 480;
constexpr DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0x000000;

class CameraGL : public D3D8GLDriverTest
{
  protected:
    static bool AttachSpline() { return RpSplinePluginAttach() != FALSE; }

    void SetUp() override
    {
        D3D8GLDriverTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the engine would be opened on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Init());
        // RenderWare accepts plug-ins only between its initialisation and RwEngineOpen, so this
        // call has to stay between the two.
        ASSERT_TRUE(AttachSpline());
        ASSERT_TRUE(RwEngineOpen(&m_Window) && RwEngineStart());
        m_App.m_Width = kWidth;
        m_App.m_Height = kHeight;
        m_Camera = std::make_unique<CCamera>();
        m_Camera->SetHosts(&m_Game, &m_Court, &m_App);
        m_Colour = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPECAMERA);
        m_Depth = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPEZBUFFER);
        ASSERT_TRUE(m_Camera->Create(m_Colour, m_Depth, 0));
        ASSERT_TRUE(m_Camera->Create(m_Colour, m_Depth, 1));
        m_Camera->Initialise2View();
        // Clip planes go to the current view, so each view is selected first. The loop leaves view
        // 1 current, which is why the tests select a view before they draw.
        for (int view : {0, 1})
        {
            m_Camera->SetCurrentView(view);
            m_Camera->SetClipPlanes(0.75f, 200.0f);
        }
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, and then there may be no camera yet.
        if (m_Camera)
        {
            m_Camera->DestroyCameraDefs();
            m_Camera->Destroy2View();
            m_Camera->Destroy(0);
            m_Camera->Destroy(1);
            m_Camera.reset();
        }
        RwRasterDestroy(m_Colour);
        RwRasterDestroy(m_Depth);
        gc_DataPak.CloseArchive();
        PakRestoreEngineFileFunctions();
        D3D8GLDriverTest::TearDown();
    }
    void Fill(int view, int r, int g, int b)
    {
        // A failed ASSERT here leaves only Fill; the calling test carries on to its pixel checks.
        ASSERT_NE(m_Camera->SetCurrentView(view), -1);
        m_Camera->BeginUpdate(0);
        m_Camera->ClearToColour(r, g, b);
        m_Camera->EndUpdate();
    }

    TempFolder m_Folder;
    FakeCameraGame m_Game;
    FakeCameraCourt m_Court;
    FakeCameraApp m_App;
    // Declared after the three fakes whose addresses it is given, so it would be destroyed before
    // them even without the reset in TearDown.
    std::unique_ptr<CCamera> m_Camera;
    RwRaster *m_Colour = nullptr;
    RwRaster *m_Depth = nullptr;
};

TEST_F(CameraGL, SplitViewsShowTwoPicturesSideBySide)
{
    m_Camera->Resize2View();
    // Black goes over the whole picture first, giving the borders and the gap a known colour that
    // the two halves do not overwrite.
    Fill(0, 0, 0, 0);
    Fill(2, 255, 0, 0);
    Fill(3, 0, 255, 0);
    ASSERT_NE(m_Camera->SetCurrentView(1), -1);
    // This update must clear nothing, or the three fills would be lost before they are read.
    m_Camera->BeginUpdate(0);
    m_Camera->EndUpdate();
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(picture.width, (UINT)kWidth);

    struct Span
    {
        // The spans leave no hole in a row: 8 + 304 + 16 + 304 + 8 = 640 pixels.
        int from, to;  // x, inclusive
        DWORD colour;
    };
    // An 8-pixel border, the two halves and the 16-pixel gap between them.
    const Span spans[] = {{0, 7, kBlack}, {8, 311, kRed}, {312, 327, kBlack}, {328, 631, kGreen}, {632, 639, kBlack}};
    // Rows 8 and 471 are the first and last inside the borders, so an edge that is one row out
    // fails here or in the border rows 7 and 472 below.
    for (int y : {8, 100, 240, 471})
        for (const Span &span : spans)
            for (int x = span.from; x <= span.to; x++)
                ASSERT_EQ(picture.At(x, y), span.colour) << x << ", " << y;
    for (int y : {0, 7, 472, 479})
        for (int x = 0; x < kWidth; x += 4)
            ASSERT_EQ(picture.At(x, y), kBlack) << x << ", " << y;
    EXPECT_EQ(m_Camera->ShowRaster(), 1);
}

TEST_F(CameraGL, CourtDrawnFromMain1ShowsThroughTheOverlayView)
{
    PakContents files = {{"ARENAS\\DEMO\\CAMERA.INF", DemoCameraInf(false)}};
    for (const auto &[name, bytes] : DemoCameraSplines())
        files.emplace_back("ARENAS\\DEMO\\" + name, std::string(bytes.begin(), bytes.end()));
    // The archive must be open and the file functions installed before LoadCameraInf, because the
    // camera file and its splines exist only inside the pak.
    ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", files).c_str()));
    ASSERT_TRUE(PakInstallEngineFileFunctions());
    ASSERT_TRUE(m_Camera->LoadCameraInf("ARENAS\\DEMO\\CAMERA.INF"));
    // This point is 7 above the court and 24 - 11.9 = 12.1 behind the baseline at z -11.9.
    m_Game.m_Perfect = RwV3d{0, 7, -24};
    m_Game.m_PerfectFOV = 0.45f;
    m_Game.m_Onscreen = true;
    m_Court.m_Clear = RwRGBA{0, 0, 255, 255};

    ASSERT_NE(m_Camera->SetCurrentView(0), -1);
    m_Camera->SetCamera("MAIN1", false, 1, false);
    ASSERT_STREQ(m_Camera->GetCurrentCameraDef()->GetName(), "MAIN1");
    m_Camera->BeginUpdate(1);  // the court's clear colour during a match
    RwIm3DVertex court[4];
    // Zigzag order for a strip: triangles 0-1-2 and 1-2-3 share a diagonal and fill the quad,
    // while corners listed around the edge would leave part of it empty.
    const float corners[4][2] = {{-5.5f, -11.9f}, {5.5f, -11.9f}, {-5.5f, 11.9f}, {5.5f, 11.9f}};
    for (int i = 0; i < 4; i++)
    {
        RwIm3DVertexSetPos(&court[i], corners[i][0], 0.0f, corners[i][1]);
        RwIm3DVertexSetRGBA(&court[i], 0, 255, 0, 255);
    }
    // Without a texture the vertex green arrives unchanged, without culling the winding does not
    // matter, and without the depth test old depth values cannot hide the court.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRenderStateSet(rwRENDERSTATECULLMODE, (void *)(intptr_t)rwCULLMODECULLNONE);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, (void *)(intptr_t)FALSE);
    ASSERT_NE(RwIm3DTransform(court, 4, nullptr, rwIM3D_OPAQUE), nullptr);
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP));
    RwIm3DEnd();
    m_Camera->EndUpdate();

    ASSERT_NE(m_Camera->SetCurrentView(1), -1);
    m_Camera->BeginUpdate(0);
    m_Camera->EndUpdate();
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    // The court lies below the middle of the picture, inside it, seen in perspective from
    // behind its near baseline: its rows widen towards the camera, and the rest keeps the court's clear colour.
    auto rowWidth = [&](int y) {
        int width = 0;
        for (int x = 0; x < kWidth; x++)
            width += picture.At(x, y) == kGreen;
        return width;
    };
    // If no row holds green, both stay -1 and the first assertion below fails.
    int top = -1, bottom = -1;
    for (int y = 0; y < kHeight; y++)
        if (rowWidth(y) > 0)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }
    ASSERT_GT(top, kHeight / 4);
    ASSERT_LT(bottom, kHeight - 8);
    EXPECT_EQ(picture.At(kWidth / 2, (top + bottom) / 2), kGreen);
    // Measured one row in from each edge. Seen from z -24 the baselines are 12.1 and 35.9 away
    // along the ground, roughly three to one in width before the camera's tilt is counted.
    EXPECT_GT(rowWidth(bottom - 1), rowWidth(top + 1) * 2);
    for (int y : {4, kHeight - 4})
        for (int x : {4, kWidth / 2, kWidth - 4})
            EXPECT_EQ(picture.At(x, y), 0x0000FFu) << x << ", " << y;
    EXPECT_EQ(m_Camera->ShowRaster(), 1);
}

} // namespace
} // namespace ostelin::test
