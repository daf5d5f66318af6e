// The engine instance block and its life cycle: init, open, start, stop,
// close, terminate; the module table; device requests with the core's
// defaults; sub-system and video-mode choice.
//
// The static block exists from program start and holds only the fixed part;
// the live block (fixed part plus every module's data) exists from open to
// close. Modules open, as objects of the engine registry, in registration
// order when the engine starts and close in reverse when it stops. The
// modules are tracked as open or closed apart from the status, so a stop
// whose device request fails does not close them a second time when retried.
#include <cstring>

#include "rwcore.h"
#include "rwmodules.h"

// Carries one engine instance up through idle, inited, opened and started and back down.
// RwEngineOpen, RwEngineStart, RwEngineStop and RwEngineClose each check the status field first
// and change it only once their step has succeeded, so a refused call leaves the state as it was.
// They reach that state through RwEngineInstance, which open and close switch between the static
// and the live block. The registry filled during RwEngineInit decides the size of the live block,
// and start and stop run the modules' callbacks on it. The query functions turn the result of
// _rwDeviceSystemRequest into a value, or into null or -1.
void *RwEngineInstance = nullptr;

namespace
{

// Static storage starts zeroed, so engineStatus reads rwENGINESTATUSIDLE (0) before the first
// RwEngineInit.
RwGlobals g_StaticGlobals;
// Either 0 or 1: RwEngineOpen demands the inited status and leaves it, so a second open is refused
// until RwEngineClose has run.
RwInt32 g_EngineInstancesOpened = 0;
// The initial size reserves the fixed part, so module data is placed behind RwGlobals;
// sizeOfStruct is later the byte count that RwEngineOpen allocates.
RwPluginRegistry g_EngineRegistry = rwPLUGINREGISTRYINIT(sizeof(RwGlobals));
bool g_ModulesOpen = false;

// Exists as a variable because the module table stores the address of a size, and sizeof has none.
const RwInt32 kErrorModuleDataSize = sizeof(RwError);

// The core modules, in registration order.
struct CoreModule
{
    // A pointer, so the size is read when RegisterCoreModules runs. Copying the values here could
    // read another source file's variable before its initialisation.
    const RwInt32 *dataSize;
    RwUInt32 pluginID;
    RwPluginDataChunkOpen open;
    RwPluginDataChunkClose close;
    RwBool (*afterRegister)(void);  // run right after this module registers
};

// Row order is behaviour: a module's open can count only on the data of the rows above it, and its
// close runs while those rows are still open. The error module, being first, opens before the
// others and closes after them.
const CoreModule kCoreModules[] = {
    {&kErrorModuleDataSize, rwID_ERRORMODULE, _rwErrorOpen, _rwErrorClose, nullptr},
    {&_rwVectorModuleDataSize, rwID_VECTORMODULE, _rwVectorOpen, _rwVectorClose, nullptr},
    {&_rwColorModuleDataSize, rwID_COLORMODULE, _rwColorOpen, _rwColorClose, nullptr},
    {&_rwMatrixModuleDataSize, rwID_MATRIXMODULE, _rwMatrixOpen, _rwMatrixClose, nullptr},
    {&_rwFrameModuleDataSize, rwID_FRAMEMODULE, _rwFrameOpen, _rwFrameClose, nullptr},
    {&_rwStreamModuleDataSize, rwID_STREAMMODULE, _rwStreamModuleOpen, _rwStreamModuleClose, nullptr},
    {&_rwCameraModuleDataSize, rwID_CAMERAMODULE, _rwCameraOpen, _rwCameraClose, nullptr},
    {&_rwImageModuleDataSize, rwID_IMAGEMODULE, _rwImageOpen, _rwImageClose, nullptr},
    {&_rwRasterModuleDataSize, rwID_RASTERMODULE, _rwRasterOpen, _rwRasterClose, nullptr},
    {&_rwTextureModuleDataSize, rwID_TEXTUREMODULE, _rwTextureOpen, _rwTextureClose, nullptr},
    {&_rwRenderPipelineModuleDataSize, rwID_PIPEMODULE, _rwRenderPipelineOpen, _rwRenderPipelineClose,
     _rwPipeAttach},
    {&_rwIm3DModuleDataSize, rwID_IMMEDIATEMODULE, _rwIm3DOpen, _rwIm3DClose, nullptr},
    {&_rwResourcesModuleDataSize, rwID_RESOURCESMODULE, _rwResourcesOpen, _rwResourcesClose, nullptr},
};

// The record lies inside the current block, so its address changes when RwEngineOpen or
// RwEngineClose switches blocks; fetch it anew for each request instead of keeping it.
RwDeviceRecord *OpenDevice() { return &RWSRCGLOBAL(dOpenDevice); }

// Registers every core module (each is attempted) and the device's extension.
bool RegisterCoreModules()
{
    bool ok = true;
    for (const CoreModule &module : kCoreModules)
    {
        // A negative offset means failure. The loop carries on, and the failure is remembered in
        // ok.
        if (RwEngineRegisterPlugin(*module.dataSize, module.pluginID, module.open, module.close) < 0)
            ok = false;
        if (module.afterRegister && !module.afterRegister())
            ok = false;
    }
    // The short circuit skips the device's extension when a core module failed, since that
    // extension builds on the core registrations.
    return ok && _rwDeviceRegisterPlugin();
}

// Steps of RwEngineInit's opens, undone in reverse on failure.
enum InitStage
{
    // The order of the values matters, because UndoInit compares them with >=; a new stage must
    // sit at the position where RwEngineInit opens it.
    kNothingOpen,
    kStringOpen,
    kDebugOpen,
    kMemoryOpen,
    kFileOpen,
    kRegistryOpen,
};

// The argument is the last stage that succeeded, not the one that failed. If _rwMemoryOpen fails,
// reached is still kDebugOpen, so only the debug and string modules are closed, in that order.
void UndoInit(InitStage reached)
{
    if (reached >= kRegistryOpen)
        _rwPluginRegistryClose();
    if (reached >= kFileOpen)
        _rwFileSystemClose();
    if (reached >= kMemoryOpen)
        _rwMemoryClose();
    if (reached >= kDebugOpen)
        _rwDebugModuleClose();
    if (reached >= kStringOpen)
        _rwStringClose();
}

} // namespace

