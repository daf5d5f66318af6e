// The hosts the application gives the court, the characters, the menus' sound,
// the national-team cup and the saves (TennisAppPresentHosts.cpp). The
// application installs them with its other hosts and removes them when it is
// deleted.
#pragma once

void InstallPresentationHosts();
void RemovePresentationHosts();
