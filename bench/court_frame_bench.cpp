// The cost of drawing the arena each frame.
//
// BRITAIN (singles) is loaded from the built DATAPC.PAK through the game's
// model cache and drawn into a 640 x 448 camera.
//
// - BM_CourtRender: one CCourt::Render with effects (its whole render list:
//   world through the sector filter, floor wear, lines, door, posts, the
//   cloud layer, the shadows and officials passes), inside a camera update,
//   on the stand-in's null back end: the processor time of the court pass
//   (goal: under 1.5 ms). /0: the officials' passes draw nothing; /1: the
//   court's 11 officials (umpire, 4 line judges, 6 ball boys of the built
//   character files) and 2 players (the first character of Newmoves.chr)
//   drawn as characters through the skin pipeline, bodies and texture
//   shadows. The camera is not cleared in the loop (a clear of 640 x 448 on
//   the null back end costs some 12 ms by itself).
// - BM_WorldRenderOnly: the same camera update with RpWorldRender of the
//   same world and nothing else, the yardstick for the list's own cost;
//   BM_CameraUpdateOnly: the empty camera update alone.
// - BM_UpdateShadows13: the same 13 characters all moved:
//   CAnimChar::UpdateShadows re-renders the 2 shadows each of the 12 that
//   cast them (the umpire casts none; BRITAIN's two lights) into 64 x 64
//   camera textures on the OpenGL back end, one pixel of the last read back
//   so the rendering is finished (goal: under 2 ms).
// - BM_ShadowRastersPlain: the same 26 rasters cleared and the same copies
//   rendered into them with plain camera updates (no aiming, darkness or
//   inversion), the yardstick for BM_UpdateShadows13.
// - BM_MatchFrameGL: a whole match frame of those 13 characters on the
//   OpenGL back end, as the game draws it: every character moved, so its
//   shadow rasters are rendered again, then the frame's camera cleared, the
//   court's render list and the players drawn, and the frame read back so
//   the rasterising is done (the same camera with the clip planes the view
//   reports, so the whole arena is in it). The work is checked by the
//   frame's pixels: the ground, the court and the stands must not be the
//   clear colour.
// - BM_PlayerShadowsFigureAgainstOwnCopy: the two players' shadow rasters
//   (BRITAIN's two lights) rendered again as the game casts them, from the
//   players' file's shadow figure (positions only), and alternately from a
//   copy of each player's own figure (lit and textured, more vertices), the same
//   pose, lights and rasters; a raster of each read back every time, and
//   the two masks must cover the same pixels but along their edges.
//   Counters: wall and main-thread processor time of each, per frame.
// - BM_PlayerFigureAgainstNineMaterials: the two players' figures (one
//   material, the kit picture's cells holding the nine parts' colours) drawn
//   into the frame, and alternately copies of them split back into one
//   material per kit part (the same vertices and skin, each part's material
//   with a texture of its own holding the same kit picture, as the nine kit
//   textures were bound one by one: nine draws a figure), each figure drawn
//   16 times over so that the draws outweigh the
//   frame's clear and read-back; both frames read back and compared pixel
//   for pixel.
//   Counters: wall and main-thread processor time of each, per frame.
// - BM_MatchFrameLeavingOut/k: what one kind of draw (shadow rasters, their
//   projections, the ground, the cloud layer, the stands and sides, the
//   characters, the crowd) costs in a whole match frame, from frames with and without it
//   alternated (see the benchmark). The draw statistics' wall time of a draw
//   alone, from a finish before it to one after it, also holds the work on
//   every tile it touches that the driver shares among a frame's draws.
// - BM_MatchFrameCrowdStands: the crowd of the two long stands and of all
//   four stands against none, frames alternated in one process.
// - BM_MatchFrameRasterThreads: 120 match frames (as BM_MatchFrameGL, the
//   last alone read back) drawn by llvmpipe with 0, 1 and 2 rasterising
//   threads (LP_NUM_THREADS), each count in a child process of this program
//   (the driver reads it when it starts), alternated; the last frame's
//   pixels must be the same for every count but for the flags, which wave
//   by the clock. Counters: processor time of
//   all threads and wall time a frame for each count. Run it on two
//   processors (taskset -c 0,1) as the game is measured.
// Processor time is measured over all threads. Needs no display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <unistd.h>

#include "AnimChar.h"
#include "BallBoy.h"
#include "CharFile.h"
#include "CharShadows.h"
#include "Clumps.h"
#include "Court.h"
#include "CourtDrawHost.h"
#include "Crowd.h"
#include "CrowdPlugin.h"
#include "LineJudge.h"
#include "Umpire.h"
#include "bench_main.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "rpcrowd.h"
#include "rprandom.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "trace.h"
#include "win32.h"

