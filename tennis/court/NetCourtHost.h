// CNetCourtHost: the net's host over the game's own objects. Models go
// through the model cache (gc_Clumps), lights and cloud shade through the
// arena (gc_Court), the camera through gc_Camera, the shadow texture through
// the overlay's image slot 6; the application derives from it for the game
// mode that hides the net and its model-net switch.
#pragma once

#include "NetHost.h"

class CNetCourtHost : public INetHost {
public:
    RwV3d GetCameraPosition() override;
    float GetViewFOV(int view) override;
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