// --- Life cycle ---

RwBool RwEngineInit(const RwMemoryFunctions *memFuncs, RwUInt32 initFlags, RwUInt32 resArenaSize)
{
    // No trace scope: the debug module's open below resets the nesting depth.
    if (RwEngineInstance && RWSRCGLOBAL(engineStatus) != rwENGINESTATUSIDLE)
        return FALSE;
    // Must come before the first RWSRCGLOBAL below, which dereferences this pointer.
    RwEngineInstance = &g_StaticGlobals;

    // Both hooks and the preallocation switch are set as a group, so that entries are released by
    // the counterpart of the function that allocated them.
    if (initFlags & rwENGINEINITNOFREELISTS)
    {
        RWSRCGLOBAL(memoryAlloc) = MallocWrapper;
        RWSRCGLOBAL(memoryFree) = FreeWrapper;
        FreeListPreallocEnableSet(FALSE);
    }
    else
    {
        RWSRCGLOBAL(memoryAlloc) = _rwFreeListAllocReal;
        RWSRCGLOBAL(memoryFree) = _rwFreeListFreeReal;
        FreeListPreallocEnableSet(TRUE);
    }
    RWSRCGLOBAL(resArenaInitSize) = resArenaSize;

    // Each block below first records the stage that has just succeeded and then tries the next, so
    // reached never names a step that failed.
    InitStage reached = kNothingOpen;
    bool ok = _rwStringOpen();
    if (ok)
    {
        reached = kStringOpen;
        ok = _rwDebugModuleOpen();
    }
    if (ok)
    {
        reached = kDebugOpen;
        ok = _rwMemoryOpen(memFuncs);
    }
    if (ok)
    {
        reached = kMemoryOpen;
        ok = _rwFileSystemOpen();
    }
    if (ok)
    {
        reached = kFileOpen;
        ok = _rwPluginRegistryOpen();
    }
    if (ok)
    {
        reached = kRegistryOpen;
        ok = RegisterCoreModules();
    }
    if (!ok)
    {
        // The status has not been touched yet and is still idle, so RwEngineInit may be called
        // again after a failure.
        UndoInit(reached);
        return FALSE;
    }
    RWSRCGLOBAL(engineStatus) = rwENGINESTATUSINITED;
    return TRUE;
}