namespace
{

constexpr int kPlayers = 2;
constexpr float kFrameTime = 1.0f / 60.0f;

void DropMessage(RwDebugType, const RwChar *) {}
void DropTrace(const char *) {}

// The camera of the frame as the court sees it.
class BenchView : public ICourtView
{
  public:
    RwCamera *camera = nullptr;
    RwCamera *GetCurrentCamera() override { return camera; }
    void GetPosition(RwV3d *out) override { *out = RwFrameGetLTM(RwCameraGetFrame(camera))->pos; }
    void GetAt(RwV3d *out) override { *out = RwFrameGetLTM(RwCameraGetFrame(camera))->at; }
    const RwMatrix *GetViewMatrix() override { return RwCameraGetViewMatrix(camera); }
    int GetCameraDefType() override { return 21; }
    float GetNearClipPlane() override { return 0.5f; }
    float GetFarClipPlane() override { return 200.0f; }
    void SetClipPlanes(float n, float f) override
    {
        RwCameraSetNearClipPlane(camera, n);
        RwCameraSetFarClipPlane(camera, f);
    }
    bool HasClipBsp() override { return false; }
    float GetClipBspPlane(bool *side) override { return *side = false, 0.0f; }
    bool HasClipBspFs() override { return false; }
    void GetClipBspFs(float *, float *, float *, float *) override {}
    void ToggleReflection() override {}
    bool IsDefaultGameCamera(int) override { return false; }
    RwFrame *GetViewFrame(int) override { return RwCameraGetFrame(camera); }
};

CAnimChar *OfficialAt(CCourt &court, int kind, int index)
{
    switch (kind)
    {
    case okLINEJUDGE: return court.GetLineJudge(index);
    case okBALLBOY: return court.GetBallBoy(index);
    case okUMPIRE: return court.GetUmpire();
    default: return nullptr;
    }
}

// The players' shadows in the shadows pass, as the application draws them.
class PlayersHost : public ICourtDrawHost
{
  public:
    std::vector<std::unique_ptr<CAnimChar>> *players = nullptr;
    // A singles match on screen with every official, no ball drawn.
    bool IsReplaying() override { return false; }
    bool IsSplitScreen() override { return false; }
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }
    bool CameraFlashDebug() override { return false; }
    int GetScreenWidth() override { return 640; }
    int GetScreenHeight() override { return 448; }
    void RenderBalls() override {}
    void RenderPlayerShotDebug() override {}
    bool IsSingles() override { return true; }
    bool IsGameOnscreen() override { return true; }
    void QuietenCrowd() override {}
    bool IsCommentaryBusy() override { return false; }
    bool IsStreamLoading() override { return false; }
    bool GetLocalTime(int *hours, int *minutes) override { return CourtLocalTime(hours, minutes); }
    void RenderPlayerShadows() override
    {
        for (auto &player : *players)
            player->RenderShadow();
    }
};

// SDL's video and one hidden OpenGL window stay until exit, so the driver stays loaded.
void KeepOpenGLLoaded()
{
    static const bool kept = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return true;
    }();
    (void)kept;
}

// The crowd's sections the court's crowd pass may draw (bit 1 << slot): the
// sections the court asks for are drawn but for those whose bit is clear
// here. 4: the long stands' crowd alone; 7: every stand's.
int s_CrowdSections = 7;
void (*s_CrowdPass)(CCourt &, int) = nullptr;

