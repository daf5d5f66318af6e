// CCamera's views: creation and destruction, the split and inset layouts,
// update brackets, clears, the view window, reflection, the screen settings,
// the front-buffer texture raster and the scoreboard camera.
//
// Views 0 and 1 draw into the application's rasters; the camera owns the
// rasters of views 2 to 5 and the front-buffer raster. Operations on a view
// without a camera skip the engine calls, as creation failures leave slots
// empty and callers go on.
#include "Camera.h"
#include "GlobalOrder.h"

#include "trace.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

// The constructor stores the addresses of the three stand-by hosts defined further down, and must
// not call them: they come later in this file and need not be constructed yet.
GLOBAL_OBJECT(GLOBAL_SLOT_CAMERA) CCamera gc_Camera;
GLOBAL_WITNESS(GLOBAL_SLOT_CAMERA, gc_Camera);

namespace {

// The hosts of a camera with nothing installed: the frontend's answers (no
// match, no court objects, a 640 x 448 screen that shows nothing).
class CNoCameraGame : public ICameraGame {
public:
    // Makes Resize2View choose the side-by-side layout when no match is installed.
    bool IsSingles() override { return true; }
    bool IsGameOnscreen() override { return false; }
    // The position is left unwritten, so a caller has to test the answer before using it.
    bool GetBallPosition(RwV3d *) override { return false; }
    ICameraPlayer *GetPlayer(int, int) override { return nullptr; }
    ICameraPlayer *GetPlayerByIndex(int) override { return nullptr; }
    int GetWinningTeam() override { return 0; }
    int GetServeOrderTeam(int which) override { return which; }
    void GetPerfectCameraPosition(int, float *x, float *y, float *z, float *fov, float *extra) override
    {
        *x = 0.0f, *y = 0.0f, *z = 0.0f, *fov = 0.4f, *extra = 0.0f;
    }
    void SkipToGame() override {}
    void SetMenuPageShown(bool) override {}
};

class CNoCameraCourt : public ICameraCourt {
public:
    RwRGBA GetClearColour() override { return RwRGBA{0, 0, 0, 255}; }
    RwV3d GetCentre() override { return RwV3d{0.0f, 0.0f, 0.0f}; }
    bool GetUmpirePosition(RwV3d *) override { return false; }
    void SetStartCamera(const char *) override {}
    void RotateModel(const char *, int, float) override {}
    void MoveModel(const char *, int, float) override {}
    void SetPlayersVisible(bool) override {}
    void EnableLineJudges(int) override {}
    void DisableLineJudges(int) override {}
    void EnableBallBoy(int) override {}
    void DisableBallBoy(int) override {}
    void EnableDff(const char *) override {}
    void DisableDff(const char *) override {}
};

class CNoCameraApp : public ICameraApp {
public:
    int GetScreenWidth() override { return 640; }
    int GetScreenHeight() override { return 448; }
    // With no application installed, CCamera::ShowRaster thus answers 1 for a view that has a
    // camera and 0 for one that has none.
    int ShowRaster(RwCamera *) override { return 1; }
    void SetViewPlayer(int, ICameraPlayer *) override {}
    ICameraPlayer *GetViewPlayer(int) override { return nullptr; }
    bool IsReplaying() override { return false; }
    bool GetReplayBallPosition(RwV3d *) override { return false; }
    void StartFadeOut() override {}
    void SetupPlayerDetailLevels(const RwV3d &, float) override {}
    int CountAssignedControllers() override { return 1; }
    bool CameraControlPressed(int) override { return false; }
    void ShowPlayerCaptions(bool) override {}
    void ShowOverlays(bool) override {}
    void ShowReplayIcon(bool) override {}
    void SetMenuVariable(const char *, int) override {}
    void GotoMenu(const char *) override {}
    void EndMenu() override {}
};

CNoCameraGame s_NoGame;
CNoCameraCourt s_NoCourt;
CNoCameraApp s_NoApp;

// A raster header without size or pixels. It cannot be drawn into until SubRaster lays it over a
// part of a real raster.
RwRaster *CreateEmptyRaster(RwInt32 type)
{
    return RwRasterCreate(0, 0, 0, type | rwRASTERDONTALLOCATE);
}

// Makes raster show rect of parent; false when either is missing or the engine refuses.
bool SubRaster(RwRaster *raster, RwRaster *parent, int x, int y, int w, int h)
{
    if (raster == nullptr || parent == nullptr)
        return false;
    RwRect rect{x, y, w, h};
    return RwRasterSubRaster(raster, parent, &rect) != nullptr;
}

// A view's rows were written by hand: the flags are judged again from what the
// matrix holds. A camera needs its frame's matrix flagged orthonormal (the
// engine checks it at every begin update), and only an exact identity may be
// flagged identity, so that a camera a few centimetres off the origin is not
// taken for one standing on it.
void JudgeMatrix(RwMatrix *matrix)
{
    // The tolerances are for unit length, right angles and identity, in that order. The first two
    // forgive the rounding of normalised rows; the zero makes the identity test exact.
    static const RwMatrixTolerance exactIdentity{0.01f, 0.01f, 0.0f};
    RwMatrixUpdate(matrix);
    RwMatrixOptimize(matrix, &exactIdentity);
}

// A right vector for a look straight up or down, where world up gives none:
// the view's previous right with its part along at taken out, or the world's
// x axis when that leaves nothing (either is level enough for a look along y).
RwV3d LevelRightFor(const RwV3d &at, const RwV3d &previousRight)
{
    // For a look straight down, at = (0, -1, 0), a previous right of (1, 0, 0) has nothing along
    // at and is kept whole. A previous right of (0, 1, 0) lies wholly along at, leaves zero and
    // gives way to the x axis. The result is not of unit length; the caller normalises it.
    for (const RwV3d &candidate : {previousRight, RwV3d{1.0f, 0.0f, 0.0f}}) {
        const RwReal along = RwV3dDotProduct(&candidate, &at);
        RwV3d right{candidate.x - along * at.x, candidate.y - along * at.y, candidate.z - along * at.z};
        if (RwV3dDotProduct(&right, &right) > CAMERA_MIN_LEVEL_RIGHT_SQ)
            return right;
    }
    // Reached when at runs along the x axis too closely for either candidate, which a look near
    // the vertical does not.
    return RwV3d{0.0f, 0.0f, 1.0f};
}

} // namespace