RwBool RwEngineOpen(void *openParams)
{
    // If no instance exists yet, the trace scope is inactive and its end leaves the depth alone,
    // even though the pointer is set just below.
    RWAPIFUNCTION();
    if (!RwEngineInstance)
        RwEngineInstance = &g_StaticGlobals;
    // An engine that was never initialised arrives here with the zeroed static block, so its idle
    // status is reported as an error instead of a null pointer being followed.
    if (RWSRCGLOBAL(engineStatus) != rwENGINESTATUSINITED)
    {
        RWERROR(E_RW_BADENGINESTATE);
        return FALSE;
    }
    if (!openParams)
    {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    RwDeviceRecord *device = _rwDeviceGetHandle();
    if (!device)
        return FALSE;

    // Includes all modules registered so far, which is why registration has to be finished before
    // the engine opens.
    const RwInt32 blockSize = g_EngineRegistry.sizeOfStruct;
    void *live = RwMalloc(static_cast<size_t>(blockSize));
    if (!live)
    {
        RWERROR(E_RW_NOMEM, blockSize);
        return FALSE;
    }
    // Copies the fixed part only; the module data behind it is left for the modules' opens in
    // RwEngineStart. The copy also carries the current trace depth: entered at depth 0, the scope
    // has raised it to 1, and its end lowers the live block's count back to 0.
    std::memcpy(live, &g_StaticGlobals, sizeof(RwGlobals));
    RwEngineInstance = live;

    // Fills dOpenDevice in the live block, so this has to follow the pointer switch. This request
    // and the open go to the driver's own record; later calls use the copy through OpenDevice().
    _rwDeviceSystemRequest(device, rwDEVICESYSTEMREGISTER, &RWSRCGLOBAL(dOpenDevice), &RWSRCGLOBAL(memoryFuncs), 0);
    if (!_rwDeviceSystemRequest(device, rwDEVICESYSTEMOPEN, nullptr, openParams, 0))
    {
        // Saves the fixed part as it now stands and moves the pointer away before the block is
        // freed, so that nothing reached through RWSRCGLOBAL, the closing trace scope included,
        // reads released memory. The status is still inited, so the open can be retried.
        std::memcpy(&g_StaticGlobals, live, sizeof(RwGlobals));
        RwEngineInstance = &g_StaticGlobals;
        RwFree(live);
        return FALSE;
    }
    // The last argument is the number of slots in stdFunc, 29, which bounds what the device may
    // fill.
    _rwDeviceSystemRequest(device, rwDEVICESYSTEMSTANDARDS, RWSRCGLOBAL(stdFunc), nullptr, rwSTANDARDNUMOFSTANDARD);

    ++g_EngineInstancesOpened;
    RWSRCGLOBAL(engineStatus) = rwENGINESTATUSOPENED;
    return TRUE;
}

RwBool RwEngineStart(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, FALSE);
    // Starting from any other state would open the modules in a block without their data.
    RWASSERTRET(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED, FALSE);
    RWASSERTRET(!g_ModulesOpen, FALSE);

    // The device starts before the modules open, and RwEngineStop reverses this by closing the
    // modules before it stops the device.
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMSTART, nullptr, nullptr, 0))
        return FALSE;
    if (!_rwPluginRegistryInitObject(&g_EngineRegistry, RwEngineInstance))
    {
        // Balances the successful start request; the status stays opened, so the start can be
        // tried again.
        _rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMSTOP, nullptr, nullptr, 0);
        return FALSE;
    }
    g_ModulesOpen = true;
    // Waits until the modules are open, because module data is not valid earlier; the value comes
    // from the record copied at the register request.
    RwImageSetGamma(RWSRCGLOBAL(dOpenDevice).gammaCorrection);
    _rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMFINALIZESTART, nullptr, nullptr, 0);
    RWSRCGLOBAL(engineStatus) = rwENGINESTATUSSTARTED;
    return TRUE;
}

RwBool RwEngineStop(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, FALSE);
    RWASSERTRET(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED, FALSE);

    _rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMINITIATESTOP, nullptr, nullptr, 0);
    // After a refused stop request the status is still started but this flag is false, so a
    // repeated RwEngineStop skips the closes and only asks the device again.
    if (g_ModulesOpen)
    {
        _rwPluginRegistryDeInitObject(&g_EngineRegistry, RwEngineInstance);
        g_ModulesOpen = false;
    }
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMSTOP, nullptr, nullptr, 0))
        return FALSE;
    RWSRCGLOBAL(engineStatus) = rwENGINESTATUSOPENED;
    return TRUE;
}

