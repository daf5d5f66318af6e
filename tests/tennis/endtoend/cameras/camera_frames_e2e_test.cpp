// Whole matches watched as a person watches them: the shortest match (one
// set of one game, no tie break) in singles and as a scored practice,
// started from the title, with the match playing itself and the person's
// shot key pressed now and then; in doubles, every point going to the other
// side a third of a second after its serve: an exhibition with one person
// who only watches (its winners filmed), and the doubles arcade ladder's
// first round of two partners, lost, so that the lost scene films the two
// losers, who must both be filmed; and a
// singles match of two games in which the person only watches, so that the
// computer serves the second game past him and its aces are shown again.
// From the first point to the end of the match a frame is looked at every
// half second of the program's clock: the court's surface must cover a fair part of it and no board or
// stand may stand in front of it, whatever camera the game cut to
// (broadcast, replay, cut scene), and while a point is played every
// person's player must be in it. In the watched match the person also
// presses the camera key once at every serve, so that the serves are seen
// in turn from each camera of the key's round: the serve meter's bars must
// be in the frame at each of them, the person's serves at the person's end
// and the computer's at the other, from the first serve on and after every
// cut scene and replay. A broadcast camera may leave out of its crowd only
// the stand behind it, never the side stands before it: once a point, the
// sections it leaves out must add next to nothing to its frame; and at the
// first point the crowd is looked at from the broadcast camera (the end
// stand it looks at must show its crowd too) and from the game's other
// cameras at that same moment. On every frame to the end of the winner's
// scene no official's body (the umpire's high chair with him) may fill the
// middle of any picture the screen shows, nor a picture, nor hide the
// player it shows, nor be drawn without his head in a replay or the winner's scene,
// nor hang into the winner's scene from the picture's edge, nor, inside a
// picture, be left undrawn or cut by its near plane; every replay
// must open on a frame that shows the play (the floor and a player); and no figure
// may stand in the stands, nor a player placed by a cut scene or the
// winner's scene inside another figure (the doubles' losers were placed on
// one spot); and a player the scene seats on the players' chairs must come
// down to the ground, not stand seated in the air.
#include "CameraFrames.h"

#include "Ball.h"
#include "Camera.h"
#include "CameraDef.h"
#include "Court.h"
#include "GameState.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TennisAppPresent.h"
#include "dinput.h"
#include "win32_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <strings.h>

using namespace camera_frames;

namespace {

CTennisAppMatch *Match() { return dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match()); }

// The court's surface in a frame of 640 x 448: a twenty-fifth of it at the
// least (a close shot of a player shows the court round the feet, a
// broadcast camera taken to a corner by a ball gone out sees it aslant).
constexpr int kCourtPixels = 640 * 448 / 25;
// The arena's boards and stands in front of the floor (below it in the
// picture), in rows down a column of the frame that shows floor, on
// average: a quarter of the frame's height at the most. The broadcast
// camera taken 8 m behind a ball lying at the end boards stands above the
// end stand's seats and sees the boards' backs and the walkway behind them
// across the foot of its picture (about a sixth of it); standing over the
// back of a stand at the boards, it showed the stand's seats over the
// lower half of the picture (some 180 rows), the court small beyond them.
constexpr int kSidesInFrontRows = 448 / 4;
// A person's figure: at the least a small far figure's pixels, or a near one
// half behind its partner in doubles (57 pixels seen).
constexpr int kFigurePixels = 40;
// A figure the lost scene films: some 2,000 pixels at the least when its
// shot of the losers begins, growing as it closes in; the same camera
// turned on the winners showed the losers beyond them at 100 to 500.
constexpr int kFilmedPixels = 1000;
// The serve meter's lit bars: a few bars of a far server's meter, lit to
// a half, show some ninety pixels.
constexpr int kMeterPixels = 30;
// The crowd's pixels that the sections a broadcast camera leaves out would
// add to its frame: a hundredth of it at the most (a stand behind the camera
// might show at the picture's foot; the frame drawn again moves a few
// hundred pixels of its own, such as the bounce dust, which each drawing
// advances). The long stands' crowd, left out, showed 24,000 from the
// singles camera and 27,000 from the doubles one.
constexpr int kCrowdLeftOut = 640 * 448 / 100;
// The crowd seen from a camera of the match: the people on the long stands
// beside the court, a fiftieth of the frame at the least (the low camera
// behind the person showed 13,500 pixels of them).
constexpr int kCrowdPixels = 640 * 448 / 50;
// The crowd on the end stand a broadcast camera looks at, beyond the far
// baseline in the middle of its picture.
constexpr int kEndStandPixels = 640 * 448 / 200;
// A seated player's lowest point, his soles, above the ground at the most:
// the chairs' seats carry his weight, his feet rest on the ground.
constexpr float kSeatedFeetOffTheGround = 0.03f;
// Program milliseconds between two frames looked at.
constexpr DWORD kEvery = 500;

