// The plug-in table of the application's tests, in place of the game's own:
// the fake device has no device halves for particle tanks, particles and
// crowds, so those three are stand-ins that attach nothing. A test can make
// one entry fail.
#include "AppTestPlugins.h"
#include "TennisApp.h"

#include "rpcollis.h"
#include "rphanim.h"
#include "rpmatfx.h"
#include "rprandom.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtanim.h"

int g_FailingPlugin = -1;

namespace {

template <int Index>
RwBool StandIn()
{
    return g_FailingPlugin != Index;
}

template <int Index, RwBool (*Attach)()>
RwBool Checked()
{
    return g_FailingPlugin != Index && Attach();
}

} // namespace

const CAppPlugin *GetAppPlugins(int *count)
{
    static const CAppPlugin plugins[] = {
        {Checked<0, RpWorldPluginAttach>, "    RpWorld Plugin Attached\n"},
        {Checked<1, RpSkinPluginAttach>, "    RpSkin Plugin Attached\n"},
        {Checked<2, RtAnimInitialize>, "    RtAnimInitialized\n"},
        {Checked<3, RpHAnimPluginAttach>, "    RpHAnim Plugin Attached\n"},
        {Checked<4, RpRandomPluginAttach>, "\tRpRandom Plugin Attached\n"},
        {StandIn<5>, "    RpCrowd Plugin Attached\n"},
        {Checked<6, RpCollisionPluginAttach>, "    RpCollision Plugin Attached\n"},
        {Checked<7, RpSplinePluginAttach>, "    RpSpline Plugin Attached\n"},
        {Checked<8, RpMatFXPluginAttach>, "    RpMatFX Plugin Attached\n"},
        {StandIn<9>, "    RpPTankPluginAttach Attached\n"},
        {StandIn<10>, "    RpPrtStdPluginAttach Attached\n"},
    };
    *count = (int)(sizeof(plugins) / sizeof(plugins[0]));
    return plugins;
}