RwBool RwEngineClose(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, FALSE);
    // Closing from any other state would free the static block or a block whose modules are open.
    RWASSERTRET(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED, FALSE);

    // A refusal leaves the live block, the pointer and the opened status in place, so the close
    // can be repeated.
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMCLOSE, nullptr, nullptr, 0))
        return FALSE;
    void *live = RwEngineInstance;
    // Brings debug state, function tables and hooks back to the static block, so RwEngineOpen can
    // follow again without another RwEngineInit.
    std::memcpy(&g_StaticGlobals, live, sizeof(RwGlobals));
    RwEngineInstance = &g_StaticGlobals;
    RwFree(live);
    --g_EngineInstancesOpened;
    // Has to follow the copy, which brought the opened status into the static block.
    RWSRCGLOBAL(engineStatus) = rwENGINESTATUSINITED;
    return TRUE;
}

RwBool RwEngineTerminate(void)
{
    // No trace scope: an "Exit" line after the debug module closed would reopen the log.
    if (!RwEngineInstance || g_EngineInstancesOpened != 0)
        return FALSE;
    // Runs in the reverse of the order in RwEngineInit, with the debug module closing after the
    // registry, files and memory.
    _rwPluginRegistryClose();
    _rwFileSystemClose();
    _rwMemoryClose();
    _rwDebugModuleClose();
    // The pointer keeps designating the static block; the idle status is what lets RwEngineInit
    // run again.
    RWSRCGLOBAL(engineStatus) = rwENGINESTATUSIDLE;
    return TRUE;
}

// --- Modules and information ---

RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginDataChunkOpen initCB,
                               RwPluginDataChunkClose termCB)
{
    RWAPIFUNCTION();
    RwInt32 engineInstancesOpened = g_EngineInstancesOpened;
    // A live block was sized when it was allocated, so data added now would lie past its end.
    RWASSERT(engineInstancesOpened == 0);
    // Zero is accepted, for a module that wants the callbacks but no data.
    RWASSERTRET(size >= 0, -1);
    return _rwPluginRegistryAddPlugin(&g_EngineRegistry, size, pluginID, initCB, termCB, nullptr);
}

RwInt32 RwEngineGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&g_EngineRegistry, pluginID);
}

RwInt32 RwEngineGetVersion(void)
{
    RWAPIFUNCTION();
    return rwLIBRARYCURRENTVERSION;
}

RwInt32 _rwGetNumEngineInstances(void) { return g_EngineInstancesOpened; }

RwBool _rwDeviceSystemRequest(RwDeviceRecord *device, RwInt32 requestID, void *pOut, void *pInOut, RwInt32 nIn)
{
    RWFUNCTION();
    RWASSERTRET(device, FALSE);
    // The device is asked first. FALSE from it looks the same as a missing fpSystem, so a refused
    // request falls through to the core's answer: a refused rwDEVICESYSTEMFINALIZESTART still
    // gives TRUE.
    if (device->fpSystem && device->fpSystem(requestID, pOut, pInOut, nIn))
        return TRUE;

    switch (requestID)
    {
    // Requests whose refusal is the caller's failure (or is ignored), without a report.
    case rwDEVICESYSTEMOPEN:
    case rwDEVICESYSTEMCLOSE:
    case rwDEVICESYSTEMSTART:
    case rwDEVICESYSTEMSTOP:
    case rwDEVICESYSTEMREGISTER:
    case rwDEVICESYSTEMSTANDARDS:
        return FALSE;
    // Requests the core answers itself when the device does not.
    case rwDEVICESYSTEMGETNUMSUBSYSTEMS:
        // With no place to write the answer, the request goes on to the error report at the end,
        // like one without a default.
        if (pOut)
        {
            *static_cast<RwInt32 *>(pOut) = 1;
            return TRUE;
        }
        break;
    case rwDEVICESYSTEMGETSUBSYSTEMINFO:
        // The default count is 1, so index 0 is the only sub-system the core can describe; index 1
        // is reported as an error.
        if (pOut && nIn == 0)
        {
            auto *info = static_cast<RwSubSystemInfo *>(pOut);
            rwsnprintf(info->name, sizeof(info->name), "%s", "Only rendering sub system");
            return TRUE;
        }
        break;
    case rwDEVICESYSTEMGETCURRENTSUBSYSTEM:
        if (pOut)
        {
            *static_cast<RwInt32 *>(pOut) = 0;
            return TRUE;
        }
        break;
    case rwDEVICESYSTEMSETSUBSYSTEM:
        // Selecting the single default sub-system changes nothing and succeeds; another index that
        // the device refuses is an error.
        if (nIn == 0)
            return TRUE;
        break;
    case rwDEVICESYSTEMFINALIZESTART:
    case rwDEVICESYSTEMINITIATESTOP:
        return TRUE;
    // The video-mode, texture-size and focus requests have no default, so a refusal is reported
    // and returned as FALSE.
    default:
        break;
    }
    RWERROR(E_RW_SYSTEMREQUEST, requestID);
    return FALSE;
}