enum EMatch { eSingles, eDoubles, ePractice, eArcadeDoubles };
struct SMatchCase {
    const char *m_Name;
    EMatch m_Match;
    // The person's shot key, pressed every half second; 0: the person only
    // watches, and in the second game the computer's serves pass him to the
    // boards behind him and are shown again.
    int m_ShotKey = DIK_RETURN;
    int m_Games = 1;
    // The camera key pressed once a serve, and the serve meter looked at.
    bool m_MeterRound = false;
    // The other side is handed every point a third of a second after its
    // serve, so the person's side loses and the winner's scene films the
    // losers.
    bool m_PersonLoses = false;
};

std::vector<SDrivenStep> ToTheCourt(EMatch match, int games)
{
    // The shortest match, one set of one game with no tie break (the first
    // game won wins it), chosen on the Options page as a person chooses it.
    std::vector<SDrivenStep> steps = TitleToMatchRules(1, games);
    Down(steps, 2, "OPTIONSMENU", "TIEBREAKS");
    SetValue(steps, "TIEBREAK", 0, 1);
    // The main menu comes back on Options, and the walks go on from its first button.
    steps.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU", "OPTIONS")});
    MainMenuMove(steps, "OPTIONS", "EXHIBITION");
    auto court = [] { return DrivenCourtOnScreen() && Match() != nullptr && Match()->GetPlayer(0) != nullptr; };
    if (match == ePractice) {
        Down(steps, 3, "MAINMENU", "PRACTICE");
        PracticeToPlayers(steps);
        steps.push_back({"practice court", DIK_RETURN, court, [] {}, 3000});
        return steps;
    }
    if (match == eArcadeDoubles) {
        // The doubles ladder of two partners: the two people's players
        // chosen, the game picks the computer's pair and the first round's
        // court.
        Down(steps, 4, "MAINMENU", "ARCADE");
        steps.push_back({"arcade", DIK_RETURN, OnPage("ARCADEMENU", "ARCADESINGLES")});
        steps.push_back({"doubles ladder", DIK_DOWN, OnPage("ARCADEMENU", "ARCADEDOUBLES")});
        steps.push_back({"arcade players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
        steps.push_back({"first person's player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }});
        steps.push_back({"next", DIK_DOWN, [] { return true; }});
        steps.push_back({"arcade court", DIK_RETURN, court,
                         [] {
                             EXPECT_EQ(gc_GameState.GetGameMode(), 3);
                             EXPECT_EQ(DrivenInt("ARCADEROUND"), 1);
                             EXPECT_TRUE(GetTennisApp()->IsDoubles());
                             EXPECT_NE(GetTennisApp()->GetControllerAssignment(1), -1) << "no second person";
                         },
                         3000});
        return steps;
    }
    steps.push_back({"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")});
    steps.push_back({"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")});
    if (match == eDoubles) {
        steps.push_back({"set-up 1", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 1; }});
        steps.push_back({"set-up 2", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 2; }});
    }
    steps.push_back({"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")});
    steps.push_back({"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    const int choices = match == eDoubles ? 3 : 1;
    for (int n = 0; n < choices; n++) {
        steps.push_back({"choice " + std::to_string(n), DIK_RETURN, [n] { return DrivenInt("SELECTION") == 100 + n; }});
        steps.push_back({"next " + std::to_string(n), DIK_DOWN, [] { return true; }});
    }
    steps.push_back({"court", DIK_RETURN, court, [] {}, 3000});
    return steps;
}

bool Broadcast(int type) { return type >= 20 && type <= 23; }

// The crowd seen from one camera at one moment.
struct SCrowdView {
    std::string m_Camera;
    SCrowdSeen m_Crowd;
};

// The crowd at this moment from the broadcast camera shown and from the
// others the game shows the match from: in singles the person's camera
// key's round, and in both forms the replays' corner camera placed as a
// replay places it for the ball where it is. The broadcast camera is put
// back as a replay puts it back.
std::vector<SCrowdView> CrowdFromEveryCamera(CDrivenGame &game, EMatch match)
{
    std::vector<SCrowdView> views = {{ViewCamera(), CrowdPixels(game)}};
    std::vector<std::string> others = {"Replay Cam"};
    if (match == eSingles)
        others = {"MAIN2", "MAIN3", "Replay Cam"};
    gc_Camera.SetCurrentView(0);
    gc_Camera.PushCamera();
    for (const std::string &name : others) {
        if (name == "Replay Cam") {
            CCameraDef *def = gc_Camera.FindCameraDef("Replay Cam");
            CBall *ball = gc_GameState.GetBall();
            if (def == nullptr || ball == nullptr)
                continue;
            RwV3d at{};
            ball->GetPositionXYZ(&at.x, &at.y, &at.z);
            def->SetFOV(0.2f, 0.0f, 1.0f, false);
            def->SetPosition(std::copysign(gc_Court.GetCourtWidth() / 2, at.x), gc_Court.GetReplayCameraHeight(),
                             std::copysign(gc_Court.GetCourtLength() / 2, at.z));
            def->SetFarClip(100.0f);
            def->SetNearClip(5.0f);
        }
        gc_Camera.SetCurrentView(0);
        gc_Camera.SetCamera(name.c_str(), false, 1, true);
        views.push_back({name, CrowdPixels(game)});
    }
    gc_Camera.SetCurrentView(0);
    gc_Camera.PopCamera(true);
    return views;
}

// One frame looked at, and what was wrong with it.
struct SSample {
    DWORD m_Time;
    std::string m_Camera;
    int m_Court;
    int m_SidesInFront;  // rows, on average over the columns that show floor
    std::string m_Fault;
    int m_CrowdLeftOut = -1;  // a broadcast camera's: the pixels of the crowd it leaves out
};

// One serve looked at: the camera, whose serve (the person's at the
// person's end, the computer's at the other) and the meter's pixels.
struct SMeterLook {
    std::string m_Camera;
    bool m_Person;
    int m_Pixels;
};

// The serving player, or none.
CPlayer *Server()
{
    for (int slot = 0; slot < 4; slot++) {
        CPlayer *player = Match()->GetPlayer(slot);
        if (player != nullptr && player->GetMode() == pmSERVING)
            return player;
    }
    return nullptr;
}

class CameraFramesEndToEnd : public testing::TestWithParam<SMatchCase> {};

TEST_P(CameraFramesEndToEnd, EveryFrameShowsTheCourtAndEveryPointThePersonsPlayers)
{
    const SMatchCase &c = GetParam();
    CDrivenGame game;
    game.SetPixelsEvery(30);  // only the looks read pixels, and each draws its own frames
    std::vector<SSample> samples;
    bool started = false, over = false;
    int winner = -1;
    DWORD next = 0;
    int saved = 0, netPixels = -1;
    std::vector<SMeterLook> meterLooks;
    const CPlayer *metered = nullptr;  // the serve whose meter was looked at
    float lastPower = -1.0f;
    // Once a serve, while the match is played under a camera of the key's
    // round: the meter looked at when it is lit well (half way up, or
    // stopped where the computer wants its serve), then the camera key.
    auto lookAtMeter = [&] {
        if (!c.m_MeterRound || over || !DrivenCourtOnScreen() || Match() == nullptr)
            return;
        if (game.IsKeyHeld(DIK_DELETE)) {
            game.HoldKey(DIK_DELETE, false);
            return;
        }
        CTennisApp &app = *GetTennisApp();
        CPlayer *server = Server();
        if (server == nullptr || server->GetInfo() == nullptr || app.IsReplaying() || app.IsSplitScreen() ||
            app.IsPaused() || app.GetFadeLevel() > 0) {
            metered = nullptr;
            lastPower = -1.0f;
            return;
        }
        if (server == metered)
            return;
        const float full = static_cast<float>(server->GetInfo()->m_ServeSpeed - 80);
        const float power = server->GetServePower();
        const bool lit = power >= 0.5f * full || (power > 0.2f * full && power == lastPower);
        lastPower = power;
        if (!lit)
            return;
        metered = server;
        const SDrivenFrame shown = Drawn(game);
        const SMeterLook meter{ViewCamera(), !server->IsComputerControlled(), MeterPixels(game, shown)};
        if (meter.m_Pixels < kMeterPixels && saved < 12)
            shown.Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-meter-" + std::to_string(saved++) +
                                   ".png"));
        meterLooks.push_back(meter);
        game.HoldKey(DIK_DELETE, true);
    };
    std::vector<SCrowdView> moment;
    bool crowdLooked = false;
    // Every frame from the first point to the court's fade at the end (the
    // replays and the winner's scene among them): no official's body (the
    // umpire's high chair with him) in the middle of any picture on the
    // screen, none filling a picture or hiding the player it shows, nor, in a
    // replay or the winner's scene, one drawn without his head; each
    // camera's first fault is kept.
    std::map<std::string, std::string> officialFaults;
    std::map<int, float> seatedLowest;
    std::map<std::string, float> officialWorst;
    std::map<std::string, DWORD> officialLooked;
    std::map<std::string, DWORD> undrawnLooked;
    auto watchOfficials = [&] {
        if (!started || !DrivenCourtOnScreen() || Match() == nullptr || GetTennisApp()->GetFadeLevel() > 0)
            return;
        int view = 0;
        std::vector<SOfficialSeen> each;
        const SOfficialSeen official = OfficialInTheMiddleOfTheScreen(&view, &each);
        gc_Camera.SetCurrentView(view);
        const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
        gc_Camera.SetCurrentView(0);
        const std::string prefix = (GetTennisApp()->GetMatchOverState() != 0 ? "(winner's scene) " : "") +
                                   std::string(GetTennisApp()->IsSplitScreen() ? "(cut scene) " : "") +
                                   std::string(GetTennisApp()->IsReplaying() ? "(replay) " : "");
        const std::string camera = prefix +
                                   std::string(def != nullptr && def->GetName() != nullptr ? def->GetName() : "?") +
                                   " in view " + std::to_string(view);
        // Bodies without heads are looked for in the replays and the winner's scene.
        const bool replayOrWinner = GetTennisApp()->IsReplaying() || GetTennisApp()->GetMatchOverState() != 0;
        if (replayOrWinner && !official.m_Headless.empty() && officialFaults.count(camera + " headless") == 0) {
            if (saved < 12)
                Drawn(game).Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-official-" +
                                             std::to_string(saved++) + ".png"));
            officialFaults[camera + " headless"] = official.m_Headless + " is drawn without his head in " + camera;
        }
        // Every picture on the screen: the official most inside it drawn,
        // none cut by its near plane; a picture's frame drawn at most every
        // quarter second.
        const std::vector<int> views = ShownViews();
        for (size_t i = 0; i < views.size() && i < each.size(); i++) {
            const SOfficialSeen &in = each[i];
            if (in.m_InViewShare < kInViewShare && in.m_NearPlaneCut.empty())
                continue;
            gc_Camera.SetCurrentView(views[i]);
            const CCameraDef *shownDef = gc_Camera.GetCurrentCameraDef();
            gc_Camera.SetCurrentView(0);
            const char *name = shownDef != nullptr && shownDef->GetName() != nullptr ? shownDef->GetName() : "?";
            const std::string key = prefix + name + " in view " + std::to_string(views[i]) + " undrawn";
            DWORD &last = undrawnLooked[key];
            if (officialFaults.count(key) != 0 || (last != 0 && timeGetTime() - last < 250))
                continue;
            last = timeGetTime();
            const std::string fault = OfficialUndrawnFault(in, InViewPixels(game, views[i], in));
            if (fault.empty())
                continue;
            const RwV3d at = RwFrameGetLTM(gc_Camera.GetViewFrame(views[i]))->pos;
            std::ostringstream text;
            text << key.substr(0, key.size() - 8) << " at (" << std::lround(at.x) << ", " << std::lround(at.y) << ", "
                 << std::lround(at.z) << "): " << fault;
            if (saved < 12)
                Drawn(game).Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-undrawn-" +
                                             std::to_string(saved++) + ".png"));
            officialFaults[key] = text.str();
        }
        // Every figure where someone can stand, and each in its own place:
        // the cut scenes and the winner's scene place the players and the
        // officials themselves.
        const bool placed = GetTennisApp()->IsSplitScreen() || GetTennisApp()->GetMatchOverState() != 0;
        for (const std::string &fault : FiguresPlacedWrong(placed)) {
            const std::string key = prefix + fault.substr(0, fault.find(" at ("));
            if (officialFaults.count(key) == 0) {
                if (saved < 12)
                    Drawn(game).Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-placed-" +
                                                 std::to_string(saved++) + ".png"));
                officialFaults[key] = prefix + fault + " (" + camera + ")";
            }
        }
        // A player the scene seats on the players' chairs comes down to the
        // ground over the scene (his soles below the seat); the lowest his
        // body came is kept for each.
        for (int slot = 0; placed && slot < 4; slot++) {
            float lowest = 0.0f;
            if (SeatedPlayerLowestPoint(slot, &lowest))
                seatedLowest[slot] = seatedLowest.count(slot) != 0 ? std::min(seatedLowest[slot], lowest) : lowest;
        }
        // In the winner's scene, a near official hanging into view 0's
        // picture from its edge. (A replay's camera zoomed in on a ball by a
        // line judge shows his legs at its edge as a close-up shows anything
        // beside the ball.)
        const std::string camera0 = prefix + ViewCamera() + " in view 0";
        if (GetTennisApp()->GetMatchOverState() != 0 && officialFaults.count(camera0 + " cut") == 0) {
            const SOfficialCut cut = OfficialCutByTheEdge(game);
            if (getenv("E2E_CAMERAS") != nullptr && !cut.m_Who.empty())
                fprintf(stderr, "%s cut: %s, %d pixels, in %s\n", c.m_Name, cut.m_Who.c_str(), cut.m_Pixels,
                        camera0.c_str());
            if (cut.m_Pixels >= kCutPixels) {
                const RwV3d at = RwFrameGetLTM(gc_Camera.GetViewFrame(0))->pos;
                if (saved < 12)
                    cut.m_Shown.Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-official-" +
                                                 std::to_string(saved++) + ".png"));
                std::ostringstream fault;
                fault << cut.m_Who << " hangs into the picture from its edge, his head out of it (" << cut.m_Pixels
                      << " pixels), in " << camera0 << " at (" << at.x << ", " << at.y << ", " << at.z << ")";
                officialFaults[camera0 + " cut"] = fault.str();
            }
        }
        // A view whose officials' boxes are worth it has its frame drawn and
        // their pixels counted: at each camera's worst boxes so far, and a
        // quarter second after its last look (the close cameras move, and
        // a later part of a shot may hide the player more).
        const float score = Score(official);
        float &worst = officialWorst[camera];
        DWORD &last = officialLooked[camera];
        if (!WorthDrawing(official) || (score <= worst && timeGetTime() - last < 250))
            return;
        worst = std::max(worst, score);
        last = timeGetTime();
        const SDrivenFrame shown = Drawn(game);
        const SOfficialPixels pixels = OfficialPixels(game, shown, view);
        const std::string fault = OfficialPixelsFault(official, pixels);
        if (getenv("E2E_CAMERAS") != nullptr) {
            fprintf(stderr, "%s %u officials in %s: %d of %d pixels, %d of the middle's %d, player %d hidden %d%s\n",
                    c.m_Name, (unsigned)timeGetTime(), camera.c_str(), pixels.m_Whole, pixels.m_View,
                    pixels.m_Middle, pixels.m_MiddleArea, pixels.m_Player, pixels.m_PlayerHidden,
                    fault.empty() ? "" : " FAULT");
        }
        if (fault.empty() || officialFaults.count(camera) != 0)
            return;
        const RwV3d at = RwFrameGetLTM(gc_Camera.GetViewFrame(view))->pos;
        std::ostringstream text;
        text << camera << " at (" << std::lround(at.x) << ", " << std::lround(at.y) << ", " << std::lround(at.z)
             << "): " << fault;
        if (CBall *ball = GetTennisApp()->IsReplaying() ? GetTennisApp()->Present().GetReplayBall() : nullptr) {
            RwV3d b{};
            ball->GetPositionXYZ(&b.x, &b.y, &b.z);
            text << ", the ball at (" << b.x << ", " << b.y << ", " << b.z << ")";
        }
        if (saved < 12)
            shown.Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-official-" + std::to_string(saved++) +
                                   ".png"));
        officialFaults[camera] = text.str();
    };
    // The lost scene (the arcade's round lost) films the losing side: both
    // losers must be filmed together at some look, each a figure of its own.
    // Looked at every half second of the scene itself until they are (once
    // the match is decided the broadcast camera shows the players where the
    // last point left them for a while before the scene starts).
    bool lostScene = false, losersFilmed = false;
    DWORD nextLosersLook = 0;
    std::string losersLooks;
    auto watchLosers = [&] {
        CTennisApp &app = *GetTennisApp();
        if (losersFilmed || !DrivenCourtOnScreen() || Match() == nullptr || app.GetMatchOverState() == 0 ||
            !app.IsSplitScreen() || gc_GameState.GetEndOfMatchScene() != -1 || app.GetFadeLevel() > 0)
            return;
        lostScene = true;
        if (timeGetTime() < nextLosersLook)
            return;
        nextLosersLook = timeGetTime() + kEvery;
        const SDrivenFrame shown = Drawn(game);
        int losers = 0, filmed = 0;
        std::string look = "  " + ViewCamera() + ":";
        for (int slot = 0; slot < 4; slot++) {
            CPlayer *player = Match()->GetPlayer(slot);
            if (player == nullptr || player->GetTeam() == gc_GameState.GetWinningTeam())
                continue;
            const int figure = FigurePixels(game, shown, player);
            losers++;
            filmed += figure >= kFilmedPixels ? 1 : 0;
            look += " player " + std::to_string(slot) + " " + std::to_string(figure) + " pixels";
        }
        losersLooks += look + "\n";
        losersFilmed = losers == 2 && filmed == 2;
        if (!losersFilmed && saved < 12)
            shown.Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-losers-" + std::to_string(saved++) +
                                   ".png"));
    };
    auto look = [&] {
        if (over || !DrivenCourtOnScreen() || Match() == nullptr)
            return;
        CTennisApp &app = *GetTennisApp();
        if (app.GetMatchOverState() != 0) {
            over = true;
            winner = gc_GameState.GetWinningTeam();
            return;
        }
        started = started || gc_GameState.IsPointInPlay();
        if (!started || timeGetTime() < next)
            return;
        next = timeGetTime() + kEvery;
        // A fade is the court going or coming, not a camera's picture.
        if (app.GetFadeLevel() > 0 || app.IsPaused())
            return;
        const SDrivenFrame shown = Drawn(game);
        const SFloorAndSides seen = FloorAndSides(game, shown);
        SSample sample{timeGetTime(), app.IsSplitScreen() ? "(cut scene) " + ViewCamera() : ViewCamera(),
                       seen.m_Floor, seen.m_FloorColumns > 0 ? seen.m_SidesInFront / seen.m_FloorColumns : 0, ""};
        const RwV3d at = RwFrameGetLTM(gc_Camera.GetViewFrame(0))->pos;
        sample.m_Camera += " at (" + std::to_string((int)std::lround(at.x)) + ", " +
                           std::to_string((int)std::lround(at.y)) + ", " + std::to_string((int)std::lround(at.z)) + ")";
        if (sample.m_Court < kCourtPixels)
            sample.m_Fault += " court too small";
        if (sample.m_SidesInFront > kSidesInFrontRows)
            sample.m_Fault += " boards or stands in front of the court";
        if (gc_GameState.IsPointInPlay() && !app.IsReplaying() && !app.IsSplitScreen())
            for (int slot = 0; slot < 4; slot++) {
                CPlayer *player = Match()->GetPlayer(slot);
                if (player == nullptr || player->IsComputerControlled())
                    continue;
                const int figure = FigurePixels(game, shown, player);
                if (figure < kFigurePixels)
                    sample.m_Fault += " player " + std::to_string(slot) + " " + std::to_string(figure);
            }
        // The crowd, at a point's first look from a broadcast camera; at the
        // first point from the game's other cameras too.
        if (!gc_GameState.IsPointInPlay())
            crowdLooked = false;
        if (!crowdLooked && Broadcast(ViewCameraType()) && gc_GameState.IsPointInPlay() && !app.IsReplaying() &&
            !app.IsSplitScreen()) {
            crowdLooked = true;
            SCrowdSeen crowd;
            if (moment.empty()) {
                moment = CrowdFromEveryCamera(game, c.m_Match);
                crowd = moment.front().m_Crowd;
            } else {
                crowd = CrowdPixels(game, false);
            }
            sample.m_CrowdLeftOut = crowd.m_LeftOut;
            if (crowd.m_LeftOut > kCrowdLeftOut)
                sample.m_Fault += " the crowd's sections left out (mask " + std::to_string(crowd.m_Mask) +
                                  ") would show " + std::to_string(crowd.m_LeftOut);
        }
        // The game draws no net in the scored practice; the arena's practice net stands in.
        if (c.m_Match == ePractice && samples.empty()) {
            gc_Court.DisableDff("PRACNET");
            netPixels = Differing(shown, Drawn(game));
            gc_Court.EnableDff("PRACNET");
        }
        if (!sample.m_Fault.empty() && saved < 12)
            shown.Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-" + std::to_string(saved++) + ".png"));
        if (getenv("E2E_CAMERAS") != nullptr)
            fprintf(stderr, "%s %u %s court %d rows in front %d crowd left out %d%s\n", c.m_Name, (unsigned)sample.m_Time,
                    sample.m_Camera.c_str(), sample.m_Court, sample.m_SidesInFront, sample.m_CrowdLeftOut,
                    sample.m_Fault.c_str());
        samples.push_back(sample);
    };
    // The first frame of every replay, and of a smash replay's second pass
    // on the corner camera: it shows the play, the floor round the court a
    // fair part of it and a player in it. (The corner camera's first frame
    // once looked at the corner boards, no court or player in it.)
    bool wasReplaying = false;
    std::string replayCamera;
    std::vector<std::string> replayStarts;
    auto watchReplayStart = [&] {
        CTennisApp &app = *GetTennisApp();
        const bool replaying = DrivenCourtOnScreen() && Match() != nullptr && app.IsReplaying() && !app.IsPaused();
        const std::string camera = replaying ? ViewCamera() : "";
        const bool start = replaying && (!wasReplaying || camera != replayCamera);
        wasReplaying = replaying;
        replayCamera = camera;
        if (!start)
            return;
        const SDrivenFrame shown = Drawn(game);
        const int floor = CourtPixels(game, shown, true);
        int figure = 0;
        for (int slot = 0; slot < 4; slot++)
            if (CPlayer *player = Match()->GetPlayer(slot))
                figure = std::max(figure, FigurePixels(game, shown, player));
        const RwV3d at = RwFrameGetLTM(gc_Camera.GetViewFrame(0))->pos;
        std::ostringstream look;
        look << camera << " at (" << at.x << ", " << at.y << ", " << at.z << "): floor " << floor
             << " pixels, the largest player " << figure << " pixels";
        if (floor < kCourtPixels || figure < kFigurePixels) {
            look << " FAULT";
            if (saved < 12)
                shown.Save(PicturePath(std::string("camera-frames-") + c.m_Name + "-replay-" +
                                       std::to_string(saved++) + ".png"));
        }
        replayStarts.push_back(look.str());
    };
    std::vector<SDrivenStep> steps = ToTheCourt(c.m_Match, c.m_Games);
    int servedFrames = 0;
    auto handThePoint = [&] {
        if (!c.m_PersonLoses || over || !DrivenCourtOnScreen() || GetTennisApp()->IsSplitScreen())
            return;
        CBall *ball = gc_GameState.GetBall();
        servedFrames = gc_GameState.IsPointInPlay() && ball != nullptr && ball->IsInPlay() ? servedFrames + 1 : 0;
        if (servedFrames == 20)
            gc_GameState.PointFinished(gc_GameState.GetPlayer(1, 0)->GetPlayerNumber(), 1, 0.05f);
    };
    steps.push_back({"match played to its end", 0,
                     [&] {
                         handThePoint();
                         lookAtMeter();
                         watchReplayStart();
                         look();
                         watchOfficials();
                         watchLosers();
                         return over;
                     },
                     [] {}, 40000, nullptr, c.m_ShotKey, c.m_ShotKey != 0 ? 30 : 0});
    // The winner's scene and the court's fade: the officials still watched.
    steps.push_back({"main menu again", 0,
                     [&] {
                         watchOfficials();
                         watchLosers();
                         return !DrivenCourtOnScreen() && OnPage("MAINMENU")();
                     },
                     [] {}, 1200});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(over) << "the match was not played to its end";
    if (c.m_PersonLoses)
        EXPECT_EQ(winner, 1) << "the person's side won";
    if (getenv("E2E_CAMERAS") != nullptr)
        fprintf(stderr, "%s losers in the lost scene:\n%s", c.m_Name, losersLooks.c_str());
    if (c.m_Match == eArcadeDoubles) {
        EXPECT_TRUE(lostScene) << "the arcade's round lost did not end in the lost scene";
        EXPECT_TRUE(losersFilmed) << "the lost scene never filmed the two losers together:\n" << losersLooks;
    }
    EXPECT_GE(samples.size(), 20u) << "too few frames looked at";
    if (c.m_Match == ePractice)
        EXPECT_GE(netPixels, 1000) << "the practice court's net";
    if (c.m_Match != ePractice) {
        // One moment, every camera: each draws the crowd of the long stands
        // and leaves none of it out, and a broadcast camera (the first)
        // shows the crowd of the end stand it looks at.
        const size_t cameras = c.m_Match == eSingles ? 4u : 2u;
        EXPECT_EQ(moment.size(), cameras) << "the cameras of one moment looked at";
        if (!moment.empty())
            EXPECT_NE(moment.front().m_Crowd.m_EndStand, -1) << moment.front().m_Camera;
        for (const SCrowdView &view : moment) {
            EXPECT_GE(view.m_Crowd.m_Shown, kCrowdPixels) << view.m_Camera << " (mask " << view.m_Crowd.m_Mask << ")";
            EXPECT_LE(view.m_Crowd.m_LeftOut, kCrowdLeftOut) << view.m_Camera << " (mask " << view.m_Crowd.m_Mask << ")";
            if (view.m_Crowd.m_EndStand >= 0)
                EXPECT_GE(view.m_Crowd.m_EndStand, kEndStandPixels) << view.m_Camera << " (mask " << view.m_Crowd.m_Mask
                                                                    << "): the end stand's crowd";
            if (getenv("E2E_CAMERAS") != nullptr)
                fprintf(stderr, "%s crowd from %s: mask %d, %d pixels, %d left out, %d on the end stand\n", c.m_Name,
                        view.m_Camera.c_str(), view.m_Crowd.m_Mask, view.m_Crowd.m_Shown, view.m_Crowd.m_LeftOut,
                        view.m_Crowd.m_EndStand);
        }
    }
    std::ostringstream faults;
    int bad = 0;
    for (const SSample &s : samples)
        if (!s.m_Fault.empty()) {
            bad++;
            faults << "  at " << s.m_Time << " ms, camera " << s.m_Camera << ":" << s.m_Fault << "\n";
        }
    EXPECT_EQ(bad, 0) << bad << " of " << samples.size() << " frames looked at fail:\n" << faults.str();
    for (const auto &[camera, fault] : officialFaults)
        ADD_FAILURE() << fault;
    std::ostringstream starts;
    for (const std::string &start : replayStarts) {
        starts << "  " << start << "\n";
        EXPECT_EQ(start.find("FAULT"), std::string::npos) << "a replay's first frame: " << start;
    }
    if (getenv("E2E_CAMERAS") != nullptr)
        fprintf(stderr, "%s replays' first frames:\n%s", c.m_Name, starts.str().c_str());
    if (c.m_ShotKey == 0 && c.m_Match == eSingles)
        EXPECT_FALSE(replayStarts.empty()) << "no replay shown";
    // The doubles exhibition ends in the won scene, which seats the two
    // losers side by side; a player seated with nothing under him stood in
    // the air beside the court, and the two losers' standing figures, seen
    // from behind the baseline, looked like one tangle.
    if (c.m_Match == eDoubles)
        EXPECT_EQ(seatedLowest.size(), 2u) << "the winner's scene did not seat the two losers";
    for (const auto &[slot, lowest] : seatedLowest)
        EXPECT_LT(lowest, kSeatedFeetOffTheGround)
            << "player " << slot << ", seated on the players' chairs, never came lower than " << lowest
            << " m above the ground";
    if (getenv("E2E_CAMERAS") != nullptr)
        for (const auto &[camera, worst] : officialWorst)
            fprintf(stderr, "%s officials: %s boxes at most %.2f of their limits\n", c.m_Name, camera.c_str(), worst);
    if (!c.m_MeterRound)
        return;
    // The key's round: the cameras met before the first came back (the
    // singles round with one person is the three broadcast cameras).
    std::set<std::string> round;
    bool closed = false;
    for (const SMeterLook &l : meterLooks) {
        closed = round.count(l.m_Camera) != 0;
        if (closed)
            break;
        round.insert(l.m_Camera);
    }
    EXPECT_TRUE(closed) << "the camera key's round was not gone through";
    EXPECT_GE(round.size(), 3u);
    std::map<std::string, int> seen[2];  // by the person's serve or the computer's
    std::ostringstream looks;
    for (const SMeterLook &l : meterLooks) {
        seen[l.m_Person ? 0 : 1][l.m_Camera]++;
        looks << "  " << l.m_Camera << (l.m_Person ? " person's serve: " : " computer's serve: ") << l.m_Pixels
              << " meter pixels\n";
        EXPECT_GE(l.m_Pixels, kMeterPixels) << l.m_Camera << (l.m_Person ? " person" : " computer");
    }
    for (const std::string &camera : round)
        for (int side = 0; side < 2; side++)
            EXPECT_GT(seen[side][camera], 0)
                << camera << ": no serve of the " << (side == 0 ? "person's" : "computer's") << " looked at\n"
                << looks.str();
}

INSTANTIATE_TEST_SUITE_P(Matches, CameraFramesEndToEnd,
                         testing::Values(SMatchCase{"singles", eSingles},
                                         SMatchCase{"singles_watched", eSingles, 0, 2, true},
                                         SMatchCase{"doubles", eDoubles, 0, 1, false, true},
                                         SMatchCase{"practice", ePractice},
                                         SMatchCase{"arcade_doubles_lost", eArcadeDoubles, DIK_RETURN, 1, false, true}),
                         [](const testing::TestParamInfo<SMatchCase> &info) { return std::string(info.param.m_Name); });

} // namespace
