// Camera views: layouts of the split and inset views, current-view rules,
// update brackets and clears, the view window with widescreen, reflection,
// sub-rasters, the scoreboard camera and what views own.
#include "CameraTestFixture.h"
#include "debug_recorder.h"

#include <cstring>

namespace {

using ostelin::test::FakeDevice;

// Counts the calls the fake device has recorded for one slot since its list was last cleared, so a
// test clears standardCalls just before the step it measures.
int CountSlot(RwInt32 slot)
{
    int count = 0;
    for (const auto &call : FakeDevice::Get().standardCalls)
        count += call.slot == slot;
    return count;
}

// The defaulted comparison covers all four members, which lets one EXPECT_EQ check a whole
// rectangle.
struct Rect {
    int x, y, w, h;
    bool operator==(const Rect &) const = default;
};

// For a sub-raster the offsets are its place inside the parent, so a rectangle here is a position
// on the screen raster and not only a size.
Rect RectOf(const RwRaster *raster)
{
    return Rect{raster->xOffset, raster->yOffset, raster->width, raster->height};
}

using CameraViewTest = CameraTest;

// On the 640 by 448 screen, singles puts views 2 and 3 side by side: 8 + 304 = 312, a gap of 16,
// then 328 + 304 = 632, leaving 8 at the edge. Doubles stacks them: 222 rows, a gap of 4, then 226
// + 222 = 448. The aspects are half and twice 4:3.
TEST_F(CameraViewTest, Resize2ViewLaysOutSplitAndInsetViews)
{
    struct Case {
        bool singles;
        Rect view2, view3;
        float aspect;
    };
    const Case cases[] = {
        {true, {8, 8, 304, 432}, {328, 8, 304, 432}, 0.6666667f},
        {false, {0, 0, 640, 222}, {0, 226, 640, 222}, 2.6666667f},
    };
    // The views are made once and laid out twice, so the second pass also shows that a new layout
    // replaces the old one.
    CreateViews();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.singles ? "singles" : "doubles");
        m_Game.m_Singles = c.singles;
        m_Camera->Resize2View();
        // View 4 has the same inset in both forms. Its size keeps the screen's proportions: 256 *
        // 448 / 640 = 179.2, cut to 179.
        const Rect expected[3] = {c.view2, c.view3, {16, 16, 256, 179}};
        for (int view = 2; view <= 4; view++) {
            RwCamera *camera = m_Camera->GetCamera(view);
            ASSERT_NE(camera, nullptr);
            EXPECT_EQ(RectOf(RwCameraGetRaster(camera)), expected[view - 2]) << "view " << view;
            // The depth raster must cover the same rectangle as the colour raster, or the view
            // would be drawn against the wrong part of the depth buffer.
            EXPECT_EQ(RectOf(RwCameraGetZRaster(camera)), expected[view - 2]) << "view " << view;
            EXPECT_EQ(RwRasterGetParent(RwCameraGetRaster(camera)), m_Colour);
            EXPECT_EQ(RwRasterGetParent(RwCameraGetZRaster(camera)), m_Depth);
        }
        EXPECT_FLOAT_EQ(m_Camera->GetAspect(2), c.aspect);
        EXPECT_FLOAT_EQ(m_Camera->GetAspect(3), c.aspect);
        EXPECT_FLOAT_EQ(m_Camera->GetAspect(4), CAMERA_ASPECT_4_3);
        EXPECT_FLOAT_EQ(m_Camera->GetZoom(4), 0.9f);
    }
    EXPECT_FALSE(Contains("Subraster thing failed"));
}

