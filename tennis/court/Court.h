// CCourt: the arena a match is played in. One instance lives for the whole
// run; each court start loads an arena into it from "COURT.INF" (world,
// props, lights, officials' numbers, scoreboards, flags, doors, collision
// cylinders, the render list) and each court quit empties it again, because
// the next match loads another arena into the same object. COURT.INF is
// outside data: every table here is fixed, and a line that does not fit is
// logged with "INF ERROR" and skipped. The model cache and the layers above
// the court are reached through ICourtModels and ICourtHost.
#pragma once

#include "CourtDrawHost.h"
#include "CourtHost.h"
#include "CourtMarks.h"
#include "CourtMatch.h"
#include "CourtModels.h"
#include "CourtPasses.h"
#include "CourtView.h"
#include "ParticleEmitter.h"
#include "Script.h"
#include "rpworld.h"

#include <cstdint>

class CFlag;
class CCourtScoreboards;
class CScoreboardTexture;
class COnscreen;
class CPad;
class CCharFile;
class COfficial;
class CUmpire;
class CLineJudge;
class CBallBoy;

constexpr int COURT_MAX_DFFS = 96;
constexpr int COURT_MAX_LIGHTS = 32;
constexpr int COURT_MAX_RENDER_OPS = 128;
constexpr int COURT_MAX_COLCYLINDERS = 32;
constexpr int COURT_MAX_DUST_TEXTURES = 8;
constexpr int COURT_MAX_LENS_FLARES = 12;
constexpr int COURT_MAX_LIGHT_GLOWS = 64;
constexpr int COURT_MAX_CAMERA_FLASHES = 75;
constexpr int COURT_MAX_DOORS = 8;
constexpr int COURT_MAX_REPLACEMENTS = 256;
constexpr int COURT_MAX_BALL_BOYS = 6;
constexpr int COURT_NUM_LINE_JUDGES = 4;
constexpr int COURT_MAX_OFFICIALS = 11;
constexpr int COURT_DIRECTORY_SIZE = 96;
constexpr int COURT_LIGHT_NAME_SIZE = 16;
constexpr int COURT_MODEL_NAME_SIZE = 20;
constexpr int COURT_START_CAMERA_SIZE = 32;
constexpr int COURT_MAX_OVERLAY_TEXTURES = 80;
constexpr int COURT_MAX_FLIPBOOKS = 16;
constexpr int COURT_NUM_FLARE_ELEMENTS = 14;

// COURTSURFACE codes; apart from the application's own court table.
enum ECourtSurface {
    csOTHER = 0,
    csCLAY = 1,
    csGRASS = 2,
    csHARD = 4,
    csCARPET = 8,
};

// Lighting modes: the court's own lights, none, or the ball's two lights.
enum ECourtLighting {
    clNORMAL = 0,
    clREMOVED = 1,
    clBALL = 2,
};

struct ColCylinder {
    float radius;
    float height;
    float x, y, z;
    float top;     // height + y
    float inside;  // 1 when the cylinder stands inside the court's run-off, else 0
};

struct CourtRenderOp {
    int32_t op;
    int16_t argument;  // DFF index, render-state word, or 0
    float value;       // angle or distance of the DFF moves
};

struct CourtCameraFlash {
    int16_t x, y, z;  // centimetres
};

// Render-list ops, in COURT.INF's numbering.
enum ECourtRenderOp {
    roSNAPSHOTFORDOFBLUR = 0,
    roRENDERDOFBLUR = 1,
    roINVERTCAMERA = 2,
    roSTATE = 3,
    roRENDERDFF = 4,
    roRENDERFLOOR = 5,
    roRENDERCROWD = 6,
    roRENDERBSP = 7,
    roRENDERSHADOWS = 8,
    roRENDERSCUFFS = 9,
    roRENDERPLAYERS = 10,
    roRENDEROFFICIALS = 11,
    roRENDERFLAGS = 12,
    roRENDERSCORE = 13,
    roROTATEDFFX = 14,
    roROTATEDFFY = 15,
    roROTATEDFFZ = 16,
    roMOVEDFFX = 17,
    roMOVEDFFY = 18,
    roMOVEDFFZ = 19,
    roANIMATECOURTCLOUDS = 20,
    roRENDERTARGETS = 21,
};

