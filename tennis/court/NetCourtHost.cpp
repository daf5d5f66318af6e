// The net's host over the model cache, the arena and the overlay.
#include "NetCourtHost.h"

#include "Camera.h"
#include "Clumps.h"
#include "Court.h"
#include "Onscreen.h"

// Forwards the net's requests to global game objects and keeps no state of its own, so an answer
// is only as current as the object behind it. IsNetHidden and IsModelNetOn stay pure here, so only
// a derived class that answers them can be created.
RwV3d CNetCourtHost::GetCameraPosition()
{
    // The camera writes through a pointer, so the caller gets a copy that does not follow later
    // camera moves.
    RwV3d position;
    gc_Camera.GetPosition(&position);
    return position;
}
float CNetCourtHost::GetViewFOV(int view) { return gc_Camera.GetViewFOV(view); }
void CNetCourtHost::SetModelDirectory(const char *dir) { gc_Clumps.SetDirectory(dir); }
RpClump *CNetCourtHost::LoadModel(const char *fileName) { return gc_Clumps.LoadDFF(fileName, true); }
RpClump *CNetCourtHost::FindModel(const char *fileName) { return gc_Clumps.Find(fileName); }
void CNetCourtHost::UnloadModel(RpClump *clump) { gc_Clumps.UnloadClump(clump); }
void CNetCourtHost::RenderModel(RpClump *clump) { gc_Clumps.RenderClump(clump); }
int CNetCourtHost::GetNumLights() { return gc_Court.GetNumLights(); }
RpLight *CNetCourtHost::GetLight(int i) { return gc_Court.GetLight(i, nullptr); }
RpLight *CNetCourtHost::GetAmbientLight() { return gc_Court.GetAmbientLight(); }
float CNetCourtHost::GetCloudShade() { return gc_Court.GetCloudShade(); }
RwRaster *CNetCourtHost::GetShadowRaster() { return gc_Onscreen.GetImageRaster(6); }
