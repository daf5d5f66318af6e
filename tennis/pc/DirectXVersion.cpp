#include "DirectXVersion.h"

#include "trace.h"
#include "win32.h"

namespace {

// Loads a library and, when named, finds an entry point in it; the library is
// released again. A missing one writes its line to the debugger output.
bool HasLibrary(const char *library, const char *function)
{
    HMODULE module = LoadLibraryA(library);
    if (module == nullptr) {
        DebugPrint("Couldn't LoadLibrary %s\r\n", library);
        return false;
    }
    bool found = true;
    if (function != nullptr && GetProcAddress(module, function) == nullptr) {
        DebugPrint("Couldn't GetProcAddress %s\r\n", function);
        found = false;
    }
    FreeLibrary(module);
    return found;
}

bool HasInterface(const char *name)
{
    if (!Win32ComponentPresent(WIN32_COMPONENT_INTERFACE, name)) {
        DebugPrint("Couldn't QueryInterface for %s\r\n", name);
        return false;
    }
    return true;
}

bool HasClass(const char *name)
{
    if (!Win32ComponentPresent(WIN32_COMPONENT_CLASS, name)) {
        DebugPrint("Couldn't CoCreateInstance %s\r\n", name);
        return false;
    }
    return true;
}

} // namespace

unsigned int ProbeDirectXVersion()
{
    // Each step needs the one before; the first that fails gives the version reached.
    if (!HasLibrary("DDRAW.DLL", "DirectDrawCreate"))
        return 0;
    if (!HasInterface("IDirectDraw2"))
        return 0x100;
    if (!HasLibrary("DINPUT.DLL", "DirectInputCreateA"))
        return 0x200;
    if (!HasInterface("IDirectDrawSurface3"))
        return 0x300;
    if (!HasInterface("IDirectDrawSurface4"))
        return 0x500;
    if (!HasClass("DirectMusic"))
        return 0x600;
    if (!HasLibrary("DDRAW.DLL", "DirectDrawCreateEx"))
        return 0x601;
    if (!HasLibrary("D3D8.DLL", nullptr))
        return 0x700;
    if (!HasLibrary("dpnhpast.dll", nullptr))
        return 0x800;
    return 0x801;
}
