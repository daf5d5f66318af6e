// Skinned tubes for the drawing tests and the viewer: a lit tube along +x made
// of bones of equal length in a chain, its rings weighted to the bone they lie
// on (a ring on a joint half and half), and poses that bend each joint about
// z. The hierarchy keeps local-space matrices that the pose writes itself, so
// no animation is needed. Needs no GoogleTest.
#pragma once

#include <vector>

#include "rphanim.h"
#include "rpskin.h"
#include "rpworld.h"

namespace ostelin::test
{

struct SkinTubeShape
{
    RwInt32 numBones = 2;
    RwReal boneLength = 2.0f;
    RwInt32 rings = 10;     // along the tube, the first at x 0 and the last at its end
    RwInt32 segments = 10;  // round each ring
    RwReal radius = 0.5f;
};

// The tube's geometry (positions, normals, lit, one material of the colour, modulated) with its skin;
// null when any part cannot be made. The geometry owns its material.
RpGeometry *SkinTubeCreate(const SkinTubeShape &shape, RwRGBA colour);
// A hierarchy of numBones nodes with local-space matrices, every joint straight; or null.
RpHAnimHierarchy *SkinTubeHierarchyCreate(RwInt32 numBones);
// Bends joint i (bone i against bone i - 1; joint 0 turns the whole tube) by degrees[i] about z.
void SkinTubePose(RpHAnimHierarchy *hierarchy, const SkinTubeShape &shape, const std::vector<RwReal> &degrees);

} // namespace ostelin::test
