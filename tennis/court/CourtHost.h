// ICourtHost: what the arena asks of the cameras and the application above
// it (the camera file and definitions, the screen cells, the menus' texture
// dictionary slot, the application's dictionary helpers (the dump lists a
// dictionary's textures in the log), the ball and the view the ball lights
// follow). The application installs its own; tests
// install a recording double.
#pragma once

#include "rwcore.h"

class ICourtHost {
public:
    virtual ~ICourtHost() = default;
    virtual void LoadCameraInf(const char *path) = 0;
    virtual void DestroyCameraDefs() = 0;
    virtual void SetScreenCellSize(int a, int b) = 0;
    virtual void SetMenuTexDictionary(int slot, RwTexDictionary *dictionary) = 0;
    virtual void WriteTexDictionary(RwTexDictionary *dictionary, const char *path) = 0;
    virtual void DumpTexDictionary(RwTexDictionary *dictionary) = 0;
    virtual bool IsDoubles() = 0;
    // View 0's frame; null when there is no camera.
    virtual RwFrame *GetViewFrame() = 0;
    // The match ball's court-space position; false when there is no ball.
    virtual bool GetBallPosition(RwV3d *position) = 0;
};