// What the BSP world's sector filter keeps, taken from the camera
// definition at each RENDERBSP.
struct CourtSectorFilter {
    bool clipPlane = false;
    float planeZ = 0.0f;
    bool side = false;  // set: keep what lies beyond the plane
    bool clipBox = false;
    float xMin = -15.0f, xMax = 15.0f, yMax = 8.0f, zMax = 20.0f;
};
// Whether a sector with this box and polygon count is drawn.
bool CourtSectorDrawn(const CourtSectorFilter &filter, const RwBBox &box, int polygons, bool replaying);

// A texture flipbook of the crowd reaction: the target texture shows the
// three frames in turn (0, 1, 2, 1, 0, ...) and the rest frame after it.
struct CourtFlipbook {
    RwTexture *target = nullptr;
    RwTexture *rest = nullptr;
    RwTexture *spare = nullptr;  // never filled
    RwTexture *frames[3] = {};
    int16_t timer = 0;
    int16_t step = 1;
    int16_t frame = 0;
    int16_t speed = 0;
    int16_t targetSpeed = 0;
};

// Crowd reaction modes.
enum ECourtReaction {
    crNONE = 0,
    crREACTING = 2,
};

class CCourtDoor {
public:
    enum { dsCLOSED = 0, dsOPENING = 1, dsOPEN = 2, dsCLOSING = 3 };
    void Init(RpClump *clump, float closedAngle, float openAngle);
    // One step with up to four characters' positions (null entries allowed).
    void Update(float rate, const RwV3d *const characters[4], ICourtModels *models);
    float GetAngle() const { return m_Current; }
    int GetState() const { return m_State; }

private:
    float m_Closed = 0.0f;
    float m_Open = 0.0f;
    float m_Current = 0.0f;
    int32_t m_State = dsCLOSED;
    RpClump *m_pClump = nullptr;
};

class CCourt {
public:
    CCourt();
    ~CCourt();
    CCourt(const CCourt &) = delete;
    CCourt &operator=(const CCourt &) = delete;

    // The model cache (gc_Clumps unless replaced) and the layers above.
    void SetModels(ICourtModels *models) { m_pModels = models; }
    ICourtModels *GetModels() const { return m_pModels; }
    void SetHost(ICourtHost *host) { m_pHost = host; }

    // Loading and unloading.
    bool Load(const char *name, bool singles);
    bool ReadCourtInf(const char *directory, bool singles);
    void ExecuteInfCommand(int code, bool singles);
    RpWorld *LoadBSP(const char *path);
    void Destroy();
    void RestoreReplacedTextures();
    void SaveReplacedTexture(const char *name);

    // Getters.
    float GetCentreX() const { return m_Centre.x; }
    float GetCentreY() const { return m_Centre.y; }
    float GetCentreZ() const { return m_Centre.z; }
    float GetCourtWidth() const { return m_CourtWidth; }
    float GetCourtLength() const { return m_CourtLength; }
    float GetPlayerChairsOffset() const { return m_ChairsOffset; }
    float GetPlayerChairsXOffset() const { return m_ChairsXOffset; }
    float GetPlayerChairsYOffset() const { return m_ChairsYOffset; }
    float GetReplayCameraHeight() const { return m_ReplayCameraHeight; }
    int GetNumLineJudges() const { return m_nLineJudges; }
    int GetNumBallBoys() const { return m_nBallBoys; }
    int GetColCylinderCount() const { return m_nColCylinders; }
    ColCylinder *GetColCylinder(int i) { return &m_ColCylinders[i]; }
    int GetArenaSize() const { return m_ArenaSize; }
    int GetNumLights() const { return m_nLights; }
    RpLight *GetLight(int i, char *nameOut) const;
    const RwRGBAReal *GetBallColour() const { return &m_BallColour; }
    RpClump *FindClump(const char *name) const;
    int GetSurface() const { return m_Surface; }
    // A surface without an arena's COURT.INF (matches played headless).
    void SetSurface(int surface) { m_Surface = surface; }
    float GetBallScale() const { return m_BallScale; }
    const char *GetStartCamera() const { return m_StartCamera; }
    RpWorld *GetWorld() const { return m_pWorld; }
    RpLight *GetAmbientLight() const { return m_pAmbientLight; }
    const RwRGBAReal *GetAmbientColour() const { return &m_AmbientColour; }
    RwTexDictionary *GetTexDictionary() const { return m_pTexDictionary; }