// SetCurrentView returns the view that was current before the call, or -1 when it refuses, and a
// refusal leaves the current view alone.
TEST_F(CameraViewTest, SetCurrentViewRefusesViewsOutOfRangeOrWithoutCamera)
{
    ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 0));
    ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 2));
    EXPECT_EQ(m_Camera->SetCurrentView(2), 2);  // Create left 2 current
    // The views run from 0 to 5, so -1 and 6 are out of range, while 1, 3 and 5 are valid numbers
    // that have no camera yet.
    for (int view : {-1, 6, 1, 3, 5}) {
        EXPECT_EQ(m_Camera->SetCurrentView(view), -1) << view;
        EXPECT_EQ(m_Camera->GetCurrentView(), 2) << view;
    }
    // The result is the previous view, 2, and not the one just chosen.
    EXPECT_EQ(m_Camera->SetCurrentView(0), 2);
    EXPECT_EQ(m_Camera->GetCurrentView(), 0);
    m_Camera->Destroy(2);
    m_Camera->Destroy(0);
}

// The engine must see one begin and one end for a view however often the calls are repeated.
// BeginUpdate tells the caller which it was: 0 when it opened the update, 1 when it was already
// open.
TEST_F(CameraViewTest, BeginAndEndUpdateAreIdempotentPerView)
{
    CreateViews();
    FakeDevice::Get().standardCalls.clear();
    // The argument says whether to clear and is not a view number; the update is opened on the
    // current view.
    EXPECT_EQ(m_Camera->BeginUpdate(0), 0);
    EXPECT_EQ(m_Camera->BeginUpdate(0), 1);  // already begun
    EXPECT_EQ(CountSlot(rwSTANDARDCAMERABEGINUPDATE), 1);
    m_Camera->EndUpdate();
    // With no update open, this second call must not reach the device.
    m_Camera->EndUpdate();
    EXPECT_EQ(CountSlot(rwSTANDARDCAMERAENDUPDATE), 1);
    EXPECT_FALSE(m_Camera->IsBegun(0));
}

// Only the low byte of the argument decides. -256 is 0xFFFFFF00 and 0x100 ends in 00, so neither
// clears although both are non-zero; 1 does.
TEST_F(CameraViewTest, BeginUpdateClearsOnlyWithANonZeroLowByte)
{
    struct Case {
        int clear;
        bool onscreen;
        int clears;
        RwRGBA colour;
    };
    const Case cases[] = {
        {-256, false, 0, {0, 0, 0, 255}},
        {0x100, true, 0, {0, 0, 0, 255}},
        {1, false, 1, {0, 0, 0, 255}},
        {1, true, 1, {10, 20, 30, 255}},  // the court's colour during a match
    };
    CreateViews();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clear);
        // The colour follows this flag at the moment of the clear: the court's colour while it is
        // set, otherwise the last colour, which is still black here.
        m_Game.m_Onscreen = c.onscreen;
        FakeDevice::Get().standardCalls.clear();
        m_Camera->BeginUpdate(c.clear);
        m_Camera->EndUpdate();
        EXPECT_EQ(CountSlot(rwSTANDARDCAMERACLEAR), c.clears);
        if (c.clears != 0) {
            RwRGBA colour = m_Camera->GetClearColour();
            // RwRGBA is a plain C struct of four bytes with no comparison of its own, so its bytes
            // are compared.
            EXPECT_EQ(std::memcmp(&colour, &c.colour, sizeof(colour)), 0);
        }
    }
}

// ClearToColour leaves its colour behind for later calls to Clear. Once a match is on screen the
// court's colour replaces it, which turns the red value from 1 to 10.
TEST_F(CameraViewTest, ClearKeepsTheLastColourOutsideAMatch)
{
    CreateViews();
    m_Camera->ClearToColour(1, 2, 3);
    m_Camera->Clear(1);
    RwRGBA colour = m_Camera->GetClearColour();
    EXPECT_EQ(colour.red, 1);
    EXPECT_EQ(colour.blue, 3);
    m_Game.m_Onscreen = true;
    m_Camera->Clear(1);
    EXPECT_EQ(m_Camera->GetClearColour().red, 10);
}

