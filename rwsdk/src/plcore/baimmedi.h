/* Immediate-mode render states: the engine's drawing switches (texture
 * raster, addressing, filtering, blending, z test and write, fog, culling,
 * stencil) and the two entry points that pass them to the open device,
 * together with the screen-space vertex that the device's 2D drawing takes.
 *
 * States are numbered 1-28; values are passed in the pointer-sized argument
 * (a raster pointer, a mode number, a packed colour), except fog density,
 * which is passed as a pointer to its float. Reading a state writes a raster
 * pointer for the texture raster, a float for fog density and a 32-bit
 * integer for every other state. */
#pragma once

#include "rwtypes.h"

/* The render states. */
enum RwRenderState : RwInt32
{
    rwRENDERSTATENARENDERSTATE = 0,
    rwRENDERSTATETEXTURERASTER = 1,      /* top-level raster or null */
    rwRENDERSTATETEXTUREADDRESS = 2,     /* RwTextureAddressMode for U and V */
    rwRENDERSTATETEXTUREADDRESSU = 3,
    rwRENDERSTATETEXTUREADDRESSV = 4,
    rwRENDERSTATETEXTUREPERSPECTIVE = 5, /* always on: setting 0 fails */
    rwRENDERSTATEZTESTENABLE = 6,
    rwRENDERSTATESHADEMODE = 7,          /* RwShadeMode */
    rwRENDERSTATEZWRITEENABLE = 8,
    rwRENDERSTATETEXTUREFILTER = 9,      /* RwTextureFilterMode */
    rwRENDERSTATESRCBLEND = 10,          /* RwBlendFunction */
    rwRENDERSTATEDESTBLEND = 11,         /* RwBlendFunction */
    rwRENDERSTATEVERTEXALPHAENABLE = 12,
    rwRENDERSTATEBORDERCOLOR = 13,       /* packed colour, alpha in the top byte */
    rwRENDERSTATEFOGENABLE = 14,
    rwRENDERSTATEFOGCOLOR = 15,          /* packed colour */
    rwRENDERSTATEFOGTYPE = 16,           /* RwFogType */
    rwRENDERSTATEFOGDENSITY = 17,        /* set: pointer to a float; get: the float */
    rwRENDERSTATEFOGTABLE = 18,          /* not served */
    rwRENDERSTATEALPHAPRIMITIVEBUFFER = 19, /* not served */
    rwRENDERSTATECULLMODE = 20,          /* RwCullMode */
    rwRENDERSTATESTENCILENABLE = 21,
    rwRENDERSTATESTENCILFAIL = 22,       /* RwStencilOperation */
    rwRENDERSTATESTENCILZFAIL = 23,
    rwRENDERSTATESTENCILPASS = 24,
    rwRENDERSTATESTENCILFUNCTION = 25,   /* RwStencilFunction */
    rwRENDERSTATESTENCILFUNCTIONREF = 26,
    rwRENDERSTATESTENCILFUNCTIONMASK = 27,
    rwRENDERSTATESTENCILFUNCTIONWRITEMASK = 28,
};

/* Shade modes. */
enum RwShadeMode : RwInt32
{
    rwSHADEMODENASHADEMODE = 0,
    rwSHADEMODEFLAT = 1,
    rwSHADEMODEGOURAUD = 2,
};

/* Blend functions (the device's own numbers). */
enum RwBlendFunction : RwInt32
{
    rwBLENDNABLEND = 0,
    rwBLENDZERO = 1,
    rwBLENDONE = 2,
    rwBLENDSRCCOLOR = 3,
    rwBLENDINVSRCCOLOR = 4,
    rwBLENDSRCALPHA = 5,
    rwBLENDINVSRCALPHA = 6,
    rwBLENDDESTALPHA = 7,
    rwBLENDINVDESTALPHA = 8,
    rwBLENDDESTCOLOR = 9,
    rwBLENDINVDESTCOLOR = 10,
    rwBLENDSRCALPHASAT = 11,
};

/* Fog types. */
enum RwFogType : RwInt32
{
    rwFOGTYPENAFOGTYPE = 0,
    rwFOGTYPELINEAR = 1,
    rwFOGTYPEEXPONENTIAL = 2,
    rwFOGTYPEEXPONENTIAL2 = 3,
};

/* Cull modes. */
enum RwCullMode : RwInt32
{
    rwCULLMODENACULLMODE = 0,
    rwCULLMODECULLNONE = 1,
    rwCULLMODECULLBACK = 2,  /* clockwise triangles are dropped */
    rwCULLMODECULLFRONT = 3,
};

/* Stencil operations and comparison functions (the device's own numbers). */
enum RwStencilOperation : RwInt32
{
    rwSTENCILOPERATIONNASTENCILOPERATION = 0,
    rwSTENCILOPERATIONKEEP = 1,
    rwSTENCILOPERATIONZERO = 2,
    rwSTENCILOPERATIONREPLACE = 3,
    rwSTENCILOPERATIONINCRSAT = 4,
    rwSTENCILOPERATIONDECRSAT = 5,
    rwSTENCILOPERATIONINVERT = 6,
    rwSTENCILOPERATIONINCR = 7,
    rwSTENCILOPERATIONDECR = 8,
};
enum RwStencilFunction : RwInt32
{
    rwSTENCILFUNCTIONNASTENCILFUNCTION = 0,
    rwSTENCILFUNCTIONNEVER = 1,
    rwSTENCILFUNCTIONLESS = 2,
    rwSTENCILFUNCTIONEQUAL = 3,
    rwSTENCILFUNCTIONLESSEQUAL = 4,
    rwSTENCILFUNCTIONGREATER = 5,
    rwSTENCILFUNCTIONNOTEQUAL = 6,
    rwSTENCILFUNCTIONGREATEREQUAL = 7,
    rwSTENCILFUNCTIONALWAYS = 8,
};

/* A screen-space vertex of 2D drawing, laid out as the device's transformed, lit,
 * single-textured vertex so that it is copied to the device unchanged. */
struct RwIm2DVertex
{
    RwReal x;          /* pixels from the camera raster's left edge */
    RwReal y;          /* pixels from its top edge */
    RwReal z;          /* screen depth, between the near and far screen z */
    RwReal rhw;        /* reciprocal of the homogeneous w */
    RwUInt32 emissiveColor; /* alpha << 24 | red << 16 | green << 8 | blue */
    RwReal u;
    RwReal v;
};

/* --- Render states --- */
/* Sets a state on the open device; FALSE (E_RW_NOCAMERA) outside a camera update, or
 * when the device does not serve the state or value. */
RwBool RwRenderStateSet(RwRenderState state, void *value);
/* Reads a state's current value from the open device; FALSE when it does not serve it. */
RwBool RwRenderStateGet(RwRenderState state, void *value);
