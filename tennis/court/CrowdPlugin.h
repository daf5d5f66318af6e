// ICrowdPlugin: the crowd plug-in's operations as CCrowd uses them. The game
// installs the engine's plug-in (CrowdEnginePlugin); tests may install a
// recording double. With none installed no section is ever built.
#pragma once

#include "rpcrowd.h"

class ICrowdPlugin {
public:
    virtual ~ICrowdPlugin() = default;
    // Null when no crowd could be made.
    virtual RpCrowd *Create(const RpCrowdParam *param) = 0;
    virtual void Destroy(RpCrowd *crowd) = 0;
    virtual void Render(RpCrowd *crowd) = 0;
    virtual void AddAnimTime(RpCrowd *crowd, float time) = 0;
    virtual void SetCurrentTexture(RpCrowd *crowd, unsigned index) = 0;
    virtual void SetCurrentAnim(RpCrowd *crowd, unsigned index) = 0;
};

// The engine's crowd plug-in (RpCrowd...).
ICrowdPlugin *CrowdEnginePlugin();
