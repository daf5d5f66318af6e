// The crowd plug-in's operations passed straight to the engine's plug-in.
#include "CrowdPlugin.h"

namespace {

// Forwards each crowd operation unchanged to the matching engine call; the class has no state, so
// one shared object is enough.
class CEngineCrowdPlugin : public ICrowdPlugin {
public:
    RpCrowd *Create(const RpCrowdParam *param) override { return RpCrowdCreate(param); }
    void Destroy(RpCrowd *crowd) override { RpCrowdDestroy(crowd); }
    void Render(RpCrowd *crowd) override { RpCrowdRender(crowd); }
    void AddAnimTime(RpCrowd *crowd, float time) override { RpCrowdAddAnimTime(crowd, time); }
    void SetCurrentTexture(RpCrowd *crowd, unsigned index) override { RpCrowdSetCurrentTexture(crowd, index); }
    void SetCurrentAnim(RpCrowd *crowd, unsigned index) override { RpCrowdSetCurrentAnim(crowd, index); }
};

}  // namespace

ICrowdPlugin *CrowdEnginePlugin()
{
    // Constructed on the first call and kept until the program ends; callers must not delete it.
    static CEngineCrowdPlugin plugin;
    return &plugin;
}