    // What COURT.INF set, for the render list, the effects and tests.
    bool IsUmpireWanted() const { return m_bUmpire; }
    bool IsSingles() const { return m_bSingles; }
    bool IsMetric() const { return m_bMetric; }
    bool IsScoreboardWanted() const { return m_bScoreboard; }
    bool IsServeSpeedWanted() const { return m_bServeSpeed; }
    bool AreScuffMarksWanted() const { return m_bScuffMarks; }
    float GetLineJudgeAdjustment() const { return m_LineJudgeAdjust; }
    const char *GetArenaDirectory() const { return m_ArenaDirectory; }
    const char *GetBSPDirectory() const { return m_BSPDirectory; }
    const char *GetDFFDirectory() const { return m_DFFDirectory; }
    const char *GetSplineDirectory() const { return m_SplineDirectory; }
    const char *GetTexDirectory() const { return m_TexDirectory; }
    const char *GetLineJudgeModel(int which) const { return which == 0 ? m_LineJudgeModel : m_LineJudgeModel2; }
    const char *GetLineJudgeHighModel(int which) const { return which == 0 ? m_LineJudgeHigh : m_LineJudgeHigh2; }
    const char *GetBallBoyModel() const { return m_BallBoyModel; }
    const RwRGBA *GetBackdrop() const { return &m_Backdrop; }
    int GetDffCount() const { return m_nDffs; }
    RpClump *GetDff(int i) const { return i >= 0 && i < m_nDffs ? m_pDffs[i] : nullptr; }
    bool IsDffVisible(int i) const { return i >= 0 && i < m_nDffs && m_bDffVisible[i]; }
    RpClump *GetCourtLineClump() const { return m_pCourtLines; }
    int GetRenderOpCount() const { return m_nRenderOps; }
    const CourtRenderOp &GetRenderOp(int i) const { return m_RenderOps[i]; }
    int GetCameraFlashCount() const { return m_nCameraFlashes; }
    const CourtCameraFlash &GetCameraFlash(int i) const { return m_CameraFlashes[i]; }
    int GetLensFlareCount() const { return m_nLensFlares; }
    const RwV3d &GetLensFlare(int i) const { return m_LensFlares[i]; }
    int GetLightGlowCount() const { return m_nLightGlows; }
    const RwV3d &GetLightGlow(int i) const { return m_LightGlows[i]; }
    int GetLightGlowKind(int i) const { return m_LightGlowKinds[i]; }
    int GetDustTextureCount() const { return m_nDustTextures; }
    int GetFlagCount() const { return m_nFlags; }
    bool HasArenaScoreboards() const { return m_pScoreboards != nullptr; }
    CCourtScoreboards *GetArenaScoreboards() const { return m_pScoreboards; }
    // Flag i of the FLAG line; null outside the flags made.
    CFlag *GetFlag(int i) const;
    int GetDoorCount() const { return m_nDoors; }
    const CCourtDoor &GetDoor(int i) const { return m_Doors[i]; }
    int GetWorldSectorCount() const { return m_nWorldSectors; }
    int GetLightingMode() const { return m_LightingMode; }
    RpLight *GetBallKeyLight() const { return m_pBallKeyLight; }
    RpLight *GetBallAmbientLight() const { return m_pBallAmbientLight; }
    bool ArePlayersVisible() const { return m_bPlayersVisible; }
    float GetCloudPosition() const { return m_CloudPosition; }
    float GetCloudSpeed() const { return m_CloudSpeed; }
    bool IsClayDustMade() const { return m_ClayDust.Exists(); }
    RwTexture *GetSpeedDigit(int i) const { return m_pSpeedDigits[i]; }
    int GetReplacedTextureCount() const;

