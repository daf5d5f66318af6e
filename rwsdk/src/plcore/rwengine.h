// The engine instance block and life cycle of the Vellum engine.
//
// One global pointer, RwEngineInstance, designates the instance block: a fixed
// part (RwGlobals) followed by every module's data at the offset that
// RwEngineRegisterPlugin gave it. From RwEngineInit to RwEngineOpen (and after
// RwEngineClose) it designates a static block holding only the fixed part;
// RwEngineOpen allocates the live block and copies the fixed part into it, so
// debug state, function tables and status survive open and close. Module data
// is valid only from RwEngineStart (module opens, in registration order) to
// RwEngineStop (closes, in reverse). The core reaches the device only through
// _rwDeviceSystemRequest and the device record that _rwDeviceGetHandle gives:
// that function is defined by the device the program links (the Direct3D 8
// driver in the game, the fake device of tests/support in the tests).
#pragma once

#include "rwdebug.h"
#include "rwmemory.h"
#include "rwosintf.h"
#include "rwplugin.h"
#include "rwtypes.h"

struct RwIm2DVertex;
// Render states; the render-state module gives the enumerators (underlying type RwInt32).
enum RwRenderState : RwInt32;

// Primitive types of immediate-mode drawing.
enum RwPrimitiveType : RwInt32
{
    rwPRIMTYPENAPRIMTYPE = 0,
    rwPRIMTYPELINELIST = 1,
    rwPRIMTYPEPOLYLINE = 2,
    rwPRIMTYPETRILIST = 3,
    rwPRIMTYPETRISTRIP = 4,
    rwPRIMTYPETRIFAN = 5,
    rwPRIMTYPEPOINTLIST = 6,
};

// Engine status.
enum RwEngineStatus : RwInt32
{
    rwENGINESTATUSIDLE = 0,
    rwENGINESTATUSINITED = 1,
    rwENGINESTATUSOPENED = 2,
    rwENGINESTATUSSTARTED = 3,
};

// Device requests sent through _rwDeviceSystemRequest.
enum RwCoreDeviceSystemFn : RwInt32
{
    rwDEVICESYSTEMOPEN = 0x00,
    rwDEVICESYSTEMCLOSE = 0x01,
    rwDEVICESYSTEMSTART = 0x02,
    rwDEVICESYSTEMSTOP = 0x03,
    rwDEVICESYSTEMREGISTER = 0x04,
    rwDEVICESYSTEMGETNUMMODES = 0x05,
    rwDEVICESYSTEMGETMODEINFO = 0x06,
    rwDEVICESYSTEMUSEMODE = 0x07,
    rwDEVICESYSTEMFOCUS = 0x08,
    rwDEVICESYSTEMINITPIPELINE = 0x09,
    rwDEVICESYSTEMGETMODE = 0x0A,
    rwDEVICESYSTEMSTANDARDS = 0x0B,
    rwDEVICESYSTEMGETTEXMEMSIZE = 0x0C,
    rwDEVICESYSTEMGETNUMSUBSYSTEMS = 0x0D,
    rwDEVICESYSTEMGETSUBSYSTEMINFO = 0x0E,
    rwDEVICESYSTEMGETCURRENTSUBSYSTEM = 0x0F,
    rwDEVICESYSTEMSETSUBSYSTEM = 0x10,
    rwDEVICESYSTEMFINALIZESTART = 0x11,
    rwDEVICESYSTEMINITIATESTOP = 0x12,
    rwDEVICESYSTEMGETMAXTEXTURESIZE = 0x13,
    rwDEVICESYSTEMNUMREQUESTS = 0x14,
};

// The slots of the standard-function table.
enum RwStandardFunctionSlot : RwInt32
{
    rwSTANDARDNASTANDARD = 0,
    rwSTANDARDCAMERABEGINUPDATE = 1,
    rwSTANDARDRGBTOPIXEL = 2,
    rwSTANDARDPIXELTORGB = 3,
    rwSTANDARDRASTERCREATE = 4,
    rwSTANDARDRASTERDESTROY = 5,
    rwSTANDARDIMAGEGETRASTER = 6,
    rwSTANDARDRASTERSETIMAGE = 7,
    rwSTANDARDTEXTURESETRASTER = 8,
    rwSTANDARDIMAGEFINDRASTERFORMAT = 9,
    rwSTANDARDCAMERAENDUPDATE = 10,
    rwSTANDARDSETRASTERCONTEXT = 11,
    rwSTANDARDRASTERSUBRASTER = 12,
    rwSTANDARDRASTERCLEARRECT = 13,
    rwSTANDARDRASTERCLEAR = 14,
    rwSTANDARDRASTERLOCK = 15,
    rwSTANDARDRASTERUNLOCK = 16,
    rwSTANDARDRASTERRENDER = 17,
    rwSTANDARDRASTERRENDERSCALED = 18,
    rwSTANDARDRASTERRENDERFAST = 19,
    rwSTANDARDRASTERSHOWRASTER = 20,
    rwSTANDARDCAMERACLEAR = 21,
    rwSTANDARDHINTRENDERF2B = 22,
    rwSTANDARDRASTERLOCKPALETTE = 23,
    rwSTANDARDRASTERUNLOCKPALETTE = 24,
    rwSTANDARDNATIVETEXTUREGETSIZE = 25,
    rwSTANDARDNATIVETEXTUREREAD = 26,
    rwSTANDARDNATIVETEXTUREWRITE = 27,
    rwSTANDARDRASTERGETMIPLEVELS = 28,
    rwSTANDARDNUMOFSTANDARD = 29,
};

