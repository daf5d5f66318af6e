// CTennisApp: the game's one application object. On top of the engine
// skeleton it holds the command line's settings, the engine's plug-ins, the
// archives and the replay buffer, the four pads, the screen rasters, the
// roster, the loading progress and the transition flags that move the program
// between the frontend and a court. The shell's `App` points to the one
// instance.
//
// Where the frame reaches the match (court start and teardown, the in-match
// update and the court pass) it goes through ITennisAppMatch
// (TennisAppMatch.h), so the frame and its transitions can be run with a fake.
#pragma once

#include "ArcadeLadder.h"
#include "LoadingQueue.h"
#include "Pad.h"
#include "PlayerInfo.h"
#include "ShellApp.h"

#include <vector>

class ITennisAppMatch;
class CTennisAppPresent;

// One engine plug-in the application attaches, with its debug line.
struct CAppPlugin {
    RwBool (*attach)();
    const char *line;
};
// The plug-ins in the order they are attached (TennisAppPlugins.cpp). The
// order fixes the plug-ins' offsets inside every engine object.
const CAppPlugin *GetAppPlugins(int *count);
struct RwTexDictionary;

// Bytes of the replay buffer taken once the main archive is open.
constexpr int CD_BUFFER_SIZE = 0x180000;
// Bytes of the scripts directory, terminator included.
constexpr int APP_SCRIPTS_DIRECTORY_SIZE = 100;

class CTennisApp : public CShellApp {
public:
    // Bits of the application's flags (the skeleton's m_Flags).
    enum : int {
        FLAG_ENGINE_UP = 0x1,
        FLAG_NO_FRONTEND = 0x2,
        FLAG_BUILD_TEXDICTS = 0x4,
        FLAG_SPLASH = 0x8,
        FLAG_REPLAY_START = 0x10,
        FLAG_REPLAY_END = 0x20,
        FLAG_REPLAYING = 0x40,
        FLAG_PAUSED = 0x80,
    };

    CTennisApp();
    ~CTennisApp() override;

    // The skeleton's slots the application fills.
    int PluginAttach() override;
    int RwInitialise(HWND window) override;
    int RwTerminate() override;
    int Update(float seconds) override;
    // Draws the court, overlays and menus as they stand and shows the frame
    // (the second half of Update; nothing advances).
    void RenderFrame();

    int ParseCommandLine(int count, char **words) override;
    void InitPads() override;
    CPad *GetPad(int n) override;
    void UpdatePads();
    const char *GetStartFailure() const override { return m_StartFailure; }

    // Start-up steps (TennisAppInit.cpp).
    // The main archive (false, with the start's failure, when it cannot be opened), the replay buffer and the patch.
    bool OpenArchives();
    // What lasts the whole run, up to the title page; false, with the start's
    // failure, when the archives lack the first menu scripts or their title page.
    bool Initialize();
    void InitializeAllFrontendAndCommonStuff();
    void InitializeGame(int stage);
    void UseCommonTexDictionary();

    // One frame's pieces (TennisAppFrame.cpp).
    bool PollQuitAndSound();
    bool ProcessTransitions();
    void Pause();
    void Resume();
    void FrameUpdate(float seconds);
    void UpdatePulse(float seconds);
    void ShowLoadingScreen(int total);
    void SetLoadingTotal(int total);
    // The archive reader reports every read here (registered while this is the
    // application); the count wraps rather than overflowing on a long run.
    void AddLoadedBytes(int bytes);
    void ResetLoadedBytes() { m_LoadedBytes = 0; }
    // Called every 20,480 bytes read from the main or patch archive; the
    // loading page shows nothing more for them here.
    void TickLoadingScreen(float) {}
    void RefreshLoadingScreen() {}
    void LoadingFinished(bool stopPlatform);
    void StartFadeOut();
    // The loading queue's step (one job, or until done).
    void ProcessRealtimeLoading(bool oneJob) { m_LoadingQueue.Process(oneJob); }
    void SetRealtimeLoading(bool on) { m_LoadingQueue.SetEnabled(on); }
    CLoadingQueue &GetLoadingQueue() { return m_LoadingQueue; }
    void StartFadeIn();

    // Requests other parts of the game make; the next frame acts on them.
    void RequestExitCourt();
    void RequestReplay();
    void RequestExitReplay();
    void RequestSplitScreen();
    void RequestEndSplitScreen();
    void SetMatchOver(bool final);

