// The match side's court: what lasts the whole run (the net, the match ball,
// the player animation file, the rackets and the ball's shadow), court start
// (arena, players from the roster, controllers, teams, the match and its
// recorders), teardown, the match's update each frame, pad input to the
// players and the court pass.
#include "TennisAppMatch.h"

#include "Ball.h"
#include "Camera.h"
#include "CameraDef.h"
#include "CharFile.h"
#include "CharFileLoading.h"
#include "Clumps.h"
#include "Court.h"
#include "CourtDrawHost.h"
#include "CourtHost.h"
#include "CourtBallArena.h"
#include "CourtBallView.h"
#include "CourtMatch.h"
#include "Crowd.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "Net.h"
#include "NetBallLink.h"
#include "Player.h"
#include "PlayerSequence.h"
#include "Replay.h"
#include "Shell.h"
#include "ShotStrategy.h"
#include "SoundManager.h"
#include "StrategyMap.h"
#include "TennisApp.h"
#include "TennisAppCommentary.h"
#include "TennisAppCourt.h"
#include "TennisAppMatchHosts.h"
#include "trace.h"

#include <cstring>

namespace {

// The cameras a scored practice plays under, when the court's CAMERA.INF has
// them: behind the near end (ceBOTTOM, where the person starts) and behind
// the far end (ceTOP).
constexpr const char *kPracticeCamera = "PRACTICECAM";
constexpr const char *kPracticeCameraTop = "PRACTICECAMTOP";

bool HasCameraDef(const char *name)
{
    for (CCameraDef *def = gc_Camera.GetFirstCameraDef(); def != nullptr; def = def->GetNext())
        if (def->GetName() != nullptr && std::strcmp(def->GetName(), name) == 0)
            return true;
    return false;
}

CMenuScriptHandler &Menus() { return gc_MenuScriptHandler; }

// The court's render list draws the balls' and players' shadows through the
// application; its crowd reaction quietens the match's cheer and its clock
// waits for the commentary.
class CMatchDrawHost : public ICourtDrawHost {
public:
    CTennisAppMatch *match = nullptr;
    CTennisApp *app = nullptr;
    bool IsReplaying() override { return app != nullptr && app->IsReplaying(); }
    bool IsSplitScreen() override { return app != nullptr && app->IsSplitScreen(); }
    // The officials' detail switches stay on and the flash debug off: nothing
    // in this game changes them.
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }
    bool CameraFlashDebug() override { return false; }
    int GetScreenWidth() override { return app != nullptr ? app->GetWidth() : 640; }
    int GetScreenHeight() override { return app != nullptr ? app->GetHeight() : 448; }
    bool IsSingles() override { return gc_GameState.IsSingles(); }
    bool IsGameOnscreen() override { return gc_GameState.IsGameOnscreen(); }
    void QuietenCrowd() override { gc_GameState.QuietenCrowd(); }
    bool IsCommentaryBusy() override { return gc_Sound.IsCommentaryBusy(); }
    bool IsStreamLoading() override { return gc_Sound.IsStreamLoading(); }
    // The program's clock, which a driven test holds still.
    bool GetLocalTime(int *hours, int *minutes) override { return CourtLocalTimeAt(ShellClockNow(), hours, minutes); }
    void RenderBalls() override
    {
        if (match == nullptr || app == nullptr)
            return;
        if (app->IsReplaying()) {
            if (CBall *ball = match->GetReplayBall())
                ball->RenderShadow();
        } else if (CBall *ball = match->GetBall(); ball != nullptr && ball->IsLaunched()) {
            ball->RenderShadow();
        }
    }
    void RenderPlayerShadows() override
    {
        if (match == nullptr || app == nullptr || app->GetShadowSwitch() == 0)
            return;
        for (int i = 0; i < 4; i++)
            if (CPlayer *player = match->GetPlayer(i)) {
                player->RenderGroundMarker();
                player->RenderShadow();
            }
    }
    // The players' bodies, at the court's own point of its render list (the
    // shot sequences' debug drawing is off: the application's debug mode is 0).
    void RenderPlayerShotDebug() override
    {
        if (match == nullptr || app == nullptr || app->GetShadowSwitch() == 0)
            return;
        for (int i = 0; i < 4; i++)
            if (CPlayer *player = match->GetPlayer(i))
                player->Render();
    }
};

