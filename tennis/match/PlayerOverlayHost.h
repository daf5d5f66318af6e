// What the player's marks need of the application and the scene: split screen,
// replay and the match's end, the ground-marker clumps by controller, the camera they face,
// the court's lights, the 2D overlay and the frame counter the full serve
// meter flashes by. The application installs its own; the default reads the
// game's camera, court and overlay, with no split screen, no replay and no
// marker clumps. The operations with a body here are the game's own
// (its camera, court lights, model cache and overlay) that every host shares.
#pragma once

#include "rwcore.h"

class COnscreen;
struct RpClump;

class IPlayerOverlayHost {
public:
    virtual ~IPlayerOverlayHost() = default;
    virtual bool IsSplitScreen() = 0;
    virtual bool IsReplaying() = 0;
    // The match's last point is played: what follows (the winner's scene, the
    // loser on the chairs, the final score) is no play.
    virtual bool IsMatchOver() = 0;
    // The ground-marker clump of controller slot 0-3; null when none.
    virtual RpClump *GetMarkerClump(int slot) = 0;
    // Draws a marker clump (the model cache's visibility-tested drawing).
    virtual void RenderClump(RpClump *clump);
    virtual RwCamera *GetCurrentCamera();
    virtual RwV3d GetCameraAt();
    virtual void RestoreLights();
    virtual COnscreen &GetOnscreen();
    virtual int GetFrameCounter() = 0;
};

// Installs the host (null puts the default back).
void SetPlayerOverlayHost(IPlayerOverlayHost *host);
IPlayerOverlayHost &GetPlayerOverlayHost();
