// Drawing one animated character: the body's skinned atomics in the kit of
// its team, its held object and its head model, with the tests that leave
// out a character behind the camera or wholly off the screen. The animated
// character gathers its parts into a CharDrawParts and calls RenderCharacter
// from its Render.
#pragma once

#include "KitTextures.h"

#include "rpworld.h"

class CCharTexDictionary;
class ICourtModels;

constexpr int CHAR_SCREEN_PROBES = 5;
// Probe offsets from the character's position: feet, waist, head height, both sides.
extern const RwV3d kCharScreenProbeOffsets[CHAR_SCREEN_PROBES];

struct CharDrawParts {
    RpAtomic *const *atomics = nullptr;  // skinned atomics, in drawing order
    int nAtomics = 0;
    bool hasSequence = false;
    const int *kinds = nullptr;          // one kind per material, 24 at most
    CCharTexDictionary *kit = nullptr;   // the kit of the current detail level
    RpClump *held = nullptr;             // placed on its bone already
    RpClump *head = nullptr;
    RpClump *secondHead = nullptr;       // drawn instead at the first detail level
    int texDictIndex = 0;
    // The point whose depth decides whether the character is behind the camera.
    RwV3d testPoint = {0.0f, 0.0f, 0.0f};
    const RwMatrix *view = nullptr;
    // While the match is shown: the probes' screen positions (640 x 448),
    // and whether the bounds of the body's atomics reach into the picture.
    bool checkOnScreen = false;
    RwV2d probes[CHAR_SCREEN_PROBES] = {};
    bool boundsInView = false;
};

// The test point lies behind the camera (depth below 0).
bool CharBehindCamera(const RwMatrix *view, const RwV3d &testPoint);
// Every probe lies more than 5 units outside the 640 x 448 screen.
bool CharAllOffScreen(const RwV2d probes[CHAR_SCREEN_PROBES]);

// Draws the character; the head models always, the body and held object
// only in front of the camera, the body only when some probe is on screen
// or its bounds reach into the picture.
void RenderCharacter(CKitTextureSwap &swap, const CharDrawParts &parts, ICourtModels *models);

// The debug drawing of a character's bones: a line from each frame's parent
// to the frame, for every frame below the root, drawn without texture and
// without depth test or writes (both on again afterwards). Nothing for a
// hierarchy of one frame. One buffer of CHAR_BONE_LINE_VERTICES vertices
// serves every character; bones past it are left out.
constexpr int CHAR_BONE_LINE_VERTICES = 3000;
void RenderBoneLines(RwFrame *root);