CMatchDrawHost s_DrawHost;

// What the arena asks of the cameras and the application: the arena's
// CAMERA.INF and its definitions, the screen cells, the menus' dictionary
// slot, the view the ball lights follow and the match ball.
class CAppCourtHost : public ICourtHost {
public:
    CTennisAppMatch *match = nullptr;
    void LoadCameraInf(const char *path) override { gc_Camera.LoadCameraInf(path); }
    void DestroyCameraDefs() override { gc_Camera.DestroyCameraDefs(); }
    void SetScreenCellSize(int a, int b) override { gc_Camera.SetScreenCellSize(a, b); }
    void SetMenuTexDictionary(int slot, RwTexDictionary *dictionary) override
    {
        gc_MenuScriptHandler.SetTexDictionary(slot, dictionary);
    }
    // This platform writes no dictionaries.
    void WriteTexDictionary(RwTexDictionary *, const char *path) override
    {
        Trace(0, TRACE_MAIN, "Writing Texture Dictionary: %s\n", path);
        Trace(-1, TRACE_MAIN, "Quad Denied.\n");
    }
    void DumpTexDictionary(RwTexDictionary *dictionary) override { ::DumpTexDictionary(dictionary); }
    bool IsDoubles() override { return !gc_GameState.IsSingles(); }
    RwFrame *GetViewFrame() override { return gc_Camera.GetViewFrame(0); }
    bool GetBallPosition(RwV3d *position) override
    {
        CBall *ball = match != nullptr ? match->GetBall() : nullptr;
        if (ball == nullptr)
            return false;
        ball->GetPositionXYZ(&position->x, &position->y, &position->z);
        return true;
    }
};

CAppCourtHost s_CourtHost;

// What the court's effects, line calls and officials ask of the match: the
// match's singles flag, the court, the game clock, the balls they watch and
// the call-outs of the line calls.
class CAppCourtMatch : public ICourtMatch {
public:
    CTennisAppMatch *match = nullptr;
    void RecordMatchEvent(int team, int code, int second, float delay, int pointCode, int y, float hold) override
    {
        if (CTennisApp *app = GetTennisApp())
            app->RecordMatchEvent(team, code, second, delay, pointCode, y, hold);
    }
    bool IsSinglesMatch() override { return gc_GameState.IsSingles(); }
    bool IsDoubles() override { return !gc_GameState.IsSingles(); }
    int GetCourtIndex() override { return match != nullptr ? match->GetCourtIndex() : 0; }
    bool IsSplitScreen() override { return GetTennisApp() != nullptr && GetTennisApp()->IsSplitScreen(); }
    double GetGameTime() override { return GetTennisApp() != nullptr ? GetTennisApp()->GetGameTime() : 0.0; }
    ICourtBall *GetBall() override { return m_Match.View(gc_GameState.GetBall()); }
    ICourtBall *GetWatchedBall() override
    {
        if (!gc_GameState.IsGameOnscreen() || match == nullptr)
            return nullptr;
        const bool replaying = GetTennisApp() != nullptr && GetTennisApp()->IsReplaying();
        return m_Watched.View(replaying ? match->GetReplayBall() : gc_GameState.GetBall());
    }
    bool IsGameOnscreen() override { return gc_GameState.IsGameOnscreen(); }
    // The application's spare flag is cleared at its start and never set; its
    // officials' detail switches stay on.
    bool GetSpareFlag() override { return false; }
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }

private:
    CCourtBallView m_Match;
    CCourtBallView m_Watched;
};

CAppCourtMatch s_CourtMatch;

// The ball's view of the court: its lines, marks, officials and obstacles.
CCourtBallArena s_BallArena;

// Game modes with one player on court: practice, tutorial and the clock.
bool IsOnePlayerMode(int mode) { return mode == 7 || mode == 1 || mode == 6; }

