// CClumps: the game's one cache of model clumps read from DFF files, and a
// toolbox of operations on clumps. Every model that is not part of a
// character file is asked for here by name; each clump handed out takes one of
// 256 slots so it can be found, drawn with a visibility test or destroyed.
// Names are compared exactly; a path is the directory, "\" and the name with
// its last three characters made "DFF".
#pragma once

#include "rpworld.h"

constexpr int CLUMPS_SLOTS = 256;
constexpr int CLUMPS_DIRECTORY_SIZE = 128;

class CClumps {
public:
    CClumps();
    ~CClumps();
    CClumps(const CClumps &) = delete;
    CClumps &operator=(const CClumps &) = delete;

    void SetDirectory(const char *dir);
    void GetDirectory(char *buf, size_t size) const;
    // The arena's world, stored for the court; null forgets it.
    void SetWorld(RpWorld *world) { m_pWorld = world; }
    RpWorld *GetWorld() const { return m_pWorld; }

    // The cached clump (or a clone of it) under name, else one read from its file; null
    // when the file cannot be read (traced). With every slot in use the clump has no slot.
    RpClump *LoadDFF(const char *name, bool clone);
    RpClump *Find(const char *name) const;
    int FindSlot(RpClump *clump) const;
    int FindSlotByName(const char *name) const;
    const char *GetClumpName(RpClump *clump) const;
    bool IsClone(RpClump *clump) const;
    RpAtomic *GetClumpAtomic(RpClump *clump);
    void RenameClump(RpClump *clump, const char *name);
    // Destroys the clump held by the highest slot that holds it.
    void UnloadClump(RpClump *clump);
    // Empties every slot without destroying the clumps.
    void UnloadAll();
    // Destroys every clump in the cache and forgets it (the program's end).
    void DestroyAll();
    void DumpClumps() const;

    // The camera whose frustum the visibility test uses: the application gives
    // its camera system's current camera; with none given, the engine's
    // current camera (the one inside its update).
    static void SetCameraQuery(RwCamera *(*query)());
    static bool IsAtomicVisible(RpAtomic *atomic, bool partly);
    // The clump drawn when its first atomic is at least partly visible; 0 otherwise.
    int RenderClump(RpClump *clump);

    static void MoveClump(RpClump *clump, float x, float y, float z);
    static void SetClumpPosition(RpClump *clump, float x, float y, float z);
    static void SetClumpPositionV(RpClump *clump, const RwV3d *v);
    static void ScaleClump(RpClump *clump, float x, float y, float z);
    static void SetClumpMatrix(RpClump *clump, const RwMatrix *m);
    static RwV3d *GetClumpPosition(RpClump *clump);
    static void PointClumpAt(RpClump *clump, const RwV3d *target);
    static void ResetClumpRotation(RpClump *clump);
    static void RotateClumpX(RpClump *clump, float degrees, bool replace);
    static void RotateClumpY(RpClump *clump, float degrees, bool replace);
    static void RotateClumpZ(RpClump *clump, float degrees, bool replace);
    static void SetClumpRotationAndPosition(RpClump *clump, float degrees, float x, float y, float z);
    static void SetClumpLit(RpClump *clump, bool on);
    static void SetClumpColour(RpClump *clump, const RwRGBA *colour);
    static void SetAtomicColour(RpAtomic *atomic, const RwRGBA *colour);
    static void SetClumpMaterial(RpClump *clump, const RwRGBA *colour, RwTexture *texture);
    static void SetClumpPrelight(RpClump *clump, int r, int g, int b);
    static void SetClumpPrelightAlpha(RpClump *clump, int alpha);
    static void SetClumpVertexAlpha(RpClump *clump, int alpha);
    static bool SnapClumpTexCoords(RpClump *clump, float du, float dv);
    static void OffsetClumpVerticesZ(RpClump *clump, float zmin, float zmax, float dz);
    static void ResetMorphTargets(RpClump *clump);
    static void AnimateMorphTargets(RpClump *clump, float time, float speed);
    static int CountAtomics(RpClump *clump);
    static RpAtomic *GetFirstAtomic(RpClump *clump);
    static float GetClumpRadius(RpClump *clump);
    static float GetClumpWidth(RpClump *clump);
    static float GetClumpHeight(RpClump *clump);
    static float GetClumpDepth(RpClump *clump);
    // Walks over the atomics or materials that change nothing.
    static void VisitClumpAtomics(RpClump *clump);
    static void VisitClumpMaterials(RpClump *clump);
    static void SetMaterialFrame(RpClump *clump, RwFrame *frame);

private:
    char *m_pLoadedClumpNames[CLUMPS_SLOTS]; // owned copies; null marks a free slot
    RpClump *m_pLoadedClumps[CLUMPS_SLOTS];
    RpAtomic *m_pLoadedClumpAtomics[CLUMPS_SLOTS];
    bool m_bCloned[CLUMPS_SLOTS];
    char m_Directory[CLUMPS_DIRECTORY_SIZE];
    RpWorld *m_pWorld = nullptr;  // the arena's world; not owned
};

extern CClumps gc_Clumps;