    // Collision cylinders and props of the file.
    int NewColCylinder();
    void AddColCylinder(float radius, float height, float x, float y, float z);
    int FindDffIndex(const char *name) const;
    void AddLensFlare(float x, float y, float z);
    void AddLightGlow(float x, float y, float z, int kind);

    // Lights and camera.
    void CreateBallLights();
    void DestroyBallLights();
    void SetBallColour(const RwRGBAReal *colour);
    void RemoveLights();
    void RestoreLights();
    void BeginBallLighting();
    void SetLightColours(int r, int g, int b);
    void SetCamera(RwCamera *camera);
    void RemoveCamera();
    RwCamera *GetCamera() const { return m_pCamera; }

    // Other operations.
    void ShowServeSpeed(int milesPerHour);
    void UpdateScoreboard();
    void RedrawScoreboard();
    void SetCurrentTexDictionary();
    void SetStartCamera(const char *name);
    void SetBallScale(float value);
    void SetSpareVector(float a, float b, float c, float d);
    void SetShowColCylinders(bool flag) { m_bShowColCylinders = flag; }
    void SetPlayersVisible(bool flag) { m_bPlayersVisible = flag; }
    RpClump *PlaceTableProp(int index, float x, float y, float z, float angle);
    void SetPropRecord(int index, const char *const *record);
    void UpdateDoors(float rate, const RwV3d *const characters[4]);
    void FadeAllDffs();
    void DarkenOuterSectors();

    void LoadQueuedCourtInf(const char *) {}
    void LoadQueuedFileType1(const char *) {}
    void LoadQueuedFileType2(const char *) {}
    void LoadQueuedFileType4(const char *, float, float, float, float) {}
    void LoadQueuedFileType6(const char *) {}

    // Drawing: the render list and the court's passes. The cameras, the
    // application and the court's other parts are reached through the view,
    // the draw host and the passes' entries.
    void SetView(ICourtView *view) { m_pView = view; }
    void SetDrawHost(ICourtDrawHost *host) { m_pDrawHost = host ? host : DefaultCourtDrawHost(); }
    ICourtView *GetView() const { return m_pView; }
    ICourtDrawHost *GetDrawHost() const { return m_pDrawHost; }
    void SetOnscreen(COnscreen *onscreen) { m_pOnscreen = onscreen; }
    CourtPasses &Passes() { return m_Passes; }
    void Render(bool noEffects);
    void ExecuteRenderOp(const CourtRenderOp &entry);
    void RenderLensFlare();
    // The cloud layer's shade (0 to 1) at z; with apply the lights dim by it.
    float UpdateCloudShade(float z, bool apply);
    float GetCloudShade() const { return m_CloudShade; }
    float GetCloudConstant(int i) const { return m_CloudConstants[i]; }
    float GetLensFlareIntensity(int i) const { return m_LensFlareIntensity[i]; }
    // The BSP world's sector render callback (installed by LoadBSP).
    static RpWorldSector *SectorFilter(RpWorldSector *sector);
    const CourtSectorFilter &GetSectorFilter() const { return m_SectorFilter; }
    void RenderColCylinders();
    void RenderCourtQuad();
    void SetBallTargetMarker(float x, float z) { PlaceMarker(0, x, z); }
    void SetPlayer1TargetMarker(float x, float z) { PlaceMarker(1, x, z); }
    void SetPlayer2TargetMarker(float x, float z) { PlaceMarker(2, x, z); }
    void SetMarkerClump(int i, RpClump *clump) { if (i >= 0 && i < 3) m_pMarkers[i] = clump; }
    void SetColCylinderClump(RpClump *clump) { m_pColCylinderClump = clump; }
    bool IsLineJudgeEnabled(int i) const { return i >= 0 && i < COURT_NUM_LINE_JUDGES && m_bLineJudgeEnabled[i]; }
    void SetLineJudgeEnabled(int i, bool on) { if (i >= 0 && i < COURT_NUM_LINE_JUDGES) m_bLineJudgeEnabled[i] = on; }
    bool IsBallBoyEnabled(int i) const { return i >= 0 && i < COURT_MAX_BALL_BOYS && m_bBallBoyEnabled[i]; }
    void SetBallBoyEnabled(int i, bool on) { if (i >= 0 && i < COURT_MAX_BALL_BOYS) m_bBallBoyEnabled[i] = on; }