// Starts on the stand-by hosts with usable lens values in every view, so the aspect that ApplyFOV
// divides by is not zero before the first setting.
CCamera::CCamera() : m_Game(&s_NoGame), m_Court(&s_NoCourt), m_App(&s_NoApp)
{
    for (int view = 0; view < CAMERA_VIEW_COUNT; view++) {
        m_FOV[view] = CAMERA_INITIAL_FOV;
        m_Zoom[view] = 1.0f;
        m_Aspect[view] = CAMERA_ASPECT_4_3;
    }
}

CCamera::~CCamera()
{
    Trace(0, TRACE_CAMERA, "CCamera destructor!\n");
    // Definitions are plain memory; splines and views are engine objects the
    // application destroys before the engine stops.
    while (m_FirstDef != nullptr) {
        CCameraDef *next = m_FirstDef->m_Next;
        delete m_FirstDef;
        m_FirstDef = next;
    }
}

// A null host brings back the stand-by one, so the three pointers are never null and the methods
// below call them unchecked. The hosts are borrowed: they must outlive their use here, and a
// caller about to destroy one passes null first.
void CCamera::SetHosts(ICameraGame *game, ICameraCourt *court, ICameraApp *app)
{
    m_Game = game != nullptr ? game : &s_NoGame;
    m_Court = court != nullptr ? court : &s_NoCourt;
    m_App = app != nullptr ? app : &s_NoApp;
}

// --- Creation and destruction ---

void CCamera::DestroyNewCamera(RwCamera *camera)
{
    // Clears away a camera that never reached m_Cameras, with whatever frame and rasters it has
    // been given so far.
    RwFrame *frame = RwCameraGetFrame(camera);
    if (frame != nullptr) {
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(frame);
    }
    for (RwRaster *raster : {RwCameraGetRaster(camera), RwCameraGetZRaster(camera)}) {
        if (raster == nullptr)
            continue;
        // The parent is read before its child is destroyed. A top-level raster is its own parent,
        // and the test below keeps it from being destroyed twice.
        RwRaster *parent = RwRasterGetParent(raster);
        RwRasterDestroy(raster);
        if (parent != nullptr && parent != raster)
            RwRasterDestroy(parent);
    }
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetZRaster(camera, nullptr);
    RwCameraDestroy(camera);
}

// Builds a camera with its frame and fills the view's slots. A valid view becomes the current one
// even if the engine then refuses the camera or the frame.
bool CCamera::Create(RwRaster *colourRaster, RwRaster *zRaster, int view)
{
    if (!ValidView(view)) {
        TRACE_ASSERT(ValidView(view));
        return false;
    }
    m_CurrentView = view;
    RwCamera *camera = RwCameraCreate();
    if (camera == nullptr) {
        Trace(0, TRACE_CAMERA, "Failed to create camera %d\n", view);
        return false;
    }
    RwFrame *frame = RwFrameCreate();
    if (frame == nullptr) {
        Trace(0, TRACE_CAMERA, "CCamera::Create() - failed to create frame for camera %d\n", view);
        DestroyNewCamera(camera);
        return false;
    }
    // Both slots are filled together, after the last step that can return false, so a failure
    // leaves them as they were.
    m_Cameras[view] = camera;
    m_Frames[view] = frame;
    RwCameraSetFrame(camera, frame);
    m_OwnsRasters[view] = false;
    // Without a colour raster the view gets an empty pair of its own, and a zRaster passed alone
    // is not used. Rasters handed in count as the caller's, and Destroy leaves them alone.
    if (colourRaster == nullptr) {
        colourRaster = CreateEmptyRaster(rwRASTERTYPECAMERA);
        zRaster = CreateEmptyRaster(rwRASTERTYPEZBUFFER);
        m_OwnsRasters[view] = true;
    }
    RwCameraSetRaster(camera, colourRaster);
    if (zRaster != nullptr)
        RwCameraSetZRaster(camera, zRaster);
    return true;
}

