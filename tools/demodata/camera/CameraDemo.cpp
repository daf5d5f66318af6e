// The broadcast cameras' demo data, written from the table below. Every
// camera has a FOV line; cut-scene cameras are INTRO or REPLAY. The one
// POINTOVER camera, STARTPOINT, ends the opening shot: leaving it starts the
// first point, so a match begins by itself a few seconds after the court
// appears. The file exercises timed SWITCHes, a switch at a spline's end,
// one YANGLELIMIT, one ENDGAME, one inline spline and two spline files.
// Every camera stays inside the arena's boards (x within 10.99, z within
// 21.17 of the centre) or above its stands (6.5 m high at their backs, 6 m
// behind the boards at the sides, 9.5 m behind them at the ends, where the
// stands stand 3.5 m back behind a walkway; the scoreboards stand 6.5 m to
// 9.5 m up above the -z one), with a sight of the court that no board,
// stand or scoreboard blocks, also for the default cameras wherever the
// game takes them after the players and the ball.
#include "CameraDemo.h"

#include <cstring>

namespace {

const std::vector<CDemoCamera> s_Table = {
    // Both forms open on this one: high behind the near baseline, looking
    // down the court, so the server waiting there and the receiver at the
    // far end (and the partners at the net) stand in the picture above the
    // score panel. After four seconds (or the skip button) the first point
    // starts and the view goes to the default camera.
    // Every match but the scored practice opens here, so the practice's
    // net of the arena is put away here for the match's own.
    {"INTROCAM", "INTRO",
     "FIXED POSITION 0 9 21 DESTPOSITION 0 0 7 FOV 0.6 0.6 1 SWITCH 240 STARTPOINT NEXT INTROCAM\n"
     "  ONENTER DISABLEDFF PRACNET END",
     true, true},
    {"STARTPOINT", "POINTOVER", "FIXED POSITION 0 9 21 DESTPOSITION 0 0 7 FOV 0.6 0.6 1 SWITCH 1 MAIN1", false, true},
    {"STARTPOINT", "POINTOVER", "FIXED POSITION 0 9 21 DESTPOSITION 0 0 7 FOV 0.6 0.6 1 SWITCH 1 MAIN4", true, false},
    // The camera key's round in singles. The game frames the default
    // cameras itself and takes their FOV as an addition to its own (0.415,
    // 0.305 and 0.415), so these add little: the players and the ball stay
    // larger, and the person's player stays above the score panel. Their
    // POSITION only lifts them: the game glides them from where they stand
    // towards its place plus the offset, so an offset across or along the
    // court would be taken ten or twenty times over. MAIN1 follows the
    // rally from 8 m behind the person's end, and behind the ball once it
    // has passed the players: a ball gone out to the end boards takes it 8 m
    // behind them, over the end stand's seats, and 2 m above the game's
    // height it looks down over the walkway in front of them (the game cuts
    // it straight there when a replay or a cut scene ends). MAIN2 (skipped
    // unless one person plays) stands low behind the person, MAIN3 high
    // behind the end of the arena, above its stand.
    // Each camera a match is played under (these, the practice's and the
    // doubles one) shows the score panel, the call-outs and the players'
    // marks (the serve meter among them) on entering. The cut scene's close
    // camera hides them while it runs and shows them on leaving; but a cut
    // scene or a replay that ends before that camera has run its path goes
    // back through the camera stack, and a camera taken off the stack
    // leaves without its leaving events, while the one given back enters
    // with its entering ones: these bring the serve meter back after such a
    // scene, in every camera of the round.
    {"MAIN1", "PLAYER", "DEFAULT1 POSITION 0 2 0 FOV 0.35 0.35 1 CLIP 0.75 400 NEXT MAIN2\n"
     "  ONENTER SHOWOVERLAYS SHOWPLAYERCAPTIONS END",
     false, true},
    {"MAIN2", "PLAYER", "DEFAULT2 POSITION 0 0.5 0 FOV 0.2 0.2 1 NEXT MAIN3\n"
     "  ONENTER SHOWOVERLAYS SHOWPLAYERCAPTIONS END",
     false, true},
    {"MAIN3", "PLAYER", "DEFAULT3 POSITION 0 0 0 FOV 0.15 0.15 1 NEXT MAIN1\n"
     "  ONENTER SHOWOVERLAYS SHOWPLAYERCAPTIONS END",
     false, true},
    // The scored practice's camera (the game starts a practice on it): fixed
    // high behind the near end, where the person's team starts, looking down the court
    // steeply enough that the far service line shows, so the person, the
    // serve and its bounce are in view, the person standing at the baseline
    // above the score panel that rises between balls. After the singles defaults, so no match takes it as its default
    // camera.
    // The game draws no net in the scored practice: the arena's own is shown.
    {"PRACTICECAM", "PLAYER",
     "FIXED POSITION 0 9 21 DESTPOSITION 0 0 5 FOV 0.65 0.65 1 NEXT PRACTICECAM\n"
     "  ONENTER ENABLEDFF PRACNET SHOWOVERLAYS SHOWPLAYERCAPTIONS END",
     false, true},
    // The same behind the other end, where the person serves after a change
    // of ends: the game cuts between the two as the person's team changes
    // ends. Its back is to the scoreboards above the -z stand.
    {"PRACTICECAMTOP", "PLAYER",
     "FIXED POSITION 0 9 -21 DESTPOSITION 0 0 -5 FOV 0.65 0.65 1 NEXT PRACTICECAMTOP\n"
     "  ONENTER ENABLEDFF PRACNET SHOWOVERLAYS SHOWPLAYERCAPTIONS END",
     false, true},
    // The game puts the doubles camera 30.8 m behind the centre, 10.6 m up,
    // looking 22 degrees down, dollied along its view by up to 9.25 m either
    // way, with a FOV of 0.284 plus this one's. 3.8 m nearer and 1 m higher
    // it stands above the near stand, in front of its back, and sees both
    // near players' feet above the score panel and the far baseline.
    {"MAIN4", "PLAYER", "DEFAULT4 POSITION 0 1 -3.8 FOV 0.35 0.35 1 NEXT MAIN4\n"
     "  ONENTER SHOWOVERLAYS SHOWPLAYERCAPTIONS END",
     true, false},
    // Down the court at the scoreboards above the stand at the other end.
    {"SCORECAM", "INTRO", "FIXED POSITION 0 6 20 DESTPOSITION 0 1.5 0 FOV 0.5 0.5 1", true, true},
    // The change of ends: across the court at the umpire's chair, beside
    // which the players sit (the ball lies anywhere by then).
    {"UMPIRECAM", "REPLAY", "FIXEDOBJECT POSITION 7 4.5 5 DESTPOSITION UMPIRECHAIR FOV 0.5 0.5 1", true, true},
    {"CINEMATIC1", "INTRO",
     "SPLINEFIXED POSITION CAMSWEEP 150 DESTPOSITION 0 1 0 FOV 0.5 0.7 60 SWITCH POSSPLINEEND CINEMATIC2\n"
     "  ONENTER HIDEOVERLAYS HIDEPLAYERCAPTIONS END\n  ONEXIT SHOWOVERLAYS SHOWPLAYERCAPTIONS END",
     true, true},
    {"CINEMATIC2", "INTRO", "SPLINEOBJECT POSITION CINEPATH 120 DESTPOSITION PLAYER1 FOV 0.4 0.4 1 SWITCH 240 SCORECAM",
     true, true},
    // Across the court from beside it, low, a little towards the +z end,
    // off the line of the net, so the -x one looks past the umpire's chair,
    // not through it.
    {"TESTCAM0", "REPLAY", "FIXED POSITION 10 3 5.5 DESTPOSITION 0 1 0 FOV 0.5 0.5 1", true, true},
    {"TESTCAM1", "REPLAY", "FIXED POSITION -10 3 5.5 DESTPOSITION 0 1 0 FOV 0.5 0.5 1", true, true},
    {"TESTCAM2", "REPLAY", "FIXED POSITION 0 12 -20 DESTPOSITION 0 0 0 FOV 0.7 0.7 1 CLIP 1 300", true, true},
    {"TESTCAM3", "REPLAY", "FIXED POSITION 8 4 8 DESTPOSITION 0 1 0 FOV 0.5 0.5 1 YANGLELIMIT 30 -30", true, true},
    {"TESTCAM4", "REPLAY", "FIXED POSITION 0 3 -15 DESTXYZ 0 3 -10 60 DESTPOSITION 0 1 0 FOV 0.5 0.5 1", true, true},
    // DESTAT drifts the look without end: slowly, and toward the far end.
    {"TESTCAM5", "REPLAY", "FIXED POSITION 0 3 15 DESTPOSITION 0 1 0 DESTAT 0 1 -3 180 FOV 0.5 0.5 1", true, true},
    {"TESTCAM6", "REPLAY", "FIXEDOBJECT POSITION 6 2 -12 DESTPOSITION TEAM1 FOV 0.5 0.5 1", true, true},
    {"TESTCAM7", "REPLAY", "FIXED POSITION 0 20 0 DESTVECTOR 0 -1 0.01 FOV 0.9 0.9 1", true, true},
    // The picture in picture of a cut scene: the cut scene aims it at a team.
    {"TESTCAM8", "REPLAY", "FIXEDOBJECT POSITION 0 8 -20 DESTPOSITION TEAM1 FOV 0.5 0.5 1", true, true},
    // The match's end: the game stands it 5 m in front of the winner, 3 m
    // up, and its end-of-match scene zooms it with a FOV of its own. Its
    // own FOV, for a switch to it by name, is wide enough that the court
    // before the winner's feet shows above the score panel, also for a
    // winner behind the baseline: at 0.6 the court there would be a strip
    // under a twenty-fifth of the frame on the carpet courts.
    {"WINNINGCAM", "INTRO", "CINEMATICWINNER FOV 0.8 0.8 1 ENDGAME 300", true, true},
};

// Inside the boards: the pan runs along the near end, the sweep round the
// +z half. The cut scene's close camera runs the sweep looking at a player
// at either end, from 10 to 12 m over the court: its ends stand in front of
// the officials by the net, on the court's side of the umpire's chair, and
// its middle high above the line judges and ball boys behind the baseline.
// So a line of sight to a player anywhere passes an official by the net or
// behind a baseline several metres above his head, an official behind the
// player lies below the picture's foot, and none stands near the camera.
const float s_PanPoints[] = {-9, 5, -19.5f, -4.5f, 5.5f, -20.5f, 0, 6, -20.8f, 4.5f, 5.5f, -20.5f, 9, 5, -19.5f};
const float s_SweepPoints[] = {-6, 10, 4, -5, 11, 10, 0, 12, 13, 5, 11, 10, 6, 10, 4};

void Put32(std::vector<uint8_t> &bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back((uint8_t)(value >> (8 * i)));
}

} // namespace