    // Crowd reaction, camera flashes and the clock.
    void StartCrowdReaction(int frames);
    void StartCrowdReaction2(int frames) { StartCrowdReaction(frames); }
    void ShortenCrowdReaction();
    void UpdateCrowdReaction();
    void RenderCameraFlashes();
    void UpdateClock();
    bool AddOverlayTexture(const char *name, const char *mask);
    bool AddFlipbook(const char *target, const char *rest, const char *spare, const char *frame0,
                     const char *frame1, const char *frame2);
    void LoadCrowds();
    void RecordCameraFlash();
    void DumpCameraFlashes();
    void SetCrowdTest(bool on);
    void AdjustFiddleOffset(CPad *pad);
    int GetReactionFrames() const { return m_ReactionFrames; }
    int GetQuietenPoint() const { return m_QuietenPoint; }
    int GetReactionMode() const { return m_ReactionMode; }
    int GetOverlayTextureCount() const { return m_nOverlayTextures; }
    int GetFlipbookCount() const { return m_nFlipbooks; }
    const CourtFlipbook &GetFlipbook(int i) const { return m_Flipbooks[i]; }
    static const RwV3d &GetFiddleOffset();
    // Ball marks, scuffs, splats, bounce dust, clay dust and floor wear.
    void SetBallMark(float x, float z, bool in);
    const RwV3d *GetBallMarkPosition();
    void FadeBallMark();
    void AddScuffMark(const RwV3d *position, int spare);
    void UpdateScuffMarks();
    void ClearScuffMarks();
    void SetFloorWear(int alpha);
    void AddBallSplat(float x, float z);
    void UpdateBallSplats();
    void EmitClayDust(float x, float y, float z, float size);
    void UpdateEffects();
    void RenderClayDust();
    void EmitBounceDust(const RwV3d *position, int r, int g, int b);
    void UpdateBounceDust();
    void RenderBounceDust();
    void RenderScuffs();
    void RenderBallSplats();
    void RenderBallMark();
    void ClearMarks();
    void UpdateOfficialShadows();
    const CourtMarks &GetMarks() const { return m_Marks; }
    float GetFloorWearAlpha() const { return m_FloorWearAlpha; }
    CParticleEmitter *GetClayDust() { return &m_ClayDust; }

    // Line test, line calls and the officials as a group.
    void TestLineCollision(const RwV3d *point);
    void CallOut(const RwV3d *bounce);
    void CallFault(const RwV3d *bounce, bool secondServe);
    void LineJudgesSit();
    void LineJudgesStand();
    void LineJudgesLean();
    void TriggerOfficialIdle();
    bool SendBallBoyForBall(ICourtBall *ball);
    bool AreBallBoysHome() const;
    void ResetBallBoys();
    void ResetLineJudges();
    void ResetUmpire();
    void SetBallBoysHidden(bool hidden);
    void SetOfficialsDetailLevel(int level);
    void UpdateOfficials(float dt);
    void EnableLineJudges(int end);
    void DisableLineJudges(int end);
    void EnableBallBoy(int i);
    void DisableBallBoy(int i);
    void EnableDff(const char *name);
    void DisableDff(const char *name);
    RpLight *FindLight(const char *name) const;
    void SetAllOfficialsSpareFlag(bool flag);