// The pause between one practice ball over and the next served: the ball
// lands, the call is made, the player walks back a step.
constexpr float kPracticeNextBall = 1.5f;

} // namespace

int CTennisAppMatch::GetPlayerCount() const
{
    int count = 0;
    for (CPlayer *player : m_pPlayers)
        count += player != nullptr ? 1 : 0;
    return count;
}

void CTennisAppMatch::BuildNet(CTennisApp &)
{
    s_CourtMatch.match = this;
    SetCourtMatch(&s_CourtMatch);
    SetBallArena(&s_BallArena);
    if (m_pNet == nullptr) {
        m_pNet = new CNet;
        m_pNet->Create(0.0f, 0.0f, 0.0f);
        m_pNetLink = new CNetBallLink(m_pNet);
        Trace(0, TRACE_MAIN, "Net Loaded\n");
    }
}

void CTennisAppMatch::BuildCommon(CTennisApp &app)
{
    // The court's draw host answers for the menus too: the court's own
    // default says the game is on screen, so the menus' players, drawn
    // while no court is up, would test their bodies against the match
    // camera and show only their heads and rackets.
    s_DrawHost.app = &app;
    gc_Court.SetDrawHost(&s_DrawHost);
    gc_Clumps.LoadDFF("ballm.dff", false);
    gc_Court.LoadOfficials();
    if (m_pPlayerFile == nullptr) {
        m_pPlayerFile = new CCharFile;
        CPlayer::LoadSequenceInfo();
        // The records only: the sequences stream in through the loading queue.
        // The bytes are those the archive reader reported for the read; VBC is the frame count.
        const unsigned before = static_cast<unsigned>(app.GetLoadedBytes());
        m_pPlayerFile->Read("Newmoves.chr", true, false, false, nullptr);
        Trace(0, TRACE_MAIN, "Read character file (%d bytes) (VBC=%d)\n",
              static_cast<int>(static_cast<unsigned>(app.GetLoadedBytes()) - before),
              static_cast<int>(GetCommentaryFrameCount()));
        app.GetLoadingQueue().SetPlayerFile(GetAppCharFileServices().ViewOf(m_pPlayerFile));
    }
    if (m_pRacket == nullptr)
        m_pRacket = gc_Clumps.LoadDFF("newrack1.dff", false);
    if (m_pRacketShadow == nullptr)
        m_pRacketShadow = gc_Clumps.LoadDFF("shadrak.dff", false);
    RwImageSetPath("textures\\");
    if (m_pBallShadow == nullptr)
        m_pBallShadow = RwTextureRead("shad.bmp", "shadmask.bmp");
    if (m_pBall == nullptr) {
        m_pBall = new CBall(true, false);
        m_pBall->SetModels(nullptr, nullptr, "ballm.dff", nullptr, m_pBallShadow, 0);
        m_pBall->SetNet(m_pNetLink);
        gc_GameState.AddBall(m_pBall);
        Trace(0, TRACE_MAIN, "Balls Created\n");
    }
}

void CTennisAppMatch::FinishCommon(CTennisApp &)
{
    if (m_pPlayerFile == nullptr)
        return;
    const int shadow = m_pPlayerFile->FindCharacter("shadow");
    if (shadow >= 0) {
        GetAppCharFileServices().QueueCharacterModel(m_pPlayerFile, nullptr, shadow);
        if (CCharacterData *data = m_pPlayerFile->GetCharacter(shadow))
            data->AddRef();
    }
    m_pPlayerFile->LoadClump("BODY_H");
    m_pPlayerFile->LoadClump("BODY_VL");
    CPlayer::BuildAnimLists(m_pPlayerFile);
    gc_Court.CreateBallLights();
}

