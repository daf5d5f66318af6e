// The program's entry: the command line joined into one string, as the shell
// takes it, and the game drawn through OpenGL.
#include "AppGlobals.h"
#include "Shell.h"
#include "Crowd.h"
#include "CrowdPlugin.h"
#include "ShellApp.h"
#include "StandardParticles.h"
#include "TennisAppHosts.h"
#include "d3d8_gl.h"

#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::string joined;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    std::vector<char> commandLine(joined.begin(), joined.end());
    commandLine.push_back('\0');

    int count = 0;
    TennisGlobalObjects(&count);
    D3D8UseOpenGL(TRUE);
    // The court's emitters and crowd draw through the engine's plug-ins.
    UseStandardParticles();
    CCrowd::SetPlugin(CrowdEnginePlugin());
    SetShellHost(&GetTennisShellHost());
    // The instance only has to be a distinct non-null handle.
    static char instanceTag;
    return WinMain(reinterpret_cast<HINSTANCE>(&instanceTag), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