    // The officials' character files (once per run) and their recording.
    void LoadOfficials();
    void UnloadOfficials();
    void StartOfficialsRecording();
    CUmpire *GetUmpire() const { return m_pUmpire; }
    CLineJudge *GetLineJudge(int i) const { return m_pLineJudges[i]; }
    CBallBoy *GetBallBoy(int i) const { return m_pBallBoys[i]; }
    int GetOfficialCount() const { return static_cast<int>(m_nOfficials); }
    COfficial *GetOfficial(int i) const { return m_pOfficials[i]; }
    bool IsIdleDone() const { return m_bIdleDone; }
    CCharFile *GetUmpireFile() const { return m_pUmpireFile; }
    CCharFile *GetLineJudgeFile() const { return m_pLineJudgeFile; }
    CCharFile *GetBallBoyFile() const { return m_pBallBoyFile; }

    static int s_TimesLoaded;  // loads of the run, for the log

private:
    void SetStateWord(int word);
    void RenderDff(int index);
    void RenderBSP();
    void RenderShadowsPass();
    void RenderOfficialsPass();
    void AnimateClouds();
    void PlaceMarker(int i, float x, float z);
    void ResetReaction();

    // INF helpers: each reads its line's values from m_Reader.
    float ReadValue();
    int ReadWhole(const char *keyword);
    bool ReadName(char *out, int size, const char *keyword, const char *format, const char *a = "",
                  const char *b = "");
    bool HasRenderRoom(int entries, const char *keyword);
    void AddRenderOp(int op, int argument, float value = 0.0f);
    void AddRenderOpForDff(int op);
    void InfSetDirectory(char *out, bool arenas, bool singles, const char *keyword);
    void InfAmbient();
    void InfLight(bool spot);
    void InfBSP();
    void InfDff(bool singles);
    void InfCloneDff();
    void InfCrowdDff();
    void InfDoor();
    void InfDustTexture();
    void InfFlag();
    void InfWimbleboard();
    void InfCameraFlash();
    void InfLineJudgeModel(bool second);
    void InfTransformDff(int code);
    void SkipLine(const char *message = nullptr);

    void ResetForLoad(bool singles);
    void ReadCourtTextures();
    void PlaceClouds();
    void TidyCourtLines();
    void ClearLights();
    void UnloadDffs();

    CScriptReader m_Reader;
    ICourtModels *m_pModels = nullptr;
    ICourtHost *m_pHost = nullptr;

