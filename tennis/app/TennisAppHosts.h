// The hosts and services the application installs for the layers below it.
#pragma once

class CShellHost;

// The host WinMain is given by the program's entry: it makes the application.
CShellHost &GetTennisShellHost();
// Installs (and removes) the overlay, saves, menus', camera and characters'
// hosts; the application does this when it is made and deleted.
void InstallTennisAppHosts();
void RemoveTennisAppHosts();