void CTennisAppMatch::ReleaseCommon()
{
    if (CTennisApp *app = GetTennisApp(); app != nullptr && m_CourtUp)
        DestroyGame(*app);
    // The officials' models hold textures of dictionaries the application
    // destroys next, so they go first.
    gc_Court.Destroy();
    gc_Court.UnloadOfficials();
    gc_GameState.ClearBalls();
    delete m_pBall;
    m_pBall = nullptr;
    if (m_pPlayerFile != nullptr) {
        if (CTennisApp *app = GetTennisApp())
            app->GetLoadingQueue().SetPlayerFile(nullptr);
        GetAppCharFileServices().Forget(m_pPlayerFile);
        CPlayer::FreeAnimLists();
        delete m_pPlayerFile;
        m_pPlayerFile = nullptr;
    }
    if (m_pBallShadow != nullptr) {
        RwTextureDestroy(m_pBallShadow);
        m_pBallShadow = nullptr;
    }
    // The racket models belong to the model cache.
    m_pRacket = m_pRacketShadow = nullptr;
    gc_Court.DestroyBallLights();
    gc_Court.SetDrawHost(nullptr);
    s_DrawHost.app = nullptr;
    SetBallArena(nullptr);
    SetCourtMatch(nullptr);
    delete m_pNetLink;
    m_pNetLink = nullptr;
    delete m_pNet;
    m_pNet = nullptr;
}