const std::vector<CDemoCamera> &DemoCameraTable() { return s_Table; }

std::string DemoCameraInf(bool doubles)
{
    std::string text = "// Broadcast cameras of the arena (";
    text += doubles ? "doubles" : "singles";
    text += ").\nSTARTCAMERA ";
    text += "INTROCAM";
    text += "\nNUMCINECAMERAS 2\nSPLINE CAMPAN\nSPLINE CAMSWEEP\n\n"
            // The cut scene's second close camera runs this path over the -z
            // half looking at a player, the sweep's mirror and as high: the
            // line judge behind a player at the far baseline stands below the
            // picture, and no official stands near the camera.
            "SPLINEBEGIN CINEPATH\n"
            "SPLINEPOINT -6 10 -4\nSPLINEPOINT -5 11 -10\nSPLINEPOINT 0 12 -13\nSPLINEPOINT 5 11 -10\n"
            "SPLINEPOINT 6 10 -4\nSPLINERESAMPLE\nSPLINEEND\n";
    for (const CDemoCamera &camera : s_Table) {
        if (doubles ? !camera.m_Doubles : !camera.m_Singles)
            continue;
        text += "\nCAMERA\n  NAME ";
        text += camera.m_Name;
        text += "\n  MODE ";
        text += camera.m_Mode;
        text += "\n  ";
        text += camera.m_Body;
        text += "\nEND\n";
    }
    return text;
}

