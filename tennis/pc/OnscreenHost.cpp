// The overlay's link to the layers above it, with the defaults used until the
// application installs its own.
#include "OnscreenHost.h"

namespace {

class CDefaultOnscreenHost : public COnscreenHost {
public:
    int GetWindowWidth() override { return 640; }
    int GetWindowHeight() override { return 448; }
    RwRaster *GetFrontBufferTextureRaster(int) override { return nullptr; }
    void SetModelDirectory(const char *) override {}
};

CDefaultOnscreenHost g_DefaultHost;
COnscreenHost *g_Host = &g_DefaultHost;

} // namespace

void SetOnscreenHost(COnscreenHost *host) { g_Host = host != nullptr ? host : &g_DefaultHost; }

COnscreenHost &GetOnscreenHost() { return *g_Host; }