    // What the match side of the frame is; null installs the built-in one.
    void SetMatch(ITennisAppMatch *match);
    ITennisAppMatch &Match() const { return *m_Match; }

    // Accessors.
    bool IsEngineUp() const { return (m_Flags & FLAG_ENGINE_UP) != 0; }
    bool IsFrontendOn() const { return (m_Flags & FLAG_NO_FRONTEND) == 0; }
    bool IsBuildTexDictsSet() const { return (m_Flags & FLAG_BUILD_TEXDICTS) != 0; }
    bool IsSplashSet() const { return (m_Flags & FLAG_SPLASH) != 0; }
    bool IsReplaying() const { return (m_Flags & FLAG_REPLAYING) != 0; }
    bool IsPaused() const { return (m_Flags & FLAG_PAUSED) != 0; }
    bool IsSplitScreen() const { return m_SplitScreen; }
    bool IsFrontendBuildPending() const { return m_FrontendBuildPending; }
    bool IsLeavingCourt() const { return m_LeavingCourt; }
    bool IsLoadingPageUp() const { return m_LoadingPageUp; }
    bool IsExitRequested() const { return m_ExitRequested != 0; }
    int GetMatchOverState() const { return m_MatchOverState; }
    int GetPauseLock() const { return m_PauseLock; }
    int GetPadCount() const { return m_PadCount; }
    const char *GetScriptsDirectory() const { return m_ScriptsDirectory; }
    float GetGameTime() const { return m_GameTime; }
    float GetPulse() const { return m_PulseValue; }
    int GetFadeLevel() const { return m_FadeLevel; }
    bool IsFadingOut() const { return m_FadingOut; }
    bool IsFadingIn() const { return m_FadingIn; }
    int GetLoadedBytes() const { return m_LoadedBytes; }
    int GetTotalBytes() const { return m_TotalBytes; }
    bool IsDeferredLoading() const { return m_DeferredLoad; }
    int GetRosterSize() const { return m_RosterSize; }
    // Roster record i; null outside the roster (with a trace line).
    const CPlayerInfo *GetPlayerInfo(int i) const;
    RwTexDictionary *GetCommonTexDictionary() const { return m_CommonTexDictionary; }
    RwRaster *GetRasterA() const { return m_pRasterA; }
    RwRaster *GetZRasterA() const { return m_pZRasterA; }
    int GetControllerCount() const;
    float GetWalkingSpeed() const { return m_WalkingSpeed; }
    float GetRunningSpeed() const { return m_RunningSpeed; }
    float GetMaximumSpeed() const { return m_MaximumSpeed; }
    // The players' shadows, markers and bodies are drawn while the shadow
    // switch is on (1 for the whole run); the players' shot-sequence debug
    // drawing runs only in a debug mode other than 0, which nothing sets.
    int GetShadowSwitch() const { return m_ShadowSwitch; }
    int GetSequenceDebugMode() const { return m_SequenceDebugMode; }
    void SetSplitScreenActive(bool on) { m_SplitScreen = on; }
    void SetReplaying(bool on);
    // Tests start from a state of their choosing.
    void SetFrontendBuildPending(bool on) { m_FrontendBuildPending = on; }

    // --- Court start: the roster records players are made from ---
    // Roster record i for a new player; null outside the roster (with a trace line).
    CPlayerInfo *GetPlayerInfoForPlayer(int i);
    // Reads the roster from the scripts directory's PLAYERSPC.INF.
    void LoadRoster();
    // The arcade ladder's loading step: computer opponents drawn for the
    // round, the round's court, the ladder's loading page.
    void ShowArcadeLoadingScreen();
    const CArcadeLadder &GetArcadeLadder() const { return m_ArcadeLadder; }
    // --- end of court start ---

