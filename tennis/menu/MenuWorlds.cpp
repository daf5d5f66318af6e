// The handler's two menu worlds with their lights and cameras, and the script
// commands that aim the menu cameras, switch the backdrop, move 3D models
// along splines, pause and resume the sound and reach the application's
// switches.
//
// Menu camera numbers count from 1 (1 the camera of world 0 through view 1,
// 2 that of world 1 through view 5), except in SETCAMERANEARFARCLIP, which
// counts from 0. Any other number addresses no camera: the command is traced
// and does nothing.
#include "MenuScriptHandler.h"

#include "MenuArgs.h"
#include "MenuHost.h"
#include "MenuKeywords.h"
#include "MenuModel.h"
#include "MenuPage.h"
#include "MenuSound.h"
#include "rpworld.h"
#include "rwcore.h"
#include "trace.h"

#include <initializer_list>

namespace {

constexpr int kMenuView0 = 1;  // camera view of world 0
constexpr int kMenuView1 = 5;  // camera view of world 1

bool IsWorld(int index)
{
    return index >= 0 && index < MENU_WORLDS;
}

int ViewOf(int index)
{
    return index == 0 ? kMenuView0 : kMenuView1;
}

// Replaces the frame's rotation by x degrees about x, then turns it y degrees
// about y.
void OrientLight(RpLight *light, float x, float y)
{
    RwFrame *frame = light != nullptr ? RpLightGetFrame(light) : nullptr;
    if (frame == nullptr)
        return;
    static const RwV3d kXAxis = {1.0f, 0.0f, 0.0f};
    static const RwV3d kYAxis = {0.0f, 1.0f, 0.0f};
    RwFrameRotate(frame, &kXAxis, x, rwCOMBINEREPLACE);
    RwFrameRotate(frame, &kYAxis, y, rwCOMBINEPOSTCONCAT);
}

void SetLightColour(RpLight *light, float r, float g, float b, float a)
{
    if (light == nullptr)
        return;
    RwRGBAReal colour = {r, g, b, a};
    RpLightSetColor(light, &colour);
}

void DestroyLight(RpLight *&light)
{
    if (light == nullptr)
        return;
    if (RpWorld *world = RpLightGetWorld(light))
        RpWorldRemoveLight(world, light);
    RwFrame *frame = RpLightGetFrame(light);
    RpLightSetFrame(light, nullptr);
    if (frame != nullptr)
        RwFrameDestroy(frame);
    RpLightDestroy(light);
    light = nullptr;
}

void LookAt(IMenuHost *host, int view, float px, float py, float pz, float tx, float ty, float tz)
{
    if (host == nullptr)
        return;
    const float from[3] = {px, py, pz};
    const float at[3] = {tx, ty, tz};
    host->CameraLookAt(view, from, at);
}

}  // namespace

const CMenuWorld *CMenuScriptHandler::GetMenuWorld(int index) const
{
    return IsWorld(index) ? &m_Worlds[index] : nullptr;
}

