// ICourtModels over the game's model cache, gc_Clumps.
#include "ClumpsCourtModels.h"

#include "Clumps.h"

namespace {

// Passes the arena's model calls on to the cache, with no state of its own. Calls that depend on
// slots, the directory or the world go to the one gc_Clumps object, so the arena shares names and
// clumps with every other user of that cache. Calls that only change a given clump go to the
// static CClumps functions and work without a slot.
class CClumpsCourtModels : public ICourtModels {
public:
    void SetDirectory(const char *dir) override { gc_Clumps.SetDirectory(dir); }
    void SetWorld(RpWorld *world) override { gc_Clumps.SetWorld(world); }
    // Without clone, the arena may receive a clump that others already hold.
    RpClump *LoadDFF(const char *fileName, bool clone) override { return gc_Clumps.LoadDFF(fileName, clone); }
    RpClump *Find(const char *fileName) override { return gc_Clumps.Find(fileName); }
    void RenameClump(RpClump *clump, const char *fileName) override { gc_Clumps.RenameClump(clump, fileName); }
    void UnloadClump(RpClump *clump) override { gc_Clumps.UnloadClump(clump); }
    void SetClumpPosition(RpClump *clump, float x, float y, float z) override
    {
        CClumps::SetClumpPosition(clump, x, y, z);
    }
    void ScaleClump(RpClump *clump, float x, float y, float z) override { CClumps::ScaleClump(clump, x, y, z); }
    void RotateClumpX(RpClump *clump, float d, bool replace) override { CClumps::RotateClumpX(clump, d, replace); }
    void RotateClumpY(RpClump *clump, float d, bool replace) override { CClumps::RotateClumpY(clump, d, replace); }
    void RotateClumpZ(RpClump *clump, float d, bool replace) override { CClumps::RotateClumpZ(clump, d, replace); }
    void SetClumpPrelight(RpClump *clump, int r, int g, int b) override { CClumps::SetClumpPrelight(clump, r, g, b); }
    void SetClumpPrelightAlpha(RpClump *clump, int alpha) override { CClumps::SetClumpPrelightAlpha(clump, alpha); }
    void SetClumpVertexAlpha(RpClump *clump, int alpha) override { CClumps::SetClumpVertexAlpha(clump, alpha); }
    bool SnapClumpTexCoords(RpClump *clump, float du, float dv) override
    {
        return CClumps::SnapClumpTexCoords(clump, du, dv);
    }
    void OffsetClumpVerticesZ(RpClump *clump, float zmin, float zmax, float dz) override
    {
        CClumps::OffsetClumpVerticesZ(clump, zmin, zmax, dz);
    }
    void MoveClump(RpClump *clump, float x, float y, float z) override { CClumps::MoveClump(clump, x, y, z); }
    // The cache's result is dropped, so the caller cannot tell a drawn clump from one culled or
    // without a slot.
    void RenderClump(RpClump *clump) override { gc_Clumps.RenderClump(clump); }
};

} // namespace

ICourtModels *ClumpsCourtModels()
{
    // Built on the first call and shared by all later ones; callers must not delete it.
    static CClumpsCourtModels models;
    return &models;
}