void CTennisAppMatch::StartCourt(CTennisApp &app)
{
    m_CourtIndex = -1;
    char courtName[64] = {};
    Menus().GetVariableString("COURTNAME", courtName, sizeof courtName);
    m_CourtIndex = CourtIndexOf(courtName);
    const int mode = Menus().GetVariableIntValue("GAMEMODE");
    gc_GameState.SetGameMode(mode);
    const bool singles = !app.IsDoubles();
    gc_GameState.SetSingles(singles);

    int models[4];
    const int seats = singles ? 2 : 4;
    for (int i = 0; i < 4; i++)
        models[i] = app.GetPlayerModel(i);
    const int estimate = EstimateCourtLoad(m_CourtIndex, singles, models, seats);

    ResetCDBuffer();
    CReplay::DisableRecording();
    app.UseCommonTexDictionary();
    RwImageSetPath("textures\\");
    app.GetLoadingQueue().FinishAll();
    app.ResetLoadedBytes();
    app.SetLoadingTotal(estimate);
    SetPlayerCaptionsShown(true);
    gc_Camera.SetCurrentView(0);

    if (m_pReplayBall == nullptr) {
        m_pReplayBall = new CBall(false, true);
        m_pReplayBall->Reset();
        m_pReplayBall->SetDefaultModels(m_pBall);
        m_pReplayBall->Init(gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ());
        m_pReplayBall->SetNet(m_pNetLink);
    }

    s_DrawHost.match = this;
    s_DrawHost.app = &app;
    s_CourtHost.match = this;
    gc_Court.SetDrawHost(&s_DrawHost);
    gc_Court.SetHost(&s_CourtHost);
    gc_Court.Load(courtName, singles);
    m_CourtUp = true;
    if (m_pNet != nullptr) {
        m_pNet->SetDoubles(!singles);
        m_pNet->CreatePosts();
    }
    EnsureReplayCamera(gc_Camera);

    app.UseCommonTexDictionary();
    if (RwFrame *frame = gc_Camera.GetViewFrame(0)) {
        const RwV3d centre = {gc_Court.GetCentreX(), gc_Court.GetCentreY() + 2.0f, gc_Court.GetCentreZ()};
        RwFrameTranslate(frame, &centre, rwCOMBINEREPLACE);
    }
    SetImagePath("textures");
    if (m_pBall != nullptr) {
        m_pBall->Reset();
        m_pBall->Init(gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ());
    }
    if (m_pNet != nullptr)
        m_pNet->SetPosition(gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ());
    if (m_pPlayerFile != nullptr)
        m_pPlayerFile->RegisterChar("shadow");
    TraceStream(8, "Court %d %d: loading size %d\n", m_CourtIndex, singles ? 0 : 1, app.GetLoadedBytes());

    // The players, from the roster records of the slots' models.
    const int players = IsOnePlayerMode(mode) ? 1 : seats;
    for (int i = 0; i < players; i++) {
        CPlayerInfo *info = app.GetPlayerInfoForPlayer(models[i]);
        if (info == nullptr)
            info = app.GetPlayerInfoForPlayer(0);
        CPlayer *player = new CPlayer(m_pPlayerFile, i, nullptr, info);
        m_pPlayers[i] = player;
        player->SetMoveSpeeds(app.GetWalkingSpeed(), app.GetRunningSpeed(), app.GetMaximumSpeed());
        player->SetCastsShadows(true);
        player->SetComputerControlled(true);
        player->SetPad(-1);
        player->SetPositionOffset(gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ());
        player->SetStartPosition(-6.0f, 0.0f, 1.0f);
        player->SetTargetRotation(90.0f);
        player->SetHeldClump(m_pRacket, 0);
        player->Init(0, 37);
    }
    // A player's body no longer held by the menus was queued by its player
    // above: it loads here in its kit (textures first), not through the
    // registered-character load below, which reads it outside any kit and
    // cannot find its textures.
    app.GetLoadingQueue().FinishAll();
    app.UseCommonTexDictionary();
    if (m_pPlayerFile != nullptr)
        m_pPlayerFile->ClearUnregisteredChars(true, "");

    // Controllers: humans and computers are numbered apart, from 1.
    bool padUsed[4] = {};
    int humans = 0, computers = 0;
    for (int i = 0; i < 4; i++) {
        CPlayer *player = m_pPlayers[i];
        if (player == nullptr)
            continue;
        const int pad = app.GetControllerAssignment(i);
        if (pad < 0 || pad >= 4) {
            player->SetControllerLabel(++computers);
            continue;
        }
        player->SetComputerControlled(false);
        player->SetPad(pad);
        player->SetControllerLabel(++humans);
        padUsed[pad] = true;
    }
    if (humans > 0)
        for (int pad = 0; pad < app.GetPadCount() && pad < 4; pad++)
            if (CPad *p = app.GetPad(pad); p != nullptr && p->IsEnabled() && !padUsed[pad])
                p->Disable();
    // The key that made the last menu choice is usually still down when the
    // court comes (and anything pressed while it loaded was meant for no
    // one): the match hears only presses made on its court, so its first
    // serve or shot waits for a new one.
    for (int pad = 0; pad < app.GetPadCount() && pad < 4; pad++)
        if (CPad *p = app.GetPad(pad); p != nullptr)
            p->HoldBackHeldInputs();

    Menus().SetVariableInt("COURTID", m_CourtIndex);
    auto nameOf = [&](int slot) {
        const CPlayerInfo *info = app.GetPlayerInfo(models[slot]);
        return info != nullptr ? info->m_Name : " ";
    };
    Menus().SetVariableString("ARCADEPLAYERNAME1", nameOf(0));
    Menus().SetVariableString("ARCADEPLAYERNAME2", nameOf(1));

    // Teams.
    if (IsOnePlayerMode(mode)) {
        gc_GameState.SetTeamPlayer(0, m_pPlayers[0]);
        gc_GameState.SetFirstServer(0);
    } else if (!singles) {
        for (int i = 0; i < 4; i++)
            if (m_pPlayers[i] != nullptr) {
                const int position = app.GetPlayerPosition(i);
                gc_GameState.SetTeamPlayer(position >= 2 ? 1 : 0, m_pPlayers[i]);
            }
        gc_GameState.SetFirstServer(0);
        Menus().SetVariableString("ARCADEPLAYERNAME3", nameOf(2));
        Menus().SetVariableString("ARCADEPLAYERNAME4", nameOf(3));
        Menus().SetVariableInt("ARCADEMODE", 1);
    } else {
        for (int i = 0; i < 2; i++)
            if (m_pPlayers[i] != nullptr)
                gc_GameState.SetTeamPlayer(i, m_pPlayers[i]);
        gc_GameState.SetFirstServer(app.GetPlayerPosition(0) == 0 ? 0 : 1);
        Menus().SetVariableInt("ARCADEMODE", 0);
    }

    m_CharacterRefs.clear();
    if (m_pPlayerFile != nullptr)
        for (int i = 0; i < m_pPlayerFile->GetCharacterCount(); i++)
            if (CCharacterData *data = m_pPlayerFile->GetCharacter(i); data != nullptr && data->IsLoaded()) {
                Trace(0, TRACE_MAIN, "Atomic loaded for player char %s\n", data->m_Name);
                data->AddRef();
                m_CharacterRefs.push_back(i);
            }
    TraceStream(6, "Court %d %d: loading total %d\n", m_CourtIndex, singles ? 0 : 1, app.GetLoadedBytes());
    app.LoadingFinished(true);

    gc_GameState.SetGameOnscreen(true);
    DebugPrint("Set Game onscreen\n");
    Trace(0, TRACE_MAIN, "Trashing FE world!\n");
    Trace(0, TRACE_MAIN, "Starting match...");
    gc_GameState.AttachTeamsToBalls();
    gc_GameState.SetOpponents();
    // Computer players aim, serve and move by their strategy maps.
    SetShotStrategy(GetStrategyMapShots());
    gc_GameState.NewMatch();
    gc_GameState.Start();
    // From the first frame the players stand where the first point will
    // ready them, in their stance's pose: nothing updates them before it.
    gc_GameState.PlacePlayersForPoint();
    for (CPlayer *player : m_pPlayers)
        if (player != nullptr)
            player->ShowPose();

    gc_Camera.Resize2View();
    gc_Camera.SetCurrentView(0);
    // The scored practice opens on the court's practice camera, which frames
    // the one team there is, with the first ball ready: no opening shot.
    const bool practice = gc_GameState.GetGameMode() == 6 && HasCameraDef(kPracticeCamera);
    gc_Camera.SetCamera(practice ? kPracticeCamera : gc_Court.GetStartCamera(), false, 0, true);
    gc_Court.SetCamera(gc_Camera.GetCurrentCamera());
    gc_GameState.OnCrowdEvent(5);
    gc_Court.UpdateScoreboard();
    if (practice)
        gc_GameState.SkipToGame();

    // Replay recording: every recorder takes its piece of the replay buffer,
    // the ball first, then the players, then the officials.
    CReplay::EnableRecording();
    if (m_pBall != nullptr)
        m_pBall->EnableReplayRecording(REPLAY_BALL_BYTES);
    for (CPlayer *player : m_pPlayers)
        if (player != nullptr)
            player->StartReplayRecording(REPLAY_CHARACTER_BYTES);
    gc_Court.StartOfficialsRecording();
    app.StartFadeIn();
}

