// What the application installs for the layers below it: the shell's host
// (which makes the application), the overlay's and the saves' hosts, and the
// menus' host, overlay, keyboard, bindings, saves and script source; the
// cameras' hosts; the characters' replay buffers, game clock and screen
// camera.
#include "TennisAppHosts.h"

#include "AnimChar.h"
#include "AnimCharReplayRing.h"
#include "Bindings.h"
#include "Camera.h"
#include "CameraHost.h"
#include "CharFileLoading.h"
#include "Clumps.h"
#include "Court.h"
#include "GameSaves.h"
#include "GameState.h"
#include "GameSavesHost.h"
#include "MenuGameSaves.h"
#include "MenuHost.h"
#include "MenuInput.h"
#include "MenuOnscreenOverlay.h"
#include "MenuSaves.h"
#include "MenuScriptHandler.h"
#include "MenuScriptSource.h"
#include "Onscreen.h"
#include "OnscreenHost.h"
#include "PakFile.h"
#include "ShellApp.h"
#include "Replay.h"
#include "TennisApp.h"
#include "TennisAppCameraHosts.h"
#include "TennisAppGameScreens.h"
#include "TennisAppCommentary.h"
#include "TennisAppMatch.h"
#include "TennisAppMatchHosts.h"
#include "TennisAppPresentHosts.h"

#include "win32_message.h"

// Of the input layer (Input.h, whose key names clash with the menus' own).
unsigned int GetKeyboardButtons(void *state, int slot);
int GetConnectedJoystickCount();

namespace {

class CAppOnscreenHost : public COnscreenHost {
public:
    int GetWindowWidth() override { return GetTennisApp() != nullptr ? GetTennisApp()->GetWidth() : 640; }
    int GetWindowHeight() override { return GetTennisApp() != nullptr ? GetTennisApp()->GetHeight() : 448; }
    RwRaster *GetFrontBufferTextureRaster(int flag) override { return gc_Camera.GetFrontBufferTextureRaster(flag != 0); }
    void SetModelDirectory(const char *directory) override { SetImagePath(directory); }
};

class CAppMenuHost : public IMenuHost {
public:
    void PostQuit(int code) override { PostQuitMessage(code); }
    float GetTextWidth(int font, const char *text) override
    {
        return text != nullptr && font >= 0 ? (float)gc_Onscreen.GetTextWidth(font, text) : 0.0f;
    }
    void BeginOverlay() override { gc_Onscreen.Begin(); }
    void EndOverlay() override { gc_Onscreen.End(); }
    // The next point at once; the match view takes its default camera and
    // the menus' view is current again.
    void SkipToGame() override
    {
        gc_GameState.SkipToGame();
        gc_Camera.SetCurrentView(0);
        gc_Camera.SelectDefaultCamera();
        gc_Camera.SetCurrentView(1);
    }
    // The scripts' screen settings reach the camera without being stored.
    void SetWidescreen(bool on) override { gc_Camera.SetWidescreen(on, 1, false); }
    void SetScreenPosition(int x, int y) override { gc_Camera.SetScreenPosition(x, y, false); }
    void SetGamma(int value) override { gc_Camera.SetGamma(value, false); }
    void SwapCamera(int view) override
    {
        gc_Camera.EndUpdate();
        gc_Camera.SetCurrentView(view);
        gc_Camera.BeginUpdate(0);
    }
    float GetPulse() override { return GetTennisApp() != nullptr ? GetTennisApp()->GetPulse() : 0.0f; }
    int GetFrameCounter() override { return static_cast<int>(GetCommentaryFrameCount()); }
    void CameraLookAt(int view, const float from[3], const float at[3]) override
    {
        gc_Camera.LookAt(RwV3d{from[0], from[1], from[2]}, RwV3d{at[0], at[1], at[2]}, view);
    }
    void SetCameraFOV(float fov, int view) override { gc_Camera.SetFOV(fov, view); }
    void SetCameraViewSubRaster(int view, int parent, int x, int y, int w, int h) override
    {
        gc_Camera.SetViewSubRaster(view, parent, x, y, w, h);
    }
    void UseMenuView() override
    {
        if (gc_Camera.GetCurrentView() != 1) {
            gc_Camera.EndUpdate();
            gc_Camera.SetCurrentView(1);
            gc_Camera.BeginUpdate(0);
        }
    }
    // The engine starts only on its Direct3D 8 device here.
    bool HasVideoDevice() override { return GetTennisApp() != nullptr && GetTennisApp()->IsEngineUp(); }
    void SetRealTimeLoading(bool on) override
    {
        if (GetTennisApp() != nullptr)
            GetTennisApp()->SetRealtimeLoading(on);
    }
    void InitializeGame(int stage) override
    {
        if (GetTennisApp() != nullptr)
            GetTennisApp()->InitializeGame(stage);
    }
    // The menus wave the courts' own CFlag.
    IMenuFlag *CreateFlag() override { return nullptr; }
};

class CAppMenuInput : public IMenuInput {
public:
    int GetKeyboardButtons() override { return (int)::GetKeyboardButtons(nullptr, 0); }
};

class CAppMenuBindings : public IMenuBindings {
public:
    const char *CaptureBinding(int control) override { return ::CaptureBinding(control); }
    // The input each control has, named in the key-name language: what the
    // game reads, even where Bindings.DAT kept another name.
    const char *GetBindingName(int control) override
    {
        if (control < 0 || control >= CONTROL_COUNT)
            return ::GetBindingName(control);
        return ShownBindingName(SelectedSet(), control, m_Made);
    }
    int GetSharingControl(int control) override { return SharingControl(SelectedSet(), control); }
    // The exhibition's note and the clubhouse count the pads a person can play on now.
    int GetPadCount() override { return GetConnectedJoystickCount() + 2; }

private:
    static int SelectedSet()
    {
        return GcurrentBindingSet >= 1 && GcurrentBindingSet <= BINDING_TABLES ? GcurrentBindingSet : 1;
    }
    char m_Made[BINDING_NAME_SIZE] = ""; // the name shown
};

class CAppShellHost : public CShellHost {
public:
    CShellApp *CreateTennisApp() override { return ::CreateTennisApp(); }
    void DestroyBallLights() override { gc_Court.DestroyBallLights(); }
};

// Replay rings take their memory from the replay buffer.
unsigned char *ReplayMemory(int size) { return static_cast<unsigned char *>(AllocateFromCDBuffer(size)); }

float GameClock() { return GetTennisApp() != nullptr ? GetTennisApp()->GetGameTime() : 0.0f; }

// The model cache's visibility test uses the camera system's current view.
RwCamera *CurrentCamera() { return gc_Camera.GetCurrentCamera(); }

// Screen positions are measured with view 0 while view 0 or 1 is current.
RwCamera *ScreenCamera()
{
    const int view = gc_Camera.GetCurrentView();
    return gc_Camera.GetCamera(view <= 1 ? 0 : view);
}

CAppOnscreenHost s_OnscreenHost;
CAppMenuHost s_MenuHost;
CAppMenuInput s_MenuInput;
CAppMenuBindings s_MenuBindings;
CAppShellHost s_ShellHost;

} // namespace

