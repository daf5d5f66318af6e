// The engine and the arena of a headless match; see HeadlessCourt.h.
#include "HeadlessCourt.h"

#include "Ball.h"
#include "BallBoy.h"
#include "Clumps.h"
#include "Court.h"
#include "Crowd.h"
#include "LineJudge.h"
#include "Umpire.h"
#include "GameState.h"
#include "Net.h"
#include "NetBallLink.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "RecordingSoundBackEnd.h"
#include "SoundManager.h"
#include "rphanim.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtanim.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "win32.h"

#include <cmath>
#include <cstdlib>

#ifndef OSTELIN_HEADLESS_DATAPAK
#define OSTELIN_HEADLESS_DATAPAK "DATAPC.PAK"
#endif

namespace {

// The demo's hard court and its place in the game's court table (the bounce
// dust takes the court's colours by that place).
constexpr const char *kCourtName = "BRITAIN";
constexpr int kCourtIndex = 7;

// The idle timer every official of a bound-again court starts a match with;
// a match's resets count it down by a ten-thousandth of a second each.
constexpr float kStillIdleTimer = 4.0f;

// The net's models, which it reads through the model cache when it is made.
constexpr const char *kNetModels[2] = {"NETNEW.DFF", "NETSTRAP.DFF"};

void DropMessage(RwDebugType, const RwChar *) {}

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

RecordingSoundBackEnd &Sounds()
{
    static RecordingSoundBackEnd *sounds = new RecordingSoundBackEnd;
    return *sounds;
}

} // namespace

bool StartHeadlessEngine(const char *pak, std::string *error)
{
    static HWND window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    const char *path = pak != nullptr ? pak : OSTELIN_HEADLESS_DATAPAK;
    if (window == nullptr || !RwEngineInit(nullptr, 0, 0)) {
        *error = "the engine did not start";
        return false;
    }
    RwDebugSetHandler(DropMessage);
    if (!AttachPlugins() || !RwEngineOpen(&window) || !RwEngineStart()) {
        *error = "the engine did not open on the null device";
        return false;
    }
    if (!RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr) ||
        !RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr)) {
        *error = "the image readers did not register";
        return false;
    }
    if (!gc_DataPak.OpenArchive(path) || !PakInstallEngineFileFunctions()) {
        *error = std::string("cannot open ") + path;
        return false;
    }
    // No sound device: the manager's requests end in a recording back end.
    gc_Sound.SetBackEnd(&Sounds());
    gc_Sound.Initialize();
    gc_Court.LoadOfficials();
    // The officials' files go while the engine and the model services are
    // still there, not with gc_Court among the program's static objects.
    std::atexit([] { gc_Court.UnloadOfficials(); });
    return true;
}

std::map<int, int> TakeHeadlessSamples()
{
    std::map<int, int> samples;
    for (const SoundBackEndCall &call : Sounds().m_Calls)
        if (call.what == "sfx")
            samples[call.id]++;
    Sounds().m_Calls.clear();
    return samples;
}

CHeadlessCourt::CHeadlessCourt(CGameState &match, CBall &ball, const int &frames)
    : m_Match(&match), m_Ball(&ball), m_Frames(&frames)
{
    m_BallView.SetBall(&ball);
}

CHeadlessCourt::CHeadlessCourt() = default;

CHeadlessCourt::~CHeadlessCourt() { Unload(); }

bool CHeadlessCourt::Load(bool singles)
{
    SetCourtMatch(this);
    CNet::SetHost(&m_NetHost);
    RwImageSetPath("textures\\");
    m_pNet = &m_Net.emplace();
    m_pNet->Create(0.0f, 0.0f, 0.0f);
    m_pNetLink = std::make_unique<CNetBallLink>(m_pNet);
    m_Loaded = true;
    m_BallBoysAtRest = false;
    m_Singles = singles;
    if (!gc_Court.Load(kCourtName, singles))
        return false;
    m_LoadedOk = true;
    m_pNet->SetDoubles(!singles);
    m_pNet->CreatePosts();
    m_pNet->SetPosition(gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ());
    m_Ball->SetNet(m_pNetLink.get());
    SetBallArena(&m_Arena);
    // A copy of the net's models stays in the model cache while the arena is
    // loaded, so the net made at each later bind clones it instead of reading
    // both files from the archive again (a fifth of a bind's time).
    gc_Clumps.SetDirectory("MODELS");
    for (int i = 0; i < 2; i++)
        m_NetModels[i] = gc_Clumps.LoadDFF(kNetModels[i], true);
    return true;
}