// Takes a view down and empties its slots, so that a second call finds nothing of the view to
// destroy. The answer is the number passed in, valid or not, and says nothing about success.
int CCamera::Destroy(int view)
{
    if (!ValidView(view))
        return view;
    DestroySplines();
    RwCamera *camera = m_Cameras[view];
    if (m_Frames[view] != nullptr) {
        // The camera lets go of its frame before the frame is destroyed, or it would be left
        // attached to freed memory.
        if (camera != nullptr)
            RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(m_Frames[view]);
    }
    if (camera != nullptr) {
        // Rasters made for the view go with it; the application's stay.
        if (m_OwnsRasters[view]) {
            RwRasterDestroy(RwCameraGetRaster(camera));
            RwRasterDestroy(RwCameraGetZRaster(camera));
        }
        RwCameraSetRaster(camera, nullptr);
        RwCameraSetZRaster(camera, nullptr);
        RwCameraDestroy(camera);
    }
    m_OwnsRasters[view] = false;
    m_Cameras[view] = nullptr;
    m_Frames[view] = nullptr;
    m_Begun[view] = false;
    return view;
}

// Gives views 2 to 4 cameras with empty rasters. They have no area to draw into until Resize2View
// lays them over the rasters of view 0.
void CCamera::Initialise2View()
{
    Trace(-1, TRACE_CAMERA, "CCamera::Initialise2View...\n");
    for (int view = 2; view <= 4; view++) {
        RwRaster *colour = CreateEmptyRaster(rwRASTERTYPECAMERA);
        if (colour == nullptr)
            Trace(-1, TRACE_CAMERA, "Failed to create a replay raster thing...\n");
        RwRaster *depth = CreateEmptyRaster(rwRASTERTYPEZBUFFER);
        if (colour != nullptr && Create(colour, depth, view)) {
            // Create has just marked the rasters as the caller's because they were passed in. They
            // were made here, so ownership is claimed afterwards for Destroy to free them.
            m_OwnsRasters[view] = true;
        } else {
            Trace(-1, TRACE_CAMERA, "CCamera::Initialise2View() - Failed to create a zraster...\n");
            // The rasters are ours until a camera holds them.
            if (m_Cameras[view] == nullptr) {
                RwRasterDestroy(colour);
                RwRasterDestroy(depth);
            }
        }
    }
    m_CurrentView = 4;
}

// Lays views 2 and 3 out as the two halves of the screen and view 4 as an inset, all sharing the
// pixels of view 0. View 0 must therefore exist with its rasters; otherwise the failure is traced
// and the next view is tried.
void CCamera::Resize2View()
{
    const int w = m_App->GetScreenWidth();
    const int h = m_App->GetScreenHeight();
    RwRect rects[3];
    float aspect;
    // At 640 x 448, singles gives two upright views of 304 x 432 at x = 8 and x = 328, with 16
    // pixels between them. Doubles gives two wide views of 640 x 222 at y = 0 and y = 226, with 4
    // between. The aspects are 4:3 halved and 4:3 doubled, not the exact shapes of these
    // rectangles.
    if (m_Game->IsSingles()) {
        rects[0] = {8, 8, w / 2 - 16, h - 16};
        rects[1] = {w / 2 + 8, 8, w / 2 - 16, h - 16};
        aspect = 0.6666667f;
    } else {
        rects[0] = {0, 0, w, h / 2 - 2};
        rects[1] = {0, h / 2 + 2, w, h / 2 - 2};
        aspect = 2.6666667f;
    }
    // On a 640 x 448 screen this is 256 x 179, the 179.2 being cut down.
    rects[2] = {16, 16, (int)((float)w / 2.5f), (int)((float)h / 2.5f)};
    // Aspect and zoom are merely stored here; a view's window takes them up at its next SetFOV or
    // ApplyFOV.
    m_Aspect[2] = m_Aspect[3] = aspect;
    m_Aspect[4] = CAMERA_ASPECT_4_3;
    m_Zoom[4] = 0.9f;
    RwCamera *main = m_Cameras[0];
    for (int i = 0; i < 3; i++) {
        RwCamera *camera = m_Cameras[2 + i];
        const RwRect &r = rects[i];
        bool ok = camera != nullptr && main != nullptr &&
                  SubRaster(RwCameraGetRaster(camera), RwCameraGetRaster(main), r.x, r.y, r.w, r.h) &&
                  SubRaster(RwCameraGetZRaster(camera), RwCameraGetZRaster(main), r.x, r.y, r.w, r.h);
        if (!ok)
            Trace(0, TRACE_CAMERA, "Subraster thing failed in CCamera::Resize2View...\n");
    }
}