// --- Sub-systems and video modes ---

// Queries that work once the engine is opened, started or not.
#define RWASSERTOPENEDORSTARTED()                                                                         \
    RWASSERTM((RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED) ||                                     \
                  (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED),                                  \
              "(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED) || "                                  \
              "(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)")

RwInt32 RwEngineGetNumSubSystems(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, -1);
    RWASSERTOPENEDORSTARTED();
    RwInt32 count = 0;
    // Because &count is not null, a device that does not answer still yields a count of 1 from the
    // core.
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETNUMSUBSYSTEMS, &count, nullptr, 0))
        return 1;
    return count;
}

RwSubSystemInfo *RwEngineGetSubSystemInfo(RwSubSystemInfo *subSystemInfo, RwInt32 subSystemIndex)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, nullptr);
    RWASSERTOPENEDORSTARTED();
    RWASSERTRET(subSystemInfo, nullptr);
    RWASSERT(subSystemIndex >= 0);
    // The index travels in nIn, and the device or the core's default fills the caller's record,
    // which is also the return value.
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETSUBSYSTEMINFO, subSystemInfo, nullptr,
                                subSystemIndex))
        return nullptr;
    return subSystemInfo;
}

RwInt32 RwEngineGetCurrentSubSystem(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, -1);
    RWASSERTOPENEDORSTARTED();
    RwInt32 index = 0;
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETCURRENTSUBSYSTEM, &index, nullptr, 0))
        return -1;
    return index;
}

RwBool RwEngineSetSubSystem(RwInt32 subSystemIndex)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, FALSE);
    // The choice belongs between RwEngineOpen and RwEngineStart, before the device has started.
    RWASSERT(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED);
    RWASSERT(subSystemIndex >= 0);
    return _rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMSETSUBSYSTEM, nullptr, nullptr, subSystemIndex);
}

RwInt32 RwEngineGetNumVideoModes(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, -1);
    RWASSERTOPENEDORSTARTED();
    RwInt32 count = 0;
    // Unlike the sub-system count this has no default, so a silent device gives -1 and an error
    // report, which callers must tell apart from a count.
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETNUMMODES, &count, nullptr, 0))
        return -1;
    return count;
}

RwVideoModeRecord *RwEngineGetVideoModeInfo(RwVideoModeRecord *modeinfo, RwInt32 modeIndex)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, nullptr);
    RWASSERTOPENEDORSTARTED();
    RWASSERTRET(modeinfo, nullptr);
    // The index is passed on without a range check here; judging it is left to the device.
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETMODEINFO, modeinfo, nullptr, modeIndex))
        return nullptr;
    return modeinfo;
}

RwInt32 RwEngineGetCurrentVideoMode(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, -1);
    RWASSERTOPENEDORSTARTED();
    RwInt32 index = 0;
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETMODE, &index, nullptr, 0))
        return -1;
    return index;
}

RwBool RwEngineSetVideoMode(RwInt32 modeIndex)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, FALSE);
    // As with the sub-system, the mode is chosen after the open and before the start.
    RWASSERT(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED);
    RWASSERT(modeIndex >= 0);
    return _rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMUSEMODE, nullptr, nullptr, modeIndex);
}

RwInt32 RwEngineGetTextureMemorySize(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, -1);
    // Expects a started engine, unlike the mode queries, which also work when it is merely opened.
    RWASSERT(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED);
    RwInt32 bytes = 0;
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETTEXMEMSIZE, &bytes, nullptr, 0))
        return -1;
    return bytes;
}

RwInt32 RwEngineGetMaxTextureSize(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, -1);
    RWASSERT(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED);
    RwInt32 size = 0;
    if (!_rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMGETMAXTEXTURESIZE, &size, nullptr, 0))
        return -1;
    return size;
}

RwBool RwEngineSetFocus(RwBool enable)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, FALSE);
    RWASSERT(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED);
    // The flag travels as the integer argument; a device that does not handle focus makes this
    // return FALSE with an error report.
    return _rwDeviceSystemRequest(OpenDevice(), rwDEVICESYSTEMFOCUS, nullptr, nullptr, enable);
}

RwMetrics *RwEngineGetMetrics(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, nullptr);
    RWASSERT(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED);
    // Nothing fills this field, so callers must be ready for null even when the engine is started.
    return RWSRCGLOBAL(metrics);
}
