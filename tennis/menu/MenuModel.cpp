// IMAGE3D models: loading through the clump cache, placement relative to menu
// world 0, morph targets, spline movement and drawing with an optional light
// of the model's own.
#include "MenuModel.h"

#include "Clumps.h"
#include "MenuArgs.h"
#include "MenuHost.h"
#include "MenuKeywords.h"
#include "MenuScriptHandler.h"
#include "MenuSpline.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rwcore.h"
#include "trace.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSplinePath = rpSPLINEPATHSMOOTH;

// Sets a render state; a refused one is traced and drawing goes on.
void CheckedRenderState(RwRenderState state, int value, const char *failure)
{
    if (!RwRenderStateSet(state, (void *)(intptr_t)value))
        Trace(0, TRACE_MENUS, "%s", failure);
}

// Every model alive, for a spline's deletion to reach those following it.
// Never destroyed: the script handler is a global too, and its pages (with
// their models) may go after this list at the program's exit.
std::vector<CMenuModel *> &LiveModels()
{
    // Built on the first call, so a model constructed during static initialisation finds the list
    // ready.
    static std::vector<CMenuModel *> *const models = new std::vector<CMenuModel *>;
    return *models;
}

}  // namespace

CMenuModel::CMenuModel()
    : CMenuComponent(MENU_KIND_MODEL), m_Position{0.0f, 0.0f, 0.0f}, m_Clump(nullptr), m_MorphSpeed(0.0f),
      m_LightLink(nullptr), m_EnvironmentLink(nullptr), m_Light(nullptr), m_Spline(nullptr),
      m_SplineDuration(0.0f), m_SplineDelay(0.0f), m_SplineParameter(0.0f), m_SplineRunning(false)
{
    // The destructor takes this entry out again; ForgetSpline walks the list and relies on every
    // pointer in it being a live model.
    LiveModels().push_back(this);
}

CMenuModel::~CMenuModel()
{
    std::vector<CMenuModel *> &models = LiveModels();
    models.erase(std::remove(models.begin(), models.end(), this), models.end());
    // The clump goes even when the model is resident, unlike in FreeResources, because nothing
    // would hold it afterwards.
    if (m_Clump != nullptr)
        gc_Clumps.UnloadClump(m_Clump);
    m_Clump = nullptr;
    // The light leaves its world before it is destroyed. Its frame is fetched before it is
    // detached, since the light no longer leads to it afterwards, and it is destroyed separately
    // because RpLightDestroy does not do that.
    if (m_Light != nullptr) {
        if (RpWorld *world = RpLightGetWorld(m_Light))
            RpWorldRemoveLight(world, m_Light);
        RwFrame *frame = RpLightGetFrame(m_Light);
        RpLightSetFrame(m_Light, nullptr);
        if (frame != nullptr)
            RwFrameDestroy(frame);
        RpLightDestroy(m_Light);
    }
}

CMenuScriptHandler *CMenuModel::Handler()
{
    return dynamic_cast<CMenuScriptHandler *>(GetRoot());
}

// Loads the clump afresh. FreeResources keeps the clump of a resident model, and the test after it
// then ends the call, so such a model is loaded once. A failed load is traced and leaves m_Clump
// null, which the other methods check for.
void CMenuModel::AllocateResources()
{
    FreeResources();
    if (m_Clump != nullptr)
        return;
    const char *name = GetImageName() != nullptr ? GetImageName() : "";
    DebugPrint("Loading Menu Model %s\n", name);
    CMenuScriptHandler *handler = Handler();
    if (handler != nullptr)
        handler->UseTexDictionary(GetTexDictionarySlot(), false);
    // The texture dictionary and the directory are set before LoadDFF, which is given just a file
    // name.
    gc_Clumps.SetDirectory("FRONTEND\\MODELS");
    char file[MENU_NAME_SIZE + 8];
    snprintf(file, sizeof file, "%s.DFF", name);
    m_Clump = gc_Clumps.LoadDFF(file, true);
    if (m_Clump == nullptr)
        Trace(-1, TRACE_MENUS, "IMAGE3D %s: no model \"%s\"\n", GetName() != nullptr ? GetName() : "", file);
    // Puts the new clump where the script or a spline last placed the model; SetPosition stores
    // the values even while no clump is loaded.
    SetPosition(m_Position[0], m_Position[1], m_Position[2]);
}

void CMenuModel::FreeResources()
{
    if (m_Clump != nullptr && (GetFlags() & MENU_FLAG_RESIDENT) == 0) {
        gc_Clumps.UnloadClump(m_Clump);
        m_Clump = nullptr;
    }
}

