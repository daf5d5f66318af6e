/* Textures and texture dictionaries.
 *
 * A texture names a raster for drawing: it owns the raster, carries the
 * filter and addressing modes the device samples it with, a name and a mask
 * name it is found by, and a reference count. A dictionary is a set of
 * textures found by name, the most recently added first; it holds no
 * reference of its own, and destroying it releases each texture once.
 *
 * The module keeps every dictionary, one current dictionary, and four
 * replaceable callbacks: find (an existing texture by name; by default the
 * current dictionary, or every dictionary when none is current), read (a new
 * texture from image files), mipmap generation and mipmap naming. Names are
 * compared folding only the letters a-z onto A-Z. */
#pragma once

#include "baframe.h"
#include "baraster.h"
#include "rwtypes.h"

struct RwImage;

/* Characters kept of a texture name or mask name, terminator included. */
#define rwTEXTUREBASENAMELENGTH 32

/* Filter modes (bits 0-7 of filterAddressing); 3 to 6 sample mip levels. */
enum RwTextureFilterMode : RwInt32
{
    rwFILTERNAFILTERMODE = 0,
    rwFILTERNEAREST = 1,
    rwFILTERLINEAR = 2,
    rwFILTERMIPNEAREST = 3,
    rwFILTERMIPLINEAR = 4,
    rwFILTERLINEARMIPNEAREST = 5,
    rwFILTERLINEARMIPLINEAR = 6,
};

/* Addressing modes (bits 8-11 along U, 12-15 along V). */
enum RwTextureAddressMode : RwInt32
{
    rwTEXTUREADDRESSNATEXTUREADDRESS = 0,
    rwTEXTUREADDRESSWRAP = 1,
    rwTEXTUREADDRESSMIRROR = 2,
    rwTEXTUREADDRESSCLAMP = 3,
    rwTEXTUREADDRESSBORDER = 4,
};

struct RwTexDictionary;

struct RwTexture
{
    RwRaster *raster;                      /* owned: destroyed with the texture; or null */
    RwTexDictionary *dict;                 /* the dictionary holding it, or null */
    RwLLLink dictLink;                     /* in dict->textures */
    RwChar name[rwTEXTUREBASENAMELENGTH];  /* at most 31 characters */
    RwChar mask[rwTEXTUREBASENAMELENGTH];  /* mask image name; empty when none */
    RwUInt32 filterAddressing;             /* filter 0-7, U 8-11, V 12-15, rest 0 */
    RwInt32 refCount;                      /* at least 1 while alive */
    /* plug-in data of the texture registry follows */
};

struct RwTexDictionary
{
    RwObject object;     /* type rwTEXDICTIONARYTYPE, the rest zero */
    RwLinkList textures; /* its textures through dictLink, the last added first */
    RwLLLink dictsLink;  /* in the module's list of dictionaries, the newest first */
    /* plug-in data of the dictionary registry follows */
};

/* Callbacks. Find takes no reference; read gives a texture with count 1. */
typedef RwTexture *(*RwTextureCallBackFind)(const RwChar *name);
typedef RwTexture *(*RwTextureCallBackRead)(const RwChar *name, const RwChar *maskName);
/* Fills the levels of a mip-mapped raster from an image (or from level 0); raster or null. */
typedef RwRaster *(*RwTextureCallBackMipmapGeneration)(RwRaster *raster, RwImage *image);
/* Edits the two 256-character buffers in place to name a mip level's files. */
typedef RwBool (*RwTextureCallBackMipmapName)(RwChar *name, RwChar *maskName, RwUInt8 mipLevel,
                                              RwInt32 format);
/* Visitors: continue while they return non-null. */
typedef RwTexture *(*RwTextureCallBack)(RwTexture *texture, void *data);
typedef RwTexDictionary *(*RwTexDictionaryCallBack)(RwTexDictionary *dict, void *data);

/* --- Textures --- */
/* A texture of the raster (type texture, camera texture or camera, or null), count 1,
 * filter nearest, wrapping along U and V; null when no entry can be had. */
RwTexture *RwTextureCreate(RwRaster *raster);
/* Releases one reference; at the last one the texture leaves its dictionary and is freed
 * with its raster. TRUE. Null does nothing. */
RwBool RwTextureDestroy(RwTexture *texture);
RwTexture *RwTextureAddRef(RwTexture *texture);
/* Null detaches the raster (not destroyed); otherwise the device attaches it. The texture,
 * or null when the device refuses. */
