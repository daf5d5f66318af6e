// What the overlay asks of the layers above it: the application window's
// size, the camera system's front-buffer texture raster and the model cache's
// directory. Those live in the application, camera and court code, which are
// built on top of the PC layer, so the overlay declares this small interface
// and the application installs its implementation at start-up. Until one is
// installed the overlay sees a 640 x 448 window, no front buffer, and
// directory changes go nowhere.
#pragma once

#include "rwcore.h"

class COnscreenHost {
public:
    virtual ~COnscreenHost() = default;
    // The application window's size in pixels.
    virtual int GetWindowWidth() = 0;
    virtual int GetWindowHeight() = 0;
    // The texture raster holding a copy of the rendered main view when flag
    // is set, else null.
    virtual RwRaster *GetFrontBufferTextureRaster(int flag) = 0;
    // The directory put in front of model names by the model cache.
    virtual void SetModelDirectory(const char *directory) = 0;
};

// Installs the host (null puts the defaults back) and returns it.
void SetOnscreenHost(COnscreenHost *host);
COnscreenHost &GetOnscreenHost();
