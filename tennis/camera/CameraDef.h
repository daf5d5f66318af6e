// CCameraDef: one named broadcast camera of a court, as CAMERA.INF describes
// it or as code builds it: a mode, how its position and its look-at point are
// found (fixed points, splines, followed objects, the default behaviours),
// field-of-view ramps, glides, clip planes, timed switches and the event lists
// run when it is entered, left or updated.
//
// Ramps and glides count updates, not seconds; a time of 0 (or less) finishes
// at the next update instead of dividing by it. Definitions live in a doubly
// linked list owned by CCamera; each owns its name and event lists.
#pragma once

#include "rwcore.h"

struct RpSpline;
class CCamera;

constexpr int CAMERA_NAME_SIZE = 32;  // NEXT, PREVIOUS and SWITCH names: at most 31 characters

// Camera modes (MODE).
enum ECameraMode : int {
    CAMERA_MODE_PLAYER = 0,
    CAMERA_MODE_REPLAY = 2,  // REPLAY and INTRO
    CAMERA_MODE_POINTOVER = 3,
    CAMERA_MODE_SPLITCAM1 = 4,
};

// Position and destination kinds: one code space for both.
enum ECameraKind : int {
    CAMKIND_UNSET = -1,
    CAMKIND_FIXED = 0,
    CAMKIND_SPLINE = 1,
    CAMKIND_OBJECT = 2,  // to be named by POSITION or DESTPOSITION
    CAMKIND_BALL = 3,
    CAMKIND_ACTIVEPLAYER = 4,
    CAMKIND_SERVINGPLAYER = 5,
    CAMKIND_WINNINGPLAYER = 6,
    CAMKIND_LOOSINGPLAYER = 7,
    CAMKIND_TEAMTOP = 8,
    CAMKIND_TEAMBOTTOM = 9,
    CAMKIND_PLAYER1 = 10,  // to PLAYER4 13
    CAMKIND_UMPIRE = 14,
    CAMKIND_UMPIRECHAIR = 15,
    CAMKIND_TEAM1 = 16,
    CAMKIND_TEAM2 = 17,
    CAMKIND_WINNINGTEAM = 18,
    CAMKIND_LOSINGTEAM = 19,
    CAMKIND_DEFAULT1 = 20,  // to DEFAULT4 23
    CAMKIND_DEFAULTPRAC = 24,
    CAMKIND_DEFAULTSPLIT1 = 25,  // to DEFAULTSPLIT4 28
    CAMKIND_CINEMATIC = 29,
    CAMKIND_CINEMATICWINNER = 31,
};

// Keyword codes of CAMERA.INF; events keep theirs.
enum ECameraInfKeyword : int {
    INF_SPLINEDIRECTORY = 0, INF_SPLINE = 1, INF_STARTCAMERA = 2, INF_CAMERA = 3, INF_NAME = 4, INF_TYPE = 5,
    INF_MODE = 6, INF_POSITION = 7, INF_DESTPOSITION = 8, INF_DESTVECTOR = 9, INF_TRANSITION = 10, INF_FOV = 11,
    INF_CLIP = 12, INF_CLIPBSP = 13, INF_CLIPBSPFS = 14, INF_SWITCH = 15, INF_ENDGAME = 16, INF_PREVIOUS = 17,
    INF_NEXT = 18, INF_END = 19, INF_FIRSTTYPE = 20, INF_LASTTYPE = 39, INF_ONENTER = 42, INF_ONEXIT = 43,
    INF_ONRENDER = 44, INF_ONPROCESS = 45, INF_FIRSTEVENT = 46, INF_SHOWDFF = 46, INF_HIDEDFF = 47,
    INF_ROTATEDFFX = 48, INF_ROTATEDFFY = 49, INF_ROTATEDFFZ = 50, INF_MOVEDFFX = 51, INF_MOVEDFFY = 52,
    INF_MOVEDFFZ = 53, INF_SHOWPLAYERCAPTIONS = 54, INF_HIDEPLAYERCAPTIONS = 55, INF_SHOWPLAYERS = 56,
    INF_HIDEPLAYERS = 57, INF_SHOWOVERLAYS = 58, INF_HIDEOVERLAYS = 59, INF_STARTMENUPAGE = 60,
    INF_ENDMENUPAGE = 61, INF_SHOWREPLAYICON = 62, INF_HIDEREPLAYICON = 63, INF_SKIPTOGAME = 64,
    INF_NUMCINECAMERAS = 65, INF_ENABLELINEJUDGES = 66, INF_DISABLELINEJUDGES = 67, INF_ENABLEBALLBOY = 68,
    INF_DISABLEBALLBOY = 69, INF_ENABLEDFF = 70, INF_DISABLEDFF = 71, INF_SPLINEBEGIN = 72, INF_SPLINEPOINT = 73,
    INF_SPLINEEND = 74, INF_SPLINERESAMPLE = 75, INF_YANGLELIMIT = 76, INF_DESTXYZ = 77, INF_DESTAT = 78,
};