void CTennisAppMatch::DestroyGame(CTennisApp &app)
{
    gc_Camera.SetCurrentView(0);
    CReplay::DisableRecording();
    gc_Court.RestoreReplacedTextures();
    for (int pad = 0; pad < app.GetPadCount() && pad < 4; pad++)
        if (CPad *p = app.GetPad(pad); p != nullptr && p->IsEnabled())
            p->StopVibration();
    app.SetReplaying(false);
    app.SetSplitScreenActive(false);

    // The players go before the court start's references on their
    // characters: a player's head and body hold textures of its kit
    // dictionary, which goes with the last reference on its character.
    for (CPlayer *&player : m_pPlayers) {
        delete player;
        player = nullptr;
    }
    // Only the characters the court start took a reference on give one back:
    // a character loaded later (a detail change) holds its players' references
    // alone, and one more release would destroy it under them.
    if (m_pPlayerFile != nullptr) {
        for (int i = 0; i < m_pPlayerFile->GetCharacterCount(); i++)
            if (CCharacterData *data = m_pPlayerFile->GetCharacter(i))
                Trace(2, TRACE_MAIN, "Player char %s has refcount of %d\n", data->m_Name, data->m_nRefs);
        for (int i : m_CharacterRefs)
            if (CCharacterData *data = m_pPlayerFile->GetCharacter(i); data != nullptr && data->m_nRefs > 0)
                data->Release();
    }
    m_CharacterRefs.clear();
    gc_GameState.ResetTeams();
    if (m_pNet != nullptr)
        m_pNet->DestroyPosts();
    gc_Court.Destroy();
    s_DrawHost.match = nullptr;
    gc_Court.SetHost(nullptr);
    m_CourtUp = false;
    if (m_pPlayerFile != nullptr) {
        m_pPlayerFile->UnregisterAllChars();
        m_pPlayerFile->RegisterChar("shadow");
    }
    app.ClearCallouts();
    for (const char *name : {"ARCADEPLAYERNAME1", "ARCADEPLAYERNAME2", "ARCADEPLAYERNAME3", "ARCADEPLAYERNAME4"})
        Menus().SetVariableString(name, " ");
    if (m_pBall != nullptr)
        m_pBall->ClearReplay();
    if (m_pReplayBall != nullptr) {
        // The replay ball only borrows the match ball's recorder.
        m_pReplayBall->SetReplay(nullptr);
        delete m_pReplayBall;
        m_pReplayBall = nullptr;
    }
}