void CMenuScriptHandler::CreateMenuWorlds(RwCamera *camera0, RwCamera *camera1)
{
    m_Worlds[0].m_Camera = camera0;
    m_Worlds[1].m_Camera = camera1;
    if (!m_WorldsCreated) {
        for (CMenuWorld &world : m_Worlds) {
            static const RwV3d kCorner = {10.0f, 10.0f, 10.0f};
            static const RwV3d kOpposite = {-10.0f, -10.0f, -10.0f};
            RwBBox box;
            RwBBoxInitialize(&box, &kCorner);
            RwBBoxAddPoint(&box, &kOpposite);
            if (world.m_World == nullptr)
                world.m_World = RpWorldCreate(&box);
            if (world.m_Ambient == nullptr) {
                world.m_Ambient = RpLightCreate(rpLIGHTTYPEAMBIENT);
                if (world.m_Ambient != nullptr && world.m_World != nullptr)
                    RpWorldAddLight(world.m_World, world.m_Ambient);
                SetLightColour(world.m_Ambient, 0.0f, 0.0f, 0.0f, 1.0f);
            }
            if (world.m_Directional == nullptr) {
                world.m_Directional = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
                if (world.m_Directional != nullptr) {
                    if (RwFrame *frame = RwFrameCreate())
                        RpLightSetFrame(world.m_Directional, frame);
                    OrientLight(world.m_Directional, m_LightAngles[0], m_LightAngles[1]);
                    SetLightColour(world.m_Directional, 1.0f, 1.0f, 1.0f, 1.0f);
                    if (world.m_World != nullptr)
                        RpWorldAddLight(world.m_World, world.m_Directional);
                }
            }
        }
        m_WorldsCreated = true;
    }
    for (int index = 0; index < MENU_WORLDS; ++index) {
        CMenuWorld &world = m_Worlds[index];
        if (world.m_World != nullptr && world.m_Camera != nullptr)
            RpWorldAddCamera(world.m_World, world.m_Camera);
        world.m_Origin[0] = world.m_Origin[1] = world.m_Origin[2] = 0.0f;
        LookAt(m_Host, ViewOf(index), 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f);
    }
    if (camera0 != nullptr)
        RwCameraSetNearClipPlane(camera0, 0.25f);
    if (camera1 != nullptr)
        RwCameraSetFarClipPlane(camera1, 200.0f);
}

void CMenuScriptHandler::LoadMenuWorld(const char *file, int index)
{
    if (!IsWorld(index))
        return;
    CMenuWorld &world = m_Worlds[index];
    // The earlier world goes, also one read here before the menus made their
    // worlds (a script run on its own): nothing else would destroy it.
    if (world.m_World != nullptr) {
        if (world.m_Ambient != nullptr && RpLightGetWorld(world.m_Ambient) == world.m_World)
            RpWorldRemoveLight(world.m_World, world.m_Ambient);
        if (world.m_Directional != nullptr && RpLightGetWorld(world.m_Directional) == world.m_World)
            RpWorldRemoveLight(world.m_World, world.m_Directional);
        if (world.m_Camera != nullptr && RwCameraGetWorld(world.m_Camera) == world.m_World)
            RpWorldRemoveCamera(world.m_World, world.m_Camera);
        RpWorldDestroy(world.m_World);
        world.m_World = nullptr;
    }
    RwStream *stream = file != nullptr ? RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file) : nullptr;
    if (stream != nullptr) {
        if (RwStreamFindChunk(stream, rwID_WORLD, nullptr, nullptr))
            world.m_World = RpWorldStreamRead(stream);
        RwStreamClose(stream, nullptr);
    }
    if (world.m_World == nullptr) {
        Trace(-1, TRACE_MENUS, "LOADWORLD: \"%s\" holds no readable world\n", file != nullptr ? file : "");
        return;
    }
    if (world.m_Ambient != nullptr)
        RpWorldAddLight(world.m_World, world.m_Ambient);
    if (world.m_Directional != nullptr)
        RpWorldAddLight(world.m_World, world.m_Directional);
    if (world.m_Camera != nullptr)
        RpWorldAddCamera(world.m_World, world.m_Camera);
    world.m_Origin[0] = world.m_Origin[1] = world.m_Origin[2] = 0.0f;
    LookAt(m_Host, ViewOf(index), 0.0f, 1.0f, 10.0f, 0.0f, 0.0f, 0.0f);
}

void CMenuScriptHandler::AddMenuLights(int index)
{
    if (!IsWorld(index) || m_Worlds[index].m_World == nullptr)
        return;
    CMenuWorld &world = m_Worlds[index];
    for (RpLight *light : {world.m_Ambient, world.m_Directional}) {
        if (light != nullptr && RpLightGetWorld(light) != world.m_World)
            RpWorldAddLight(world.m_World, light);
    }
}

void CMenuScriptHandler::RemoveMenuLights(int index)
{
    if (!IsWorld(index) || m_Worlds[index].m_World == nullptr)
        return;
    CMenuWorld &world = m_Worlds[index];
    for (RpLight *light : {world.m_Ambient, world.m_Directional}) {
        if (light != nullptr && RpLightGetWorld(light) == world.m_World)
            RpWorldRemoveLight(world.m_World, light);
    }
}

