// The demo arena and the shared models: a hard court of real dimensions in an
// arena of the game's default extents, its props, the net's models and the
// rackets, trophy and ball every match uses. Each maker returns plain meshes
// and pictures; the manifest writes them. Metres, y up, x across the court,
// z along it, the net on z = 0.
#pragma once

#include <string>
#include <vector>

#include "DemoMesh.h"

namespace demo_court {
inline constexpr float kLength = 23.77f;        // baseline to baseline, outer edges
inline constexpr float kDoublesWidth = 10.97f;  // outer edges of the doubles sidelines
inline constexpr float kSinglesWidth = 8.23f;
inline constexpr float kServiceLine = 6.40f;    // net to the service line's outer edge
inline constexpr float kLineWidth = 0.05f;
inline constexpr float kBaselineWidth = 0.10f;   // the widest the rules allow, for the far camera
// Across the court, the service lines are seen edge on from behind the
// baselines: three times the rules' width keeps them a pixel deep at 640 x 448.
inline constexpr float kServiceLineWidth = 0.15f;
inline constexpr float kCentreMark = 0.10f;     // its length into the court
inline constexpr float kArenaLength = 42.34f;   // the game's default extents
inline constexpr float kArenaWidth = 21.973f;
inline constexpr float kWallHeight = 1.0f;      // the boards
inline constexpr float kStandDepth = 6.0f;      // the tiers, front to back, every side
inline constexpr float kStandHeight = 6.5f;
// The end stands stand this far behind the end boards, a walkway between.
inline constexpr float kEndWalkway = 3.5f;
// The game moves LINES.DFF vertices with z in [-7, -6] by this much in z when
// it loads the arena; the file holds them that far forward so the lines fall
// on the world's.
inline constexpr float kLinesShift = -0.095f;
// In doubles the cut scenes seat both partners of a team further out from
// the court than the singles spot, the higher player number further along
// the side, away from the net.
inline constexpr float kDoublesChairsOut = 1.15f;
inline constexpr float kPartnerChairAlong = 0.9f;
} // namespace demo_court

// A painted line: a rectangle on the court in x and z.
struct CDemoLine {
    float m_X0, m_X1, m_Z0, m_Z1;
};
// Every line of the court (baselines, sidelines, service lines, centre line, centre marks).
std::vector<CDemoLine> DemoCourtLines();

// The arena world's triangles: court, run-off, boards and stands, with the
// scoreboard, serve-speed and clock panels; every vertex pre-lit.
CDemoMesh DemoArenaMesh();

// Props of ARENAS\DEMO.
CDemoMesh DemoLinesMesh();     // LINES.DFF
CDemoMesh DemoNetPostMesh();   // NETPOSTS.DFF: one post, its inner face on x = 0
CDemoMesh DemoPracticeNetMesh(); // PRACNET.DFF: the net and its posts, for the scored practice
CDemoMesh DemoFloorWearMesh(); // FLOOR2.DFF
CDemoMesh DemoCloudsMesh();    // CLOUDSV.DFF: cloud shadows drifting over the court
CDemoMesh DemoCrowdMesh();     // CROWD.DFF, the long stands' crowd section's base
CDemoMesh DemoCrowdPlusZMesh();  // CROWDPZ.DFF, the base of the crowd on the end stand at +z
CDemoMesh DemoCrowdMinusZMesh(); // CROWDMZ.DFF, the base of the crowd on the end stand at -z
CDemoMesh DemoBallBoyShadowMesh(); // BBSHAD.DFF: a ball boy's blob shadow, centred on its origin
// CHAIRS.DFF: the players' chairs, one at each spot the cut scenes seat a
// player on in singles or in doubles, from the court's centre.
CDemoMesh DemoPlayersChairsMesh(bool doubles);
// Those spots (the seat's middle, at the ground), near end first, each end's
// lower player number first.
std::vector<RwV3d> DemoPlayersChairSpots(bool doubles);

// Models of MODELS.
CDemoMesh DemoNetMesh();       // NETNEW.DFF: doubles net, 1.07 m at the posts, 0.914 m at the centre
CDemoMesh DemoNetStrapMesh();  // NETSTRAP.DFF
CDemoMesh DemoRacketMesh();    // newrack1.DFF
CDemoMesh DemoRacketShadowMesh();  // shadrak.DFF
CDemoMesh DemoTrophyMesh();    // SLVCUP.DFF
CDemoMesh DemoBallMesh();      // ballm.DFF

// A named picture of the demo data (name as the file is called, without folder).
struct CDemoPicture {
    std::string m_File;
    CDemoImage m_Image;
};
// Where the boards' and the stands' v from 0 to 1 lie in the arena's
// "sides" picture, which holds both (each as wide as the picture's u from 0
// to 1: the boards once, the stands twice across).
float DemoSidesBoardsV(float v);
float DemoSidesStandsV(float v);

// The arena's pictures: the world's materials and the textures the arena code
// looks up by name.
std::vector<CDemoPicture> DemoArenaPictures();
// The shared "textures" folder: scuffs, flare, flashes, splats, speed digits
// and the net's textures with their masks.
std::vector<CDemoPicture> DemoSharedPictures();
// The in-game overlay's pictures, also in "textures": the score panel's
// pieces, the replay banner and the controller icons.
std::vector<CDemoPicture> DemoHudPictures();