// Undoes Initialise2View. Unlike Destroy it leaves the splines alone, and it does not ask
// m_OwnsRasters, since the rasters of views 2 to 4 are the camera's own.
void CCamera::Destroy2View()
{
    for (int view = 2; view <= 4; view++) {
        RwCamera *camera = m_Cameras[view];
        if (camera == nullptr)
            continue;
        if (m_Frames[view] != nullptr) {
            RwCameraSetFrame(camera, nullptr);
            RwFrameDestroy(m_Frames[view]);
        }
        RwRasterDestroy(RwCameraGetRaster(camera));
        RwRasterDestroy(RwCameraGetZRaster(camera));
        RwCameraSetRaster(camera, nullptr);
        RwCameraSetZRaster(camera, nullptr);
        RwCameraDestroy(camera);
        m_Cameras[view] = nullptr;
        m_Frames[view] = nullptr;
        m_Begun[view] = false;
    }
}

// Makes a view draw into a rectangle of another view's rasters, measured from that parent's
// corner. The view's old rasters are replaced, not resized: its own are destroyed, the
// application's just let go.
void CCamera::SetViewSubRaster(int view, int parentView, int x, int y, int w, int h)
{
    if (!ValidView(view) || !ValidView(parentView) || m_Cameras[view] == nullptr) {
        TRACE_ASSERT(ValidView(view) && ValidView(parentView));
        return;
    }
    RwCamera *camera = m_Cameras[view];
    RwCamera *parent = m_Cameras[parentView];
    RwRaster *parentColour = parent != nullptr ? RwCameraGetRaster(parent) : nullptr;
    RwRaster *parentDepth = parent != nullptr ? RwCameraGetZRaster(parent) : nullptr;
    if (m_OwnsRasters[view]) {
        RwRasterDestroy(RwCameraGetRaster(camera));
        RwRasterDestroy(RwCameraGetZRaster(camera));
    }
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetZRaster(camera, nullptr);
    // Ownership is given up until the new pair is in place, so the early return below leaves a
    // view that does not claim rasters it lacks.
    m_OwnsRasters[view] = false;
    RwRaster *colour = CreateEmptyRaster(rwRASTERTYPECAMERA);
    RwRaster *depth = CreateEmptyRaster(rwRASTERTYPEZBUFFER);
    // Colour and depth go in together or not at all, as a camera drawing with a pair of different
    // areas would be of no use.
    if (colour == nullptr || depth == nullptr || parentColour == nullptr || parentDepth == nullptr ||
        !SubRaster(colour, parentColour, x, y, w, h) || !SubRaster(depth, parentDepth, x, y, w, h)) {
        // Left without rasters; the new ones would otherwise be lost.
        RwRasterDestroy(colour);
        RwRasterDestroy(depth);
        return;
    }
    RwCameraSetRaster(camera, colour);
    RwCameraSetZRaster(camera, depth);
    m_OwnsRasters[view] = true;
}

// --- Accessors ---

int CCamera::SetCurrentView(int view)
{
    // A refused view leaves the current one standing. Callers that keep the answer to switch back
    // later must tell this -1 from a view number.
    if (!ValidView(view) || m_Cameras[view] == nullptr)
        return -1;
    int previous = m_CurrentView;
    m_CurrentView = view;
    return previous;
}

// These six take a plain view number and do not pass it through Resolve as SetFOV and the
// placement methods do. A number out of range gives null, zero or false.
RwCamera *CCamera::GetCamera(int view) const { return ValidView(view) ? m_Cameras[view] : nullptr; }
RwFrame *CCamera::GetViewFrame(int view) const { return ValidView(view) ? m_Frames[view] : nullptr; }
float CCamera::GetViewFOV(int view) const { return ValidView(view) ? m_FOV[view] : 0.0f; }
float CCamera::GetAspect(int view) const { return ValidView(view) ? m_Aspect[view] : 0.0f; }
float CCamera::GetZoom(int view) const { return ValidView(view) ? m_Zoom[view] : 0.0f; }
bool CCamera::IsBegun(int view) const { return ValidView(view) && m_Begun[view]; }

void CCamera::GetPosition(RwV3d *out) const
{
    // Create gives the frame no parent, so its own matrix is already the placement in the world. A
    // view without a frame reports the origin here and a look along +z in GetAt.
    RwFrame *frame = m_Frames[m_CurrentView];
    *out = frame != nullptr ? RwFrameGetMatrix(frame)->pos : RwV3d{0.0f, 0.0f, 0.0f};
}