CShellHost &GetTennisShellHost() { return s_ShellHost; }

void InstallTennisAppHosts()
{
    static CPakScriptSource scripts(gc_DataPak);
    static CMenuOnscreenOverlay overlay(gc_Onscreen, gc_MenuScriptHandler);
    static CMenuGameSaves saves(gc_GameSaves);
    SetOnscreenHost(&s_OnscreenHost);
    gc_MenuScriptHandler.SetScriptSource(&scripts);
    gc_MenuScriptHandler.SetHost(&s_MenuHost);
    gc_MenuScriptHandler.SetOverlay(&overlay);
    gc_MenuScriptHandler.SetInput(&s_MenuInput);
    gc_MenuScriptHandler.SetBindings(&s_MenuBindings);
    SetMenuSaves(&saves);
    gc_Camera.SetHosts(&GetAppCameraGame(), &GetAppCameraCourt(), &GetAppCameraApp());
    SetAnimCharReplayBufferMaker(MakeAnimCharReplayRing);
    CReplay::SetMemorySource(ReplayMemory);
    SetCharFileServices(&GetAppCharFileServices());
    SetAnimCharGameClock(GameClock);
    SetAnimCharScreenCamera(ScreenCamera);
    CClumps::SetCameraQuery(CurrentCamera);
    InstallPresentationHosts();
    InstallCommentaryHosts();
    InstallMatchHosts();
    InstallGameScreenHost();
}

void RemoveTennisAppHosts()
{
    RemoveGameScreenHost();
    RemoveMatchHosts();
    RemoveCommentaryHosts();
    RemovePresentationHosts();
    CClumps::SetCameraQuery(nullptr);
    SetAnimCharScreenCamera(nullptr);
    SetAnimCharGameClock(nullptr);
    SetCharFileServices(nullptr);
    CReplay::SetMemorySource(nullptr);
    SetAnimCharReplayBufferMaker(nullptr);
    gc_Camera.SetHosts(nullptr, nullptr, nullptr);
    SetMenuSaves(nullptr);
    gc_MenuScriptHandler.SetBindings(nullptr);
    gc_MenuScriptHandler.SetInput(nullptr);
    gc_MenuScriptHandler.SetOverlay(nullptr);
    gc_MenuScriptHandler.SetHost(nullptr);
    gc_MenuScriptHandler.SetScriptSource(nullptr);
    SetOnscreenHost(nullptr);
}
