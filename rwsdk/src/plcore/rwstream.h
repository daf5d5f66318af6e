// Streams and the chunk format of the Vellum engine.
//
// RwStream is the one way the engine reads and writes binary data: every
// reader and writer works on a stream, never on a file. A stream is backed by
// a file handle the caller opened, a file it opens by name, a block of memory
// or the caller's callbacks; it only moves forward (read and skip in read
// mode, write in write and append mode). File access goes through the file
// table (rwosintf.h), so a program that reroutes the table reroutes every
// file-backed stream.
//
// Every engine file is a tree of chunks: a 12-byte header (type, payload
// length, stamp of format version and build; little-endian 32-bit words)
// followed by the payload, raw data or further chunks. Readers accept the
// versions rwLIBRARYBASEVERSION to rwLIBRARYCURRENTVERSION; writers stamp the
// current version with build rwLIBRARYBUILDNUM. Typed reads and writes move
// arrays of 16-bit and 32-bit integers and reals, little-endian on the stream.
#pragma once

#include "rwtypes.h"

// --- Stream records ---

// What backs a stream.
enum RwStreamType : RwInt32
{
    rwNASTREAM = 0,        // not a usable type
    rwSTREAMFILE = 1,      // a file handle the caller opened (pData is the handle)
    rwSTREAMFILENAME = 2,  // a file the stream opens by name (pData is the name)
    rwSTREAMMEMORY = 3,    // a block of memory (pData is an RwMemory)
    rwSTREAMCUSTOM = 4,    // the caller's callbacks (pData is an RwStreamCustom)
};

// Which way a stream moves data.
enum RwStreamAccessType : RwInt32
{
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD = 1,
    rwSTREAMWRITE = 2,
    rwSTREAMAPPEND = 3,
};

// A block of memory: what a memory stream reads from or appends to, and what
// closing a writing memory stream hands back (the block, from RwMalloc, then
// belongs to the caller, who frees it with RwFree).
struct RwMemory
{
    RwUInt8 *start;
    RwUInt32 length;  // bytes
};

// Custom stream callbacks; each gets the user data first.
typedef void (*rwCustomStreamFnClose)(void *data);
// Bytes read (the stream gives this to its caller unchanged).
typedef RwUInt32 (*rwCustomStreamFnRead)(void *data, void *buffer, RwUInt32 length);
// Non-zero on success.
typedef RwBool (*rwCustomStreamFnWrite)(void *data, const void *buffer, RwUInt32 length);
// Non-zero on success.
typedef RwBool (*rwCustomStreamFnSkip)(void *data, RwUInt32 offset);

// The callbacks record a custom stream is opened with (and keeps a copy of).
struct RwStreamCustom
{
    rwCustomStreamFnClose sfnclose;  // may be null
    rwCustomStreamFnRead sfnread;
    rwCustomStreamFnWrite sfnwrite;
    rwCustomStreamFnSkip sfnskip;
    void *data;                      // user data
};

// Backing state of a memory stream.
struct RwStreamMemory
{
    RwUInt32 position;  // offset of the next byte to read or write; never above nSize
    RwUInt32 nSize;     // read: readable bytes; write and append: allocated length of memBlock
    RwUInt8 *memBlock;
};

// Backing state of a file-handle or file-name stream.
struct RwStreamFile
{
    void *fpFile;  // handle of the file table
};

union RwStreamUnion
{
    RwStreamMemory memory;
    RwStreamFile file;
    RwStreamCustom custom;
};

// A stream (from the stream module's free list).
struct RwStream
{
    RwStreamType type;
    RwStreamAccessType accessType;
    RwUInt32 position;   // bytes read, skipped or written through the stream since it opened
                         // (modulo 2^32); lets a reader measure what a callback consumed
    RwStreamUnion Type;  // backing state, by type
    RwBool rwOwned;      // TRUE when the record came from the free list
};

// --- Streams ---
// Opens a stream over pData (see RwStreamType); null on failure (error recorded).
RwStream *RwStreamOpen(RwStreamType type, RwStreamAccessType accessType, const void *pData);
// Closes the stream; a writing memory stream hands its block and written length to pData
// (an RwMemory, may be null). FALSE when a file close fails or the type is unknown.
RwBool RwStreamClose(RwStream *stream, void *pData);
// Reads up to length bytes; gives the count read (short at the end, E_RW_ENDOFSTREAM recorded).
RwUInt32 RwStreamRead(RwStream *stream, void *buffer, RwUInt32 length);
// Writes length bytes; the stream, or null on failure.
RwStream *RwStreamWrite(RwStream *stream, const void *buffer, RwUInt32 length);
// Skips offset bytes forward; the stream, or null (past the end: E_RW_ENDOFSTREAM).
RwStream *RwStreamSkip(RwStream *stream, RwUInt32 offset);
// For readers that can take a memory stream's bytes where they lie: when the stream reads
// from memory and still holds length bytes, gives them and moves past them as a read of
// length bytes would; otherwise null with the stream untouched (the caller reads as usual).
const RwUInt8 *_rwStreamReadInPlace(RwStream *stream, RwUInt32 length);
// Fills a caller's record as RwStreamOpen does; the stream, or null.
RwStream *_rwStreamInitialize(RwStream *stream, RwBool rwOwned, RwStreamType type,
                              RwStreamAccessType accessType, const void *pData);
