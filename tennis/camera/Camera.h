// CCamera: the game's one camera object (gc_Camera). It owns six views, each
// an engine camera on its own frame with a field of view, zoom and aspect:
// 0 the court scene, 1 the overlay view presented in the window (on view 0's
// rasters), 2 and 3 the split halves, 4 the inset, 5 the menu sub-view. It
// brackets drawing, clears and presents, keeps the screen settings, the
// front-buffer texture raster and the scoreboard's render-to-texture camera.
//
// The same object reads each court's CAMERA.INF into named camera
// definitions and spline slots, and moves the views by them every update:
// switching by name, the default broadcast cameras, a stack of saved cameras
// and the camera button. Its sources: Camera.cpp (views), CameraInf.cpp (the
// file and splines), CameraBehaviour.cpp (behaviours and switching).
#pragma once

#include "CameraDef.h"
#include "CameraHost.h"
#include "Script.h"
#include "rwcore.h"

struct RpSpline;

constexpr int CAMERA_VIEW_COUNT = 6;
constexpr int CAMERA_SPLINE_SLOTS = 32;
constexpr int CAMERA_SPLINE_KEY_SIZE = 16;   // keys hold at most 15 characters
constexpr int CAMERA_SPLINE_POINTS = 38;     // points of an inline spline
constexpr int CAMERA_STACK_SLOTS = 12;
constexpr int CAMERA_STACK_LIMIT = 10;       // pushes refused from this depth
constexpr int CAMERA_SPLINE_DIR_SIZE = 128;  // at most 127 characters

constexpr float CAMERA_INITIAL_FOV = 0.4f;
constexpr float CAMERA_ASPECT_4_3 = 1.3333334f;
constexpr float CAMERA_ASPECT_16_9 = 1.7777778f;
// Below this squared length (m^2) a look direction counts as none at all.
constexpr float CAMERA_MIN_DIRECTION_SQ = 1e-12f;
// Below this squared length world up x at gives no usable right vector: the look is straight up or down.
constexpr float CAMERA_MIN_LEVEL_RIGHT_SQ = 1e-6f;

class CCamera {
public:
    CCamera();
    ~CCamera();
    CCamera(const CCamera &) = delete;
    CCamera &operator=(const CCamera &) = delete;

    // The match, court and application this camera asks (null: the defaults).
    void SetHosts(ICameraGame *game, ICameraCourt *court, ICameraApp *app);
    ICameraGame *Game() const { return m_Game; }
    ICameraCourt *Court() const { return m_Court; }
    ICameraApp *App() const { return m_App; }

    // --- Views ---
    bool Create(RwRaster *colourRaster, RwRaster *zRaster, int view);
    int Destroy(int view);
    void Initialise2View();
    void Resize2View();
    void Destroy2View();
    void SetViewSubRaster(int view, int parentView, int x, int y, int w, int h);
    // The previous current view, or -1 (nothing changes) for a view outside 0-5 or without camera.
    int SetCurrentView(int view);
    int GetCurrentView() const { return m_CurrentView; }
    RwCamera *GetCurrentCamera() const { return m_Cameras[m_CurrentView]; }
    RwCamera *GetCamera(int view) const;
    RwFrame *GetCurrentFrame() const { return m_Frames[m_CurrentView]; }
    RwFrame *GetViewFrame(int view) const;
    void GetPosition(RwV3d *out) const;
    void GetAt(RwV3d *out) const;
    RwMatrix *GetViewMatrix() const;
    int GetViewFacing(int view) const;
    float GetFOV() const;
    float GetViewFOV(int view) const;
    float GetAspect(int view) const;
    float GetZoom(int view) const;
    bool IsBegun(int view) const;

    // The current view's index, or 1 when it was already begun.
    int BeginUpdate(int clear);
    void EndUpdate();
    void Clear(int flags);
    void ClearToColour(int r, int g, int b);
    RwRGBA GetClearColour() const { return m_ClearColour; }
    int ShowRaster();

    void SetFOV(float fov, int view = -1);
    void ApplyFOV(int view = -1);
    void UpdateViewWindow(int view = -1);
    void SetClipPlanes(float nearClip, float farClip);
    void SetNearClipPlane(float nearClip);
    void SetFarClipPlane(float farClip);
    float GetNearClipPlane() const;
    float GetFarClipPlane() const;
    void SetPositionAndDirection(const RwV3d &position, const RwV3d &direction, int view = -1);
    void LookAt(const RwV3d &position, const RwV3d &target, int view = -1);
    void ToggleReflection();

    // --- Screen settings ---
    void SetWidescreen(bool wide, int view, bool store);
    void SetScreenPosition(int x, int y, bool store);
    void SetGamma(int value, bool store);
    bool GetWidescreen() const { return m_Widescreen; }
    int GetScreenX() const { return m_ScreenX; }
    int GetScreenY() const { return m_ScreenY; }
    int GetGamma() const { return m_Gamma; }
    void SetScreenCellSize(int a, int b);

    // --- Rasters and the scoreboard ---
    void CreateFrontAndBackBufferTextureRasters(RwRaster *raster);
    void DestroyFrontAndBackBufferTextureRasters();
    RwRaster *GetFrontBufferTextureRaster(bool front) const { return front ? m_FrontBufferRaster : nullptr; }
    void CreateScoreboardCamera();
    void DestroyScoreboardCamera();
    void BeginScoreboardUpdate();
    void EndScoreboardUpdate();
    RwRaster *GetScoreboardRaster() const { return m_ScoreboardRaster; }
    RwTexture *GetScoreboardTexture() const { return m_ScoreboardTexture; }
    void BeginRenderToTexture() {}
    void EndRenderToTexture() {}
    RwTexture *GetRenderTexture() const { return nullptr; }
    bool IsFreeCamera() const { return false; }