void CHeadlessCourt::Bind(CGameState &match, CBall &ball, const int &frames)
{
    m_Match = &match;
    m_Ball = &ball;
    m_Frames = &frames;
    m_BallView.SetBall(&ball);
    if (!m_LoadedOk)
        return;
    SetCourtMatch(this);
    CNet::SetHost(&m_NetHost);
    // A fresh net: its movement and latch are the last match's. It is made
    // where the last one was (a net is a block large enough that the
    // address sanitizer maps and unmaps one for every allocation).
    m_pNet->DestroyPosts();
    m_Ball->SetNet(nullptr);
    m_pNetLink.reset();
    m_pNet = &m_Net.emplace();
    m_pNet->Create(0.0f, 0.0f, 0.0f);
    m_pNetLink = std::make_unique<CNetBallLink>(m_pNet);
    m_pNet->SetDoubles(!m_Singles);
    m_pNet->CreatePosts();
    m_pNet->SetPosition(gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ());
    gc_Court.ClearMarks();
    gc_Court.ClearScuffMarks();
    // A reaction of no frames ends at the first update: none goes on into the match.
    gc_Court.StartCrowdReaction(0);
    // Ball boys that nothing sent or updated since their last reset stand as
    // it left them.
    if (!m_BallBoysAtRest)
        gc_Court.ResetBallBoys();
    m_BallBoysAtRest = true;
    gc_Court.ResetLineJudges();
    gc_Court.ResetUmpire();
    // Still officials never idle, but every reset poses them for a moment,
    // which counts their idle timers down; one that ran out would draw from
    // the game's generator at a reset within some later match. Every match
    // starts them alike.
    if (COfficial *umpire = gc_Court.GetUmpire())
        umpire->SetIdleTimer(kStillIdleTimer);
    for (int i = 0; i < gc_Court.GetNumLineJudges() && i < COURT_NUM_LINE_JUDGES; i++)
        if (COfficial *judge = gc_Court.GetLineJudge(i))
            judge->SetIdleTimer(kStillIdleTimer);
    for (int i = 0; i < gc_Court.GetNumBallBoys() && i < COURT_MAX_BALL_BOYS; i++)
        if (COfficial *boy = gc_Court.GetBallBoy(i))
            boy->SetIdleTimer(kStillIdleTimer);
    m_OfficialsStill = true;
    ball.SetNet(m_pNetLink.get());
    SetBallArena(&m_Arena);
}

void CHeadlessCourt::Unbind()
{
    SetBallArena(nullptr);
    if (m_Ball != nullptr)
        m_Ball->SetNet(nullptr);
    m_BallView.SetBall(nullptr);
    m_Match = nullptr;
    m_Ball = nullptr;
    m_Frames = nullptr;
}

void CHeadlessCourt::Unload()
{
    if (!m_Loaded)
        return;
    m_Loaded = false;
    m_LoadedOk = false;
    SetBallArena(nullptr);
    if (m_Ball != nullptr)
        m_Ball->SetNet(nullptr);
    if (m_pNet != nullptr)
        m_pNet->DestroyPosts();
    for (RpClump *&model : m_NetModels) {
        gc_Clumps.UnloadClump(model);
        model = nullptr;
    }
    gc_Court.RestoreReplacedTextures();
    gc_Court.Destroy();
    m_pNetLink.reset();
    m_Net.reset();
    m_pNet = nullptr;
    CNet::SetHost(nullptr);
    SetCourtMatch(nullptr);
}

// As the game's frame after the teams: the crowd, the marks and effects (the
// scuffs and splats in singles), the crowd's reaction, the officials, the net.
void CHeadlessCourt::Update(float dt)
{
    gc_Crowd.Update(dt);
    if (m_Match->IsSingles()) {
        gc_Court.UpdateEffects();
        gc_Court.UpdateScuffMarks();
        gc_Court.UpdateBallSplats();
    }
    gc_Court.FadeBallMark();
    gc_Court.UpdateCrowdReaction();
    if (!m_OfficialsStill) {
        m_BallBoysAtRest = false;
        gc_Court.UpdateOfficials(dt);
    }
    if (m_pNet != nullptr)
        m_pNet->Update(dt);
}

bool CHeadlessCourt::SendBallBoy()
{
    m_BallBoysAtRest = false;
    return gc_Court.SendBallBoyForBall(&m_BallView);
}

bool CHeadlessCourt::ArePostsInCollisionSet()
{
    if (m_pNet == nullptr)
        return false;
    const float x = m_pNet->GetPostX(false);
    int found = 0;
    // As the ball sees them: the players meet the court's own list.
    for (int side : {1, -1})
        for (int i = 0; i < m_Arena.GetCylinderCount(); i++) {
            SBallCylinder c;
            if (m_Arena.GetCylinder(i, &c) && c.m_Inside && std::fabs(c.m_X - (float)side * x) < 0.05f &&
                std::fabs(c.m_Z) < 0.05f && c.m_Top > 1.0f) {
                found++;
                break;
            }
        }
    return found == 2;
}

bool CHeadlessCourt::IsSinglesMatch() { return m_Match != nullptr ? m_Match->IsSingles() : m_Singles; }
int CHeadlessCourt::GetCourtIndex() { return kCourtIndex; }
double CHeadlessCourt::GetGameTime() { return m_Frames != nullptr ? (double)*m_Frames / 60.0 : 0.0; }