    char m_ArenaDirectory[256] = {};
    RwV3d m_Centre = {0.0f, 0.0f, 0.0f};
    const char *const *m_PropRecords[64] = {};
    int32_t m_nWorldSectors = 0;
    bool m_bUmpire = false;
    CParticleEmitter m_ClayDust;
    float m_ChairsOffset = 2.8f, m_ChairsXOffset = -7.8f, m_ChairsYOffset = 0.1f;
    bool m_bSingles = true;
    bool m_bBallBoyEnabled[COURT_MAX_BALL_BOYS] = {};
    bool m_bLineJudgeEnabled[COURT_NUM_LINE_JUDGES] = {};
    uint32_t m_nOfficials = 0;
    float m_LineJudgeAdjust = 0.0f;
    RwRGBAReal m_BallColour = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_BallScale = 1.0f;
    float m_FloorWearAlpha = 0.0f, m_LastFloorWear = 0.0f;
    float m_ReplayCameraHeight = 3.0f;
    float m_CourtWidth = 21.973f, m_CourtLength = 42.34f;
    bool m_bMetric = false;
    char m_BSPDirectory[COURT_DIRECTORY_SIZE] = {};
    char m_DFFDirectory[COURT_DIRECTORY_SIZE] = {};
    char m_SplineDirectory[COURT_DIRECTORY_SIZE] = {};
    char m_TexDirectory[COURT_DIRECTORY_SIZE] = {};
    int32_t m_nDffs = 0;
    RpClump *m_pDffs[COURT_MAX_DFFS] = {};
    bool m_bDffVisible[COURT_MAX_DFFS] = {};
    int32_t m_nRenderOps = 0;
    CourtRenderOp m_RenderOps[COURT_MAX_RENDER_OPS] = {};
    RwTexDictionary *m_pTexDictionary = nullptr;
    CScoreboardTexture *m_pScoreboardTexture = nullptr;
    CCourtScoreboards *m_pScoreboards = nullptr;
    RwRGBA m_Backdrop = {0, 0, 0, 255};
    RpWorld *m_pWorld = nullptr;
    RpWorldSectorCallBackRender m_SavedSectorRender = nullptr;
    RwCamera *m_pCamera = nullptr;
    CFlag *m_pFlags = nullptr;
    int32_t m_nFlags = 0;
    RpLight *m_pAmbientLight = nullptr;
    RwRGBAReal m_AmbientColour = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_nLights = 0;
    char m_LightNames[COURT_MAX_LIGHTS][COURT_LIGHT_NAME_SIZE] = {};
    RpLight *m_pLights[COURT_MAX_LIGHTS] = {};
    RwRGBAReal m_LightColours[COURT_MAX_LIGHTS] = {};
    RpLight *m_pBallKeyLight = nullptr, *m_pBallAmbientLight = nullptr;
    float m_CloudShade = 0.0f;
    int32_t m_LightingMode = clNORMAL;
    int32_t m_Surface = csOTHER;
    char m_StartCamera[COURT_START_CAMERA_SIZE] = {};
    bool m_bScuffMarks = false;
    int32_t m_nLineJudges = 0, m_nBallBoys = 0;
    char m_LineJudgeModel[COURT_MODEL_NAME_SIZE] = {}, m_LineJudgeModel2[COURT_MODEL_NAME_SIZE] = {};
    char m_LineJudgeHigh[COURT_MODEL_NAME_SIZE] = {}, m_LineJudgeHigh2[COURT_MODEL_NAME_SIZE] = {};
    char m_BallBoyModel[32] = {};
    bool m_bScoreboard = false, m_bServeSpeed = false;
    bool m_bPlayersVisible = true;
    float m_SpareVector[4] = {};
    RwTexture *m_pSpeedDigits[10] = {};
    RwTexture *m_pClockBoards[4] = {};  // OT_1..OT_4 once found in the arena's dictionary, which owns them
    RwTexture *m_pScuffTexture = nullptr;
    RwTexture *m_pDustTextures[COURT_MAX_DUST_TEXTURES] = {};
    int32_t m_nDustTextures = 0;
    int32_t m_nLensFlares = 0;
    RwTexture *m_pFlareTexture = nullptr;
    RwV3d m_LensFlares[COURT_MAX_LENS_FLARES] = {};
    float m_LensFlareIntensity[COURT_MAX_LENS_FLARES] = {};
    int32_t m_nLightGlows = 0;
    RwV3d m_LightGlows[COURT_MAX_LIGHT_GLOWS] = {};
    int32_t m_LightGlowKinds[COURT_MAX_LIGHT_GLOWS] = {};
    float m_LightGlowIntensity[COURT_MAX_LIGHT_GLOWS] = {};
    RwTexture *m_pSplatTexture = nullptr, *m_pCameraFlashTexture = nullptr;
    int32_t m_nDoors = 0;
    CCourtDoor m_Doors[COURT_MAX_DOORS];
    RwTexture *m_pReplacementTextures[COURT_MAX_REPLACEMENTS] = {};
    RwRaster *m_pReplacementRasters[COURT_MAX_REPLACEMENTS] = {};
    CourtCameraFlash m_CameraFlashes[COURT_MAX_CAMERA_FLASHES] = {};
    int16_t m_nCameraFlashes = 0;
    float m_CloudConstants[3] = {5.0f, 18.0f, 5.0f};
    float m_CloudPosition = 0.0f, m_CloudSpeed = 0.025f;
    int32_t m_ArenaSize = 2;
    int32_t m_nColCylinders = 0;
    ColCylinder m_ColCylinders[COURT_MAX_COLCYLINDERS] = {};
    bool m_bShowColCylinders = false;
    RpClump *m_pColCylinderClump = nullptr;
    RpClump *m_pMarkers[3] = {};
    RpClump *m_pCourtLines = nullptr;