// The half width stays equal to the field and the half height is derived from it. In a window it
// follows the window's shape; in an exclusive video mode it follows the 16:9 or 4:3 choice.
TEST_F(CameraViewTest, WidescreenChangesProportionsOnlyInFullScreen)
{
    CreateViews();
    m_Camera->SetFOV(0.5f, 0);
    m_Camera->SetWidescreen(true, 0, true);
    // The pointer leads to the camera's own view window, so the later checks read the new values
    // through it without asking again.
    const RwV2d *window = RwCameraGetViewWindow(m_Camera->GetCamera(0));
    EXPECT_FLOAT_EQ(window->x, 0.5f);
    // 0.5 * 448 / 640 = 0.35, even though widescreen was just turned on.
    EXPECT_FLOAT_EQ(window->y, 0.5f * 448.0f / 640.0f);  // the window's proportions
    EXPECT_TRUE(m_Camera->GetWidescreen());
    ASSERT_FALSE(m_App.m_Calls.empty());
    EXPECT_EQ(m_App.m_Calls.back(), "WIDESCREEN=1");

    // The scripted answer reports an exclusive video mode, which is how the camera learns that it
    // is running in full screen.
    FakeDevice::Get().Script(rwDEVICESYSTEMGETMODEINFO, [](void *out, void *, RwInt32) {
        *static_cast<RwVideoModeRecord *>(out) = RwVideoModeRecord{640, 480, 32, rwVIDEOMODEEXCLUSIVE, 60, 0};
        return TRUE;
    });
    const size_t calls = m_App.m_Calls.size();
    m_Camera->SetWidescreen(true, 0, false);
    // 0.5 / 1.7777778 is about 0.281; the 4:3 case below gives 0.375. The narrower height is what
    // makes the picture wide.
    EXPECT_FLOAT_EQ(window->y, 0.5f / 1.7777778f);
    m_Camera->SetWidescreen(false, 0, false);
    EXPECT_FLOAT_EQ(window->y, 0.5f / 1.3333334f);
    EXPECT_EQ(m_App.m_Calls.size(), calls);  // store off: no menu variable
}

// The last argument decides whether the application is told to store the value. The camera's own
// setting changes either way.
TEST_F(CameraViewTest, ScreenSettingsAreStoredAndReported)
{
    m_Camera->SetScreenPosition(96, 124, true);
    m_Camera->SetGamma(-3, true);
    m_Camera->SetScreenPosition(70000, -5, false);  // kept as 16 bits
    // 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464, while -5 fits and keeps its
    // sign.
    EXPECT_EQ(m_Camera->GetScreenX(), (int16_t)70000);
    EXPECT_EQ(m_Camera->GetScreenY(), -5);
    EXPECT_EQ(m_Camera->GetGamma(), -3);
    // The exact list shows that X is stored before Y and that the call with storing off added
    // nothing.
    EXPECT_EQ(m_App.m_Calls, (std::vector<std::string>{"SCREENX=96", "SCREENY=124", "GAMMA=-3"}));
}

// View 1 has a field of its own, 0.2, yet GetFOV answers with the 0.7 of view 0 while view 1 is
// current. View 2 reports its own value.
TEST_F(CameraViewTest, GetFOVReportsViewZeroForTheOverlayView)
{
    CreateViews();
    m_Camera->SetFOV(0.7f, 0);
    m_Camera->SetFOV(0.2f, 1);
    m_Camera->SetFOV(0.9f, 2);
    const float expected[] = {0.7f, 0.7f, 0.9f};
    for (int view = 0; view <= 2; view++) {
        m_Camera->SetCurrentView(view);
        EXPECT_FLOAT_EQ(m_Camera->GetFOV(), expected[view]) << view;
    }
}

