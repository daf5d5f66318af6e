// The game's arenas: names, surfaces and COURT.INF. The file gives every
// keyword family the arena reads, within every table's limits, in the order
// the reader needs: directories, the world, the settings and lights, props,
// then what refers to props (doors, render list).
#include "DemoCourts.h"

#include "CharsDemoFigure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const std::vector<CDemoCourt> &DemoCourts()
{
    // Surface groups by court index: 3, 11, 14, 15 grass; 5, 8, 10, 13 clay;
    // 0, 1, 7, 9 hard; 2, 4, 6, 12 carpet.
    static const std::vector<CDemoCourt> courts = {
        {"AUSTRALI", "HARD"}, {"BRAZIL", "HARD"},   {"JAPAN", "CARPET"},  {"CROATIA", "GRASS"},
        {"CZECH", "CARPET"},  {"FRANCE", "CLAY"},   {"GERMANY", "CARPET"}, {"BRITAIN", "HARD"},
        {"ITALY", "CLAY"},    {"KENYA", "HARD"},    {"MEXICO", "CLAY"},   {"MOROCCO", "GRASS"},
        {"SLOVAK", "CARPET"}, {"SPAIN", "CLAY"},    {"SWEDEN", "GRASS"},  {"USA", "GRASS"},
    };
    return courts;
}

