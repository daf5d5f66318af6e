// The world plug-in: materials, material lists, the world's pipeline slots
// and, as they are built, geometries, atomics, clumps, lights and worlds.
// Include this one header.
//
// RpWorldPluginAttach is called once after RwEngineInit and before
// RwEngineOpen. Its engine modules open with RwEngineStart in the order they
// register (materials, meshes, geometries, atomics and clumps, lights,
// sectors, worlds, binary worlds) and close in reverse with RwEngineStop.
//
// The world's default pipelines are built by the platform half the program
// links (rpworld_d3d8 in the game, do-nothing stand-ins in the tests); see
// wrldpipe.h.
#pragma once

#include "rwcore.h"

// Plug-in ids of the world's modules and extensions.
enum RpWorldPluginID : RwUInt32
{
    rwID_WORLDPLUGIN = 0x02,         // the id world errors are recorded with
    rwID_MATERIALMODULE = 0x501,
    rwID_MESHMODULE = 0x502,
    rwID_GEOMETRYMODULE = 0x503,
    rwID_CLUMPMODULE = 0x504,
    rwID_LIGHTMODULE = 0x505,
    rwID_WORLDMODULE = 0x507,
    rwID_WORLDOBJMODULE = 0x509,
    rwID_SECTORMODULE = 0x50A,
    rwID_BINWORLDMODULE = 0x50B,
    rwID_BINMESHPLUGIN = 0x50E,
    rwID_NATIVEDATAPLUGIN = 0x510,
};

// The world's own error codes (recorded with rwID_WORLDPLUGIN).
enum RpWorldErrorCode : RwInt32
{
#define RWECODE(name, message) name,
#include "rpworlderr.def"
#undef RWECODE
    rpWORLDERRORCOUNT
};

// Registers the world's modules and extensions; TRUE when every registration succeeded.
// A second call while the first one's registrations stand registers nothing and gives TRUE.
RwBool RpWorldPluginAttach(void);

// "NAME : message" of a world error code, in the world's own buffer (valid until the next call).
const RwChar *WorldDebugErrorText(RwInt32 code, ...);

#include "bamateri.h"
#include "bamatlst.h"
#include "bamesh.h"
#include "batristrip.h"
#include "bageomet.h"
#include "bapipew.h"
#include "baatomic.h"
#include "balight.h"
#include "baclump.h"
#include "baworld.h"
#include "baworldobj.h"
