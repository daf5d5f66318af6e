// CNetCourtHost: the court's half of the net's host. Models go through the
// model cache (gc_Clumps), lights through the arena (gc_Court), the shadow
// texture through the overlay's image slot 6; the application derives from it
// and answers the camera and the game mode.
#pragma once

#include "NetHost.h"

class CNetCourtHost : public INetHost {
public:
    void SetModelDirectory(const char *dir) override;
    RpClump *LoadModel(const char *fileName) override;
    RpClump *FindModel(const char *fileName) override;
    void UnloadModel(RpClump *clump) override;
    void RenderModel(RpClump *clump) override;
    int GetNumLights() override;
    RpLight *GetLight(int i) override;
    RpLight *GetAmbientLight() override;
    // The arena's shade from passing clouds.
    float GetCloudShade() override;
    RwRaster *GetShadowRaster() override;
};