void CCamera::GetAt(RwV3d *out) const
{
    RwFrame *frame = m_Frames[m_CurrentView];
    *out = frame != nullptr ? RwFrameGetMatrix(frame)->at : RwV3d{0.0f, 0.0f, 1.0f};
}

RwMatrix *CCamera::GetViewMatrix() const
{
    RwCamera *camera = m_Cameras[m_CurrentView];
    return camera != nullptr ? RwCameraGetViewMatrix(camera) : nullptr;
}

// Tells which way along the court's z axis a view looks: -1 for a negative at.z, otherwise 1. A
// look straight along x, with at.z = 0, counts as 1, and so does a view without a frame, in step
// with the default of GetAt.
int CCamera::GetViewFacing(int view) const
{
    view = Resolve(view);
    if (!ValidView(view) || m_Frames[view] == nullptr)
        return 1;
    return RwFrameGetMatrix(m_Frames[view])->at.z < 0.0f ? -1 : 1;
}

float CCamera::GetFOV() const
{
    // Views 0 and 1 both answer with the value of view 0, even after SetFOV has given view 1
    // another; GetViewFOV(1) returns that one.
    return m_CurrentView >= 2 ? m_FOV[m_CurrentView] : m_FOV[0];
}

// --- Drawing ---

void CCamera::ClearView(RwRGBA colour, int flags)
{
    RwCamera *camera = m_Cameras[m_CurrentView];
    if (camera != nullptr)
        RwCameraClear(camera, &colour, flags);
}

