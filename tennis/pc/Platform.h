// The skeleton's view of the operating system: one abstract object that gives
// the engine its debug handler, clock, memory and file functions, shows a
// camera's raster and chooses the display. The PC answers are CPcPlatform's.
#pragma once

#include "rwcore.h"

class RwSkel;

class CPlatform {
public:
    CPlatform() = default;
    CPlatform(const CPlatform &) = delete;
    CPlatform &operator=(const CPlatform &) = delete;
    virtual ~CPlatform() = default;

    // The handler the engine reports to while it starts.
    virtual RwDebugHandler GetDebugHandler() = 0;
    // Milliseconds on the system clock.
    virtual unsigned int GetTime() = 0;
    // Shows the camera's raster in the main window; false on failure.
    virtual int ShowRaster(RwCamera *camera) = 0;
    // Chooses sub-system and video mode between engine open and start; false on failure.
    virtual int SelectDevice() = 0;
    // The memory-function table the engine is initialised with.
    virtual RwMemoryFunctions *GetMemoryFunctions() = 0;
    // Routes the engine's file functions to the game's archives; false when the engine has none.
    virtual int InstallPakFileSystem() = 0;
    // Called once the engine has started and the image readers are registered.
    virtual int OnEngineStarted() = 0;

    // The application the platform serves (its size is the display choice's to set).
    void AttachApplication(RwSkel *application) { m_Application = application; }
    RwSkel *GetApplication() const { return m_Application; }

private:
    RwSkel *m_Application = nullptr; // not owned
};