// The engine on one back end with BRITAIN loaded and the frame's camera.
class CourtScene
{
  public:
    explicit CourtScene(bool openGL)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SetTraceDebugOutput(DropTrace);
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        if (openGL)
            KeepOpenGLLoaded();
        if (openGL && !D3D8UseOpenGL(TRUE))
            return;
        m_OpenGL = openGL;
        m_Window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RtAnimInitialize() ||
            !RpHAnimPluginAttach() || !RpSkinPluginAttach() || !RpRandomPluginAttach() || !RpCrowdPluginAttach() ||
            !RpSplinePluginAttach())
            return;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&m_Window) || !RwEngineStart())
            return;
        m_Started = true;
        if (!RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr) ||
            !RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr))
            return;
        if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
            return;
        // The crowd on the engine's plug-in, its sections drawn as the court
        // asks but for those the frame leaves out (CrowdSections).
        CCrowd::SetPlugin(CrowdEnginePlugin());
        court = std::make_unique<CCourt>();
        court->LoadOfficials();
        if (!court->Load("BRITAIN", true) || court->GetNumLights() != 2)
            return;
        s_CrowdPass = court->Passes().renderCrowd;
        court->Passes().renderCrowd = [](CCourt &c, int mask) { s_CrowdPass(c, mask & s_CrowdSections); };
        camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwCameraSetFrame(camera, frame);
        m_Raster = RwRasterCreate(640, 448, 0, rwRASTERTYPECAMERA);
        m_ZRaster = RwRasterCreate(640, 448, 0, rwRASTERTYPEZBUFFER);
        RwCameraSetRaster(camera, m_Raster);
        RwCameraSetZRaster(camera, m_ZRaster);
        const RwV2d window = {0.55f * 640 / 448, 0.55f};
        RwCameraSetViewWindow(camera, &window);
        // High behind the near baseline.
        RwMatrix *m = RwFrameGetMatrix(frame);
        RwV3d at = {0.0f, -0.2f, 1.0f}, up, right;
        const RwV3d worldUp = {0, 1, 0};
        RwV3dNormalize(&at, &at);
        RwV3dCrossProduct(&right, &worldUp, &at);
        RwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        m->right = right, m->up = up, m->at = at, m->pos = {0.0f, 7.0f, -24.0f};
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(frame);
        m_View.camera = camera;
        court->SetView(&m_View);
        court->SetCamera(camera);
        CShadow::SetCourt(court.get());
        ready = true;
    }

    ~CourtScene()
    {
        for (auto &player : players)
            player->Destroy();
        players.clear();
        m_PlayerFile.Destroy();
        CShadow::SetCourt(nullptr);
        if (court)
        {
            court->SetDrawHost(nullptr);
            court->RestoreReplacedTextures();
            court->Destroy();
            court->UnloadOfficials();
            court.reset();
        }
        CCrowd::SetPlugin(nullptr);
        s_CrowdSections = 7;
        gc_Clumps.UnloadAll();
        if (camera)
        {
            RwFrame *frame = RwCameraGetFrame(camera);
            RwCameraSetFrame(camera, nullptr);
            RwCameraSetRaster(camera, nullptr);
            RwCameraSetZRaster(camera, nullptr);
            RwCameraDestroy(camera);
            RwFrameDestroy(frame);
            RwRasterDestroy(m_Raster);
            RwRasterDestroy(m_ZRaster);
        }
        PakRestoreEngineFileFunctions();
        gc_DataPak.CloseArchive();
        if (m_Started)
        {
            RwEngineStop();
            RwEngineClose();
        }
        if (RwEngineInstance)
            RwEngineTerminate();
        if (m_Window)
            Win32WindowDestroy(m_Window);
        if (m_OpenGL)
            D3D8UseOpenGL(FALSE);
        SetTraceDebugOutput(nullptr);
    }

    // The court's officials and two players on the court, every one built,
    // posed and with its texture shadows; the officials' passes and the
    // application's player shadows draw them as characters.
    bool AddCharacters()
    {
        court->UpdateOfficials(kFrameTime);
        for (int i = 0; i < court->GetOfficialCount(); i++)
        {
            if (!court->GetOfficial(i)->HasAtomics())
                return false;
            characters.push_back(court->GetOfficial(i));
        }
        if (!m_PlayerFile.Read("Newmoves.chr", true, true, false, "TEXTURES\\PHIGH\\"))
            return false;
        for (int i = 0; i < kPlayers; i++)
        {
            auto player = std::make_unique<CAnimChar>();
            player->SetCharFile(&m_PlayerFile);
            player->SetCastsShadows(true);
            player->SetCharacter(0);
            if (!player->HasAtomics() || player->GetTextureShadows().GetCount() != 2)
                return false;
            player->SetPosition(i == 0 ? -2.0f : 1.5f, 0.0f, i == 0 ? -10.0f : 9.0f);
            player->SetAnim(m_PlayerFile.FindSequence("serve"), 0.6f, 1.0f, 0.0f, 0.0f, 0.0f);
            player->Play(1);
            player->Process(kFrameTime);
            characters.push_back(player.get());
            players.push_back(std::move(player));
        }
        court->Passes().renderOfficial = [](CCourt &c, int kind, int index) {
            if (CAnimChar *official = OfficialAt(c, kind, index))
                official->CAnimChar::Render();
        };
        court->Passes().renderOfficialShadow = [](CCourt &c, int kind, int index) {
            if (CAnimChar *official = OfficialAt(c, kind, index))
                official->CAnimChar::RenderShadow();
        };
        m_Host.players = &players;
        court->SetDrawHost(&m_Host);
        return characters.size() == 13;
    }

    // The frame's own camera raster on the OpenGL back end: a whole match frame drawn into it.
    bool DrawMatchFrame()
    {
        gc_Crowd.Update(kFrameTime);
        for (CAnimChar *c : characters)
        {
            c->MarkShadowDirty();
            c->UpdateShadows();
        }
        const RwRGBA clear = {255, 0, 255, 255};
        if (!RwCameraClear(camera, const_cast<RwRGBA *>(&clear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ) ||
            !RwCameraBeginUpdate(camera))
            return false;
        court->Render(false);
        for (auto &player : players)
            player->Render();
        RwCameraEndUpdate(camera);
        return true;
    }

    // Reads the frame back as rows of B, G, R, A bytes.
    bool ReadFrame(std::vector<RwUInt8> *out)
    {
        RwUInt8 *pixels = RwRasterLock(m_Raster, 0, rwRASTERLOCKREAD);
        if (!pixels)
            return false;
        const int stride = RwRasterGetStride(m_Raster);
        out->resize(640 * 448 * 4);
        for (int y = 0; y < 448; y++)
            memcpy(out->data() + y * 640 * 4, pixels + y * stride, 640 * 4);
        RwRasterUnlock(m_Raster);
        return true;
    }

    // One pixel of the last shadow raster read back, so its rendering is done.
    bool Finish()
    {
        RwRaster *raster = players.back()->GetTextureShadows().GetShadow(1)->GetRaster();
        if (!RwRasterLock(raster, 0, rwRASTERLOCKREAD))
            return false;
        RwRasterUnlock(raster);
        return true;
    }

    CCharFile &PlayerFile() { return m_PlayerFile; }

    bool ready = false;
    std::unique_ptr<CCourt> court;
    RwCamera *camera = nullptr;
    std::vector<std::unique_ptr<CAnimChar>> players;
    std::vector<CAnimChar *> characters; // officials, then players

  private:
    CCharFile m_PlayerFile;
    PlayersHost m_Host;
    BenchView m_View;
    HWND m_Window{};
    RwRaster *m_Raster = nullptr, *m_ZRaster = nullptr;
    bool m_OpenGL = false;
    bool m_Started = false;
};