// One event of a list: a keyword code with its arguments.
struct CCameraEvent {
    int m_Code;
    char *m_Text;   // heap copy; null when the keyword has none or it was empty
    float m_Number; // 0 when none
    CCameraEvent *m_Next;
};

// An event list in file order.
class CCameraEventList {
public:
    CCameraEventList() = default;
    ~CCameraEventList();
    CCameraEventList(const CCameraEventList &) = delete;
    CCameraEventList &operator=(const CCameraEventList &) = delete;

    // Appends an event; false when no memory could be had.
    bool Add(int code, const char *text, float number);
    const CCameraEvent *GetFirst() const { return m_First; }

private:
    CCameraEvent *m_First = nullptr;
    CCameraEvent *m_Last = nullptr;
};

enum ECameraEventList : int { CAMEVENTS_PROCESS, CAMEVENTS_ENTER, CAMEVENTS_RENDER, CAMEVENTS_EXIT, CAMEVENTS_COUNT };

class CCameraDef {
public:
    explicit CCameraDef(const RwV3d &origin);
    ~CCameraDef();
    CCameraDef(const CCameraDef &) = delete;
    CCameraDef &operator=(const CCameraDef &) = delete;

    void SetName(const char *text);
    void SetMode(int mode) { m_Mode = mode; }
    void SetPositionKind(int kind) { m_PositionKind = kind; }
    void SetDestKind(int kind) { m_DestKind = kind; }
    void SetPosition(float x, float y, float z);  // and the start position
    void SetPositionSpline(RpSpline *spline, float duration);
    void SetDestPosition(float x, float y, float z);  // and the start destination
    void SetDestVector(float x, float y, float z);    // the same, as a look direction
    void SetDestXYZ(float x, float y, float z, float time);
    void SetDestAt(float x, float y, float z, float time);
    void SetDestSpline(RpSpline *spline, float duration);
    void SetFOV(float start, float end, float time, bool apply);
    void SetFOVNow(float fov, bool apply);
    void SetClip(float nearClip, float farClip) { m_NearClip = nearClip, m_FarClip = farClip; }
    void SetNearClip(float nearClip) { m_NearClip = nearClip; }
    void SetFarClip(float farClip) { m_FarClip = farClip; }
    void SetTransition(int kind, float time) { m_TransitionKind = kind, m_TransitionTime = time; }
    void SetSwitch(int count, const char *name);
    void SetEndGame(int count) { m_EndGameCount = count; }
    void SetPreviousCamera(const char *name);
    void SetNextCamera(const char *name);
    void SetClipBsp(float value) { m_ClipBsp = true, m_ClipBspValue = value; }
    void SetClipBspFs(float a, float b, float c, float d);
    void SetYAngleLimit(float low, float high);

    int GetMode() const { return m_Mode; }
    int GetType() const { return m_PositionKind; }
    int GetDestKind() const { return m_DestKind; }
    float GetCurrentFOV() const { return m_CurrentFOV; }
    float GetNearClip() const { return m_NearClip; }
    float GetFarClip() const { return m_FarClip; }
    const char *GetName() const { return m_Name; }
    const char *GetNextCamera() const { return m_NextCamera; }
    const char *GetPreviousCamera() const { return m_PreviousCamera; }
    const char *GetSwitchCamera() const { return m_SwitchCamera; }
    int GetSwitchCount() const { return m_SwitchCount; }
    int GetEndGameCount() const { return m_EndGameCount; }
    // Seconds of the camera's updates until its end-game count starts the
    // fade; negative without a count.
    float GetEndGameTimeLeft() const
    {
        return m_EndGameCount > 0 ? ((float)m_EndGameCount + 1.0f - m_EndGameTimer) / 60.0f : -1.0f;
    }
    float GetFOVStart() const { return m_FOVStart; }
    float GetFOVEnd() const { return m_FOVEnd; }
    float GetFOVTime() const { return m_FOVTime; }
    float GetFOVRate() const { return m_FOVRate; }
    bool HasFOV() const { return m_HasFOV; }
    RwV3d GetPosition() const { return m_Position; }
    RwV3d GetDestination() const { return m_Destination; }
    RwV3d GetLookAt() const { return m_LookAt; }
    RwV3d GetOrigin() const { return m_Origin; }
    RpSpline *GetPositionSpline() const { return m_PositionSpline; }
    RpSpline *GetDestSpline() const { return m_DestSpline; }
    float GetPositionProgress() const { return m_PositionProgress; }
    bool IsDestVector() const { return m_DestIsVector; }
    bool HasClipBsp() const { return m_ClipBsp; }
    float GetClipBspValue() const { return m_ClipBspValue; }
    bool HasClipBspFs() const { return m_ClipBspFs; }
    void GetClipBspFs(float *a, float *b, float *c, float *d) const;
    bool HasYAngleLimit() const { return m_YAngleLimit; }
    CCameraDef *GetNext() const { return m_Next; }
    CCameraDef *GetPrev() const { return m_Prev; }

