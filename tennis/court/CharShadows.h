// CCharShadows: a character's texture shadows, one CShadow per court light
// (four at most), all rendered from one private copy of the character that
// stands in a small world of its own, and the shade test under the arena's
// shade volume. The animated character owns one: its atomics code hands over
// the copy (and a held object's clone), its update marks it dirty whenever
// the character turns or animates, and the court draws it after the world.
//
// Without a copy nothing is made: no shadow world, no shadows, and every
// later call does nothing.
//
// How the animated character uses it (its texture-shadow steps):
//   create:  BuildCopy(file, character, first atomic); AttachHeld(held model,
//            kind, racket angle) when it holds something; CreateForCourt(court)
//   process: TakePose(blended pose, racket angle, scale), and MarkDirty()
//            whenever the character turned or animated
//   update:  UpdateShadows(root frame, &position)
//   draw:    RenderShadows(&position); shade test: UpdateShadeState(the
//            cached "SHADOWS.DFF", position)
//   destroy: Destroy()
#pragma once

#include "HierarchyInput.h"
#include "Shadow.h"

#include "rphanim.h"
#include "rpworld.h"

class CCourt;
class CCharFile;

constexpr int CHAR_MAX_SHADOWS = 4;

// The raster size for a court of this many lights: 128 for one, else 64.
int ShadowRasterSize(int lights);

class CCharShadows {
public:
    CCharShadows() = default;
    ~CCharShadows() { Destroy(); }
    CCharShadows(const CCharShadows &) = delete;
    CCharShadows &operator=(const CCharShadows &) = delete;

    // The shadow world (box (0, 0, 0) to (4, 4, 4)) with the copy in it.
    // The copy with its frame hierarchy, and its bone hierarchy, become the
    // set's. False, with nothing made, for a null copy or a world that
    // cannot be made.
    bool SetCopy(RpAtomic *copy, RpHAnimHierarchy *hierarchy);
    // The copy made from a character file: the first atomic of its character
    // named "shadow" when it has one (none with atomics: no copy), else a
    // clone of the character's own first atomic; on a clone of that record's
    // frames moved to (2, 0, 2), with a bone hierarchy of its own. False when
    // no copy could be made.
    bool BuildCopy(CCharFile *file, int character, RpAtomic *firstAtomic);
    int GetCopyCharacter() const { return m_iShadowChar; }
    // A held object's clone in the shadow world (the set's), on carrier, a
    // frame of the set's on the copy's grip bone; hand is the trophy's frame
    // on the ball hand (or null).
    void SetHeldClone(RpClump *clone, RwFrame *carrier, RwFrame *hand);
    // A clone of the held model (kind 0 racket, 1 trophy) on the copy's grip
    // bone (1058); nothing without a copy, a hierarchy or a grip bone.
    bool AttachHeld(RpClump *model, int kind, float racketAngle);
    // The copy takes the character's pose (whole, or bone by bone when the
    // hierarchies differ) and its held clone its place: a racket turned by
    // the racket angle in the hand, a trophy between grip and hand, scaled.
    void TakePose(RpHAnimHierarchy *pose, float racketAngle, const RwV3d &scale);
    // TakePose in two halves: the key frames are copied at once, the bone
    // matrices and the held clone's place wait for SettlePose, which the
    // rasters' rendering (UpdateShadows) calls first. A copy posed every
    // frame but rendered every other frame, or never (no window), makes
    // only the matrices that are drawn; what is drawn is the same.
    void CopyPose(RpHAnimHierarchy *pose, float racketAngle, const RwV3d &scale);
    void SettlePose();
    bool IsPosePending() const { return m_bPosePending; }
    // One more shadow for the light; false when four exist, there is no
    // copy, or the shadow could not be made.
    bool AddShadow(RpLight *light, int size);
    // Shadows for the court's first four lights; the number made.
    int CreateForCourt(CCourt &court);
    void Destroy();

    // Rasters are rendered again only after the character changed.
    void MarkDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty; }
    // Re-renders every shadow when dirty; false when nothing was rendered.
    bool UpdateShadows(RwFrame *root, const RwV3d *position);
    // Each shadow's floor quad, at a third of its darkness when there are several.
    void RenderShadows(const RwV3d *position);

    // The shade test against the arena's shade volume (null: no test):
    // a line from 2 m above the position reaching 6 m down.
    void UpdateShadeState(RpClump *shadeVolume, const RwV3d &position);
    bool IsInShade() const { return m_bInShade; }
    bool WasInShade() const { return m_bWasInShade; }
    // -1 on entering shade, 1 on leaving it; kept until the next change.
    int GetShadeChange() const { return m_ShadeChange; }

    bool IsSetUp() const { return m_pCopy != nullptr; }
    int GetCount() const { return m_nShadows; }
    CShadow *GetShadow(int i) const { return i >= 0 && i < m_nShadows ? m_pShadows[i] : nullptr; }
    RpWorld *GetWorld() const { return m_pWorld; }
    RpAtomic *GetCopy() const { return m_pCopy; }
    RpHAnimHierarchy *GetHierarchy() const { return m_pHierarchy; }

private:
    RpWorld *m_pWorld = nullptr;
    RpAtomic *m_pCopy = nullptr;
    RpHAnimHierarchy *m_pHierarchy = nullptr;
    CHierarchyInput m_PoseInput; // the copy's matrices, made when the pose changed
    // A pose taken but not yet settled: whether key frames were copied, and
    // the racket angle and scale of the last take.
    bool m_bPosePending = false;
    bool m_bPoseCopied = false;
    float m_PendingRacketAngle = 0.0f;
    RwV3d m_PendingScale = {1.0f, 1.0f, 1.0f};
    RpClump *m_pHeldClone = nullptr;
    int m_HeldKind = 0;
    int m_iShadowChar = -1;
    RwFrame *m_pCarrierFrame = nullptr;
    RwFrame *m_pHandFrame = nullptr;
    CShadow *m_pShadows[CHAR_MAX_SHADOWS] = {};
    int m_nShadows = 0;
    bool m_bDirty = true;
    bool m_bInShade = false, m_bWasInShade = false;
    int m_ShadeChange = 0;
};