// Opens the current view for drawing, once: a second call before EndUpdate neither clears nor
// begins again. The answer is no success flag. A view already begun gives 1, and one begun now
// gives its own number, which is 0 for view 0.
int CCamera::BeginUpdate(int clear)
{
    const int view = m_CurrentView;
    if (m_Begun[view])
        return 1;
    // Just the low eight bits count, so a value of 0x100 would not clear.
    if ((clear & 0xFF) != 0) {
        m_ClearColour = m_Game->IsGameOnscreen() ? m_Court->GetClearColour() : RwRGBA{0, 0, 0, 255};
        ClearView(m_ClearColour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    }
    if (m_Cameras[view] != nullptr)
        RwCameraBeginUpdate(m_Cameras[view]);
    // Marked even when the view has no camera, so that EndUpdate pairs up the same way for an
    // empty slot.
    m_Begun[view] = true;
    return view;
}

// Closes the view that is current now, not the one last begun. A caller that switches views inside
// a bracket has to switch back first, or the begun view stays open.
void CCamera::EndUpdate()
{
    const int view = m_CurrentView;
    if (!m_Begun[view])
        return;
    if (m_Cameras[view] != nullptr)
        RwCameraEndUpdate(m_Cameras[view]);
    m_Begun[view] = false;
}

void CCamera::Clear(int flags)
{
    // Bit 1 is the engine's image clear; a depth clear alone needs no colour. With no game on
    // screen the last colour used stays, for instance the one from ClearToColour.
    if ((flags & 1) != 0 && m_Game->IsGameOnscreen())
        m_ClearColour = m_Court->GetClearColour();
    ClearView(m_ClearColour, flags);
}

void CCamera::ClearToColour(int r, int g, int b)
{
    // Each component keeps its low eight bits, so 256 turns into 0. The colour is remembered for
    // later calls of Clear.
    m_ClearColour = RwRGBA{(RwUInt8)r, (RwUInt8)g, (RwUInt8)b, 255};
    ClearView(m_ClearColour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
}

int CCamera::ShowRaster()
{
    RwCamera *camera = m_Cameras[m_CurrentView];
    return camera != nullptr ? m_App->ShowRaster(camera) : 0;
}

// --- View window, clip planes and placement ---

void CCamera::SetFOV(float fov, int view)
{
    view = Resolve(view);
    if (!ValidView(view))
        return;
    // Kept even while the view has no camera; ApplyFOV then does nothing and has to be called
    // again once there is one.
    m_FOV[view] = fov;
    ApplyFOV(view);
}

void CCamera::ApplyFOV(int view)
{
    view = Resolve(view);
    if (!ValidView(view) || m_Cameras[view] == nullptr)
        return;
    // The field of view is no angle but half the width seen at distance 1. A value of 0.4 with
    // zoom 1 and aspect 4:3 gives a window of 0.4 x 0.3; the inset's zoom of 0.9 makes that 0.36 x
    // 0.27, which magnifies the picture.
    RwV2d window;
    window.x = m_FOV[view] * m_Zoom[view];
    window.y = window.x / m_Aspect[view];
    RwCameraSetViewWindow(m_Cameras[view], &window);
}

void CCamera::UpdateViewWindow(int view)
{
    view = Resolve(view);
    if (!ValidView(view) || m_Cameras[view] == nullptr)
        return;
    RwCamera *camera = m_Cameras[view];
    RwRaster *colour = RwCameraGetRaster(camera);
    RwRaster *depth = RwCameraGetZRaster(camera);
    RwVideoModeRecord mode{};
    bool fullScreen = RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode()) != nullptr &&
                      (mode.flags & rwVIDEOMODEEXCLUSIVE) != 0;
    // In an exclusive video mode the size is that of the mode, otherwise that of the view's colour
    // raster, or zero if it has none.
    int w = fullScreen ? mode.width : (colour != nullptr ? colour->width : 0);
    int h = fullScreen ? mode.height : (colour != nullptr ? colour->height : 0);
    // A top-level raster already is the whole of itself.
    for (RwRaster *raster : {colour, depth}) {
        if (raster != nullptr && RwRasterGetParent(raster) != raster)
            SubRaster(raster, RwRasterGetParent(raster), 0, 0, w, h);
    }
    const float width = m_FOV[view] * m_Zoom[view];
    RwV2d window;
    // Outside full screen the shape comes from the raster and m_Aspect is ignored: the longer side
    // gets the full width value. With 0.4, a raster of 640 x 448 gives 0.4 x 0.28 and one of 304 x
    // 432 gives about 0.28 x 0.4. A raster without size falls back on the aspect, which also
    // avoids a division by zero.
    if (fullScreen || w <= 0 || h <= 0)
        window = {width, width / m_Aspect[view]};
    else if (w > h)
        window = {width, (float)h * width / (float)w};
    else
        window = {(float)w * width / (float)h, width};
    RwCameraSetViewWindow(camera, &window);
}

// Sets both planes of the current view's camera; nearClip must lie below farClip. The view's
// definition is not told, so while there is one the getters below go on answering with its values.
void CCamera::SetClipPlanes(float nearClip, float farClip)
{
    RwCamera *camera = m_Cameras[m_CurrentView];
    if (camera == nullptr)
        return;
    // The engine keeps near below far after each of the two calls: a near
    // plane at or beyond the present far one (a split view's first planes
    // taken from its behaviour) waits until the far plane has moved out.
    if (nearClip >= RwCameraGetFarClipPlane(camera)) {
        RwCameraSetFarClipPlane(camera, farClip);
        RwCameraSetNearClipPlane(camera, nearClip);
        return;
    }
    // Near goes first here because the planes may be moving in: from 50 and 100 to 0.1 and 10,
    // setting far first would put it at 10, below the near plane still at 50.
    RwCameraSetNearClipPlane(camera, nearClip);
    RwCameraSetFarClipPlane(camera, farClip);
}

void CCamera::SetNearClipPlane(float nearClip)
{
    if (m_Cameras[m_CurrentView] != nullptr)
        RwCameraSetNearClipPlane(m_Cameras[m_CurrentView], nearClip);
    // The definition is changed along with the camera, as GetNearClipPlane asks it first and would
    // otherwise return the old distance.
    if (m_CurrentDefs[m_CurrentView] != nullptr)
        m_CurrentDefs[m_CurrentView]->SetNearClip(nearClip);
}

void CCamera::SetFarClipPlane(float farClip)
{
    if (m_Cameras[m_CurrentView] != nullptr)
        RwCameraSetFarClipPlane(m_Cameras[m_CurrentView], farClip);
    if (m_CurrentDefs[m_CurrentView] != nullptr)
        m_CurrentDefs[m_CurrentView]->SetFarClip(farClip);
}

float CCamera::GetNearClipPlane() const
{
    // The definition's value wins over the engine's. Without a definition the camera is asked, and
    // without either the answer is 0.
    if (m_CurrentDefs[m_CurrentView] != nullptr)
        return m_CurrentDefs[m_CurrentView]->GetNearClip();
    RwCamera *camera = m_Cameras[m_CurrentView];
    return camera != nullptr ? RwCameraGetNearClipPlane(camera) : 0.0f;
}

float CCamera::GetFarClipPlane() const
{
    if (m_CurrentDefs[m_CurrentView] != nullptr)
        return m_CurrentDefs[m_CurrentView]->GetFarClip();
    RwCamera *camera = m_Cameras[m_CurrentView];
    return camera != nullptr ? RwCameraGetFarClipPlane(camera) : 0.0f;
}

// Moves a view and turns it along direction, which need not be of unit length, keeping the picture
// level. The position is taken even when the direction is not.
void CCamera::SetPositionAndDirection(const RwV3d &position, const RwV3d &direction, int view)
{
    view = Resolve(view);
    if (!ValidView(view) || m_Frames[view] == nullptr)
        return;
    RwMatrix *matrix = RwFrameGetMatrix(m_Frames[view]);
    matrix->pos = position;
    // No direction (a look-at point on the camera itself): the view keeps facing as it did.
    const RwReal lengthSq = RwV3dDotProduct(&direction, &direction);
    // The finite test is needed besides the length test: components so large that their squares
    // overflow give infinity, which passes the first and would ruin the matrix.
    if (lengthSq > CAMERA_MIN_DIRECTION_SQ && std::isfinite(lengthSq)) {
        RwV3dNormalize(&matrix->at, &direction);
        const RwV3d worldUp{0.0f, 1.0f, 0.0f};
        RwV3d right;
        // Right is world up cross at, and up is at cross right: for at = (0, 0, 1) they come out
        // as (1, 0, 0) and (0, 1, 0). The order of the factors matters, since swapping them would
        // turn the view over.
        RwV3dCrossProduct(&right, &worldUp, &matrix->at);
        // Near the vertical the cross product shrinks towards zero and has no dependable
        // direction. The matrix still holds the previous right at this point, so it must not be
        // overwritten earlier.
        if (RwV3dDotProduct(&right, &right) <= CAMERA_MIN_LEVEL_RIGHT_SQ)
            right = LevelRightFor(matrix->at, matrix->right);
        RwV3dNormalize(&matrix->right, &right);
        RwV3d up;
        RwV3dCrossProduct(&up, &matrix->at, &matrix->right);
        RwV3dNormalize(&matrix->up, &up);
    }
    // Done after a mere move as well, because the position decides whether the matrix is an
    // identity. The engine is then told that the frame has changed, or it would go on using the
    // old placement.
    JudgeMatrix(matrix);
    RwFrameUpdateObjects(m_Frames[view]);
}

void CCamera::LookAt(const RwV3d &position, const RwV3d &target, int view)
{
    RwV3d direction{target.x - position.x, target.y - position.y, target.z - position.z};
    SetPositionAndDirection(position, direction, view);
}

// Mirrors the current view in the plane y = 0, so a camera at height 5 looks from -5. A second
// call puts everything back, so calls must come in pairs. The view is left begun, even if it was
// not before.
void CCamera::ToggleReflection()
{
    RwFrame *frame = m_Frames[m_CurrentView];
    // The engine takes the camera's placement at begin update, so the bracket is closed before the
    // frame moves and opened again after it. The 0 keeps what has been drawn so far.
    EndUpdate();
    if (frame != nullptr) {
        RwMatrix *matrix = RwFrameGetMatrix(frame);
        matrix->right.y = -matrix->right.y;
        matrix->up.y = -matrix->up.y;
        matrix->at.y = -matrix->at.y;
        matrix->pos.y = -matrix->pos.y;
        JudgeMatrix(matrix);  // a mirror is still orthonormal, but no identity
        RwFrameUpdateObjects(frame);
    }
    BeginUpdate(0);
    // Mirroring reverses the winding of every triangle. Unless front and back culling change
    // places, the visible faces would be dropped and the hidden ones drawn. With culling off there
    // is nothing to swap.
    RwInt32 cull = rwCULLMODECULLNONE;  // the device answers 32 bits
    if (RwRenderStateGet(rwRENDERSTATECULLMODE, &cull)) {
        if (cull == rwCULLMODECULLBACK)
            RwRenderStateSet(rwRENDERSTATECULLMODE, (void *)(intptr_t)rwCULLMODECULLFRONT);
        else if (cull == rwCULLMODECULLFRONT)
            RwRenderStateSet(rwRENDERSTATECULLMODE, (void *)(intptr_t)rwCULLMODECULLBACK);
    }
}

// --- Screen settings ---

void CCamera::SetWidescreen(bool wide, int view, bool store)
{
    view = Resolve(view);
    if (ValidView(view)) {
        m_Aspect[view] = wide ? CAMERA_ASPECT_16_9 : CAMERA_ASPECT_4_3;
        UpdateViewWindow(view);
    }
    // Remembered even if the view number was not valid.
    m_Widescreen = wide;
    if (store)
        m_App->SetMenuVariable("WIDESCREEN", wide ? 1 : 0);
}

void CCamera::SetScreenPosition(int x, int y, bool store)
{
    m_ScreenX = (int16_t)x;
    m_ScreenY = (int16_t)y;
    if (store) {
        // The menu gets the 16-bit values kept above rather than the ints passed in, so both hold
        // the same numbers.
        m_App->SetMenuVariable("SCREENX", m_ScreenX);
        m_App->SetMenuVariable("SCREENY", m_ScreenY);
    }
}

void CCamera::SetGamma(int value, bool store)
{
    m_Gamma = (int16_t)value;
    if (store)
        m_App->SetMenuVariable("GAMMA", m_Gamma);
}

// Takes how many cells fit across and down a 640 x 448 screen and keeps the size of one: 40 and 28
// give cells of 16 x 16. Counts are held to 1..224, so 0 gives one cell over the whole side
// instead of a division by zero, and 300 down gives cells 2 high.
void CCamera::SetScreenCellSize(int a, int b)
{
    auto limit = [](int v) { return v < 1 ? 1 : (v > 224 ? 224 : v); };
    m_CellWidth = 640.0f / (float)limit(a);
    m_CellHeight = 448.0f / (float)limit(b);
}

// --- Front buffer and scoreboard ---

void CCamera::CreateFrontAndBackBufferTextureRasters(RwRaster *raster)
{
    // Makes a texture raster that covers the whole of the given raster and shares its pixels, so
    // nothing is copied and later drawing shows in it.
    RwRaster *front = CreateEmptyRaster(rwRASTERTYPECAMERATEXTURE);
    if (front == nullptr) {
        Trace(-1, TRACE_CAMERA,
              "CCamera::CreateFrontAndBackBufferTextureRasters() - couldn't create front texture raster!\n");
        return;
    }
    if (raster == nullptr || !SubRaster(front, raster, 0, 0, raster->width, raster->height)) {
        Trace(-1, TRACE_CAMERA,
              "CCamera::CreateFrontAndBackBufferTextureRasters() - couldn't RwRasterSubRaster!\n");
        RwRasterDestroy(front);
        return;
    }
    // Stored after both steps have worked; a failure leaves the member as it was.
    m_FrontBufferRaster = front;
}

void CCamera::DestroyFrontAndBackBufferTextureRasters()
{
    RwRasterDestroy(m_FrontBufferRaster);
    m_FrontBufferRaster = nullptr;
}

// Builds a camera that draws into a 256 x 128 texture. The raster member doubles as the sign that
// it exists, and is set after the last early return, so a failed attempt can be repeated.
void CCamera::CreateScoreboardCamera()
{
    if (m_ScoreboardRaster != nullptr)
        return;
    RwRaster *raster = RwRasterCreate(256, 128, 0, rwRASTERTYPECAMERATEXTURE);
    if (raster == nullptr)
        return;
    RwFrame *frame = RwFrameCreate();
    RwCamera *camera = frame != nullptr ? RwCameraCreate() : nullptr;
    if (camera == nullptr) {
        RwFrameDestroy(frame);
        RwRasterDestroy(raster);
        return;
    }
    RwCameraSetRaster(camera, raster);
    RwCameraSetNearClipPlane(camera, 0.001f);
    RwCameraSetFarClipPlane(camera, 100.0f);
    RwCameraSetProjection(camera, rwPERSPECTIVE);
    // A very narrow lens, less than 1.5 degrees across. The window is square while the raster is
    // twice as wide as high, so the image is stretched twofold sideways in the texture.
    const RwV2d window{0.012f, 0.012f};
    RwCameraSetViewWindow(camera, &window);
    RwCameraSetFrame(camera, frame);
    m_ScoreboardRaster = raster;
    m_ScoreboardCamera = camera;
    m_ScoreboardFrame = frame;
    // The texture takes the raster over. This may fail and leave null, which
    // DestroyScoreboardCamera allows for.
    m_ScoreboardTexture = RwTextureCreate(raster);
}

void CCamera::DestroyScoreboardCamera()
{
    if (m_ScoreboardCamera != nullptr) {
        // Frame and raster are detached first, as both are destroyed below on their own.
        RwCameraSetFrame(m_ScoreboardCamera, nullptr);
        RwCameraSetRaster(m_ScoreboardCamera, nullptr);
        RwCameraDestroy(m_ScoreboardCamera);
    }
    RwFrameDestroy(m_ScoreboardFrame);
    if (m_ScoreboardTexture != nullptr)
        RwTextureDestroy(m_ScoreboardTexture);  // releases the raster with it
    else
        RwRasterDestroy(m_ScoreboardRaster);
    // Clearing the members makes a repeated call find nothing and lets CreateScoreboardCamera
    // build anew.
    m_ScoreboardCamera = nullptr;
    m_ScoreboardFrame = nullptr;
    m_ScoreboardTexture = nullptr;
    m_ScoreboardRaster = nullptr;
}

// This bracket is not recorded in m_Begun. The engine has one current camera at a time, so a view
// that is begun must be closed with EndUpdate before this and begun again after
// EndScoreboardUpdate.
void CCamera::BeginScoreboardUpdate()
{
    if (m_ScoreboardCamera == nullptr)
        return;
    RwRGBA black{0, 0, 0, 255};
    RwCameraClear(m_ScoreboardCamera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(m_ScoreboardCamera);
}

void CCamera::EndScoreboardUpdate()
{
    if (m_ScoreboardCamera != nullptr)
        RwCameraEndUpdate(m_ScoreboardCamera);
}
