// ICourtView over the game's cameras, gc_Camera.
#include "Camera.h"
#include "CameraDef.h"
#include "CourtView.h"

namespace {

// Answers the court's questions about the view by passing them to gc_Camera, so its users need
// only ICourtView. It keeps no state, and each answer is the camera's at the moment of the call.
// GetViewMatrix and GetCameraDefType first check for a current camera or definition, giving null
// or -1 without one.
class CCameraCourtView : public ICourtView {
public:
    RwCamera *GetCurrentCamera() override { return gc_Camera.GetCurrentCamera(); }
    void GetPosition(RwV3d *out) override { gc_Camera.GetPosition(out); }
    void GetAt(RwV3d *out) override { gc_Camera.GetAt(out); }
    const RwMatrix *GetViewMatrix() override { return gc_Camera.GetCurrentCamera() ? gc_Camera.GetViewMatrix() : nullptr; }
    int GetCameraDefType() override
    {
        const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
        return def ? def->GetType() : -1;
    }
    float GetNearClipPlane() override { return gc_Camera.GetNearClipPlane(); }
    float GetFarClipPlane() override { return gc_Camera.GetFarClipPlane(); }
    void SetClipPlanes(float nearClip, float farClip) override { gc_Camera.SetClipPlanes(nearClip, farClip); }
    bool HasClipBsp() override { return gc_Camera.HasClipBsp(); }
    float GetClipBspPlane(bool *side) override { return gc_Camera.GetClipBspPlane(side); }
    bool HasClipBspFs() override { return gc_Camera.HasClipBspFs(); }
    void GetClipBspFs(float *a, float *b, float *c, float *d) override { gc_Camera.GetClipBspFs(a, b, c, d); }
    void ToggleReflection() override { gc_Camera.ToggleReflection(); }
    bool IsDefaultGameCamera(int which) override { return gc_Camera.IsDefaultGameCamera(which); }
    RwFrame *GetViewFrame(int view) override { return gc_Camera.GetViewFrame(view); }
};

} // namespace

// The view is made on the first call and lives until the program ends; callers share the one
// object and must not delete it.
ICourtView *CameraCourtView()
{
    static CCameraCourtView view;
    return &view;
}