    // Drawing.
    ICourtView *m_pView = nullptr;
    ICourtDrawHost *m_pDrawHost = nullptr;
    COnscreen *m_pOnscreen = nullptr;
    CourtPasses m_Passes;
    CourtSectorFilter m_SectorFilter;

    // Crowd reaction.
    int32_t m_ReactionFrames = 0;
    int32_t m_QuietenPoint = 0;
    int32_t m_ReactionMode = crNONE;
    RwTexture *m_pOverlayTextures[COURT_MAX_OVERLAY_TEXTURES] = {};
    int32_t m_nOverlayTextures = 0;
    CourtFlipbook m_Flipbooks[COURT_MAX_FLIPBOOKS];
    int32_t m_nFlipbooks = 0;
    int32_t m_FiddleStep = -1;
    int32_t m_FiddleSelection = 0;

    // Officials (CourtOfficials.cpp) and marks (CourtMarks.cpp).
    void AddOfficial(COfficial *official);
    void LoadUmpire();
    void LoadLineJudges();
    void LoadBallBoys();
    void DestroyOfficials();
    void CallLine(const RwV3d *bounce, int sample, int code);
    CCharFile *m_pBallBoyFile = nullptr, *m_pLineJudgeFile = nullptr, *m_pUmpireFile = nullptr;
    CBallBoy *m_pBallBoys[COURT_MAX_BALL_BOYS] = {};
    CLineJudge *m_pLineJudges[COURT_NUM_LINE_JUDGES] = {};
    CUmpire *m_pUmpire = nullptr;
    COfficial *m_pOfficials[COURT_MAX_OFFICIALS] = {};
    bool m_bIdleDone = false;
    CourtMarks m_Marks;
};

// The sector filter in front of a world's own sector callback.
void InstallCourtSectorFilter(CCourt *court, RpWorld *world);
void ForgetCourtSectorFilter(CCourt *court);

// The offset of seat index 0-7 of a seat row turned by angle degrees.
void GetSeatOffset(int index, float angle, RwV3d *out);

// The result of the last line test: 1 when the ball touched a painted line.
extern unsigned char LineColl;
// Fills the render list's entries for the marks, the dust and the officials.
void InstallMarksAndOfficialPasses(CourtPasses &passes);
// The flags', scoreboards' and crowd's entries (CourtPropPasses.cpp).
void InstallPropPasses(CourtPasses &passes);

// Sets the image path to a directory, with its separator.
void SetCourtImagePath(const char *directory);
// A texture read into the current (court) dictionary, which alone holds it.
RwTexture *ReadCourtTexture(const char *name, const char *mask);

// Distance fade of a clump's pre-lit colours (levels 0-255), the darkening of
// the world's outer sectors, and the palette helpers.
void FadeClumpByDistance(RpClump *clump, float inner, int nearLevel, float outer, int farLevel);
void DarkenOuterSectors(RpWorld *world, float factor);
void ClearRasterMipFlags(RwRaster *raster);
void MakeDarkPaletteTransparent(RwTexture *texture);
void SetPaletteAlpha(RwTexture *texture, int alpha);
// x rounded to the nearest integer, ties to even.
int RoundToInt(float x);
float LengthSquared2D(float x, float z);

extern CCourt gc_Court;
