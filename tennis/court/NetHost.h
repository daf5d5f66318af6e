// INetHost: what the net asks of the layers around it. The camera's place and
// field of view and the game mode come from above the court; the net models
// come from the model cache; the single-light shadow reads the arena's lights
// and cloud shade. The game installs a host built on CNetCourtHost (which
// answers the court's and the cache's part); tests install a recording double.
// Without a host the net draws as from a camera at the court centre, without
// models, posts or shadow.
#pragma once

#include "rpworld.h"

class INetHost {
public:
    virtual ~INetHost() = default;

    // The net is not drawn at all (the game mode that hides it).
    virtual bool IsNetHidden() = 0;
    // The application's model-net switch: doubles draws the net models.
    virtual bool IsModelNetOn() = 0;
    // The current view's camera position, and the field of view of view 0.
    virtual RwV3d GetCameraPosition() = 0;
    virtual float GetViewFOV(int view) = 0;

    // The model cache: directory, cached loads, lookups, release and drawing.
    virtual void SetModelDirectory(const char *dir) = 0;
    virtual RpClump *LoadModel(const char *fileName) = 0;
    virtual RpClump *FindModel(const char *fileName) = 0;
    virtual void UnloadModel(RpClump *clump) = 0;
    virtual void RenderModel(RpClump *clump) = 0;

    // The arena's lights for the shadow; null when there is none.
    virtual int GetNumLights() = 0;
    virtual RpLight *GetLight(int i) = 0;
    virtual RpLight *GetAmbientLight() = 0;
    // 0 clear sky .. 1 fully shaded.
    virtual float GetCloudShade() = 0;
    // The shadow's texture (the overlay's image slot 6); null for none.
    virtual RwRaster *GetShadowRaster() = 0;
};