RwTexture *RwTextureSetRaster(RwTexture *texture, RwRaster *raster);
RwRaster *RwTextureGetRaster(const RwTexture *texture);
/* Copy at most 31 characters (E_RW_STRING_TRUNCATION beyond); the texture. */
RwTexture *RwTextureSetName(RwTexture *texture, const RwChar *name);
RwTexture *RwTextureSetMaskName(RwTexture *texture, const RwChar *maskName);
RwChar *RwTextureGetName(RwTexture *texture);
RwChar *RwTextureGetMaskName(RwTexture *texture);
RwTexDictionary *RwTextureGetDictionary(RwTexture *texture);
/* Filter mode and addressing; setters return the texture. */
RwTexture *RwTextureSetFilterMode(RwTexture *texture, RwInt32 filtering);
RwInt32 RwTextureGetFilterMode(const RwTexture *texture);
RwTexture *RwTextureSetAddressing(RwTexture *texture, RwInt32 addressing);
RwTexture *RwTextureSetAddressingU(RwTexture *texture, RwInt32 addressing);
RwTexture *RwTextureSetAddressingV(RwTexture *texture, RwInt32 addressing);
RwInt32 RwTextureGetAddressing(const RwTexture *texture); /* 0 when U and V differ */
RwInt32 RwTextureGetAddressingU(const RwTexture *texture);
RwInt32 RwTextureGetAddressingV(const RwTexture *texture);
/* An existing texture with one more reference, or a new one read and put in the current
 * dictionary; null (E_RW_READTEXMASK) when neither works. */
RwTexture *RwTextureRead(const RwChar *name, const RwChar *maskName);

/* --- Dictionaries --- */
/* An empty dictionary at the front of the module's list; null when no entry can be had. */
RwTexDictionary *RwTexDictionaryCreate(void);
/* Releases each texture once (and takes it out), then frees the dictionary; TRUE. */
RwBool RwTexDictionaryDestroy(RwTexDictionary *dict);
/* Moves the texture to the front of the dictionary; the texture. */
RwTexture *RwTexDictionaryAddTexture(RwTexDictionary *dict, RwTexture *texture);
/* Takes the texture out of its dictionary, if any; the texture. */
RwTexture *RwTexDictionaryRemoveTexture(RwTexture *texture);
/* The most recently added texture of that name (a-z folded), no reference added; or null. */
RwTexture *RwTexDictionaryFindNamedTexture(RwTexDictionary *dict, const RwChar *name);
/* Visit in list order (a callback may destroy its own texture / dictionary); stop at null. */
const RwTexDictionary *RwTexDictionaryForAllTextures(const RwTexDictionary *dict, RwTextureCallBack fpCallBack,
                                                     void *data);
RwBool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack fpCallBack, void *data);
RwTexDictionary *RwTexDictionarySetCurrent(RwTexDictionary *dict); /* the argument */
RwTexDictionary *RwTexDictionaryGetCurrent(void);

/* --- Module settings --- */
RwBool RwTextureSetFindCallBack(RwTextureCallBackFind fpCallBack); /* TRUE */
RwTextureCallBackFind RwTextureGetFindCallBack(void);
RwBool RwTextureSetReadCallBack(RwTextureCallBackRead fpCallBack); /* TRUE */
RwTextureCallBackRead RwTextureGetReadCallBack(void);
RwBool RwTextureSetMipmapping(RwBool enable); /* TRUE */
RwBool RwTextureGetMipmapping(void);
RwBool RwTextureSetAutoMipmapping(RwBool enable); /* TRUE */
RwBool RwTextureGetAutoMipmapping(void);
RwBool _rwTextureSetAutoMipMapState(RwBool enable); /* both settings; TRUE */
RwBool _rwTextureGetAutoMipMapState(void);
RwBool RwTextureSetMipmapGenerationCallBack(RwTextureCallBackMipmapGeneration callback); /* TRUE */
RwTextureCallBackMipmapGeneration RwTextureGetMipmapGenerationCallBack(void);
RwBool RwTextureSetMipmapNameCallBack(RwTextureCallBackMipmapName callback); /* TRUE */
RwTextureCallBackMipmapName RwTextureGetMipmapNameCallBack(void);
/* FALSE without a name callback, else its result. */
RwBool RwTextureGenerateMipmapName(RwChar *name, RwChar *maskName, RwUInt8 mipLevel, RwInt32 format);
/* TRUE when the generation callback gives the raster back. */
RwBool RwTextureRasterGenerateMipmaps(RwRaster *raster, RwImage *image);

/* --- Plug-ins (register before the engine starts) --- */
RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwTextureGetPluginOffset(RwUInt32 pluginID);
RwBool RwTextureValidatePlugins(const RwTexture *texture);
RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                      RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwTexDictionaryGetPluginOffset(RwUInt32 pluginID);
RwBool RwTexDictionaryValidatePlugins(const RwTexDictionary *dict);