// A standard function: (first pointer, second pointer, 32-bit value) -> TRUE or FALSE.
typedef RwBool (*RwStandardFunc)(void *pOut, void *pInOut, RwInt32 nIn);
// The device's system function: (request, out, in/out, integer) -> TRUE or FALSE.
typedef RwBool (*RwSystemFunc)(RwInt32 nOption, void *pOut, void *pInOut, RwInt32 nIn);
typedef RwBool (*RwRenderStateSetFunction)(RwRenderState nState, void *pParam);
typedef RwBool (*RwRenderStateGetFunction)(RwRenderState nState, void *pParam);
typedef RwBool (*RwIm2DRenderLineFunction)(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1,
                                           RwInt32 vert2);
typedef RwBool (*RwIm2DRenderTriangleFunction)(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1,
                                               RwInt32 vert2, RwInt32 vert3);
typedef RwBool (*RwIm2DRenderPrimitiveFunction)(RwPrimitiveType primType, RwIm2DVertex *vertices,
                                                RwInt32 numVertices);
typedef RwBool (*RwIm2DRenderIndexedPrimitiveFunction)(RwPrimitiveType primType, RwIm2DVertex *vertices,
                                                       RwInt32 numVertices, RwImVertexIndex *indices,
                                                       RwInt32 numIndices);

// The device record that the register request copies into the instance block.
struct RwDeviceRecord
{
    RwReal gammaCorrection;
    RwSystemFunc fpSystem;
    RwReal zBufferNear;
    RwReal zBufferFar;
    RwRenderStateSetFunction fpRenderStateSet;
    RwRenderStateGetFunction fpRenderStateGet;
    RwIm2DRenderLineFunction fpIm2DRenderLine;
    RwIm2DRenderTriangleFunction fpIm2DRenderTriangle;
    RwIm2DRenderPrimitiveFunction fpIm2DRenderPrimitive;
    RwIm2DRenderIndexedPrimitiveFunction fpIm2DRenderIndexedPrimitive;
    void *fpReserved[4];  // unused slots
};

// A video mode as request 6 fills it.
struct RwVideoModeRecord
{
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;        // bits per pixel
    RwInt32 flags;        // rwVIDEOMODEEXCLUSIVE
    RwInt32 refRate;      // Hz
    RwInt32 format;       // engine raster format word of the pixels
};
#define rwVIDEOMODEEXCLUSIVE 0x1

// A rendering sub-system's description (request 14).
#define rwSUBSYSTEMNAMELENGTH 80
struct RwSubSystemInfo
{
    RwChar name[rwSUBSYSTEMNAMELENGTH];
};

// Metrics record; nothing fills it.
struct RwMetrics;

// The fixed part of the engine instance block.
struct RwGlobals
{
    RwDebugHandler debugFunction;        // receives every debug message
    void *debugFile;                     // "rwdebug.log" while the default handler has it open
    RwInt32 debugStackDepth;             // nesting depth of engine calls
    RwBool debugTrace;                   // per-call trace on
    void *curCamera;                     // RwCamera between begin- and end-update, else null
    void *curWorld;                      // world being rendered, else null
    RwUInt16 renderFrame;                // camera begin-updates inside a world
    RwUInt16 lightFrame;                 // lighting passes
    RwDeviceRecord dOpenDevice;          // copy of the device record
    RwStandardFunc stdFunc[rwSTANDARDNUMOFSTANDARD];
    RwLinkList dirtyFrameList;           // frames awaiting synchronisation
    RwFileFunctions fileFuncs;
    RwStringFunctions stringFuncs;
    RwMemoryFunctions memoryFuncs;
    void *(*memoryAlloc)(RwFreeList *freeList);                    // free-list allocation hook
    RwFreeList *(*memoryFree)(RwFreeList *freeList, void *pData);  // free-list release hook
    RwMetrics *metrics;                  // always null
    RwEngineStatus engineStatus;
    RwUInt32 resArenaInitSize;           // bytes for the resources module's arena
};

// A module's bookkeeping: its offset in the instance block and its open count.
struct RwModuleInfo
{
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};

// The current instance block (null before the first RwEngineInit).
extern void *RwEngineInstance;

// A field of the instance block's fixed part.
#define RWSRCGLOBAL(variable) (static_cast<RwGlobals *>(RwEngineInstance)->variable)

