// Scripts the tests' fake device with display drivers and their video modes:
// each sub-system has its own mode list, and switching sub-systems switches
// the list the engine reports, as a machine with two adapters would.
#pragma once

#include "fake_device.h"
#include "rwcore.h"

#include <cstdio>
#include <memory>
#include <vector>

using ModeList = std::vector<RwVideoModeRecord>;

constexpr RwInt32 kExclusive = rwVIDEOMODEEXCLUSIVE;

struct FakeDisplays {
    std::vector<ModeList> subSystems; // modes of each sub-system
    RwInt32 current = 0;              // current sub-system
    RwInt32 currentMode = 0;          // the desktop's mode index
    RwInt32 usedMode = -1;            // last mode the engine was told to use

    // The current sub-system's modes (none when there is no such sub-system).
    const ModeList &Modes() const
    {
        static const ModeList none;
        return current >= 0 && current < (RwInt32)subSystems.size() ? subSystems[current] : none;
    }
};

// Installs the answers; the record stays shared with the device until the next Reset.
inline std::shared_ptr<FakeDisplays> ScriptDisplays(std::vector<ModeList> subSystems)
{
    auto displays = std::make_shared<FakeDisplays>();
    displays->subSystems = std::move(subSystems);
    ostelin::test::FakeDevice &device = ostelin::test::FakeDevice::Get();
    device.Script(rwDEVICESYSTEMGETNUMSUBSYSTEMS, [displays](void *out, void *, RwInt32) {
        *static_cast<RwInt32 *>(out) = (RwInt32)displays->subSystems.size();
        return TRUE;
    });
    device.Script(rwDEVICESYSTEMGETSUBSYSTEMINFO, [displays](void *out, void *, RwInt32 in) {
        if (in < 0 || in >= (RwInt32)displays->subSystems.size())
            return FALSE;
        snprintf(static_cast<RwSubSystemInfo *>(out)->name, rwSUBSYSTEMNAMELENGTH, "Adapter %d", (int)in);
        return TRUE;
    });
    device.Script(rwDEVICESYSTEMGETCURRENTSUBSYSTEM, [displays](void *out, void *, RwInt32) {
        *static_cast<RwInt32 *>(out) = displays->current;
        return TRUE;
    });
    device.Script(rwDEVICESYSTEMSETSUBSYSTEM, [displays](void *, void *, RwInt32 in) {
        if (in < 0 || in >= (RwInt32)displays->subSystems.size())
            return FALSE;
        displays->current = in;
        return TRUE;
    });
    device.Script(rwDEVICESYSTEMGETNUMMODES, [displays](void *out, void *, RwInt32) {
        *static_cast<RwInt32 *>(out) = (RwInt32)displays->Modes().size();
        return TRUE;
    });
    device.Script(rwDEVICESYSTEMGETMODEINFO, [displays](void *out, void *, RwInt32 in) {
        const ModeList &modes = displays->Modes();
        if (in < 0 || in >= (RwInt32)modes.size())
            return FALSE;
        *static_cast<RwVideoModeRecord *>(out) = modes[in];
        return TRUE;
    });
    device.Script(rwDEVICESYSTEMGETMODE, [displays](void *out, void *, RwInt32) {
        *static_cast<RwInt32 *>(out) = displays->currentMode;
        return TRUE;
    });
    device.Script(rwDEVICESYSTEMUSEMODE, [displays](void *, void *, RwInt32 in) {
        if (in < 0 || in >= (RwInt32)displays->Modes().size())
            return FALSE;
        displays->usedMode = in;
        return TRUE;
    });
    return displays;
}

inline RwVideoModeRecord Mode(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags)
{
    RwVideoModeRecord mode{};
    mode.width = width;
    mode.height = height;
    mode.depth = depth;
    mode.flags = flags;
    return mode;
}
