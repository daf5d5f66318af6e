// ICourtModels: what the arena asks of the model cache. The props of
// COURT.INF are read, placed, renamed, re-lit and dropped through it, so the
// arena can be loaded and tested without the cache itself; the game installs
// an adapter over the cache, the tests a recording double.
#pragma once

#include "rpworld.h"

class ICourtModels {
public:
    virtual ~ICourtModels() = default;
    virtual void SetDirectory(const char *dir) = 0;
    // The world later clumps join; null forgets it.
    virtual void SetWorld(RpWorld *world) = 0;
    // The clump of that file (a copy when already held); null when it cannot be read.
    virtual RpClump *LoadDFF(const char *fileName, bool clone) = 0;
    virtual RpClump *Find(const char *fileName) = 0;
    virtual void RenameClump(RpClump *clump, const char *fileName) = 0;
    virtual void UnloadClump(RpClump *clump) = 0;

    virtual void SetClumpPosition(RpClump *clump, float x, float y, float z) = 0;
    virtual void ScaleClump(RpClump *clump, float x, float y, float z) = 0;
    virtual void RotateClumpX(RpClump *clump, float degrees, bool replace) = 0;
    virtual void RotateClumpY(RpClump *clump, float degrees, bool replace) = 0;
    virtual void RotateClumpZ(RpClump *clump, float degrees, bool replace) = 0;
    virtual void SetClumpPrelight(RpClump *clump, int r, int g, int b) = 0;
    virtual void SetClumpPrelightAlpha(RpClump *clump, int alpha) = 0;
    virtual void SetClumpVertexAlpha(RpClump *clump, int alpha) = 0;
    virtual bool SnapClumpTexCoords(RpClump *clump, float du, float dv) = 0;
    virtual void OffsetClumpVerticesZ(RpClump *clump, float zmin, float zmax, float dz) = 0;
    // A move added to the clump's placement.
    virtual void MoveClump(RpClump *clump, float x, float y, float z)
    {
        RwFrame *frame = RpClumpGetFrame(clump);
        RwV3d v = {x, y, z};
        if (frame)
            RwFrameTranslate(frame, &v, rwCOMBINEPOSTCONCAT);
    }
    virtual void RenderClump(RpClump *clump) { RpClumpRender(clump); }
};