void BM_CourtRender(benchmark::State &state)
{
    CourtScene scene(false);
    if (!scene.ready || (state.range(0) != 0 && !scene.AddCharacters()))
    {
        state.SkipWithError("BRITAIN or its characters did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        if (!RwCameraBeginUpdate(scene.camera))
            state.SkipWithError("no camera update");
        scene.court->Render(false);
        for (auto &player : scene.players)
            player->Render();
        RwCameraEndUpdate(scene.camera);
        benchmark::DoNotOptimize(scene.court->GetCloudPosition());
    }
}
BENCHMARK(BM_CourtRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_WorldRenderOnly(benchmark::State &state)
{
    CourtScene scene(false);
    if (!scene.ready)
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        if (!RwCameraBeginUpdate(scene.camera))
            state.SkipWithError("no camera update");
        benchmark::DoNotOptimize(RpWorldRender(scene.court->GetWorld()));
        RwCameraEndUpdate(scene.camera);
    }
}
BENCHMARK(BM_WorldRenderOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_CameraUpdateOnly(benchmark::State &state)
{
    CourtScene scene(false);
    if (!scene.ready)
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        if (!RwCameraBeginUpdate(scene.camera))
            state.SkipWithError("no camera update");
        RwCameraEndUpdate(scene.camera);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraUpdateOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_UpdateShadows13(benchmark::State &state)
{
    CourtScene scene(true);
    if (!scene.ready || !scene.AddCharacters())
    {
        state.SkipWithError("BRITAIN or the characters' shadows could not be made");
        return;
    }
    for (auto _ : state)
    {
        for (CAnimChar *c : scene.characters)
        {
            c->MarkShadowDirty();
            benchmark::DoNotOptimize(c->UpdateShadows());
        }
        if (!scene.Finish())
            state.SkipWithError("the shadow raster could not be read");
    }
}
BENCHMARK(BM_UpdateShadows13)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ShadowRastersPlain(benchmark::State &state)
{
    CourtScene scene(true);
    if (!scene.ready || !scene.AddCharacters())
    {
        state.SkipWithError("BRITAIN or the characters' shadows could not be made");
        return;
    }
    // Aimed once, as the shadows were.
    for (CAnimChar *c : scene.characters)
        c->UpdateShadows();
    RwRGBA white = {255, 255, 255, 0};
    for (auto _ : state)
    {
        for (CAnimChar *c : scene.characters)
        {
            const CCharShadows &set = c->GetTextureShadows();
            for (int s = 0; s < set.GetCount(); s++)
            {
                RwCamera *camera = set.GetShadow(s)->GetCamera();
                RwCameraClear(camera, &white, rwCAMERACLEARIMAGE);
                if (RwCameraBeginUpdate(camera))
                {
                    benchmark::DoNotOptimize(RpWorldRender(set.GetWorld()));
                    RwCameraEndUpdate(camera);
                }
            }
        }
        if (!scene.Finish())
            state.SkipWithError("the shadow raster could not be read");
    }
}
BENCHMARK(BM_ShadowRastersPlain)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// Shadows for the court's lights cast by a copy of the character's own figure
// (as a file without a character "shadow" makes them), posed as it stands.
bool CastByOwnFigure(CCharShadows &set, CCharFile &file, CAnimChar &figure, CCourt &court)
{
    CCharacterData *record = file.GetCharacter(figure.GetCharacterIndex());
    RpAtomic *copy = record ? RpAtomicClone(figure.GetAtomic(0)) : nullptr;
    RwFrame *frame = copy ? record->CloneFrameHierarchy() : nullptr;
    if (!frame)
    {
        if (copy)
            RpAtomicDestroy(copy);
        return false;
    }
    const RwV3d stand = {2.0f, 0.0f, 2.0f};
    RwFrameTranslate(frame, &stand, rwCOMBINEREPLACE);
    RpAtomicSetFrame(copy, frame);
    RpHAnimHierarchy *hierarchy = record->CreateHierarchy(frame, true);
    if (hierarchy)
        RpSkinAtomicSetHAnimHierarchy(copy, hierarchy);
    if (!set.SetCopy(copy, hierarchy))
        return false;
    for (int i = 0; i < court.GetNumLights(); i++)
        set.AddShadow(court.GetLight(i, nullptr), ShadowRasterSize(court.GetNumLights()));
    set.TakePose(figure.GetSkinHierarchy(), 0.0f, RwV3d{1.0f, 1.0f, 1.0f});
    return set.GetCount() == court.GetNumLights();
}

// The white mask of a shadow raster, one flag a pixel; empty when it cannot be read.
std::vector<bool> Mask(const CShadow *shadow)
{
    std::vector<bool> covered;
    RwRaster *raster = shadow ? shadow->GetRaster() : nullptr;
    const RwUInt8 *pixels = raster && RwRasterGetDepth(raster) == 32 ? RwRasterLock(raster, 0, rwRASTERLOCKREAD) : nullptr;
    if (!pixels)
        return covered;
    const int size = RwRasterGetWidth(raster), stride = RwRasterGetStride(raster);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            covered.push_back(pixels[y * stride + 4 * x + 1] > 127);
    RwRasterUnlock(raster);
    return covered;
}

double ThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

void BM_PlayerShadowsFigureAgainstOwnCopy(benchmark::State &state)
{
    CourtScene scene(true);
    if (!scene.ready || !scene.AddCharacters())
    {
        state.SkipWithError("BRITAIN or the characters could not be made on the OpenGL back end");
        return;
    }
    CCharShadows own[kPlayers];
    for (int i = 0; i < kPlayers; i++)
    {
        CAnimChar &player = *scene.players[(size_t)i];
        if (player.GetTextureShadows().GetCopyCharacter() != scene.PlayerFile().FindCharacter("shadow") ||
            !CastByOwnFigure(own[i], scene.PlayerFile(), player, *scene.court))
        {
            state.SkipWithError("the players' shadow figure or a copy of a player's own figure is missing");
            return;
        }
    }
    using Clock = std::chrono::steady_clock;
    double figureWall = 0.0, ownWall = 0.0, figureMain = 0.0, ownMain = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        const double m0 = ThreadMilliseconds();
        for (auto &player : scene.players)
        {
            player->MarkShadowDirty();
            player->UpdateShadows();
        }
        const std::vector<bool> figureMask = Mask(scene.players.back()->GetTextureShadows().GetShadow(1));
        const Clock::time_point t1 = Clock::now();
        const double m1 = ThreadMilliseconds();
        for (int i = 0; i < kPlayers; i++)
        {
            CAnimChar &player = *scene.players[(size_t)i];
            own[i].MarkDirty();
            own[i].UpdateShadows(player.GetFrame(), player.GetPosition());
        }
        const std::vector<bool> ownMask = Mask(own[kPlayers - 1].GetShadow(1));
        const Clock::time_point t2 = Clock::now();
        const double m2 = ThreadMilliseconds();
        size_t covered = 0, differing = 0;
        for (size_t p = 0; p < ownMask.size() && ownMask.size() == figureMask.size(); p++)
        {
            covered += ownMask[p];
            differing += ownMask[p] != figureMask[p];
        }
        if (ownMask.empty() || ownMask.size() != figureMask.size() || covered < 100 || differing > covered / 8)
        {
            state.SkipWithError("the shadow figure's mask is not the own copy's");
            return;
        }
        figureWall += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ownWall += std::chrono::duration<double, std::milli>(t2 - t1).count();
        figureMain += m1 - m0;
        ownMain += m2 - m1;
    }
    const double n = (double)state.iterations();
    state.counters["figure_ms"] = figureWall / n;
    state.counters["own_copy_ms"] = ownWall / n;
    state.counters["figure_main_ms"] = figureMain / n;
    state.counters["own_copy_main_ms"] = ownMain / n;
}
BENCHMARK(BM_PlayerShadowsFigureAgainstOwnCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A texture of its own holding a copy of the texture's picture; null when
// the raster cannot be copied.
RwTexture *TextureCopy(RwTexture *texture)
{
    RwRaster *from = texture ? RwTextureGetRaster(texture) : nullptr;
    if (!from)
        return nullptr;
    RwRaster *to = RwRasterCreate(RwRasterGetWidth(from), RwRasterGetHeight(from), RwRasterGetDepth(from),
                                  RwRasterGetType(from) | (RwRasterGetFormat(from) & ~rwRASTERFORMATMIPMAP &
                                                           ~rwRASTERFORMATAUTOMIPMAP));
    RwUInt8 *source = to ? RwRasterLock(from, 0, rwRASTERLOCKREAD) : nullptr;
    RwUInt8 *target = source ? RwRasterLock(to, 0, rwRASTERLOCKWRITE) : nullptr;
    if (target)
        memcpy(target, source, (size_t)RwRasterGetStride(from) * (size_t)RwRasterGetHeight(from));
    if (target)
        RwRasterUnlock(to);
    if (source)
        RwRasterUnlock(from);
    if (!target)
    {
        if (to)
            RwRasterDestroy(to);
        return nullptr;
    }
    RwTexture *copy = RwTextureCreate(to);
    RwTextureSetFilterMode(copy, RwTextureGetFilterMode(texture));
    return copy;
}

// A copy of a player's figure with one material for each kit part (each
// triangle's part read from the cell of the kit picture its corners read, and
// each part's texture a copy of the kit picture), on the figure's frame and
// skeleton; null when the engine refused something.
RpAtomic *NineMaterialCopy(RpAtomic *figure)
{
    RpGeometry *g = RpAtomicGetGeometry(figure);
    RpSkin *skin = g ? RpSkinGeometryGetSkin(g) : nullptr;
    const RwTexCoords *uv = g ? RpGeometryGetVertexTexCoords(g, 1) : nullptr;
    if (!skin || !uv || RpGeometryGetNumMaterials(g) != 1)
        return nullptr;
    const RwInt32 nv = RpGeometryGetNumVertices(g), nt = RpGeometryGetNumTriangles(g);
    RpGeometry *copy = RpGeometryCreate(nv, nt, RpGeometryGetFlags(g) & 0xFFu);
    if (!copy)
        return nullptr;
    RpMaterial *source = RpGeometryGetMaterial(g, 0);
    RpMaterial *parts[9] = {};
    bool textured = true;
    for (RpMaterial *&m : parts)
    {
        m = RpMaterialCreate();
        RpMaterialSetColor(m, RpMaterialGetColor(source));
        RwTexture *texture = TextureCopy(RpMaterialGetTexture(source));
        textured = textured && texture;
        RpMaterialSetTexture(m, texture);
        if (texture)
            RwTextureDestroy(texture);
    }
    const RpMorphTarget *from = RpGeometryGetMorphTarget(g, 0);
    RpMorphTarget *to = RpGeometryGetMorphTarget(copy, 0);
    memcpy(to->verts, from->verts, sizeof(RwV3d) * (size_t)nv);
    if (from->normals && to->normals)
        memcpy(to->normals, from->normals, sizeof(RwV3d) * (size_t)nv);
    if (RpGeometryGetPreLightColors(g) && RpGeometryGetPreLightColors(copy))
        memcpy(RpGeometryGetPreLightColors(copy), RpGeometryGetPreLightColors(g), sizeof(RwRGBA) * (size_t)nv);
    memcpy(RpGeometryGetVertexTexCoords(copy, 1), uv, sizeof(RwTexCoords) * (size_t)nv);
    for (RwInt32 t = 0; t < nt; t++)
    {
        const RwUInt16 *v = RpGeometryGetTriangles(g)[t].vertIndex;
        const int part = std::min(8, (int)(uv[v[0]].v * 4.0f) * 4 + (int)(uv[v[0]].u * 4.0f));
        RpTriangle *out = &RpGeometryGetTriangles(copy)[t];
        RpGeometryTriangleSetVertexIndices(copy, out, v[0], v[1], v[2]);
        RpGeometryTriangleSetMaterial(copy, out, parts[part]);
    }
    for (RpMaterial *m : parts)
        RpMaterialDestroy(m);
    RpMorphTargetSetBoundingSphere(to, RpMorphTargetGetBoundingSphere(const_cast<RpMorphTarget *>(from)));
    RpSkin *skinCopy = RpSkinCreate(nv, RpSkinGetNumBones(skin), RpSkinGetVertexBoneWeights(skin),
                                    RpSkinGetVertexBoneIndices(skin), RpSkinGetSkinToBoneMatrices(skin));
    RpAtomic *atomic = RpAtomicCreate();
    if (!textured || !RpGeometryUnlock(copy) || !skinCopy || !RpSkinGeometrySetSkin(copy, skinCopy) || !atomic)
    {
        if (skinCopy && !RpSkinGeometryGetSkin(copy))
            RpSkinDestroy(skinCopy);
        if (atomic)
            RpAtomicDestroy(atomic);
        RpGeometryDestroy(copy);
        return nullptr;
    }
    RpAtomicSetGeometry(atomic, copy, 0);
    RpGeometryDestroy(copy);
    RpAtomicSetFrame(atomic, RpAtomicGetFrame(figure));
    RpSkinAtomicSetHAnimHierarchy(atomic, RpSkinAtomicGetHAnimHierarchy(figure));
    RpSkinAtomicSetType(atomic, RpSkinAtomicGetType(figure));
    return atomic;
}

void DestroyCopy(RpAtomic *atomic)
{
    if (!atomic)
        return;
    RpAtomicSetFrame(atomic, nullptr);
    RpAtomicDestroy(atomic);
}

// The arena with its characters on the OpenGL back end, seen with the clip planes the match
// view reports so that the whole arena is in the frame; false (the benchmark skipped) when
// they could not be made.
bool ReadyForMatchFrames(CourtScene &scene, benchmark::State &state)
{
    if (!scene.ready || !scene.AddCharacters())
    {
        state.SkipWithError("BRITAIN or the characters could not be made on the OpenGL back end");
        return false;
    }
    RwCameraSetNearClipPlane(scene.camera, 0.5f);
    RwCameraSetFarClipPlane(scene.camera, 200.0f);
    return true;
}

void BM_PlayerFigureAgainstNineMaterials(benchmark::State &state)
{
    CourtScene scene(true);
    if (!ReadyForMatchFrames(scene, state))
        return;
    std::vector<RpAtomic *> figures, copies;
    for (auto &player : scene.players)
    {
        figures.push_back(player->GetAtomic(0));
        copies.push_back(NineMaterialCopy(player->GetAtomic(0)));
    }
    auto draw = [&](const std::vector<RpAtomic *> &atomics, std::vector<RwUInt8> *frame) {
        const RwRGBA clear = {255, 0, 255, 255};
        if (!RwCameraClear(scene.camera, const_cast<RwRGBA *>(&clear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ) ||
            !RwCameraBeginUpdate(scene.camera))
            return false;
        for (int i = 0; i < 16; i++)
            for (RpAtomic *atomic : atomics)
                RpAtomicRender(atomic);
        RwCameraEndUpdate(scene.camera);
        return scene.ReadFrame(frame);
    };
    using Clock = std::chrono::steady_clock;
    double oneWall = 0.0, nineWall = 0.0, oneMain = 0.0, nineMain = 0.0;
    std::vector<RwUInt8> one, nine;
    bool drawn = std::find(copies.begin(), copies.end(), nullptr) == copies.end();
    for (auto _ : state)
    {
        if (!drawn)
            break;
        const Clock::time_point t0 = Clock::now();
        const double m0 = ThreadMilliseconds();
        drawn = draw(figures, &one);
        const Clock::time_point t1 = Clock::now();
        const double m1 = ThreadMilliseconds();
        drawn = draw(copies, &nine) && drawn;
        const Clock::time_point t2 = Clock::now();
        const double m2 = ThreadMilliseconds();
        size_t figurePixels = 0;
        for (size_t p = 0; p + 3 < one.size(); p += 4)
            figurePixels += !(one[p] == 255 && one[p + 1] == 0 && one[p + 2] == 255);
        drawn = drawn && one == nine && figurePixels > 200;
        oneWall += std::chrono::duration<double, std::milli>(t1 - t0).count();
        nineWall += std::chrono::duration<double, std::milli>(t2 - t1).count();
        oneMain += m1 - m0;
        nineMain += m2 - m1;
    }
    for (RpAtomic *copy : copies)
        DestroyCopy(copy);
    if (!drawn)
    {
        state.SkipWithError("the figures were not drawn, or the nine-material copies drew another picture");
        return;
    }
    const double n = (double)state.iterations();
    state.counters["one_material_ms"] = oneWall / n;
    state.counters["nine_materials_ms"] = nineWall / n;
    state.counters["one_material_main_ms"] = oneMain / n;
    state.counters["nine_materials_main_ms"] = nineMain / n;
}
BENCHMARK(BM_PlayerFigureAgainstNineMaterials)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The ground near the bottom of the frame, the court and the stands on the left must be drawn.
bool Drawn(const std::vector<RwUInt8> &frame)
{
    static const int kPoints[3][2] = {{320, 440}, {320, 260}, {40, 250}};
    if (frame.size() != 640 * 448 * 4)
        return false;
    for (const auto &p : kPoints)
    {
        const RwUInt8 *px = frame.data() + (p[1] * 640 + p[0]) * 4;
        if (px[0] == 255 && px[1] == 0 && px[2] == 255)
            return false;
    }
    return true;
}

void BM_MatchFrameGL(benchmark::State &state)
{
    CourtScene scene(true);
    if (!ReadyForMatchFrames(scene, state))
        return;
    std::vector<RwUInt8> frame;
    for (auto _ : state)
    {
        if (!scene.DrawMatchFrame() || !scene.ReadFrame(&frame) || !Drawn(frame))
        {
            state.SkipWithError("the match frame was not drawn");
            break;
        }
    }
}
BENCHMARK(BM_MatchFrameGL)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

double ProcessMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// Kinds of draws by the words of their draw-statistics descriptions.
// Kinds with words leave out the draws whose descriptions hold them; the
// crowd's kinds (no words) leave out the whole crowd pass, the engine's work
// for it too, and draw the crowd's sections in crowdSections (see
// s_CrowdSections) in the frames with it.
struct DrawKind
{
    const char *name;
    const char *words;
    int crowdSections = 7;
};
const DrawKind kDrawKinds[] = {
    {"shadow_rasters", "target 64x64"},
    {"shadow_projections", "blend 1/4"},
    {"ground", "levels 8 filter linear/linear/linear"},
    {"cloud_layer", "prim 4 x2 verts 4 | s0 op 4/4 tex 64x64 fmt 21"},
    {"stands_and_sides", "tex 128x128 fmt 22 levels 1 filter linear/linear/none | lit 2 | z func 4 write 1"},
    {"characters", "| cull 2"},
    {"crowd", nullptr, 7},
};

// BM_MatchFrameLeavingOut/k: what a kind of draw costs in a whole match frame (as BM_MatchFrameGL,
// read back), where the driver bins and rasterises a frame's draws together: frames with every
// draw and frames leaving out the draws of kind k alternate, each iteration drawing both in turn
// first, and every draw described in both (the frame with every draw names a word no description
// holds). Each frame without a kind given by words must have left out some draws, each frame
// with all must leave out none and show the ground, the court and the stands, and the frames
// without the crowd must differ from those with it in some thousands of pixels. Counters:
// processor time of all threads a frame with all, without the kind, and the difference. The crowd's kind is every stand's crowd, of which this camera behind the near
// baseline draws the long stands' and the far end stand's (the court leaves out the section
// behind it); BM_MatchFrameCrowdStands splits it.
void BM_MatchFrameLeavingOut(benchmark::State &state)
{
    const DrawKind &kind = kDrawKinds[state.range(0)];
    state.SetLabel(kind.name);
    CourtScene scene(true);
    if (!ReadyForMatchFrames(scene, state))
        return;
    std::vector<RwUInt8> frame, withFrame, withoutFrame;
    double with = 0, without = 0;
    bool drawn = true;
    int64_t turn = 0;
    auto draw = [&](bool all) {
        D3D8GLSkipDraws(all || !kind.words ? "no description holds this" : kind.words);
        s_CrowdSections = all || kind.words ? kind.crowdSections : 0;
        const int skipped = D3D8GLSkippedDraws();
        const double t0 = ProcessMilliseconds();
        const bool ok = scene.DrawMatchFrame() && scene.ReadFrame(&frame) && (!all || Drawn(frame));
        (all ? with : without) += ProcessMilliseconds() - t0;
        (all ? withFrame : withoutFrame).swap(frame);
        return ok && (D3D8GLSkippedDraws() == skipped) == (all || !kind.words);
    };
    for (auto _ : state)
    {
        const bool allFirst = turn++ % 2 == 0;
        drawn = draw(allFirst) && draw(!allFirst);
        if (!drawn)
            break;
    }
    D3D8GLSkipDraws(nullptr);
    s_CrowdSections = 7;
    size_t crowdPixels = 0;
    for (size_t p = 0; p < withFrame.size() && p < withoutFrame.size(); p += 4)
        crowdPixels += memcmp(&withFrame[p], &withoutFrame[p], 3) != 0;
    if (!drawn || (!kind.words && crowdPixels < 2000))
    {
        state.SkipWithError("a frame was not drawn, or the kind's words left out no draw, or no crowd was drawn");
        return;
    }
    const double n = (double)state.iterations();
    state.counters["with_all_ms"] = with / n;
    state.counters["without_ms"] = without / n;
    state.counters["kind_ms"] = (with - without) / n;
}
// BM_MatchFrameCrowdStands: the crowd's cost with two and with four stands full, in one process:
// match frames (as BM_MatchFrameLeavingOut) without the crowd, with the long stands' crowd alone
// and with every stand's (the camera draws the far end stand's too) take turns, each iteration
// drawing the three in another order. The frames with a crowd must differ from the one without
// in some thousands of pixels, and four stands' from two stands'. Counters: processor time of all
// threads a frame without a crowd, and what each crowd adds to it.
void BM_MatchFrameCrowdStands(benchmark::State &state)
{
    CourtScene scene(true);
    if (!ReadyForMatchFrames(scene, state))
        return;
    const int sections[3] = {0, 4, 7};
    std::vector<RwUInt8> frames[3];
    double all[3] = {};
    bool drawn = true;
    int64_t turn = 0;
    D3D8GLSkipDraws("no description holds this");
    for (auto _ : state)
    {
        for (int k = 0; k < 3 && drawn; k++)
        {
            const int v = (int)((turn + k) % 3);
            s_CrowdSections = sections[v];
            const double t0 = ProcessMilliseconds();
            drawn = scene.DrawMatchFrame() && scene.ReadFrame(&frames[v]) && Drawn(frames[v]);
            all[v] += ProcessMilliseconds() - t0;
        }
        turn++;
        if (!drawn)
            break;
    }
    D3D8GLSkipDraws(nullptr);
    s_CrowdSections = 7;
    auto differing = [](const std::vector<RwUInt8> &a, const std::vector<RwUInt8> &b) {
        size_t n = 0;
        for (size_t p = 0; p < a.size() && p < b.size(); p += 4)
            n += memcmp(&a[p], &b[p], 3) != 0;
        return n;
    };
    if (!drawn || differing(frames[0], frames[1]) < 2000 || differing(frames[1], frames[2]) < 2000)
    {
        state.SkipWithError("a frame was not drawn, or a crowd was not drawn");
        return;
    }
    const double n = (double)state.iterations();
    state.counters["none_ms"] = all[0] / n;
    state.counters["two_stands_ms"] = (all[1] - all[0]) / n;
    state.counters["four_stands_ms"] = (all[2] - all[0]) / n;
}
BENCHMARK(BM_MatchFrameCrowdStands)->Unit(benchmark::kMicrosecond)->Iterations(ostelin_bench::Count(300))->UseRealTime();

BENCHMARK(BM_MatchFrameLeavingOut)
    ->DenseRange(0, (int)(sizeof(kDrawKinds) / sizeof(kDrawKinds[0])) - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ostelin_bench::Count(300))
    ->UseRealTime();

} // namespace

// ---- The rasteriser's threads ----

namespace
{

// A child started by BM_MatchFrameRasterThreads (OSTELIN_BENCH_RASTER_CHILD names the frame
// count): draws that many match frames as the game does, without reading any back until the
// last, prints the process's processor time (every thread) and the wall time a frame, and
// writes the last frame's pixels to the file OSTELIN_BENCH_RASTER_FRAME names.
void RasterThreadsChild(benchmark::State &state)
{
    const int frames = std::max(1, std::atoi(std::getenv("OSTELIN_BENCH_RASTER_CHILD")));
    CourtScene scene(true);
    if (!ReadyForMatchFrames(scene, state))
        return;
    std::vector<RwUInt8> frame;
    // Programs compiled and storage made before the measured frames.
    if (!scene.DrawMatchFrame() || !scene.ReadFrame(&frame))
    {
        state.SkipWithError("the match frame was not drawn");
        return;
    }
    for (auto _ : state)
    {
        timespec cpu0, cpu1;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        const auto wall0 = std::chrono::steady_clock::now();
        bool drawn = true;
        for (int i = 0; i < frames && drawn; i++)
            drawn = scene.DrawMatchFrame();
        drawn = drawn && scene.ReadFrame(&frame) && Drawn(frame);
        const auto wall1 = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        if (!drawn)
        {
            state.SkipWithError("the match frame was not drawn");
            return;
        }
        const char *path = std::getenv("OSTELIN_BENCH_RASTER_FRAME");
        FILE *out = path ? std::fopen(path, "wb") : nullptr;
        const bool written = out && std::fwrite(frame.data(), 1, frame.size(), out) == frame.size();
        if (out)
            std::fclose(out);
        if (!written)
        {
            state.SkipWithError("the last frame could not be written for the comparison");
            return;
        }
        const double cpu = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) * 1e-6;
        const double wall = std::chrono::duration<double, std::milli>(wall1 - wall0).count();
        std::printf("raster-child %.4f %.4f\n", cpu / frames, wall / frames);
        std::fflush(stdout);
    }
}
const bool g_RasterChildRegistered =
    std::getenv("OSTELIN_BENCH_RASTER_CHILD") != nullptr &&
    benchmark::RegisterBenchmark("BM_RasterThreadsChild", RasterThreadsChild)->Iterations(1) != nullptr;

// One child drawing the frames with LP_NUM_THREADS=threads: its processor time and wall time a
// frame, and its last frame's pixels. FALSE when it gave no result.
bool RunRasterChild(int threads, int frames, double *cpu, double *wall, std::vector<RwUInt8> *frame)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    char path[64];
    std::snprintf(path, sizeof(path), "/tmp/ostelin-raster-frame-%d", (int)getpid());
    char command[4400];
    std::snprintf(command, sizeof(command),
                  "LP_NUM_THREADS=%d OSTELIN_BENCH_RASTER_CHILD=%d OSTELIN_BENCH_RASTER_FRAME=%s '%s' "
                  "--benchmark_filter='^BM_RasterThreadsChild/' 2>/dev/null",
                  threads, frames, path, self);
    FILE *child = popen(command, "r");
    if (!child)
        return false;
    bool found = false;
    char line[256];
    while (std::fgets(line, sizeof(line), child))
        found = found || std::sscanf(line, "raster-child %lf %lf", cpu, wall) == 2;
    const bool ended = pclose(child) == 0;
    frame->assign(640 * 448 * 4, 0);
    FILE *in = std::fopen(path, "rb");
    const bool read = in && std::fread(frame->data(), 1, frame->size(), in) == frame->size();
    if (in)
        std::fclose(in);
    std::remove(path);
    return ended && found && read;
}

// The pixels of two frames that differ.
int DifferentPixels(const std::vector<RwUInt8> &a, const std::vector<RwUInt8> &b)
{
    int n = 0;
    for (size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4)
        n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

// The same match frames drawn by llvmpipe with 0 (the thread that takes the OpenGL calls
// rasterises too), 1 and 2 rasterising threads, each in a process of its own (the count is read
// when the driver starts), alternated; every count must give the same pixels but for the
// flags, which wave by the clock (at most 1 % of the frame may differ). Counters:
// processor time of all threads and wall time a frame for each count. Run it on two processors
// (taskset -c 0,1), as the game is measured.
void BM_MatchFrameRasterThreads(benchmark::State &state)
{
    static const int kThreads[3] = {0, 1, 2};
    const int frames = ostelin_bench::ShortForm() ? 2 : 120;
    double cpu[3] = {}, wall[3] = {};
    int runs = 0;
    for (auto _ : state)
    {
        std::vector<RwUInt8> first, frame;
        for (int t = 0; t < 3; t++)
        {
            double c = 0, w = 0;
            if (!RunRasterChild(kThreads[t], frames, &c, &w, &frame) || !Drawn(frame))
            {
                state.SkipWithError("a child drawing the match frames gave no result");
                return;
            }
            if (t == 0)
                first = frame;
            else if (DifferentPixels(first, frame) > 640 * 448 / 100)
            {
                state.SkipWithError("the rasteriser's thread count changed the frame's pixels");
                return;
            }
            cpu[t] += c;
            wall[t] += w;
        }
        runs++;
    }
    for (int t = 0; t < 3; t++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "cpu_ms_threads%d", kThreads[t]);
        state.counters[name] = cpu[t] / runs;
        std::snprintf(name, sizeof(name), "wall_ms_threads%d", kThreads[t]);
        state.counters[name] = wall[t] / runs;
    }
}
BENCHMARK(BM_MatchFrameRasterThreads)->Unit(benchmark::kMillisecond)->Iterations(ostelin_bench::Count(3))->UseRealTime();

} // namespace