std::vector<uint8_t> DemoSplineChunk(const std::string &name, const std::vector<float> &xyz)
{
    std::vector<uint8_t> bytes;
    const uint32_t points = (uint32_t)(xyz.size() / 3);
    Put32(bytes, 0x0C);  // the spline chunk
    Put32(bytes, 40 + 12 * points);
    Put32(bytes, 0x1400FFFF);  // library version 0x35000, build 0xFFFF
    char nameBytes[32] = {};
    std::memcpy(nameBytes, name.data(), name.size() < 32 ? name.size() : 32);
    bytes.insert(bytes.end(), nameBytes, nameBytes + 32);
    Put32(bytes, points);
    Put32(bytes, 1);  // open
    for (size_t i = 0; i < points * 3; i++) {
        uint32_t bits;
        std::memcpy(&bits, &xyz[i], sizeof(bits));
        Put32(bytes, bits);
    }
    return bytes;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoCameraSplines()
{
    return {
        {"CAMPAN.SPL", DemoSplineChunk("CAMPAN", std::vector<float>(std::begin(s_PanPoints), std::end(s_PanPoints)))},
        {"CAMSWEEP.SPL",
         DemoSplineChunk("CAMSWEEP", std::vector<float>(std::begin(s_SweepPoints), std::end(s_SweepPoints)))},
    };
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoCameraArenaFiles(const std::vector<std::string> &arenas)
{
    const auto splines = DemoCameraSplines();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const std::string &arena : arenas) {
        for (bool doubles : {false, true}) {
            const std::string folder = "ARENAS\\" + arena + (doubles ? ".DBL" : "") + "\\";
            const std::string text = DemoCameraInf(doubles);
            files.emplace_back(folder + "CAMERA.INF", std::vector<uint8_t>(text.begin(), text.end()));
            for (const auto &[name, bytes] : splines)
                files.emplace_back(folder + name, bytes);
        }
    }
    return files;
}