// Entries per block and blocks to preallocate of the stream free list (before the module opens).
void StreamFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);

// --- Chunk format ---

// Versions readers accept, and the build every writer stamps.
#define rwLIBRARYBASEVERSION 0x31000
#ifndef rwLIBRARYCURRENTVERSION
#define rwLIBRARYCURRENTVERSION 0x35000
#endif
#define rwLIBRARYBUILDNUM 0xFFFF
// Bytes of a chunk header on the stream.
#define rwCHUNKHEADERSIZE 12

// Chunk types of the engine's files.
enum RwCoreChunkType : RwUInt32
{
    rwID_STRUCT = 0x01,          // an object's fixed-size data record
    rwID_STRING = 0x02,
    rwID_EXTENSION = 0x03,       // plug-in data: sub-chunks typed by plug-in id
    rwID_CAMERA = 0x05,
    rwID_TEXTURE = 0x06,
    rwID_MATERIAL = 0x07,
    rwID_MATLIST = 0x08,
    rwID_ATOMICSECT = 0x09,
    rwID_PLANESECT = 0x0A,
    rwID_WORLD = 0x0B,
    rwID_SPLINE = 0x0C,
    rwID_MATRIX = 0x0D,
    rwID_FRAMELIST = 0x0E,
    rwID_GEOMETRY = 0x0F,
    rwID_CLUMP = 0x10,
    rwID_LIGHT = 0x12,
    rwID_ATOMIC = 0x14,
    rwID_TEXTURENATIVE = 0x15,
    rwID_TEXDICTIONARY = 0x16,
    rwID_IMAGE = 0x18,
    rwID_GEOMETRYLIST = 0x1A,
    rwID_ANIMANIMATION = 0x1B,
    rwID_RIGHTTORENDER = 0x1F,   // right-to-render data, also the id of its plug-in sub-chunk
    rwID_PRTSYSTEMDATA = 0x25,   // particle system data
};

// What RwStreamReadChunkHeaderInfo gives.
struct RwChunkHeaderInfo
{
    RwUInt32 type;
    RwUInt32 length;    // payload bytes after the header
    RwUInt32 version;   // decoded from the stamp
    RwUInt32 buildNum;  // decoded from the stamp
    RwBool isComplex;   // the type holds further chunks
};

// Reads a header; any output may be null. FALSE (E_RW_READ) when 12 bytes are not there.
RwBool _rwStreamReadChunkHeader(RwStream *stream, RwUInt32 *type, RwUInt32 *length, RwUInt32 *version,
                                RwUInt32 *buildNum);
// Writes a header with the given stamp; the stream, or null.
RwStream *_rwStreamWriteVersionedChunkHeader(RwStream *stream, RwUInt32 type, RwUInt32 length,
                                             RwUInt32 version, RwUInt32 buildNum);
// Writes a header stamped with the current version and build; the stream, or null.
#define RwStreamWriteChunkHeader(stream, type, length) \
    _rwStreamWriteVersionedChunkHeader((stream), (type), (length), rwLIBRARYCURRENTVERSION, rwLIBRARYBUILDNUM)
// Skips sibling chunks up to one of the type and leaves the stream at its payload. FALSE when
// none is found or its version is refused (E_RW_BADVERSION; 0x31000-0x33000 is accepted but
// recorded too).
RwBool RwStreamFindChunk(RwStream *stream, RwUInt32 type, RwUInt32 *lengthOut, RwUInt32 *versionOut);
// Reads a header into the record; the stream, or null.
RwStream *RwStreamReadChunkHeaderInfo(RwStream *stream, RwChunkHeaderInfo *chunkHeaderInfo);

// --- Typed data (numBytes is the array's size in bytes) ---
// Write the array little-endian; the stream, or null when a write fails.
RwStream *RwStreamWriteReal(RwStream *stream, const RwReal *reals, RwUInt32 numBytes);
RwStream *RwStreamWriteInt32(RwStream *stream, const RwInt32 *ints, RwUInt32 numBytes);
RwStream *RwStreamWriteInt16(RwStream *stream, const RwInt16 *ints, RwUInt32 numBytes);
// Fill the array; the stream, or null unless every byte was read (nothing read: E_RW_READ).
RwStream *RwStreamReadReal(RwStream *stream, RwReal *reals, RwUInt32 numBytes);
RwStream *RwStreamReadInt32(RwStream *stream, RwInt32 *ints, RwUInt32 numBytes);
RwStream *RwStreamReadInt16(RwStream *stream, RwInt16 *ints, RwUInt32 numBytes);

// Convert 4-byte or 2-byte units in place between machine and stream order; give mem.
void *RwMemLittleEndian32(void *mem, RwUInt32 size);
void *RwMemLittleEndian16(void *mem, RwUInt32 size);
void *RwMemNative32(void *mem, RwUInt32 size);
void *RwMemNative16(void *mem, RwUInt32 size);