// The trace scope's depth count (see rwdebug.h); reports only when tracing or on a mismatch.
_RWDEBUGSCOPEINLINE _rwDebugTraceScope::_rwDebugTraceScope(const _rwDebugSite *site)
    : m_Site(site), m_Depth(0), m_Active(RwEngineInstance != nullptr)
{
    if (!m_Active)
        return;
    m_Depth = RWSRCGLOBAL(debugStackDepth);
    RWSRCGLOBAL(debugStackDepth) = m_Depth + 1;
    if (RWSRCGLOBAL(debugTrace) && m_Depth == 0)
        _rwDebugTraceReport(m_Site->file, m_Site->line, m_Site->funcName, "Enter");
}

_RWDEBUGSCOPEINLINE _rwDebugTraceScope::~_rwDebugTraceScope()
{
    if (!m_Active || !RwEngineInstance)
        return;
    const RwInt32 depth = RWSRCGLOBAL(debugStackDepth) - 1;
    RWSRCGLOBAL(debugStackDepth) = depth;
    if (depth != m_Depth)
        _rwDebugTraceStackError(m_Site->file, m_Site->line, m_Site->funcName, m_Depth);
    if (RWSRCGLOBAL(debugTrace) && m_Depth == 0)
        _rwDebugTraceReport(m_Site->file, m_Site->line, m_Site->funcName, "Exit");
}

// A module's data record: RWMODULEGLOBAL(rwFrameGlobals, frameModule)->frames.
#define RWMODULEGLOBAL(type, moduleInfo) RWPLUGINOFFSET(type, RwEngineInstance, (moduleInfo).globalsOffset)

// A module's open and close: (instance, offset, size) -> instance, or null on failure.
typedef void *(*RwPluginDataChunkOpen)(void *instance, RwInt32 offset, RwInt32 size);
typedef void *(*RwPluginDataChunkClose)(void *instance, RwInt32 offset, RwInt32 size);

// --- Life cycle ---
// Installs memory functions (null: C library), flags (bit 0: no free lists) and arena size; false when not idle.
RwBool RwEngineInit(const RwMemoryFunctions *memFuncs, RwUInt32 initFlags, RwUInt32 resArenaSize);
// Opens the device with the parameters (for Direct3D 8 the window); false on failure.
RwBool RwEngineOpen(void *openParams);
// Starts the device and opens every module; false on failure (modules unwound, device stopped).
RwBool RwEngineStart(void);
// Closes every module and stops the device; false when the device refuses (modules stay closed).
RwBool RwEngineStop(void);
// Closes the device and drops the live block; false when refused.
RwBool RwEngineClose(void);
// Closes registries, files, memory and debug; false while an instance is open.
RwBool RwEngineTerminate(void);
// Flag of RwEngineInit: every free-list entry is its own allocation.
#define rwENGINEINITNOFREELISTS 0x1

// --- Modules and information ---
// The module's offset in the instance block, or -1 (also while an instance is open).
RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginDataChunkOpen initCB,
                               RwPluginDataChunkClose termCB);
// The offset of a registered module, or -1.
RwInt32 RwEngineGetPluginOffset(RwUInt32 pluginID);
// 0x35000.
RwInt32 RwEngineGetVersion(void);
#define rwLIBRARYCURRENTVERSION 0x35000
// Open instances (0 or 1).
RwInt32 _rwGetNumEngineInstances(void);
// Sends a request to the device; applies the core's defaults and reports E_RW_SYSTEMREQUEST where none.
RwBool _rwDeviceSystemRequest(RwDeviceRecord *device, RwInt32 requestID, void *pOut, void *pInOut, RwInt32 nIn);

// --- Sub-systems and video modes ---
RwInt32 RwEngineGetNumSubSystems(void);                                       // count (1 by default)
RwSubSystemInfo *RwEngineGetSubSystemInfo(RwSubSystemInfo *subSystemInfo, RwInt32 subSystemIndex);  // or null
RwInt32 RwEngineGetCurrentSubSystem(void);                                    // index, or -1
RwBool RwEngineSetSubSystem(RwInt32 subSystemIndex);
RwInt32 RwEngineGetNumVideoModes(void);                                       // count, or -1
RwVideoModeRecord *RwEngineGetVideoModeInfo(RwVideoModeRecord *modeinfo, RwInt32 modeIndex);  // or null
RwInt32 RwEngineGetCurrentVideoMode(void);                                    // index, or -1
RwBool RwEngineSetVideoMode(RwInt32 modeIndex);
RwInt32 RwEngineGetTextureMemorySize(void);                                   // bytes, or -1
RwInt32 RwEngineGetMaxTextureSize(void);                                      // size, or -1
RwBool RwEngineSetFocus(RwBool enable);
RwMetrics *RwEngineGetMetrics(void);                                          // always null

// --- Provided by the linked device (Direct3D 8 driver, or the tests' fake device) ---
// The device record, or null when there is no device.
RwDeviceRecord *_rwDeviceGetHandle(void);
// Registers the device's raster extension after the core modules; false on failure.
RwBool _rwDeviceRegisterPlugin(void);
