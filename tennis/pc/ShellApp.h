// What the program shell needs of the layers above the PC layer: the
// application object (the skeleton plus its command-line parser and pads),
// how to make it, and the court's ball lights, which must go before the
// application is deleted. The application area implements both and the
// program's entry installs the host before WinMain; tests install fakes.
#pragma once

#include "RwSkel.h"

class CPad;

class CShellApp : public RwSkel {
public:
    using RwSkel::RwSkel;

    // The split command line, word 0 the program name; the index after the last word handled.
    virtual int ParseCommandLine(int count, char **words) = 0;
    // Makes the four pads and opens them.
    virtual void InitPads() = 0;
    // Pad n (0..3), null before InitPads.
    virtual CPad *GetPad(int n) = 0;
    // Why RwInitialise failed although the engine started, as the terminal's
    // line says it (one sentence, without the program's name); null when it
    // did not fail or the engine itself did not start.
    virtual const char *GetStartFailure() const = 0;
};

class CShellHost {
public:
    virtual ~CShellHost() = default;
    // The application singleton, made on the first call (deleted by the shell); null when it cannot be made.
    virtual CShellApp *CreateTennisApp() = 0;
    // Destroys the court's ball key light with its frame and the ambient ball light; nothing when absent.
    virtual void DestroyBallLights() = 0;
};

// Installs the host WinMain uses (null: none, and WinMain ends at once with 1).
void SetShellHost(CShellHost *host);
CShellHost *GetShellHost();