// The stored position is relative to the origin of menu world 0, and the origin is added only for
// the clump: x 10 with an origin of 100 places it at 110. Without a handler or world the origin
// counts as zero.
void CMenuModel::SetPosition(float x, float y, float z)
{
    m_Position[0] = x;
    m_Position[1] = y;
    m_Position[2] = z;
    if (m_Clump == nullptr)
        return;
    CMenuScriptHandler *handler = Handler();
    const CMenuWorld *world = handler != nullptr ? handler->GetMenuWorld(0) : nullptr;
    static const float kNoOrigin[3] = {0.0f, 0.0f, 0.0f};
    const float *origin = world != nullptr ? world->m_Origin : kNoOrigin;
    CClumps::SetClumpPosition(m_Clump, x + origin[0], y + origin[1], z + origin[2]);
}

void CMenuModel::SetRotation(float x, float y, float z)
{
    if (m_Clump == nullptr)
        return;
    // The reset makes the angles absolute, so repeated calls do not add up. The turns follow in
    // the order X, Y, Z, and another order would give another pose. Nothing is stored, so a call
    // without a clump has no effect.
    CClumps::ResetClumpRotation(m_Clump);
    CClumps::RotateClumpX(m_Clump, x, false);
    CClumps::RotateClumpY(m_Clump, y, false);
    CClumps::RotateClumpZ(m_Clump, z, false);
}

void CMenuModel::SetMatrix(const void *matrix)
{
    if (matrix == nullptr)
        return;
    // The pointer must lead to an RwMatrix, as the cast cannot check it. The translation is kept
    // even when no clump is loaded.
    const RwMatrix *m = static_cast<const RwMatrix *>(matrix);
    m_Position[0] = m->pos.x;
    m_Position[1] = m->pos.y;
    m_Position[2] = m->pos.z;
    if (m_Clump != nullptr)
        CClumps::SetClumpMatrix(m_Clump, m);
}

void CMenuModel::SetScale(float x, float y, float z)
{
    if (m_Clump != nullptr)
        CClumps::ScaleClump(m_Clump, x, y, z);
}

void CMenuModel::ResetMorph()
{
    if (m_Clump != nullptr)
        CClumps::ResetMorphTargets(m_Clump);
}

// The light always points the way the menu worlds' default light does; the
// linked object only switches it on.
void CMenuModel::SetLightLink(CMenuComponent *other)
{
    // Render uses the model's light only while this link is set, so passing null turns it off,
    // though the light object stays for a later link.
    m_LightLink = other;
    if (m_Light == nullptr)
        m_Light = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
    if (m_Light == nullptr)
        return;
    // The frame of an earlier link is replaced; it is destroyed here rather
    // than left behind.
    RwFrame *old = RpLightGetFrame(m_Light);
    // The new frame is made before the old one is given up, so a failed creation leaves the light
    // with the frame it had.
    RwFrame *frame = RwFrameCreate();
    if (frame == nullptr)
        return;
    RpLightSetFrame(m_Light, frame);
    if (old != nullptr)
        RwFrameDestroy(old);
    static const RwV3d kXAxis = {1.0f, 0.0f, 0.0f};
    static const RwV3d kYAxis = {0.0f, 1.0f, 0.0f};
    // The first turn replaces whatever the frame held and the second is added after it: 150
    // degrees about X, then 30 about Y. Swapping the two combine modes or the order would change
    // the direction.
    RwFrameRotate(frame, &kXAxis, 150.0f, rwCOMBINEREPLACE);
    RwFrameRotate(frame, &kYAxis, 30.0f, rwCOMBINEPOSTCONCAT);
    static const RwRGBAReal kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
    RpLightSetColor(m_Light, &kWhite);
}

// Has to run before the spline is gone, as Update follows m_Spline without any other check that it
// still exists. Every model on this spline stops where it stands.
void CMenuModel::ForgetSpline(const CMenuSpline *spline)
{
    for (CMenuModel *model : LiveModels())
        if (model->m_Spline == spline) {
            model->m_Spline = nullptr;
            model->m_SplineRunning = false;
        }
}

// Starts the path from its beginning, also when the model is already moving. The spline must be
// linked first, or the call does nothing. The duration is the time in seconds for one pass, and
// the delay is counted down by Update.
void CMenuModel::StartSpline(float duration, float delay)
{
    if (m_Spline == nullptr)
        return;
    m_SplineRunning = true;
    m_SplineDuration = duration;
    m_SplineDelay = delay;
    m_SplineParameter = 0.0f;
}