/* --- String chunks (0x02 written; 0x02 and 16-bit 0x13 read) --- */
/* Longest string payload a reader accepts; longer ones are taken as corrupt data. */
#define rwSTRINGSTREAMMAXPAYLOAD 0x10000
/* Characters, terminator included, that a caller's buffer holds for _rwStringStreamFindAndRead. */
#define rwSTRINGSTREAMBUFFERSIZE 128
/* Payload bytes of the string's chunk: (length + 4) rounded down to 4; null counts as empty. */
RwUInt32 _rwStringStreamGetSize(const RwChar *string);
/* Writes the whole chunk (null as the empty string); the string, or null on a failed write. */
const RwChar *_rwStringStreamWrite(const RwChar *string, RwStream *stream);
/* Skips other chunks up to the next string chunk and reads it, always NUL-terminated. Into the
 * caller's buffer of rwSTRINGSTREAMBUFFERSIZE characters (longer strings cut), or, with a null
 * buffer, into a new one to free with _rwStringDestroy. Null on a stream failure, a refused
 * version (E_RW_BADVERSION), a payload beyond rwSTRINGSTREAMMAXPAYLOAD (E_RW_READ) or no
 * memory (E_RW_NOMEM). */
RwChar *_rwStringStreamFindAndRead(RwChar *buffer, RwStream *stream);
/* Frees a string that _rwStringStreamFindAndRead allocated; TRUE. */
RwBool _rwStringDestroy(RwChar *string);

/* --- Texture chunk (0x06) and texture dictionary chunk (0x16) --- */
/* The modes a texture chunk records, read without reading the texture. */
struct RwTextureChunkInfo
{
    RwInt32 filtering;   /* bits 0-7 of the stored word */
    RwInt32 addressingU; /* bits 8-11 */
    RwInt32 addressingV; /* bits 12-15, as stored */
};
/* Payload bytes of the texture's chunk (its own header excluded). */
RwUInt32 RwTextureStreamGetSize(const RwTexture *texture);
/* Writes the whole chunk, header included; the texture, or null on a failed write. */
const RwTexture *RwTextureStreamWrite(const RwTexture *texture, RwStream *stream);
/* Reads a chunk whose header the caller found, finding or reading the named texture (the
 * caller owns the reference returned); null when it cannot be had (its extension data then
 * skipped) or the data are bad. The mipmapping settings are the same afterwards. */
RwTexture *RwTextureStreamRead(RwStream *stream);
/* The stored modes, and the bytes of the struct chunk read (header included); null when the
 * struct is missing or short. */
RwTextureChunkInfo *_rwTextureChunkInfoRead(RwStream *stream, RwTextureChunkInfo *textureChunkInfo,
                                            RwInt32 *bytesRead);
/* Payload bytes of the dictionary's chunk; 0 when the device cannot size one of its textures. */
RwUInt32 RwTexDictionaryStreamGetSize(const RwTexDictionary *texDict);
/* Writes the whole chunk, textures in list order; the dictionary, or null (nothing written when
 * it cannot be sized). */
const RwTexDictionary *RwTexDictionaryStreamWrite(const RwTexDictionary *texDict, RwStream *stream);
/* Reads a chunk whose header the caller found into a new dictionary (not made current), its
 * textures listed in the reverse of the file's order; null with nothing left behind on failure. */
RwTexDictionary *RwTexDictionaryStreamRead(RwStream *stream);
/* Stream callbacks of a registered plug-in's data; the registry's result. */
RwInt32 RwTextureRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                      RwPluginDataChunkWriteCallBack writeCB,
                                      RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RwTextureSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
RwInt32 RwTexDictionaryRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                            RwPluginDataChunkWriteCallBack writeCB,
                                            RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RwTexDictionarySetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);

/* The two registries, for the texture and dictionary streams. */
extern RwPluginRegistry textureTKList;
extern RwPluginRegistry texDictTKList;

/* --- Module (0x408) --- */
/* Free-list shapes used at the next open (defaults 128 / 1 and 5 / 1). */
void TextureFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
void TexDictionaryFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwTextureClose(void *instance, RwInt32 offset, RwInt32 size);

/* The default read, mipmap generation and mipmap name callbacks that the module's
 * open installs; they belong to the default texture reading. */
RwTexture *_rwTextureDefaultRead(const RwChar *name, const RwChar *maskName);
RwRaster *_rwTextureRasterDefaultBuildMipmaps(RwRaster *raster, RwImage *image);
RwBool _rwTextureDefaultMipmapName(RwChar *name, RwChar *maskName, RwUInt8 mipLevel, RwInt32 format);