void CMenuScriptHandler::SetAmbientColor(float r, float g, float b, float a, int index)
{
    if (IsWorld(index))
        SetLightColour(m_Worlds[index].m_Ambient, r, g, b, a);
}

void CMenuScriptHandler::SetDirectionalColor(float r, float g, float b, float a, int index)
{
    if (IsWorld(index))
        SetLightColour(m_Worlds[index].m_Directional, r, g, b, a);
}

void CMenuScriptHandler::SetLightDirection(float x, float y, float, int index)
{
    m_LightAngles[0] = x;
    m_LightAngles[1] = y;
    if (IsWorld(index))
        OrientLight(m_Worlds[index].m_Directional, x, y);
}

void CMenuScriptHandler::RestoreDirectionalLight(RpLight *light, int index)
{
    if (!IsWorld(index) || m_Worlds[index].m_World == nullptr)
        return;
    CMenuWorld &world = m_Worlds[index];
    if (light != nullptr && RpLightGetWorld(light) == world.m_World)
        RpWorldRemoveLight(world.m_World, light);
    if (world.m_Directional != nullptr && RpLightGetWorld(world.m_Directional) != world.m_World)
        RpWorldAddLight(world.m_World, world.m_Directional);
}

void CMenuScriptHandler::DestroyMenuWorlds()
{
    for (CMenuWorld &world : m_Worlds) {
        DestroyLight(world.m_Ambient);
        DestroyLight(world.m_Directional);
        if (world.m_World != nullptr) {
            if (world.m_Camera != nullptr && RwCameraGetWorld(world.m_Camera) == world.m_World)
                RpWorldRemoveCamera(world.m_World, world.m_Camera);
            RpWorldDestroy(world.m_World);
        }
        world = CMenuWorld();
    }
    m_WorldsCreated = false;
    m_LightAngles[0] = 150.0f;
    m_LightAngles[1] = 30.0f;
}

CMenuWorld *CMenuScriptHandler::CameraWorld(int number, const char *command)
{
    if (number == 1 || number == 2)
        return &m_Worlds[number - 1];
    Trace(0, TRACE_MENUS, "%s: no menu camera %d\n", command, number);
    return nullptr;
}

void CMenuScriptHandler::CameraCommand(int token, const char *text, int &position)
{
    CMenuComponent *scope = m_CurrentPage != nullptr ? static_cast<CMenuComponent *>(m_CurrentPage) : this;
    const char *command = GetKeywordName(token);
    if (token == TOKEN_SETCAMERA2SIZE) {
        int box[4];
        for (int &value : box)
            value = MenuTruncate(scope->ReadArgNumber(text, position));
        if (m_Host != nullptr)
            m_Host->SetCameraViewSubRaster(kMenuView1, 0, box[0], box[1], box[2], box[3]);
        return;
    }
    int number = MenuTruncate(scope->ReadArgNumber(text, position));
    if (token == TOKEN_SETCAMERANEARFARCLIP) {
        float nearClip = scope->ReadArgNumber(text, position);
        float farClip = scope->ReadArgNumber(text, position);
        CMenuWorld *world = CameraWorld(number + 1, command);
        if (world == nullptr || world->m_Camera == nullptr)
            return;
        RwCameraSetNearClipPlane(world->m_Camera, nearClip);
        RwCameraSetFarClipPlane(world->m_Camera, farClip);
        return;
    }
    float values[6] = {};
    int count = token == TOKEN_SETCAMERAFOV ? 1 : (token == TOKEN_SETCAMERA ? 6 : 0);
    for (int i = 0; i < count; ++i)
        values[i] = scope->ReadArgNumber(text, position);
    CMenuWorld *world = CameraWorld(number, command);
    if (world == nullptr)
        return;
    const int view = number == 1 ? kMenuView0 : kMenuView1;
    const float *o = world->m_Origin;
    if (token == TOKEN_RESETCAMERA) {
        LookAt(m_Host, view, o[0], o[1] + 0.0f, o[2] + 10.0f, o[0], o[1], o[2]);
        if (m_Host != nullptr)
            m_Host->SetCameraFOV(view == kMenuView0 ? 0.8f : 1.0f, view);
        if (world->m_Camera != nullptr) {
            RwCameraSetNearClipPlane(world->m_Camera, 0.25f);
            RwCameraSetFarClipPlane(world->m_Camera, 200.0f);
        }
    } else if (token == TOKEN_SETCAMERAFOV) {
        if (m_Host != nullptr)
            m_Host->SetCameraFOV(values[0], view);
    } else {
        LookAt(m_Host, view, values[0] + o[0], values[1] + o[1], values[2] + o[2], values[3] + o[0],
               values[4] + o[1], values[5] + o[2]);
    }
}

