// What a camera's frame shows, measured on the driven program: the frame is
// drawn again as it stands and once more with one thing taken out of it (the
// court's surface stripped of its picture, a player's figure carried away);
// the pixels that change are that thing's.
#pragma once

#include "DrivenGame.h"

#include <string>
#include <vector>

class CPlayer;

namespace camera_frames {

// The frame as the program draws it now (view 0's camera, the overlays on top).
SDrivenFrame Drawn(CDrivenGame &game);
// Pixels where two frames differ by more than a small tolerance on some channel.
int Differing(const SDrivenFrame &a, const SDrivenFrame &b);
// The court surface's pixels in the frame shown: the lined court, and with
// withRunOff the floor around it too (a replay's camera follows the ball
// there until it nears the arena's edge).
int CourtPixels(CDrivenGame &game, const SDrivenFrame &shown, bool withRunOff = false);
// The floor's pixels in the frame shown (the lined court and the run-off),
// and those of the arena's boards and stands that stand in front of it: in
// the picture below some pixel of the floor in their column. A cut scene's
// picture in picture is passed over.
struct SFloorAndSides {
    int m_Floor;
    int m_FloorColumns;  // the columns that show some floor
    int m_SidesInFront;
};
SFloorAndSides FloorAndSides(CDrivenGame &game, const SDrivenFrame &shown);
// The crowd in view 0's frame, drawn again as it stands: the mask of
// sections the court draws for the camera, the crowd's pixels (the frame
// drawn once more without the crowd; -1 unless counted), the pixels that
// the sections the mask leaves out would add (drawn with every section),
// and for a broadcast camera's mask the pixels of the end stand's section
// it draws (the frame drawn with the long stands' section alone; -1 for
// another mask or unless counted).
struct SCrowdSeen {
    int m_Mask;
    int m_Shown;
    int m_LeftOut;
    int m_EndStand;
};
SCrowdSeen CrowdPixels(CDrivenGame &game, bool countShown = true);
// For a broadcast camera in view 0 the pixels of the end stand's crowd it
// draws (as SCrowdSeen's m_EndStand), drawing two frames only; -1 for
// another camera.
int EndStandPixels(CDrivenGame &game);
// The player's pixels in the frame shown.
int FigurePixels(CDrivenGame &game, const SDrivenFrame &shown, CPlayer *player);
// The serve meter's lit bars in the frame shown: the pixels in its colours
// (green through yellow to red, little blue) that go when the players'
// marks are left out of the frame.
int MeterPixels(CDrivenGame &game, const SDrivenFrame &shown);
// The officials (the umpire, the line judges and the ball boys) in a view's
// picture, each by the box on the screen of his whole figure as it stands
// (every vertex of it: the seated umpire's runs from the feet of his high
// chair on the ground to the top of his head): the share of the picture's
// middle (the middle third across and down) that the box of the one most in
// it covers, and who that is ("" for none); the largest share of the whole
// picture one box covers; and the largest share of the box of the player the
// view shows (views 0 to 3) that the box of an official standing partly
// nearer than the player covers. Only bodies the court draws for the view's
// camera count (the character's own test of its screen probes), wherever
// the camera looks: a ball boy at the ball a replay follows is in its way as
// much as any other (the replay's corner camera behind a baseline post
// followed a ball to his feet, his body over a third of its picture). Also
// an official drawn without his head in view 0's picture: drawn, within
// kHeadlessReach of the camera, his feet beyond the near plane and the top
// of his head in front of it (the replay corner's plane 5 m out cut a ball
// boy's head away, the picture's top well above him).
struct SOfficialSeen {
    float m_Middle = 0.0f;
    std::string m_Who;
    std::string m_Headless;  // an official drawn without his head ("" for none)
    float m_Whole = 0.0f;
    float m_OverPlayer = 0.0f;
    // The largest share of the picture's height one box covers (clipped to
    // the picture, of a box some of which stands in it across), and whose.
    float m_Height = 0.0f;
    std::string m_Tallest;
    // An official some of whose figure lies inside the picture but between
    // the camera and its near plane, that part left undrawn ("" for none);
    // whether the court draws his body or not.
    std::string m_NearPlaneCut;
    // The official whose figure inside the picture, the near plane left
    // aside, has the largest box (clipped to the picture), its share of the
    // picture, and his kind and index among the court's officials: the
    // one whose pixels tell whether the officials in view are drawn.
    std::string m_InView;
    float m_InViewShare = 0.0f;
    int m_InViewKind = -1, m_InViewIndex = -1;
};
SOfficialSeen OfficialInTheMiddle(int view);
// Boxes worth drawing the frame for, to count the officials' pixels: a
// tenth of the middle, a twelfth of the whole picture, a fifth of the
// player's box, or two thirds of the picture's height. A box is larger than
// the body in it (an arm held out, the chair's legs apart), so these let
// through no body the pixels would find at fault.
constexpr float kOfficialBoxPrefilter = 0.1f;
constexpr float kOfficialWholeBoxPrefilter = 1.0f / 12.0f;
constexpr float kOfficialOverPlayerPrefilter = 0.2f;
constexpr float kOfficialHeight = 2.0f / 3.0f;
bool WorthDrawing(const SOfficialSeen &seen);
// How far a view's boxes go past those limits, the largest of the four
// over its limit: the view worst placed of a screen of several.
float Score(const SOfficialSeen &seen);
// The officials' pixels in a view's picture (view 0's is the whole frame,
// a cut scene's halves and inset parts of it) in the frame shown: the frame
// drawn again without their bodies. Also the figure of the player the view
// shows (none for the inset), drawn without officials, and how much of it
// an official covers in the frame shown: the frame drawn again without the
// player with and without the officials.
struct SOfficialPixels {
    int m_View = 0;        // the picture's pixels
    int m_MiddleArea = 0;  // of them, in its middle third across and down
    int m_Whole = 0;       // the officials' pixels in it
    int m_Middle = 0;      // of them, in its middle
    int m_Player = -1;     // the player's figure (-1: no player)
    int m_PlayerHidden = 0;
};
SOfficialPixels OfficialPixels(CDrivenGame &game, const SDrivenFrame &shown, int view);
// What is wrong with the officials in a picture (their boxes and pixels),
// "" for nothing:
// - one standing over two thirds of its height, the officials' pixels in it
//   a thousandth of it at the least (the umpire and his chair about 70 % of
//   a close-up's height at its side; a line judge over four fifths of a
//   replay's picture as it opened zoomed in on the ball);
// - their bodies over a tenth of its middle (a line judge or ball boy a few
//   metres off shows whole within it; the umpire's legs before the low
//   camera at the net that looked across the court took 7,400 of the
//   frame's 31,800, a line judge's legs across a close-up of the far
//   player 6,500);
// - over a tenth of the whole picture: a figure that fills it, wherever it
//   stands (from just behind the umpire's chair, he and the chair took a
//   seventh of a close-up's picture);
// - a quarter or more of the figure of the player the view shows covered by
//   them, for a figure of some size: a close-up is its player's.
constexpr int kOfficialMiddleShare = 10;
constexpr int kOfficialWholeShare = 10;
constexpr int kOfficialSeenPixels = 640 * 448 / 1000;
constexpr int kPlayerHiddenShare = 4;
constexpr int kHiddenPlayerAtLeast = 200;
std::string OfficialPixelsFault(const SOfficialSeen &boxes, const SOfficialPixels &seen);
constexpr float kHeadlessReach = 12.0f;
// An official inside the view must be drawn: the one most in it (the
// boxes' m_InView), his box over a hundredth of the picture, must show in
// a twentieth of his box's pixels at the least (a figure fills a third of
// its box or more), also in a close-up that shows only the seated umpire's
// high chair's legs and its shadow on the grass beside them. Also no
// official cut by the near plane (the boxes' m_NearPlaneCut).
constexpr float kInViewShare = 1.0f / 100.0f;
constexpr int kInViewDrawnShare = 20;
// The in-view official's pixels in a view's picture (the frame drawn with
// and without him, the overlays over the pictures left out), and the
// picture's pixels; both 0 when no official stands that much in view.
struct SInViewPixels {
    int m_Official = 0;
    int m_View = 0;
};
SInViewPixels InViewPixels(CDrivenGame &game, int view, const SOfficialSeen &boxes);
// What is wrong with the officials in view, "" for nothing: one cut by the
// near plane, or the one most in view not drawn.
std::string OfficialUndrawnFault(const SOfficialSeen &boxes, const SInViewPixels &seen);
// The views whose pictures are on the screen: view 0, or a cut scene's two
// halves (views 2 and 3), and its picture in picture (view 4).
std::vector<int> ShownViews();
// The official most in the middle of any view on the screen, and which
// view; with each, every view's own (the views in ShownViews' order).
SOfficialSeen OfficialInTheMiddleOfTheScreen(int *view = nullptr, std::vector<SOfficialSeen> *each = nullptr);
// A near official hanging into view 0's picture from its edge, his head out
// of it: drawn, within kHeadlessReach of the camera, some screen probe of
// his body on the screen and his head (its middle) beyond the near plane but
// off the screen, and the most pixels of such a one in the frame (drawn as
// it stands and again without him, only when some official is so placed).
// The winner's wide shot of a winner sat on the players' chairs showed the
// seated umpire's legs in its top-left corner, the rest of him above and
// left of the picture. A figure farther off at the picture's
// edge is a figure in the scene, and a probe on the screen alone may show
// nothing of him (the probe at the foot of the umpire's chair).
struct SOfficialCut {
    std::string m_Who;  // "" for none
    int m_Pixels = 0;
    SDrivenFrame m_Shown;  // the frame as it stands, when drawn
};
SOfficialCut OfficialCutByTheEdge(CDrivenGame &game);
// A near official's pixels hanging into a picture: a thousandth of it at
// the least is a fault (the umpire's legs grew to 1,000 pixels as the
// winner's shot widened; a hand of his at the edge shows a hundred or so).
constexpr int kCutPixels = 640 * 448 / 1000;
// The figures on the court (the players, the umpire, the line judges and the
// ball boys not hidden), each where its feet stand, and what is wrong with
// where they stand, one line a fault: a figure outside the arena's boards
// (in the stands), and, with placed, a player and another figure whose feet
// stand closer than kFiguresApart, drawn inside each other (the figures a
// cut scene or the winner's scene places; a ball boy running for a ball
// passes close by a line judge).
constexpr float kFiguresApart = 0.45f;
std::vector<std::string> FiguresPlacedWrong(bool placed);
// How high the lowest point of a player's body stands above the court while
// he plays a sequence that seats him on the players' chairs (a change of
// ends, the losers in the winner's scene); false when he is not seated. A
// player sitting with nothing under him hangs in the air.
bool SeatedPlayerLowestPoint(int slot, float *lowest);
// The name of view 0's camera ("" for none), and its position kind (-1 for none).
std::string ViewCamera();
int ViewCameraType();
// Whether a wall, stand or board of the arena's world lies on the line
// from the point to the court's centre (half a metre above the ground).
bool WorldBetween(const RwV3d &from);
// A folder of the build for the pictures of failed frames.
std::string PicturePath(const std::string &name);

} // namespace camera_frames
