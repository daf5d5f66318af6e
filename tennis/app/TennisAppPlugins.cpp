// The engine plug-ins the game attaches, in their fixed order. Kept apart
// from the application so that tests on the fake device, which has no
// device halves for particles and crowds, can link a table of their own.
#include "TennisApp.h"

#include "rpcollis.h"
#include "rpcrowd.h"
#include "rphanim.h"
#include "rpmatfx.h"
#include "rpprtstd.h"
#include "rpptank.h"
#include "rprandom.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtanim.h"

const CAppPlugin *GetAppPlugins(int *count)
{
    static const CAppPlugin plugins[] = {
        {RpWorldPluginAttach, "    RpWorld Plugin Attached\n"},
        {RpSkinPluginAttach, "    RpSkin Plugin Attached\n"},
        {RtAnimInitialize, "    RtAnimInitialized\n"},
        {RpHAnimPluginAttach, "    RpHAnim Plugin Attached\n"},
        {RpRandomPluginAttach, "\tRpRandom Plugin Attached\n"},
        {RpCrowdPluginAttach, "    RpCrowd Plugin Attached\n"},
        {RpCollisionPluginAttach, "    RpCollision Plugin Attached\n"},
        {RpSplinePluginAttach, "    RpSpline Plugin Attached\n"},
        {RpMatFXPluginAttach, "    RpMatFX Plugin Attached\n"},
        {RpPTankPluginAttach, "    RpPTankPluginAttach Attached\n"},
        {RpPrtStdPluginAttach, "    RpPrtStdPluginAttach Attached\n"},
    };
    *count = (int)(sizeof(plugins) / sizeof(plugins[0]));
    return plugins;
}