CMenuModel *CMenuScriptHandler::FindPageModel(const char *name) const
{
    if (m_CurrentPage == nullptr)
        return nullptr;
    return dynamic_cast<CMenuModel *>(m_CurrentPage->FindObject(name));
}

int CMenuScriptHandler::ExecuteWorldCommand(int token, const char *text, int &position)
{
    char name[MENU_NAME_SIZE];
    switch (token) {
    case TOKEN_LOADWORLD:
        ReadArgWord(text, position, name, sizeof name);
        Trace(0, TRACE_MENUS, "LOADWORLD %s\n", name);
        LoadMenuWorld(name, 0);
        return 1;
    case TOKEN_RESETCAMERA:
    case TOKEN_SETCAMERAFOV:
    case TOKEN_SETCAMERA:
    case TOKEN_SETCAMERANEARFARCLIP:
    case TOKEN_SETCAMERA2SIZE:
        CameraCommand(token, text, position);
        return 1;
    case TOKEN_SETBACKDROPTEXTURE:
        ReadArgWord(text, position, name, sizeof name);
        return 1;
    case TOKEN_ENABLEBACKDROP:
    case TOKEN_ENABLEBACKDROPANIM:
        m_Backdrop.SetAnimated(true);
        m_BackdropEnabled = true;
        return 1;
    case TOKEN_DISABLEBACKDROP:
        m_BackdropEnabled = false;
        return 1;
    case TOKEN_DISABLEBACKDROPANIM:
        m_Backdrop.SetAnimated(false);
        return 1;
    case TOKEN_SPLINESTART: {
        ReadArgWord(text, position, name, sizeof name);
        float duration = ReadArgNumber(text, position);
        float delay = ReadArgNumber(text, position);
        if (CMenuModel *model = FindPageModel(name))
            model->StartSpline(duration, delay);
        return 1;
    }
    case TOKEN_SPLINESTOP:
        ReadArgWord(text, position, name, sizeof name);
        if (CMenuModel *model = FindPageModel(name))
            model->StopSpline();
        return 1;
    case TOKEN_SPLINEATTACH: {
        char spline[MENU_NAME_SIZE];
        ReadArgWord(text, position, spline, sizeof spline);
        ReadArgWord(text, position, name, sizeof name);
        CMenuSpline *found = FindSpline(spline);
        CMenuModel *model = FindPageModel(name);
        if (found != nullptr && model != nullptr)
            model->AttachSpline(found);
        return 1;
    }
    case TOKEN_INITIALIZEGAME: {
        int number = MenuTruncate(ReadArgNumber(text, position));
        if (m_Host != nullptr)
            m_Host->InitializeGame(number);
        return 1;
    }
    case TOKEN_ENABLEREALTIMELOADING:
    case TOKEN_DISABLEREALTIMELOADING:
        if (m_Host != nullptr)
            m_Host->SetRealTimeLoading(token == TOKEN_ENABLEREALTIMELOADING);
        return 1;
    case TOKEN_PAUSESOUND:
    case TOKEN_RESUMESOUND:
        if (m_Sound != nullptr) {
            if (token == TOKEN_PAUSESOUND)
                m_Sound->PauseAll();
            else
                m_Sound->ResumeAll();
        }
        return 1;
    case TOKEN_UPDATESCORES:
        return 1;
    default:
        return 0;
    }
}
