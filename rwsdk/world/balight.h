// Lights: directional, ambient, point, spot and soft-edged spot lights with a
// colour, a range (radius) and a cone, placed by the frame they sit on.
//
// The type byte is the object's sub-type, kept as given; a light is local
// (placed in space, tied to the sectors it reaches) when the byte is 0x80 or
// more, global otherwise. The cone is held as minus the cosine of its angle,
// the form the device code uses directly. Lights come from the light module's
// free list, sized for the plug-in data registered before the engine opened.
// The chunk (type 0x12) is a 24-byte struct and the extension chunk.
#pragma once

#include "rwcore.h"

// Light types (the object's sub-type).
enum RpLightType : RwUInt8
{
    rpNALIGHTTYPE = 0,
    rpLIGHTTYPEDIRECTIONAL = 1,
    rpLIGHTTYPEAMBIENT = 2,
    rpLIGHTTYPEPOINT = 0x80,
    rpLIGHTTYPESPOT = 0x81,
    rpLIGHTTYPESOFTSPOT = 0x82,
};

// Bit of the type byte that makes a light local.
#define rpLIGHTLOCALBIT 0x80

// Light flags (the object's flags byte).
enum RpLightFlag : RwUInt8
{
    rpLIGHTFLAGATOMICS = 0x01,    // lights atomics
    rpLIGHTFLAGWORLD = 0x02,      // lights world sectors
};

// Private flags: the red, green and blue channels are exactly equal.
#define rpLIGHTPRIVATEGREY 0x01

struct RpLight
{
    RwObjectHasFrame object;   // type rwLIGHTTYPE, sub-type the light type, flags RpLightFlag
    RwReal radius;             // range of a local light in world units, never negative
    RwRGBAReal color;
    RwReal minusCosAngle;      // -cos(cone angle); 1.0 (a cone of pi) at creation
    RwLinkList sectorTies;     // the light's ties to world sectors, owned by the world
    RwLLLink inWorldLink;      // in its world's local or global light list; unlinked (null) when in none
    RwUInt16 lightFrame;       // the lighting pass that last applied it
    // plug-in data of the light registry follows
};

// The light struct chunk as read, field by field (24 bytes in the stream).
struct RpLightChunkInfo
{
    RwReal radius;
    RwReal red;
    RwReal green;
    RwReal blue;                // alpha is not stored
    RwReal minusCosAngle;
    RwUInt16 flags;             // only the low byte is kept
    RwUInt16 type;              // only the low byte is kept
};
static_assert(sizeof(RpLightChunkInfo) == 24, "the light struct chunk is 24 bytes");

// Bytes of the light struct chunk's payload.
#define rpLIGHTSTRUCTSIZE 24

typedef RpLight *(*RpLightCallBack)(RpLight *light, void *data);

// True when a light of this type is local (placed in space).
inline RwBool rpLightTypeIsLocal(RwInt32 type) { return (type & rpLIGHTLOCALBIT) != 0; }

// --- Objects ---
// A white light of any type byte: radius 0, cone pi, flags 3, no frame; null when no entry can be had.
RpLight *RpLightCreate(RwInt32 type);
// Runs the plug-in destructors, leaves its frame and frees it; TRUE.
RwBool RpLightDestroy(RpLight *light);

// --- Properties (setters give the light, or null when refused) ---
RwReal RpLightGetRadius(const RpLight *light);
// Marks the light's frame, if it has one, so what depends on the range is redone at the next sync.
RpLight *RpLightSetRadius(RpLight *light, RwReal radius);
const RwRGBAReal *RpLightGetColor(const RpLight *light);
// Copies the four channels and recomputes the grey flag.
RpLight *RpLightSetColor(RpLight *light, const RwRGBAReal *color);
// The cone angle in radians: 0 to pi.
RwReal RpLightGetConeAngle(const RpLight *light);
// Angles from 0 to pi/2; any other is reported and refused (null) with the light unchanged.
RpLight *RpLightSetConeAngle(RpLight *light, RwReal angle);
RpLight *RpLightSetFrame(RpLight *light, RwFrame *frame);
RwFrame *RpLightGetFrame(const RpLight *light);
RwInt32 RpLightGetType(const RpLight *light);
// Keeps the low 8 bits.
RpLight *RpLightSetFlags(RpLight *light, RwUInt32 flags);
RwUInt32 RpLightGetFlags(const RpLight *light);

// --- Plug-ins (registration before the engine opens) ---
// The data's offset in every light, negative on failure.
RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpLightRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpLightSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
// The offset, -1 when the id is not registered.
RwInt32 RpLightGetPluginOffset(RwUInt32 pluginID);
// TRUE when the guard words around the light's plug-in data are intact.
RwBool RpLightValidatePlugins(const RpLight *light);

// --- Streams ---
// Payload bytes of the light chunk (its own header excluded).
RwUInt32 RpLightStreamGetSize(const RpLight *light);
// Writes the whole chunk; the light, or null at the first failed write.
const RpLight *RpLightStreamWrite(const RpLight *light, RwStream *stream);
// Reads a light chunk whose header the caller has consumed; the new light, or null.
RpLight *RpLightStreamRead(RwStream *stream);
// Reads only the struct chunk, leaving the stream after it; *bytesRead gets its size with
// its header. Null on failure.
RpLightChunkInfo *_rpLightChunkInfoRead(RwStream *stream, RpLightChunkInfo *lightChunkInfo, RwInt32 *bytesRead);

// --- Inside the world plug-in ---
// Entries per block and blocks made in advance for the free list at the next module open.
void _rpLightSetFreeListParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
// The light registry (its objects' full size is sizeOfStruct).
extern RwPluginRegistry lightTKList;