std::string DemoCourtInf(const CDemoCourt &court)
{
    const std::string &n = court.m_Name;
    // The players' chairs: the spot the cut scenes seat the players on, the
    // same values the arena's chairs (CHAIRS.DFF) and the players' seated
    // motions are made by.
    char chairs[128];
    std::snprintf(chairs, sizeof chairs, "PLAYERCHAIRSXOFFSET %g\nPLAYERCHAIRSYOFFSET %g\nPLAYERCHAIRSOFFSET %g\n",
                  (double)kDemoPlayerChairsX, (double)kDemoPlayerChairsY, (double)kDemoPlayerChairsZ);
    return "// " + n + ": the demo arena with a " + court.m_Surface + " court\n"
           "BSPDIRECTORY " + n + "\n"
           "DFFDIRECTORY " + n + "\n"
           "BSP ARENA\n"
           "COURTCENTRE 0 0 0\n"
           "COURTSURFACE " + court.m_Surface + "\n"
           // The replays' corner camera stands over the boards' corner nearest
           // the ball, its near plane 5 m out: 5 m up it looks down past the
           // corner's ball boy behind the baseline, whose head a lower camera's
           // plane would cut away for a ball run out toward him.
           "COURTWIDTH 21.973\nCOURTLENGTH 42.34\nREPLAYCAMERAHEIGHT 5\nARENASIZE 2\n"
           + std::string(chairs) +
           "AMBIENT 0.35 0.35 0.38 1\n"
           // Positive turns about x point the lights down onto the court.
           "DIRECT SUN 0.85 0.82 0.75 1 55 35 0\n"
           "DIRECT FILL 0.3 0.32 0.38 1 25 -145 0\n"
           "UMPIRE YES\nLINEJUDGES 4\nBALLBOYS 6\nLINEJUDGEMODEL LJ\n"
           "SCOREBOARD YES\nSERVESPEED YES\nSCUFFMARKS YES\nMETRIC NO\n"
           "DFF LINES 0 0 0 0\n"
           "DFF NETPOSTS 0 0 0 0\n"
           "DFF PRACNET 0 0 0 0\n"
           "DFF FLOOR2 0 0 0 0\n"
           "DFF DOOR1 10.5 0 -20.5 0\n"
           "DFF CLOUDSV 0 14 0 0\n"
           "DFF BBSHAD 0 0 0 0\n"
           // The singles folder's chairs are the singles spots, the doubles
           // folder's the doubles ones.
           "DFF CHAIRS 0 0 0 0\n"
           // The crowd fills every stand. The long stands' take the section
           // that every camera draws; sections 0 and 1 are the end stands at
           // +z and -z, since a broadcast camera at one end leaves out the
           // one behind it (the camera may stand over its seats) and draws
           // the one it looks at. Two rows of people on each tier's tread
           // (16 a unit of u along it, 2 a unit of v across it): a row's
           // billboards are shaded over their whole area, where the rows
           // before them hide them too (their clear parts are cut by the
           // alpha test after shading), so each row more costs its area again.
           "CROWDDFF 2 CROWD 16 2 4 8 0.8\n"
           "CROWDDFF 0 CROWDPZ 16 2 4 8 0.8\n"
           "CROWDDFF 1 CROWDMZ 16 2 4 8 0.8\n"
           "DOOR DOOR1 0 90\n"
           "FLAG -9 9 -27.5 30 1.5 1 3\n"
           "WIMBLEBOARD 0 5 -30 1 0 0 0 1 0 4\n"
           "COLCYL 0.1 1.07 5.029 0 0\nCOLCYL 0.1 1.07 -5.029 0 0\n"
           "DCOLCYL 0.1 1.07 6.4 0 0\nDCOLCYL 0.1 1.07 -6.4 0 0\n"
           "CAMFLASH 8 4.5 -27.5\nCAMFLASH -8 4.5 -27.5\nCAMFLASH 8 4.5 27.5\nCAMFLASH -8 4.5 27.5\n"
           // The arena plays at night under its floodlights (the sky is
           // black): they glow, and there is no sun to flare in a lens.
           "LIGHTGLOW 18 25 18 0\nLIGHTGLOW -18 25 -18 1\n"
           "ANIMATECOURTCLOUDS\n"
           "SNAPSHOTFORDOFBLUR\n"
           "RENDERBSP\n"
           "STATE ZWRITEOFF\nRENDERFLOOR\nRENDERDFF FLOOR2\nRENDERSCUFFS\nSTATE ZWRITEON\n"
           "RENDERSHADOWS\nRENDERTARGETS\nRENDERDFF LINES\n"
           "ROTATEDFFX DOOR1 0\nROTATEDFFY DOOR1 0\nROTATEDFFZ DOOR1 0\n"
           "MOVEDFFX DOOR1 0\nMOVEDFFY DOOR1 0\nMOVEDFFZ DOOR1 0\n"
           "RENDERDFF DOOR1\nRENDERDFF NETPOSTS\nRENDERDFF PRACNET\nRENDERDFF CHAIRS\n"
           "RENDERCROWD\nRENDERFLAGS\nRENDERSCORE\n"
           "RENDERPLAYERS\nRENDEROFFICIALS\n"
           // The cloud layer is a shadow: the court makes its vertices black
           // and takes their alpha from their red, so it darkens by its
           // alpha. Added (one and one) black adds nothing and the clouds
           // would never show. Like the floor's wear it leaves the depths
           // alone, so what lies on the court after it still shows.
           "STATE ZWRITEOFF\nSTATE NORMALALPHA\nRENDERDFF CLOUDSV\nSTATE ZWRITEON\n"
           // The view is mirrored and back within the frame.
           "RENDERDOFBLUR\nINVERTCAMERA\nINVERTCAMERA\n";
}

CDemoImage DemoCourtSurface(const CDemoImage &demo, const char *surface)
{
    // The demo court is hard (blue); the others move its colour, keeping its grain.
    const RwRGBA hard = {46, 88, 150, 255};
    RwRGBA target = hard;
    if (std::strcmp(surface, "GRASS") == 0)
        target = {62, 128, 56, 255};
    else if (std::strcmp(surface, "CLAY") == 0)
        target = {184, 92, 52, 255};
    else if (std::strcmp(surface, "CARPET") == 0)
        target = {118, 58, 106, 255};
    CDemoImage image = demo;
    auto shift = [](RwUInt8 value, RwUInt8 from, RwUInt8 to) {
        return (RwUInt8)std::clamp((int)value - (int)from + (int)to, 0, 255);
    };
    for (RwRGBA &p : image.m_Pixels) {
        p.red = shift(p.red, hard.red, target.red);
        p.green = shift(p.green, hard.green, target.green);
        p.blue = shift(p.blue, hard.blue, target.blue);
    }
    return image;
}