void CTennisAppMatch::FrameUpdate(CTennisApp &app, float seconds)
{
    gc_GameState.Process(seconds);
    if (gc_GameState.IsGameOnscreen()) {
        gc_Camera.SetCurrentView(0);
        UpdateMatch(app, seconds);
        gc_Camera.Process(seconds);
    }
    UpdateShadowRasters(app);
    gc_Court.UpdateOfficialShadows();
}

void CTennisAppMatch::UpdateMatch(CTennisApp &app, float seconds)
{
    if (app.IsPaused())
        return;
    if (m_pBall != nullptr)
        m_pBall->Process(seconds);
    gc_GameState.ProcessTeams(seconds);
    gc_Crowd.Update(seconds);
    if (gc_GameState.IsSingles()) {
        gc_Court.UpdateEffects();
        gc_Court.UpdateScuffMarks();
        gc_Court.UpdateBallSplats();
    }
    gc_Court.FadeBallMark();
    gc_Court.UpdateCrowdReaction();
    gc_Court.UpdateOfficials(seconds);
    if (m_pNet != nullptr)
        m_pNet->Update(seconds);
    app.UpdateHUD(seconds);
    if (gc_GameState.IsGameOnscreen())
        gc_Court.UpdateClock();
    StepPractice(seconds);
}

void CTennisAppMatch::KeepPracticeCameraBehindPlayer()
{
    // The person's team changes ends in a practice as in a match, where the
    // default camera turns to stay behind the one person's team. The practice's
    // cameras stand still, one behind each end: the view cuts to the other
    // once the next ball has put the player at his new end (until then he
    // walks off at the old one, and the ends read as changed).
    if (gc_GameState.GetGameMode() != 6 || gc_GameState.HaveEndsChanged())
        return;
    CCameraDef *current = gc_Camera.GetCurrentCameraDef();
    const char *name = current != nullptr ? current->GetName() : nullptr;
    if (name == nullptr || (std::strcmp(name, kPracticeCamera) != 0 && std::strcmp(name, kPracticeCameraTop) != 0))
        return;
    const char *wanted = gc_GameState.GetScore().GetTeam0End() == ceTOP ? kPracticeCameraTop : kPracticeCamera;
    if (std::strcmp(name, wanted) != 0 && HasCameraDef(wanted))
        gc_Camera.SetCamera(wanted, false, 0, true);
}

void CTennisAppMatch::StepPractice(float seconds)
{
    KeepPracticeCameraBehindPlayer();
    CTennisApp *app = GetTennisApp();
    if (gc_GameState.GetGameMode() != 6 || !gc_GameState.IsGameOnscreen() || !gc_GameState.IsMatchRunning() ||
        gc_GameState.IsPointInPlay() || (app != nullptr && app->GetMatchOverState() != 0)) {
        m_PracticeWait = 0.0f;
        return;
    }
    m_PracticeWait += seconds;
    if (m_PracticeWait < kPracticeNextBall)
        return;
    m_PracticeWait = 0.0f;
    gc_GameState.SkipToGame();
}

void CTennisAppMatch::UpdateShadowRasters(CTennisApp &app)
{
    if (gc_Court.GetNumLights() < 2 || app.IsSplitScreen()) {
        for (CPlayer *player : m_pPlayers)
            if (player != nullptr)
                player->UpdateShadows();
        return;
    }
    for (int slot : {m_ShadowPair, m_ShadowPair + 2})
        if (m_pPlayers[slot] != nullptr)
            m_pPlayers[slot]->UpdateShadows();
    m_ShadowPair ^= 1;
}