// A reflection mirrors the camera in the plane y = 0, so a height of 5 becomes -5. The same call
// mirrors back, so calls have to come in pairs.
TEST_F(CameraViewTest, ToggleReflectionTwiceRestoresFrameAndCulling)
{
    CreateViews();
    m_Camera->LookAt(RwV3d{3, 5, -12}, RwV3d{0, 1, 0});
    // A copy is needed because the toggle changes the frame's matrix in place.
    RwMatrix before = *RwFrameGetMatrix(m_Camera->GetCurrentFrame());
    m_Camera->BeginUpdate(0);
    // States are set inside a camera update.
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATECULLMODE, (void *)(intptr_t)rwCULLMODECULLBACK));

    m_Camera->ToggleReflection();
    RwMatrix *matrix = RwFrameGetMatrix(m_Camera->GetCurrentFrame());
    EXPECT_FLOAT_EQ(matrix->pos.y, -5.0f);
    // Mirroring reverses the winding of every triangle on the screen. Without the opposite cull
    // mode the front faces would vanish and the back faces would show.
    EXPECT_EQ((intptr_t)FakeDevice::Get().renderStates[rwRENDERSTATECULLMODE], rwCULLMODECULLFRONT);
    // The toggle is made in the middle of an update and must leave that update open for the
    // drawing that follows.
    EXPECT_TRUE(m_Camera->IsBegun(0));

    m_Camera->ToggleReflection();
    EXPECT_EQ((intptr_t)FakeDevice::Get().renderStates[rwRENDERSTATECULLMODE], rwCULLMODECULLBACK);
    // The loop compares the three axes and the position row by row, which leaves out the matrix
    // flags.
    for (RwV3d RwMatrix::*row : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos}) {
        EXPECT_FLOAT_EQ((matrix->*row).x, (before.*row).x);
        EXPECT_FLOAT_EQ((matrix->*row).y, (before.*row).y);
        EXPECT_FLOAT_EQ((matrix->*row).z, (before.*row).z);
    }
    m_Camera->EndUpdate();
}

// A view placed by a position and a look direction has an orthonormal,
// right-handed frame the engine accepts at the next begin update, whatever
// the direction: straight down or up keeps the right vector it had (no spin),
// and no direction at all keeps the whole orientation.
TEST_F(CameraViewTest, PlacedViewsHaveAnOrthonormalFrame)
{
    struct Case {
        const char *name;
        RwV3d direction;
        bool keepsRight;        // a look along y: the right vector is the previous one
        bool keepsOrientation;  // no direction: right, up and at are the previous ones
    };
    const Case cases[] = {
        {"level along z", {0, 0, 7}, false, false},
        {"level along -x", {-2, 0, 0}, false, false},
        {"down on the court", {0, -4.5f, 12}, false, false},
        {"straight down", {0, -5, 0}, true, false},
        {"straight up", {0, 3, 0}, true, false},
        {"a hair off straight down", {1e-5f, -1, 0}, true, false},
        {"no direction", {0, 0, 0}, false, true},
    };
    // The engine normalises with an approximate inverse square root.
    constexpr float kUnit = 1e-3f;
    CreateViews();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same view, because the vectors to be kept are those of the
        // previous orientation. It looks level in x, so its right vector has no height.
        m_Camera->LookAt(RwV3d{0, 5, -10}, RwV3d{0, 0, 0}, 0);
        const RwMatrix before = *RwFrameGetMatrix(m_Camera->GetViewFrame(0));
        // Cleared after the setup, so that only messages from the placement and its update are
        // counted.
        ostelin::test::DebugRecorder::Get().Clear();

        const RwV3d position{1.5f, 2, -3};
        m_Camera->SetPositionAndDirection(position, c.direction, 0);
        m_Camera->SetCurrentView(0);
        // The engine looks at the frame when an update begins, so a bad one would leave a message
        // here and not at the placement.
        m_Camera->BeginUpdate(0);
        m_Camera->EndUpdate();
        // The text after the macro is evaluated only on failure, when there is at least one
        // message, so the index is never used on an empty list.
        EXPECT_EQ(ostelin::test::DebugRecorder::Get().messages.size(), 0u)
            << ostelin::test::DebugRecorder::Get().messages[0].line;

        const RwMatrix &m = *RwFrameGetMatrix(m_Camera->GetViewFrame(0));
        // The orthonormal type is made of more than one bit, so the masked value is compared with
        // the whole and not just with zero. The next check asks the same of the world matrix built
        // from this one.
        EXPECT_EQ(m.flags & rwMATRIXTYPEORTHONORMAL, (RwUInt32)rwMATRIXTYPEORTHONORMAL);
        EXPECT_EQ(RwFrameGetLTM(m_Camera->GetViewFrame(0))->flags & rwMATRIXTYPEORTHONORMAL,
                  (RwUInt32)rwMATRIXTYPEORTHONORMAL);
        const RwV3d rows[3] = {m.right, m.up, m.at};
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(RwV3dDotProduct(&rows[i], &rows[i]), 1.0f, kUnit) << "row " << i;
            // The step (i + 1) % 3 visits right with up, up with at, and at with right, which is
            // each pair once.
            EXPECT_NEAR(RwV3dDotProduct(&rows[i], &rows[(i + 1) % 3]), 0.0f, 1e-5f) << "rows " << i;
        }
        RwV3d upCrossAt;
        RwV3dCrossProduct(&upCrossAt, &m.up, &m.at);
        // The dot product of right with up cross at is +1 for a right-handed frame and -1 for a
        // mirrored one, which the length and angle checks alone would let through.
        EXPECT_NEAR(RwV3dDotProduct(&m.right, &upCrossAt), 1.0f, kUnit) << "right-handed";
        // The position is passed through without any arithmetic, so exact equality holds.
        EXPECT_EQ(m.pos.x, position.x);
        EXPECT_EQ(m.pos.y, position.y);
        EXPECT_EQ(m.pos.z, position.z);

        // A zero vector cannot be normalised, so without a direction the wanted one is where the
        // view looked before.
        const RwV3d &want = c.keepsOrientation ? before.at : c.direction;
        RwV3d wantAt;
        RwV3dNormalize(&wantAt, &want);
        EXPECT_NEAR(RwV3dDotProduct(&m.at, &wantAt), 1.0f, kUnit) << "looks the wanted way";
        if (c.keepsRight || c.keepsOrientation) {
            EXPECT_NEAR(RwV3dDotProduct(&m.right, &before.right), 1.0f, kUnit) << "right kept";
        }
        // For a look along y the right vector is checked against the old one above; in the other
        // cases it must have no height, which means the view does not roll.
        if (!c.keepsRight) {
            EXPECT_NEAR(m.right.y, 0.0f, 1e-6f) << "right level";
        }
    }
}

