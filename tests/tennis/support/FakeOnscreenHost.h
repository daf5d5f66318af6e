// Test stand-in for what the overlay asks of the application, the camera
// system and the model cache: a window size, a front-buffer raster and a
// record of the model directories set. Installed for the object's lifetime.
#pragma once

#include "OnscreenHost.h"

#include <string>
#include <vector>

class FakeOnscreenHost : public COnscreenHost {
public:
    FakeOnscreenHost() { SetOnscreenHost(this); }
    ~FakeOnscreenHost() override { SetOnscreenHost(nullptr); }
    FakeOnscreenHost(const FakeOnscreenHost &) = delete;
    FakeOnscreenHost &operator=(const FakeOnscreenHost &) = delete;

    int GetWindowWidth() override { return m_WindowWidth; }
    int GetWindowHeight() override { return m_WindowHeight; }
    RwRaster *GetFrontBufferTextureRaster(int flag) override { return flag ? m_FrontBuffer : nullptr; }
    void SetModelDirectory(const char *directory) override { m_Directories.emplace_back(directory); }

    int m_WindowWidth = 640;
    int m_WindowHeight = 448;
    RwRaster *m_FrontBuffer = nullptr;
    std::vector<std::string> m_Directories;
};
