/* Billboard crowds: animated people drawn as upright strips over an artist's
 * base model of the stands.
 *
 * The base is a textured atomic whose triangles pair into quads; its texture
 * coordinates are the grid the crowd is laid out on. Creation reorders the
 * base's triangles into quads (it stays changed; it remains the caller's) and
 * builds one static atomic of strips, one per grid row crossing a quad, each
 * showing a run of people from an atlas of numTexCols people by numTexRows
 * frames. Which frame a strip shows follows the current animation; the strips
 * are spread over 16 sets of 4 materials that run the animation out of step.
 * Layouts come from RpRandom, so the same base looks the same at every start.
 *
 * Attach after RpRandomPluginAttach and before RwEngineOpen; create once the
 * engine started and the base's frame is placed; destroy before the stop. */
#pragma once

#include "rpworld.h"
#include "rwcore.h"

/* The plug-in's id. */
#define rwID_CROWDPLUGIN 0x125

/* Steps an animation may hold. */
#define rpCROWDANIMATIONMAXSTEPS 16

/* A flip-book animation; the caller owns it (it may be static data). */
struct RpCrowdAnimation
{
    RwReal duration;                                  /* one cycle, caller's time unit; > 0 */
    RwUInt32 numSteps;                                /* steps used, 1..16 */
    RwUInt32 steps[rpCROWDANIMATIONMAXSTEPS][4];      /* per step, the atlas row of members 0..3 of a set */
};

/* What a crowd is made from; RpCrowdCreate copies it. */
struct RpCrowdParam
{
    RpAtomic *base;            /* read during creation only; null in the crowd's copy */
    RwUInt32 densityU;         /* people per unit of texture u along a row; > 0 */
    RwUInt32 densityV;         /* rows per unit of texture v; > 0 */
    RwV3d up;                  /* world direction of a billboard's height; unit length */
    RwReal height;             /* billboard height, world units; > 0 */
    RwUInt32 numTextures;      /* atlases; > 0 */
    RwUInt32 numTexCols;       /* people across an atlas; > 0 */
    RwUInt32 numTexRows;       /* frames down an atlas; > 0 */
    RwTexture **textures;      /* numTextures atlases, none null; u addressing must wrap */
    RwUInt32 numAnims;         /* animations; > 0 */
    RpCrowdAnimation **anims;  /* numAnims animations, none null */
};

/* The crowd's billboards (device data). */
struct RpCrowdStaticBB
{
    RpAtomic *atomic;              /* the billboard atomic, with its own frame; owned */
    RwTexture ***splitTextures;    /* per atlas its per-row textures; the split form only, else null */
    RpMaterial **materials;        /* 4 x numMaterialSets materials; owned */
    RwUInt32 numMaterialSets;      /* 16 */
};

/* A crowd: one block holding this record and, after it, the texture and animation pointers. */
struct RpCrowd
{
    RpCrowdParam param;        /* textures and anims point into this block's tail */
    RwUInt32 currTexture;      /* index of the current atlas */
    RwUInt32 currAnim;         /* index of the current animation */
    RwReal currAnimTime;       /* 0..duration of the current animation */
    RpCrowdStaticBB staticBB;  /* device data: the billboards */
    RwBBox worldBox;           /* device data: the billboards' world box, computed once */
    struct rpCrowdD3D8Draws *draws; /* device data: the index lists of the merged draws; null until drawn */
};

/* --- Plug-in --- */
/* Registers the engine plug-in; false when the registration is refused. */
RwBool RpCrowdPluginAttach(void);

/* --- Crowds --- */
/* A crowd over param->base (which gets conditioned into quads); null, with nothing left made and
 * the base unchanged, for bad parameters or bases and when memory or the device fails. */
RpCrowd *RpCrowdCreate(const RpCrowdParam *param);
/* Frees the billboards, gives back the texture references and frees the block; TRUE. */
RwBool RpCrowdDestroy(RpCrowd *crowd);
/* The crowd's copy of its parameters (base null); null for a null crowd. */
const RpCrowdParam *RpCrowdGetParam(const RpCrowd *crowd);
/* Draws the crowd in the current camera; the crowd, or null. */
RpCrowd *RpCrowdRender(RpCrowd *crowd);

/* --- Animation --- */
/* Advances the current animation by time (>= 0), wrapping within 0..duration; the crowd. */
RpCrowd *RpCrowdAddAnimTime(RpCrowd *crowd, RwReal time);
/* Selects an atlas; an index out of range is reported and changes nothing. The crowd or null. */
RpCrowd *RpCrowdSetCurrentTexture(RpCrowd *crowd, RwUInt32 index);
RwUInt32 RpCrowdGetCurrentTexture(const RpCrowd *crowd);
/* Selects an animation keeping the time; an index out of range is reported and changes nothing. */
RpCrowd *RpCrowdSetCurrentAnim(RpCrowd *crowd, RwUInt32 index);
RwUInt32 RpCrowdGetCurrentAnim(const RpCrowd *crowd);
/* Sets the time within the current animation (0..duration, else reported and unchanged). */
RpCrowd *RpCrowdSetCurrentAnimTime(RpCrowd *crowd, RwReal time);
RwReal RpCrowdGetCurrentAnimTime(const RpCrowd *crowd);
