// ICourtView: what drawing the arena asks of the cameras. The game answers
// from gc_Camera (CameraCourtView()); tests install a double with numbers of
// their own. The "current" view is the one being drawn.
#pragma once

#include "rwcore.h"

class ICourtView {
public:
    virtual ~ICourtView() = default;
    virtual RwCamera *GetCurrentCamera() = 0;
    // Position and look-at vector of the current view's frame.
    virtual void GetPosition(RwV3d *out) = 0;
    virtual void GetAt(RwV3d *out) = 0;
    // The current camera's view matrix; null without a camera.
    virtual const RwMatrix *GetViewMatrix() = 0;
    // The position kind of the current camera definition; -1 without one.
    virtual int GetCameraDefType() = 0;
    virtual float GetNearClipPlane() = 0;
    virtual float GetFarClipPlane() = 0;
    virtual void SetClipPlanes(float nearClip, float farClip) = 0;
    // The definition's world clip plane (its z, and the side kept) and box.
    virtual bool HasClipBsp() = 0;
    virtual float GetClipBspPlane(bool *side) = 0;
    virtual bool HasClipBspFs() = 0;
    virtual void GetClipBspFs(float *xMin, float *xMax, float *yMax, float *zMax) = 0;
    virtual void ToggleReflection() = 0;
    virtual bool IsDefaultGameCamera(int which) = 0;
    // The frame of view 0 to 5; null when the view has none.
    virtual RwFrame *GetViewFrame(int view) = 0;
};

// The cameras of the game (gc_Camera).
ICourtView *CameraCourtView();