// Both planes move in one call wherever they lie against the old ones; the
// engine is never asked for a near plane at or beyond the far one.
TEST_F(CameraViewTest, ClipPlanesMoveTogetherWithoutCrossing)
{
    // No fixed order works for all rows. Going from 0.75 and 10 to 20 and 80, moving near first
    // would put it beyond the old far plane. Going from 20 and 80 to 0.5 and 5, moving far first
    // would put it below the old near plane.
    const struct {
        const char *name;
        float fromNear, fromFar, toNear, toFar;
    } cases[] = {
        {"both further out, near beyond the old far", 0.75f, 10.0f, 20.0f, 80.0f},
        {"near exactly at the old far", 0.75f, 10.0f, 10.0f, 60.0f},
        {"both nearer, far below the old near", 20.0f, 80.0f, 0.5f, 5.0f},
        {"widened", 5.0f, 10.0f, 1.0f, 200.0f},
    };
    CreateViews();
    // SetClipPlanes takes no view number and works on the current view, which is why the planes
    // are read back from view 2.
    m_Camera->SetCurrentView(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_Camera->SetClipPlanes(c.fromNear, c.fromFar);
        // Setting the starting planes is itself a move from the previous row, so its messages are
        // cleared before the one under test.
        ostelin::test::DebugRecorder::Get().Clear();
        m_Camera->SetClipPlanes(c.toNear, c.toFar);
        EXPECT_EQ(ostelin::test::DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
        EXPECT_EQ(RwCameraGetNearClipPlane(m_Camera->GetCamera(2)), c.toNear);
        EXPECT_EQ(RwCameraGetFarClipPlane(m_Camera->GetCamera(2)), c.toFar);
    }
}

// A view may exist without a depth raster or without any raster. Taking a sub-raster from such a
// view then gives nothing, and not a colour raster with no depth to match.
TEST_F(CameraViewTest, CreateWithoutDepthRasterAndSubRasterWithoutParent)
{
    // Kept in the fixture's member so that the fixture destroys it with its other rasters.
    m_Colour = RwRasterCreate(64, 32, 0, rwRASTERTYPECAMERA);
    ASSERT_TRUE(m_Camera->Create(m_Colour, nullptr, 0));
    EXPECT_EQ(RwCameraGetZRaster(m_Camera->GetCamera(0)), nullptr);
    EXPECT_EQ(m_Camera->GetCurrentView(), 0);

    // View 5 on a view without depth raster: left with no rasters at all.
    ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 5));
    m_Camera->SetViewSubRaster(5, 0, 0, 0, 32, 16);
    // View 0 has a colour raster but no depth raster to cut from, so view 5 must end up with
    // neither.
    EXPECT_EQ(RwCameraGetRaster(m_Camera->GetCamera(5)), nullptr);
    EXPECT_EQ(RwCameraGetZRaster(m_Camera->GetCamera(5)), nullptr);
}