    // --- Match presentation (TennisAppPresent.cpp): the overlay, call-outs,
    // replays, the split-screen scene and the player slots ---
    CTennisAppPresent &Present() { return *m_Present; }
    // A score or umpire event for the overlay (codes as the overlay's
    // call-outs; y in virtual pixels or -1).
    void RecordMatchEvent(int team, int code, int second, float delay, int pointCode, int y, float hold);
    void ClearCallouts();
    // A court starts: no replay marker, the overlays shown.
    void PrepareCourtPresentation();
    void UpdateHUD(float seconds);
    void RenderHUD();
    void RenderReplayBanner();
    void ShowReplayIcon(bool on);
    void ShowOverlays(bool on);
    void SetViewPlayer(int view, int slot);
    int GetViewPlayer(int view) const;
    bool SetGamePlayers(int pad0, int pos0, int pad1, int pos1, int pad2, int pos2, int pad3, int pos3);
    void SetControllerAssignment(int slot, int pad);
    int GetControllerAssignment(int slot) const;
    int CountAssignedControllers() const;
    int GetPlayerPosition(int slot) const;
    int SetPlayerModel(int slot, int index);
    int GetPlayerModel(int slot) const;
    bool IsDoubles() const;
    float GetDifficultyFactor(bool ai);
    void ShortenNameToWidth(char *out, int outSize, const char *name, int font, int maximum);
    void BeginReplay();
    void ExitReplay();
    void UpdateReplay(float seconds);
    // A replay holds the match while it plays.
    bool IsMatchHeld() const;
    void InitSplitScreen(float seconds);
    void EndSplitScreen();
    void UpdateSplitScreen(float seconds);
    void RenderSplitScreen();
    // --- end of match presentation ---

private:
    void ReleaseResources();
    void CreateScreenRasters();
    void LeaveCourt();

    char m_ScriptsDirectory[APP_SCRIPTS_DIRECTORY_SIZE];
    const char *m_StartFailure = nullptr; // a static text, set when RwInitialise refuses to start
    float m_WalkingSpeed = 1.67f;
    float m_RunningSpeed = 5.5f;
    float m_MaximumSpeed = 5.5f;
    bool m_FrontendBuildPending = false;
    bool m_LeavingCourt = false;
    bool m_LoadingPageUp = false;
    bool m_SplitScreen = false;
    bool m_SplitStartRequested = false;
    bool m_SplitEndRequested = false;
    bool m_FadingOut = false;
    bool m_FadingIn = false;
    bool m_SoundStarted = false;
    bool m_DeferredLoad = true;
    bool m_LoadingBusy = false;
    int m_ExitRequested = 0;
    int m_MatchOverState = 0;
    int m_PauseLock = 0;
    int m_FadeLevel = 0;
    float m_FadeDelay = 0.0f;
    float m_GameTime = 0.0f;
    float m_PulseValue = 0.0f;
    float m_PulseRate = 1.0f;
    int m_LoadedBytes = 0;
    int m_TotalBytes = 0;
    int m_RosterSize = 0;
    std::vector<CPlayerInfo> m_Roster;
    int m_ShadowSwitch = 1;
    int m_SequenceDebugMode = 0;
    RwRaster *m_pRasterA = nullptr;
    RwRaster *m_pRasterB = nullptr;
    RwRaster *m_pZRasterA = nullptr;
    RwRaster *m_pZRasterB = nullptr;
    RwTexDictionary *m_CommonTexDictionary = nullptr;
    int m_PadCount = 0;
    CPad m_Pads[4];
    CLoadingQueue m_LoadingQueue;
    ITennisAppMatch *m_Match;
    // Match presentation (TennisAppPresent.cpp).
    CTennisAppPresent *m_Present = nullptr;
    // Court start: the arcade ladder's opponents so far.
    CArcadeLadder m_ArcadeLadder;
};

// The one instance (the shell's `App` seen as the tennis application); null
// until CreateTennisApp.
CTennisApp *GetTennisApp();
// Makes the application on the first call; later calls return the same object.
CTennisApp *CreateTennisApp();

// The engine's image path becomes the directory and a backslash.
bool SetImagePath(const char *directory);

// The replay buffer: consecutive pieces of the 0x180000 bytes taken at start-up.
// Null (with a trace line) when there is no buffer or the piece does not fit.
void *AllocateFromCDBuffer(int bytes);
void ResetCDBuffer();
// Bytes handed out since the last reset.
int GetCDBufferTotal();
// Takes (or, with 0, gives back) the buffer; the application does this at
// start-up and shut-down, tests directly.
bool TakeCDBuffer(bool take);

// The application's presentation object (TennisAppPresent.cpp).
CTennisAppPresent *MakeTennisAppPresent(CTennisApp &app);
void DeleteTennisAppPresent(CTennisAppPresent *present);
