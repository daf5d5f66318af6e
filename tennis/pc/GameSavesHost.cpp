// The installed host of the settings and saves, or the do-nothing one.
#include "GameSavesHost.h"

namespace {

CGameSavesHost s_DefaultHost;
CGameSavesHost *s_Host = &s_DefaultHost;

} // namespace

void SetGameSavesHost(CGameSavesHost *host)
{
    s_Host = host != nullptr ? host : &s_DefaultHost;
}

CGameSavesHost &GetGameSavesHost()
{
    return *s_Host;
}
