// What a camera's frame shows, measured on the driven program: the frame is
// drawn again as it stands and once more with one thing taken out of it (the
// court's surface stripped of its picture, a player's figure carried away);
// the pixels that change are that thing's.
#pragma once

#include "DrivenGame.h"

#include <string>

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
// The name of view 0's camera ("" for none), and its position kind (-1 for none).
std::string ViewCamera();
int ViewCameraType();
// Whether a wall, stand or board of the arena's world lies on the line
// from the point to the court's centre (half a metre above the ground).
bool WorldBetween(const RwV3d &from);
// A folder of the build for the pictures of failed frames.
std::string PicturePath(const std::string &name);

} // namespace camera_frames