void CTennisAppMatch::ProcessPadInput(CTennisApp &app, int pad, float seconds, bool replaying)
{
    if (replaying || !gc_GameState.IsGameOnscreen() || gc_GameState.IsMenuPageShown())
        return;
    gc_Camera.SetCurrentView(app.IsSplitScreen() ? 2 : 0);
    const bool held = IsMatchHeld();
    if (!app.IsPaused() && !held) {
        for (CPlayer *player : m_pPlayers)
            if (player != nullptr && player->GetPadSlot() == pad)
                player->ProcessInput(seconds, app.GetPad(pad));
        gc_GameState.ProcessSkipInput(pad);
    }
    // A player aiming a shot holds the match and steers the aim alone.
    if (held)
        for (CPlayer *player : m_pPlayers)
            if (player != nullptr && player->IsAimingShot() && player->GetPadSlot() == pad)
                player->ProcessShotAiming(seconds, app.GetPad(pad));
    if (!app.IsSplitScreen())
        gc_Camera.ProcessPadInput(pad);
}

void CTennisAppMatch::SetupPlayerDetailLevels(const RwV3d &camera, float factor)
{
    Trace(0, TRACE_MAIN, " in SetupPlayerDetailLevels\n");
    CTennisApp *app = GetTennisApp();
    const bool high = (app != nullptr && app->IsSplitScreen()) || gc_GameState.GetEndOfMatchScene() != 0;
    for (CPlayer *player : m_pPlayers) {
        if (player == nullptr)
            continue;
        int level = 2;
        if (!high) {
            const RwV3d at = static_cast<const CPlayer &>(*player).GetPosition();
            const float dx = at.x - camera.x, dy = at.y - camera.y, dz = at.z - camera.z;
            if ((dx * dx + dy * dy + dz * dz) * factor * factor >= 10.0f)
                level = 0;
        }
        Trace(0, TRACE_MAIN, level == 2 ? " High Detail Level\n" : " Low Detail Level\n");
        player->SetDetailLevel(level);
    }
}

void CTennisAppMatch::RenderCourt(CTennisApp &app)
{
    if (app.IsSplitScreen())
        app.RenderSplitScreen();
    else
        RenderScene(app, 0);
}

void CTennisAppMatch::RenderScene(CTennisApp &app, int view)
{
    gc_Court.RedrawScoreboard();
    gc_Camera.SetCurrentView(view);
    gc_Court.SetCamera(gc_Camera.GetCurrentCamera());
    // The view takes its camera's clip planes before its update begins: the
    // engine fixes the projection and the sectors in view there, and the
    // court's render sets them again only inside the update. A view's first
    // scene (the inset's) would otherwise keep the engine's own far plane of
    // 10 m, and its first frame show no court and no stands, only the net and
    // the players.
    gc_Camera.SetClipPlanes(gc_Camera.GetNearClipPlane(), gc_Camera.GetFarClipPlane());
    gc_Camera.Clear(3);
    gc_Camera.BeginUpdate(0);
    gc_Court.Render(false);
    if (m_pNet != nullptr)
        m_pNet->Render();
    gc_Court.BeginBallLighting();
    if (app.IsReplaying()) {
        if (m_pReplayBall != nullptr) {
            m_pReplayBall->SetVisible(true);
            m_pReplayBall->Render(2);
        }
    } else if (!app.IsSplitScreen() && m_pBall != nullptr) {
        m_pBall->Render(2);
    }
    gc_Court.RestoreLights();
    if (!app.IsSplitScreen()) {
        CBall *trail = app.IsReplaying() ? m_pReplayBall : gc_GameState.GetBall();
        if (trail != nullptr)
            trail->RenderTrail();
    }
    if (ArePlayerCaptionsShown())
        for (CPlayer *player : m_pPlayers)
            if (player != nullptr)
                player->RenderOverlay();
    gc_Court.RenderLensFlare();
    gc_Camera.EndUpdate();
}
