// Plug-in registries: per-object-type extension of engine records.
//
// Each extensible object type owns one static RwPluginRegistry. A plug-in
// registers a block of data on it and gets the block's offset inside every
// object of the type; the registry runs the plug-in's constructor, destructor
// and copy callbacks as objects are made, destroyed and copied. Each block is
// bracketed by guard words 0x12345678. This is a 64-bit engine, so each
// plug-in's data starts on an 8-byte boundary and is padded to a multiple of
// 8: the opening guard sits in the 4 bytes just before the data, the closing
// guard right after the padded data. Registration is allowed only while no
// engine instance is open.
#pragma once

#include "rwtypes.h"

struct RwStream;
struct RwPluginRegistry;

// Constructor: the object, or null on failure. Destructor: result ignored.
typedef void *(*RwPluginObjectConstructor)(void *object, RwInt32 offsetInObject, RwInt32 sizeInObject);
typedef void *(*RwPluginObjectDestructor)(void *object, RwInt32 offsetInObject, RwInt32 sizeInObject);
// Copy: result ignored.
typedef void *(*RwPluginObjectCopy)(void *dstObject, const void *srcObject, RwInt32 offsetInObject,
                                    RwInt32 sizeInObject);
// Stream callbacks (see the extension-chunk functions below).
typedef RwStream *(*RwPluginDataChunkReadCallBack)(RwStream *stream, RwInt32 binaryLength, void *object,
                                                  RwInt32 offsetInObject, RwInt32 sizeInObject);
typedef RwStream *(*RwPluginDataChunkWriteCallBack)(RwStream *stream, RwInt32 binaryLength,
                                                   const void *object, RwInt32 offsetInObject,
                                                   RwInt32 sizeInObject);
typedef RwInt32 (*RwPluginDataChunkGetSizeCallBack)(const void *object, RwInt32 offsetInObject,
                                                    RwInt32 sizeInObject);
typedef RwBool (*RwPluginDataChunkAlwaysCallBack)(void *object, RwInt32 offsetInObject, RwInt32 sizeInObject);
typedef RwBool (*RwPluginDataChunkRightsCallBack)(void *object, RwInt32 offsetInObject, RwInt32 sizeInObject,
                                                  RwUInt32 extraData);

// One registration.
struct RwPluginRegEntry
{
    RwInt32 offset;       // where the plug-in's data starts inside an object
    RwInt32 size;         // bytes asked for
    RwUInt32 pluginID;
    RwPluginDataChunkReadCallBack readCB;
    RwPluginDataChunkWriteCallBack writeCB;
    RwPluginDataChunkGetSizeCallBack getSizeCB;
    RwPluginDataChunkAlwaysCallBack alwaysCB;
    RwPluginDataChunkRightsCallBack rightsCB;
    RwPluginObjectConstructor constructCB;
    RwPluginObjectDestructor destructCB;
    RwPluginObjectCopy copyCB;
    RwPluginRegEntry *nextRegEntry;
    RwPluginRegEntry *prevRegEntry;
    RwPluginRegistry *parentRegistry;
};

// One per object type; static, owned by the type's module.
struct RwPluginRegistry
{
    RwInt32 sizeOfStruct;     // base size plus every plug-in block
    RwInt32 origSizeOfStruct; // the type's own size (sizeof)
    RwInt32 maxSizeOfStruct;  // 0: no limit
    RwInt32 staticAlloc;      // set by _rwPluginRegistrySetStaticPluginsSize
    RwPluginRegEntry *firstRegEntry;
    RwPluginRegEntry *lastRegEntry;
};

// The guard word around every plug-in block.
#define rwPLUGINGUARDWORD 0x12345678u

// A registry for a type whose own size is baseSize: { baseSize, baseSize, 0, 0, nullptr, nullptr }.
#define rwPLUGINREGISTRYINIT(baseSize) \
    { static_cast<RwInt32>(baseSize), static_cast<RwInt32>(baseSize), 0, 0, nullptr, nullptr }

// --- Module ---
// Creates the entry free list; false on failure.
RwBool _rwPluginRegistryOpen(void);
// Empties every registry and releases the entries; true.
RwBool _rwPluginRegistryClose(void);
// Sets entries per block and blocks to preallocate for the entry free list (before the open).
void PluginRegistryFreeListParamsSet(RwInt32 entriesPerBlock, RwInt32 blocksToPreallocate);

// --- Registration ---
// The plug-in's offset, the existing offset for a known id (E_RW_PLUGININIT), or -1.
RwInt32 _rwPluginRegistryAddPlugin(RwPluginRegistry *reg, RwInt32 size, RwUInt32 pluginID,
                                   RwPluginObjectConstructor constructCB,
                                   RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
// The entry of a registered id, or null.
RwPluginRegEntry *_rwPluginRegistryFindEntry(const RwPluginRegistry *reg, RwUInt32 pluginID);
// The offset of a registered id, or -1.
RwInt32 _rwPluginRegistryGetPluginOffset(const RwPluginRegistry *reg, RwUInt32 pluginID);
// Reserves size bytes of plug-in room for objects built in caller memory; false after any registration.
RwBool _rwPluginRegistrySetStaticPluginsSize(RwPluginRegistry *reg, RwInt32 size);

// --- Objects ---
// Places the guards and runs the constructors; null (constructors undone) when one fails.
const RwPluginRegistry *_rwPluginRegistryInitObject(const RwPluginRegistry *reg, void *object);
// Runs the destructors, last first; the registry.
const RwPluginRegistry *_rwPluginRegistryDeInitObject(const RwPluginRegistry *reg, void *object);
// Runs the copy callbacks in order; the registry.
const RwPluginRegistry *_rwPluginRegistryCopyObject(const RwPluginRegistry *reg, void *dstObject,
                                                    const void *srcObject);
// True when every guard word of the object is intact.
RwBool _rwPluginRegistryValidateObject(const RwPluginRegistry *reg, const void *object);

// --- Extension chunk of streamed objects (built with the streams) ---
RwInt32 _rwPluginRegistryAddPluginStream(RwPluginRegistry *reg, RwUInt32 pluginID,
                                         RwPluginDataChunkReadCallBack readCB,
                                         RwPluginDataChunkWriteCallBack writeCB,
                                         RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 _rwPluginRegistryAddPlgnStrmlwysCB(RwPluginRegistry *reg, RwUInt32 pluginID,
                                           RwPluginDataChunkAlwaysCallBack alwaysCB);
RwInt32 _rwPluginRegistryAddPlgnStrmRightsCB(RwPluginRegistry *reg, RwUInt32 pluginID,
                                             RwPluginDataChunkRightsCallBack rightsCB);
RwInt32 _rwPluginRegistryGetSize(const RwPluginRegistry *reg, const void *object);
const RwPluginRegistry *_rwPluginRegistryWriteDataChunks(const RwPluginRegistry *reg, RwStream *stream,
                                                         const void *object);
const RwPluginRegistry *_rwPluginRegistryReadDataChunks(const RwPluginRegistry *reg, RwStream *stream,
                                                        void *object);
const RwPluginRegistry *_rwPluginRegistrySkipDataChunks(const RwPluginRegistry *reg, RwStream *stream);
const RwPluginRegistry *_rwPluginRegistryInvokeRights(const RwPluginRegistry *reg, RwUInt32 id, void *obj,
                                                      RwUInt32 extraData);