bool CMenuModel::Update(float seconds)
{
    if (m_SplineRunning) {
        // While the delay covers the whole step, the model stays where it is and just the delay
        // shrinks: 0.05 with steps of 0.02 leaves 0.03, then 0.01.
        if (m_SplineDelay >= seconds) {
            m_SplineDelay -= seconds;
        } else {
            if (m_SplineDelay > 0.0f) {
                m_SplineParameter = m_SplineDelay;
                m_SplineDelay = 0.0f;
            }
            RpSpline *spline = m_Spline != nullptr ? m_Spline->GetSpline() : nullptr;
            if (spline != nullptr) {
                static const RwV3d kUp = {0.0f, 1.0f, 0.0f};
                RwMatrix matrix;
                RwMatrixSetIdentity(&matrix);
                // The matrix is found before the parameter moves on, so this step shows the place
                // reached by the previous one. Only its translation is used, and SetPosition adds
                // the world origin, which makes the path relative to menu world 0.
                RpSplineFindMatrix(spline, kSplinePath, m_SplineParameter, &kUp, &matrix);
                SetPosition(matrix.pos.x, matrix.pos.y, matrix.pos.z);
            }
            // A duration of 0 or less would never move on; the model then
            // stays at the start of the path.
            if (m_SplineDuration > 0.0f)
                m_SplineParameter += seconds / m_SplineDuration;
            // Subtracting 1 keeps the overshoot, 1.003 becoming 0.003, so the model loops at an
            // even pace.
            if (m_SplineParameter >= 1.0f)
                m_SplineParameter -= 1.0f;
        }
    }
    return CMenuComponent::Update(seconds);
}

void CMenuModel::Render()
{
    if (!IsVisible())
        return;
    if (m_Clump != nullptr) {
        CMenuScriptHandler *handler = Handler();
        // The overlay is ended before the 3D drawing and begun again after it. Both calls depend
        // on the same host test and must stay paired.
        IMenuHost *host = handler != nullptr ? handler->GetHost() : nullptr;
        if (host != nullptr)
            host->EndOverlay();
        CheckedRenderState(rwRENDERSTATESHADEMODE, 2,
                           "RwRenderStateSet( rwRENDERSTATESHADEMODE, (void*)rwSHADEMODEGOURAUD ) FAILED\n");
        CheckedRenderState(rwRENDERSTATEVERTEXALPHAENABLE, 1,
                           "RwRenderStateSet( rwRENDERSTATEVERTEXALPHAENABLE, (void*)TRUE ) FAILED\n");
        CheckedRenderState(rwRENDERSTATESRCBLEND, 5, "RwRenderStateSet( rwRENDERSTATESRCBLEND) FAILED\n");
        CheckedRenderState(rwRENDERSTATEDESTBLEND, 6, "RwRenderStateSet( rwRENDERSTATEDESTBLEND ) FAILED\n");
        OnRenderBegin();
        // Marks the frame as changed and then asks for its world matrix, which brings the matrix
        // up to date before the clump is drawn.
        if (RwFrame *frame = RpClumpGetFrame(m_Clump)) {
            RwFrameUpdateObjects(frame);
            RwFrameGetLTM(frame);
        }
        const CMenuWorld *world = handler != nullptr ? handler->GetMenuWorld(0) : nullptr;
        // The model's own light needs a link, a light and a loaded world; otherwise the world's
        // lighting stays as it is.
        bool ownLight = m_LightLink != nullptr && m_Light != nullptr && world != nullptr && world->m_World != nullptr;
        if (ownLight) {
            // The default light is removed only if it is in this world at the moment, since a
            // light must not be taken out of a world that does not hold it.
            if (world->m_Directional != nullptr && RpLightGetWorld(world->m_Directional) == world->m_World)
                RpWorldRemoveLight(world->m_World, world->m_Directional);
            RpWorldAddLight(world->m_World, m_Light);
        }
        // Clumps draw only inside a camera's update.
        if (RwCameraGetCurrentCamera() != nullptr)
            RpClumpRender(m_Clump);
        if (host != nullptr)
            host->BeginOverlay();
        // Morphing advances once per drawn frame and after the drawing, so a step shows in the
        // next frame and a hidden model stands still. A speed of 0 or less stops it.
        if (m_MorphSpeed > 0.0f)
            CClumps::AnimateMorphTargets(m_Clump, MENU_MODEL_MORPH_STEP, m_MorphSpeed);
        // The handler needs no null test here: ownLight requires a world, and the world came from
        // the handler.
        if (ownLight)
            handler->RestoreDirectionalLight(m_Light, 0);
    }
    OnRenderEnd();
}

int CMenuModel::ExecuteCommand(int token, const char *text, int &position)
{
    char word[MENU_NAME_SIZE];
    switch (token) {
    case TOKEN_MORPHSPEED:
        SetMorphSpeed(ReadArgNumber(text, position));
        return 1;
    case TOKEN_ENVIROMENTMAP:
        // Both arguments are read and dropped, as are the two words of TOKEN_BUMPMAP. This moves
        // the position past them, so they are not taken for the next command.
        ReadArgNumber(text, position);
        ReadArgNumber(text, position);
        return 1;
    case TOKEN_BUMPMAP:
        ReadArgWord(text, position, word, sizeof word);
        ReadArgWord(text, position, word, sizeof word);
        return 1;
    default:
        return CMenuComponent::ExecuteCommand(token, text, position);
    }
}