    // --- CAMERA.INF, definitions and splines ---
    bool LoadCameraInf(const char *path);
    int LoadSpline(const char *path);
    RpSpline *FindSpline(const char *key) const;
    void DestroySplines();
    int GetSplineCount() const { return m_SplineCount; }
    const char *GetSplineKey(int slot) const;
    const char *GetSplineDirectory() const { return m_SplineDirectory; }
    CCameraDef *NewCameraDef();
    void DestroyCameraDefs();
    CCameraDef *FindCameraDef(const char *name) const;
    CCameraDef *GetFirstCameraDef() const { return m_FirstDef; }
    CCameraDef *GetCurrentCameraDef() const { return m_CurrentDefs[m_CurrentView]; }
    int GetCurrentCameraMode() const;
    bool HasClipBsp() const;
    float GetClipBspPlane(bool *flipped) const;
    bool HasClipBspFs() const;
    void GetClipBspFs(float *a, float *b, float *c, float *d) const;

    // --- Behaviours and switching ---
    void Process(float dt);
    void ProcessDefaultCamera(int behaviour, float px, float py, float pz, float dx, float dy, float dz,
                              float fovOffset);
    void SetCamera(const char *name, bool remember, int flag, bool updateDetail);
    void SelectDefaultCamera();
    void RestoreSavedCamera();
    void PushCamera();
    int PopCamera(bool restart);
    int GetStackDepth() const { return m_StackDepth; }
    bool IsDefaultGameCamera(int which) const;
    bool ProcessPadInput(int pad);
    bool IsCut() const { return m_Cut; }
    void SetCut(bool cut) { m_Cut = cut; }
    void ProcessAsCut();
    CCameraDef *GetSavedCameraDef() const { return m_SavedDef; }
    // Runs an event list (null does nothing).
    void RunEvents(const CCameraEventList *list);

private:
    friend class CCameraDef;
    struct InfState;  // the reader's open definition and event list

    static bool ValidView(int view) { return view >= 0 && view < CAMERA_VIEW_COUNT; }
    int Resolve(int view) const { return view == -1 ? m_CurrentView : view; }
    void DestroyNewCamera(RwCamera *camera);
    void ClearView(RwRGBA colour, int flags);
    void SwitchFromUpdate(const char *name);
    void UpdateDetailLevels();
    void EnterAfterSwitch(CCameraDef *def);
    void FOVStep(float *F, float f, float up, float down);
    void FollowSpeed(float target, float threshold, float accelLimit);
    void ParseKeyword(InfState &state, int code);
    void ReadBlockKeyword(InfState &state, int code);
    void ReadPosition(InfState &state, bool destination);
    void ReadEventArguments(InfState &state, int code);
    void ReadInlineSpline(InfState &state, int code);
    void CloseDefinition(InfState &state);
    void DropDefinition(CCameraDef *def, const char *why);
    bool ReadWord(const char *keyword, char *out);

    CScriptReader m_Reader;  // CAMERA.INF, released after each load
    RwCamera *m_Cameras[CAMERA_VIEW_COUNT] = {};
    RwFrame *m_Frames[CAMERA_VIEW_COUNT] = {};
    float m_FOV[CAMERA_VIEW_COUNT];
    float m_Zoom[CAMERA_VIEW_COUNT];
    float m_Aspect[CAMERA_VIEW_COUNT];
    bool m_Begun[CAMERA_VIEW_COUNT] = {};
    bool m_OwnsRasters[CAMERA_VIEW_COUNT] = {};  // the view's rasters were made here
    int m_CurrentView = 0;
    bool m_Cut = false;  // the next default behaviour update jumps instead of gliding

    RpSpline *m_Splines[CAMERA_SPLINE_SLOTS] = {};  // owned
    char m_SplineKeys[CAMERA_SPLINE_SLOTS][CAMERA_SPLINE_KEY_SIZE] = {};
    int m_SplineCount = 0;
    CCameraDef *m_FirstDef = nullptr;  // owned list, file order
    CCameraDef *m_LastDef = nullptr;
    CCameraDef *m_CurrentDefs[CAMERA_VIEW_COUNT] = {};
    CCameraDef *m_SavedDef = nullptr;
    CCameraDef *m_Stack[CAMERA_STACK_SLOTS] = {};
    int m_StackDepth = 0;
    char m_SplineDirectory[CAMERA_SPLINE_DIR_SIZE] = {};

    int16_t m_ScreenX = 96, m_ScreenY = 145, m_Gamma = 128;
    bool m_Widescreen = false;
    float m_CellWidth = 0.0f, m_CellHeight = 0.0f;  // stored for the court; nothing reads them

    RwRaster *m_FrontBufferRaster = nullptr;  // owned
    RwRaster *m_ScoreboardRaster = nullptr;   // owned, with the three below
    RwCamera *m_ScoreboardCamera = nullptr;
    RwFrame *m_ScoreboardFrame = nullptr;
    RwTexture *m_ScoreboardTexture = nullptr;
    RwRGBA m_ClearColour{0, 0, 0, 255};

    // Behaviour state shared by every view and default behaviour.
    float m_F = 0.0f, m_VF = 0.0f, m_VX = 0.0f, m_VZ = 0.0f, m_A = 0.0f, m_D = 0.0f, m_VD = 0.0f;

    ICameraGame *m_Game;
    ICameraCourt *m_Court;
    ICameraApp *m_App;
};

extern CCamera gc_Camera;
