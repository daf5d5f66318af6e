// Material lists: the growable array of material references that geometries
// and worlds embed; triangles name their material by index into it, so
// entries never move while the owner lives.
//
// Each entry holds one reference on its material (the same material may fill
// several entries). The list grows by 20 entries at a time and never shrinks.
// Its chunk (type 0x08) writes each distinct material once and names repeats
// by the index of the nearest earlier entry holding the same material.
#pragma once

#include "rwcore.h"

struct RpMaterial;

struct RpMaterialList
{
    RpMaterial **materials;   // engine allocation, or null
    RwInt32 numMaterials;     // entries in use
    RwInt32 space;            // entries allocated
};

// Entries added when an append finds the list full.
#define rpMATERIALLISTGROWTH 20

// Empties the list's fields (no array); the list.
RpMaterialList *_rpMaterialListInitialize(RpMaterialList *matList);
// Releases every entry's reference, frees the array and empties the list; the list.
RpMaterialList *_rpMaterialListDeinitialize(RpMaterialList *matList);
// An uninitialised array of count material pointers, or null.
RpMaterial **_rpMaterialListAlloc(RwUInt32 count);
// Makes room for size entries (count unchanged); the list, or null with it unchanged.
RpMaterialList *_rpMaterialListSetSize(RpMaterialList *matList, RwInt32 size);
// Adds an entry holding a new reference; its index, or -1 with the list unchanged.
RwInt32 _rpMaterialListAppendMaterial(RpMaterialList *matList, RpMaterial *material);
// The highest index holding the material, or -1.
RwInt32 _rpMaterialListFindMaterialIndex(const RpMaterialList *matList, const RpMaterial *material);
// The entry's material (no reference added), or null for an index outside the list.
RpMaterial *_rpMaterialListGetMaterial(const RpMaterialList *matList, RwInt32 matIndex);
// Makes matListOut a copy holding its own references; matListOut, or null with it empty.
RpMaterialList *_rpMaterialListCopy(RpMaterialList *matListOut, const RpMaterialList *matListIn);

// Payload bytes of the list chunk (its own header excluded).
RwUInt32 _rpMaterialListStreamGetSize(const RpMaterialList *matList);
// Writes the whole list chunk; the list, or null on a failed write.
const RpMaterialList *_rpMaterialListStreamWrite(const RpMaterialList *matList, RwStream *stream);
// Reads a list chunk whose header the caller has consumed into matList (initialised here);
// the list, or null with it empty and every reference released.
RpMaterialList *_rpMaterialListStreamRead(RwStream *stream, RpMaterialList *matList);