// The arguments are the view to change, the view whose rasters it takes, then x, y, width and
// height. The colour and depth rasters are both cut from view 0.
TEST_F(CameraViewTest, ViewFiveTakesARectangleOfViewZero)
{
    CreateViews();
    m_Camera->SetViewSubRaster(5, 0, 100, 50, 200, 120);
    RwCamera *camera = m_Camera->GetCamera(5);
    EXPECT_EQ(RectOf(RwCameraGetRaster(camera)), (Rect{100, 50, 200, 120}));
    EXPECT_EQ(RwRasterGetParent(RwCameraGetZRaster(camera)), m_Depth);
}

// The scoreboard has a camera of its own that draws into a 256 by 128 texture, with its own begin
// and end calls in place of those for the views.
TEST_F(CameraViewTest, ScoreboardCameraAndFrontBufferRaster)
{
    CreateViews();
    m_Camera->CreateScoreboardCamera();
    RwRaster *raster = m_Camera->GetScoreboardRaster();
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 256);
    EXPECT_EQ(raster->height, 128);
    ASSERT_NE(m_Camera->GetScoreboardTexture(), nullptr);
    FakeDevice::Get().standardCalls.clear();
    // The begin call clears the raster as well as opening the update, so the caller does not clear
    // it.
    m_Camera->BeginScoreboardUpdate();
    m_Camera->EndScoreboardUpdate();
    EXPECT_EQ(CountSlot(rwSTANDARDCAMERACLEAR), 1);
    EXPECT_EQ(CountSlot(rwSTANDARDCAMERABEGINUPDATE), 1);

    m_Camera->CreateFrontAndBackBufferTextureRasters(m_Colour);
    RwRaster *front = m_Camera->GetFrontBufferTextureRaster(true);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(RectOf(front), (Rect{0, 0, 640, 448}));
    // Passing false gives null even after the rasters were made, so callers must be ready for it.
    EXPECT_EQ(m_Camera->GetFrontBufferTextureRaster(false), nullptr);
}

// A view owns the sub-rasters that were cut for it but not the rasters handed to Create, which
// several views share. Destroy returns the number of the view it released.
TEST_F(CameraViewTest, DestroyReleasesOnlyTheRastersItMade)
{
    CreateViews();
    m_Camera->SetViewSubRaster(5, 0, 0, 0, 64, 64);
    for (int view : {0, 1, 5})
        EXPECT_EQ(m_Camera->Destroy(view), view);
    EXPECT_EQ(m_Camera->GetCamera(5), nullptr);
    // The application's rasters are still its own (the fixture destroys them, and checks
    // that nothing else is left).
    EXPECT_EQ(RwRasterGetParent(m_Colour), m_Colour);
}

// The camera does not show the raster itself: it passes the current view's camera to the
// application and returns the view's number.
TEST_F(CameraViewTest, ShowRasterHandsTheViewsCameraToTheApplication)
{
    CreateViews();
    // View 1 is chosen so that a call that always showed view 0 would fail.
    m_Camera->SetCurrentView(1);
    EXPECT_EQ(m_Camera->ShowRaster(), 1);
    ASSERT_EQ(m_App.m_Shown.size(), 1u);
    EXPECT_EQ(m_App.m_Shown[0], m_Camera->GetCamera(1));
}

} // namespace