    // The event list of that kind, made on first use; null when no memory.
    CCameraEventList *UseEvents(int which);
    const CCameraEventList *GetEvents(int which) const { return m_Events[which]; }

    // Back to the start: FOV, position, destination, spline progress, timers.
    void Reset();
    // One update of the view the camera shows (see the behaviours).
    void Process(CCamera *camera, float dt);

private:
    friend class CCamera;

    // Advances the ramps and glides once (they count updates).
    void AdvanceRamps();
    // Position P relative to the origin; false when the update ended.
    bool FindPosition(CCamera *camera, float dt, RwV3d *p);
    // The look-at point; false when the update ended.
    bool FindDestination(CCamera *camera, float dt, const RwV3d &p);
    void FollowPlayer(CCamera *camera, const RwV3d &p);
    // Places the view from p and the look-at point.
    void Place(CCamera *camera, RwV3d p);

    int m_Mode = CAMERA_MODE_PLAYER;
    char *m_Name = nullptr;  // heap-owned
    int m_TransitionKind = 0;  // stored only
    float m_TransitionTime = 0.0f;
    int m_PositionKind = CAMKIND_UNSET;
    RwV3d m_Position{};  // relative to the origin
    RpSpline *m_PositionSpline = nullptr;  // not owned (a camera spline slot)
    float m_PositionDuration = 0.0f;       // spline run through in duration / 50 s
    int m_DestKind = CAMKIND_UNSET;
    RwV3d m_StartPosition{};
    RwV3d m_Destination{};
    RwV3d m_PositionTarget{};
    float m_PositionGlideTime = 0.0f;  // updates
    RwV3d m_PositionRate{};
    bool m_PositionGlide = false;
    bool m_DestIsVector = false;
    RwV3d m_StartDestination{};
    RwV3d m_DestTarget{};
    float m_DestGlideTime = 0.0f;  // updates
    RwV3d m_DestRate{};
    bool m_DestGlide = false;
    bool m_DestGlideOnce = false;  // time 0: one step onto the target, then stop
    RpSpline *m_DestSpline = nullptr;
    float m_DestDuration = 0.0f;
    float m_FOVStart = 0.0f, m_FOVEnd = 0.0f, m_FOVTime = 0.0f;  // time in updates
    float m_CurrentFOV = 0.0f;
    float m_FOVRate = 0.0f;
    bool m_HasFOV = false;  // SetFOV or SetFOVNow was called
    float m_NearClip = 0.75f, m_FarClip = 400.0f;
    char m_PreviousCamera[CAMERA_NAME_SIZE] = {};
    char m_NextCamera[CAMERA_NAME_SIZE] = {};
    CCameraDef *m_Prev = nullptr;
    CCameraDef *m_Next = nullptr;
    float m_PositionProgress = 0.0f, m_DestProgress = 0.0f;  // 0 to 1
    float m_SwitchTimer = 0.0f;  // in 1/60 s
    int m_SwitchCount = 0;       // frames; -1 POSSPLINEEND, -2 DESTSPLINEEND
    char m_SwitchCamera[CAMERA_NAME_SIZE] = {};
    float m_EndGameTimer = 0.0f;
    int m_EndGameCount = 0;
    RwV3d m_Origin;  // the court centre when the definition was made
    bool m_ClipBsp = false;
    float m_ClipBspValue = 0.0f;
    bool m_ClipBspFs = false;
    float m_ClipBspFsValues[4] = {};
    bool m_YAngleLimit = false;
    float m_YAngleLow = 0.0f, m_YAngleHigh = 0.0f;  // degrees
    CCameraEventList *m_Events[CAMEVENTS_COUNT] = {};
    RwV3d m_LookAt{};          // relative to the origin
    RwV3d m_SmoothedTarget{};  // the followed player's smoothed head
};
