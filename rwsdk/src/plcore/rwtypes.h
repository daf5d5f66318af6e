// Basic types of the Vellum engine: fixed-width integers, reals, booleans,
// the intrusive doubly linked list every module uses, and the plug-in ids of
// the core modules. Sizes of in-memory records come from sizeof; only the
// stream forms have fixed byte layouts.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t RwInt8;
typedef std::uint8_t RwUInt8;
typedef std::int16_t RwInt16;
typedef std::uint16_t RwUInt16;
typedef std::int32_t RwInt32;
typedef std::uint32_t RwUInt32;
typedef std::int64_t RwInt64;
typedef std::uint64_t RwUInt64;
typedef std::uintptr_t RwUIntPtr;
typedef float RwReal;
typedef RwInt32 RwBool;
typedef char RwChar;
typedef RwUInt16 RwImVertexIndex; // index of an immediate-mode vertex

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Quotes a text for the engine's messages.
#define RWSTRING(x) x

// The source file name that reports carry: the file's own name, not its path.
#if defined(__FILE_NAME__)
#define RWFILENAME __FILE_NAME__
#else
#define RWFILENAME __FILE__
#endif

// Plug-in ids: vendor in the bits above the low 8, object id in the low 8.
enum RwCorePluginID : RwUInt32
{
    rwID_NAOBJECT = 0x00,
    rwID_COREPLUGIN = 0x01,      // the id core errors are recorded with
    rwID_VECTORMODULE = 0x401,
    rwID_MATRIXMODULE = 0x402,
    rwID_FRAMEMODULE = 0x403,
    rwID_STREAMMODULE = 0x404,
    rwID_CAMERAMODULE = 0x405,
    rwID_IMAGEMODULE = 0x406,
    rwID_RASTERMODULE = 0x407,
    rwID_TEXTUREMODULE = 0x408,
    rwID_PIPEMODULE = 0x409,
    rwID_IMMEDIATEMODULE = 0x40A,
    rwID_RESOURCESMODULE = 0x40B,
    rwID_DEVICEMODULE = 0x40C,   // the device's raster extension
    rwID_COLORMODULE = 0x40D,
    rwID_ERRORMODULE = 0x40F,
};

// Intrusive circular doubly linked list. A list head is a link whose next and
// prev point at itself when empty; members embed an RwLLLink.
struct RwLLLink
{
    RwLLLink *next;
    RwLLLink *prev;
};

struct RwLinkList
{
    RwLLLink link;
};

// Empties the list.
inline void rwLinkListInitialize(RwLinkList *list)
{
    list->link.next = &list->link;
    list->link.prev = &list->link;
}

// True when the list holds no member.
inline bool rwLinkListEmpty(const RwLinkList *list) { return list->link.next == &list->link; }

// The first member's link, or the terminator when empty.
inline RwLLLink *rwLinkListGetFirstLLLink(RwLinkList *list) { return list->link.next; }

// The last member's link, or the terminator when empty.
inline RwLLLink *rwLinkListGetLastLLLink(RwLinkList *list) { return list->link.prev; }

// The link that ends a walk over the list (the head itself).
inline RwLLLink *rwLinkListGetTerminator(RwLinkList *list) { return &list->link; }

// Puts a link at the front of the list.
inline void rwLinkListAddLLLink(RwLinkList *list, RwLLLink *link)
{
    link->next = list->link.next;
    link->prev = &list->link;
    list->link.next->prev = link;
    list->link.next = link;
}

// Puts a link at the end of the list.
inline void rwLinkListAddLLLinkAtEnd(RwLinkList *list, RwLLLink *link)
{
    link->prev = list->link.prev;
    link->next = &list->link;
    list->link.prev->next = link;
    list->link.prev = link;
}

// Takes a link out of whatever list holds it; the link's own pointers are left as they were.
inline void rwLinkListRemoveLLLink(RwLLLink *link)
{
    link->prev->next = link->next;
    link->next->prev = link->prev;
}

// Sets a link to "in no list" (both pointers null).
inline void rwLLLinkInitialize(RwLLLink *link)
{
    link->next = nullptr;
    link->prev = nullptr;
}

// True when the link was put in a list (its prev is not null).
inline bool rwLLLinkAttached(const RwLLLink *link) { return link->prev != nullptr; }

inline RwLLLink *rwLLLinkGetNext(RwLLLink *link) { return link->next; }
inline RwLLLink *rwLLLinkGetPrevious(RwLLLink *link) { return link->prev; }

// The record that embeds a link: rwLLLinkGetData(link, RwFrame, inDirtyListLink).
#define rwLLLinkGetData(linkvar, type, entry) \
    (reinterpret_cast<type *>(reinterpret_cast<RwUInt8 *>(linkvar) - offsetof(type, entry)))

// Bytes from a record's start to one of its plug-in blocks, as a typed pointer.
#define RWPLUGINOFFSET(type, base, offset) \
    (reinterpret_cast<type *>(reinterpret_cast<RwUInt8 *>(base) + (offset)))
