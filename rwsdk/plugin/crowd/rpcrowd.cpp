/* The crowd plug-in: registration, the crowd block with its parameter copy and
 * texture references, creation with its checks, the animation state and
 * destruction.
 *
 * Every check that, failed, would later divide by zero, follow null, read past
 * an animation's 16 steps or loop forever refuses the creation after its
 * report; the base is changed only once everything about it was checked. */
#include "crowdpriv.h"

#include <cmath>
#include <cstring>

#include "rprandom.h"

// An offset of -1 marks the plug-in as not registered, which the pipeline accessors test before
// touching engine memory.
rpCrowdModule _rpCrowdModule = {-1, 0};

namespace
{

// The pipeline pointer lives in the engine instance's own memory, at the offset given at
// registration, so it is valid just while that instance exists.
RxPipeline **PipelineSlot(void *instance)
{
    return RWPLUGINOFFSET(RxPipeline *, instance, _rpCrowdModule.globalsOffset);
}

// The slot is cleared before the device opens, since clearing it afterwards would wipe a pipeline
// stored during the opening. The instance count rises last, so the public calls that test it
// refuse to work until then.
void *CrowdOpen(void *instance, RwInt32 offset, RwInt32 /*size*/)
{
    RWFUNCTION();
    _rpCrowdModule.globalsOffset = offset;
    *PipelineSlot(instance) = nullptr;
    /* A missing pipeline shows when a crowd is made. */
    _rpCrowdDeviceOpen();
    _rpCrowdModule.numInstances++;
    return instance;
}

void *CrowdClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/)
{
    RWFUNCTION();
    // The device closes while the instance is still counted, so _rpCrowdGetPipeline can still
    // return the pipeline during the closing.
    _rpCrowdDeviceClose();
    if (_rpCrowdModule.numInstances > 0)
        _rpCrowdModule.numInstances--;
    return instance;
}

bool IsNormalized(const RwV3d &v)
{
    // Compares the squared length and so needs no root. The tolerance on the length itself is
    // about half of 0.01: 1.004 squares to about 1.008 and passes, 1.01 squares to 1.0201 and
    // fails. A NaN fails both comparisons.
    const RwReal d = v.x * v.x + v.y * v.y + v.z * v.z - 1.0f;
    return -0.01f < d && d < 0.01f;
}

/* Reports every unmet requirement; FALSE when one of them would make the crowd unsafe. */
bool CheckParam(const RpCrowdParam *param)
{
    RWASSERTRETM(param, "param", false);
    bool ok = true;
    // Carries on after a failure so that one call reports several mistakes. A condition that is
    // not fatal is reported without refusing the crowd.
    auto need = [&ok](bool condition, const char *text, bool fatal) {
        if (!condition)
        {
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, "RpCrowdCreate", text);
            ok = ok && !fatal;
        }
    };
    need(param->base != nullptr, "param->base", true);
    need(param->densityU > 0, "param->densityU > 0.0f", true);
    need(param->densityV > 0, "param->densityV > 0.0f", true);
    need(IsNormalized(param->up), "V3dIsNormalized(&param->up)", false);
    need(param->height > 0.0f, "param->height > 0.0f", false);
    need(param->numTextures > 0, "param->numTextures > 0", true);
    need(param->numTexCols > 0, "param->numTexCols > 0", true);
    need(param->numTexRows > 0, "param->numTexRows > 0", true);
    need(param->textures != nullptr, "param->textures", true);
    need(param->anims != nullptr, "param->anims", true);
    need(param->numAnims > 0, "param->numAnims > 0", true);
    // The loops below follow the two arrays and trust their counts, so they must not run after a
    // fatal failure above.
    if (!ok)
        return false;
    for (RwUInt32 i = 0; i < param->numTextures; i++)
        need(param->textures[i] != nullptr, "param->textures[i]", true);
    for (RwUInt32 i = 0; i < param->numAnims; i++)
    {
        const RpCrowdAnimation *anim = param->anims[i];
        need(anim != nullptr, "param->anims[i]", true);
        if (!anim)
            continue;
        // _rpCrowdSetStep takes a remainder by numSteps and its result indexes steps, so 0 would
        // divide by zero and more than 16 would read past the array.
        need(anim->numSteps >= 1 && anim->numSteps <= rpCROWDANIMATIONMAXSTEPS,
             "param->anims[i]->numSteps in 1..16", true);
        // The duration is a divisor in _rpCrowdSetStep and in the wrapping of RpCrowdAddAnimTime.
        need(anim->duration > 0.0f && std::isfinite(anim->duration), "param->anims[i]->duration > 0", true);
    }
    return ok;
}

// Null means that there is no usable current animation; the time functions then return the crowd
// unchanged.
const RpCrowdAnimation *CurrentAnim(const RpCrowd *crowd)
{
    RWASSERTRETM(crowd->currAnim < crowd->param.numAnims, "crowd->currAnim < crowd->param.numAnims", nullptr);
    const RpCrowdAnimation *anim = crowd->param.anims[crowd->currAnim];
    RWASSERTRETM(anim, "anim", nullptr);
    return anim;
}

// Shared by a failed creation and by RpCrowdDestroy. Slots may be null already, because the split
// form gives its atlases back early and clears them; the test keeps a reference from being dropped
// twice.
void ReleaseTextures(RpCrowd *crowd)
{
    RwTexture **slots = _rpCrowdTextureSlots(crowd);
    for (RwUInt32 i = 0; i < crowd->param.numTextures; i++)
    {
        if (slots[i])
            RwTextureDestroy(slots[i]);
        slots[i] = nullptr;
    }
}

} // namespace

RxPipeline *_rpCrowdGetPipeline(void)
{
    if (!RwEngineInstance || _rpCrowdModule.globalsOffset < 0 || _rpCrowdModule.numInstances <= 0)
        return nullptr;
    return *PipelineSlot(RwEngineInstance);
}

// Unlike the getter, this does not ask for a counted instance, because CrowdOpen counts the
// instance only after opening the device.
void _rpCrowdSetPipeline(RxPipeline *pipeline)
{
    if (RwEngineInstance && _rpCrowdModule.globalsOffset >= 0)
        *PipelineSlot(RwEngineInstance) = pipeline;
}

// Reserves room for one pointer in the engine instance. Registration has to come before the engine
// opens, as that is when CrowdOpen runs.
RwBool RpCrowdPluginAttach(void)
{
    RWAPIFUNCTION();
    const RwInt32 offset = RwEngineRegisterPlugin(sizeof(RxPipeline *), rwID_CROWDPLUGIN, CrowdOpen, CrowdClose);
    if (offset < 0)
        return FALSE;
    _rpCrowdModule.globalsOffset = offset;
    return TRUE;
}

RpCrowd *RpCrowdCreate(const RpCrowdParam *param)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", nullptr);
    if (!CheckParam(param))
        return nullptr;
    RpGeometry *baseGeom = RpAtomicGetGeometry(param->base);
    RWASSERTRETM(baseGeom, "baseGeom", nullptr);
    // Conditioning pairs up separate triangles, so a base meshed as strips is refused, as is one
    // without a mesh.
    RWASSERTRETM(baseGeom->mesh && RpMeshHeaderGetPrimType(baseGeom->mesh) == rwPRIMTYPETRILIST,
                 "rwPRIMTYPETRILIST == RpMeshHeaderGetPrimType(baseGeom->mesh)", nullptr);

    // Both pointer arrays sit behind the record in one block: 3 textures and 2 animations add 5
    // pointers. A single RwFree therefore releases everything but the references.
    const size_t bytes = sizeof(RpCrowd) + sizeof(RwTexture *) * param->numTextures +
                         sizeof(RpCrowdAnimation *) * param->numAnims;
    auto *crowd = static_cast<RpCrowd *>(RwMalloc(bytes));
    if (!crowd)
    {
        RWPLUGINERROR(rwID_CROWDPLUGIN, _rwCoreErrorStringV, E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    // Zeroing also leaves the device data null, so cleanup can tell what was made.
    std::memset(crowd, 0, bytes);
    crowd->param = *param;
    // The struct copy brought in the caller's array pointers. They must be redirected into the
    // block before the loops write, or the caller's arrays would be written instead.
    crowd->param.textures = _rpCrowdTextureSlots(crowd);
    // The crowd holds its own reference, so the caller may release its textures after creation.
    for (RwUInt32 i = 0; i < param->numTextures; i++)
        crowd->param.textures[i] = RwTextureAddRef(param->textures[i]);
    // The animation pointers start right behind the last texture pointer. The animations
    // themselves are not copied, so they must outlive the crowd.
    crowd->param.anims = reinterpret_cast<RpCrowdAnimation **>(crowd->param.textures + param->numTextures);
    for (RwUInt32 i = 0; i < param->numAnims; i++)
        crowd->param.anims[i] = param->anims[i];

    // The order matters: the billboards are built from the quads that conditioning leaves behind,
    // so the device step runs only when conditioning succeeded.
    if (!_rpCrowdConditionTriList(baseGeom, param->densityV) || !_rpCrowdDeviceInitCrowd(crowd))
    {
        ReleaseTextures(crowd);
        RwFree(crowd);
        return nullptr;
    }
    // Cleared only now because the builders read the base through the crowd's copy. Keeping it
    // would leave a dangling pointer once the caller destroys the base.
    crowd->param.base = nullptr;
    crowd->currAnim = 0;
    crowd->currAnimTime = 0.0f;
    crowd->currTexture = 0;
    return crowd;
}

RwBool RpCrowdDestroy(RpCrowd *crowd)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", FALSE);
    RWASSERTRET(crowd, FALSE);
    RWASSERTRET(crowd->param.textures, FALSE);
    // Device data goes first, as its release may need the counts in param; the texture slots lie
    // inside the block, so they are emptied before it is freed.
    _rpCrowdDeviceDeInitCrowd(crowd);
    ReleaseTextures(crowd);
    RwFree(crowd);
    return TRUE;
}

// The result points into the crowd itself and is valid until RpCrowdDestroy.
const RpCrowdParam *RpCrowdGetParam(const RpCrowd *crowd)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", nullptr);
    RWASSERTRET(crowd, nullptr);
    return &crowd->param;
}

RpCrowd *RpCrowdRender(RpCrowd *crowd)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", nullptr);
    RWASSERTRET(crowd, nullptr);
    return _rpCrowdDeviceRenderCrowd(crowd);
}

// With duration 2 and time 1.5, adding 1 gives 0.5. Adding 4.5 gives 6, then 4 after one
// subtraction, whose remainder 0 becomes 2. A time left too large by a switch to a shorter
// animation is folded back here too, even when 0 is added.
RpCrowd *RpCrowdAddAnimTime(RpCrowd *crowd, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", nullptr);
    RWASSERTRET(crowd, nullptr);
    RWASSERTRETM(time >= 0.0f, "time >= 0.0f", crowd);
    const RpCrowdAnimation *anim = CurrentAnim(crowd);
    if (!anim)
        return crowd;
    const RwReal duration = anim->duration;
    RwReal t = crowd->currAnimTime + time;
    if (t > duration)
    {
        t -= duration;
        /* More than one cycle: reduce at once, so a large step cannot loop long or forever. An
         * exact multiple still ends at the duration. */
        if (t > duration)
        {
            t = std::fmod(t, duration);
            if (t == 0.0f)
                t = duration;
        }
    }
    crowd->currAnimTime = t;
    return crowd;
}

RpCrowd *RpCrowdSetCurrentTexture(RpCrowd *crowd, RwUInt32 index)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", nullptr);
    RWASSERTRET(crowd, nullptr);
    RWASSERTRETM(index < crowd->param.numTextures, "index < crowd->param.numTextures", crowd);
    crowd->currTexture = index;
    return crowd;
}

// A null crowd gives 0, which cannot be told from the first atlas.
RwUInt32 RpCrowdGetCurrentTexture(const RpCrowd *crowd)
{
    RWAPIFUNCTION();
    RWASSERTRET(crowd, 0);
    return crowd->currTexture;
}

// The kept time may exceed the new animation's duration; _rpCrowdSetStep copes with that until the
// time is next advanced or set.
RpCrowd *RpCrowdSetCurrentAnim(RpCrowd *crowd, RwUInt32 index)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", nullptr);
    RWASSERTRET(crowd, nullptr);
    RWASSERTRETM(index < crowd->param.numAnims, "index < crowd->param.numAnims", crowd);
    crowd->currAnim = index;
    return crowd;
}

RwUInt32 RpCrowdGetCurrentAnim(const RpCrowd *crowd)
{
    RWAPIFUNCTION();
    RWASSERTRET(crowd, 0);
    return crowd->currAnim;
}

RpCrowd *RpCrowdSetCurrentAnimTime(RpCrowd *crowd, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpCrowdModule.numInstances > 0, "_rpCrowdModule.numInstances", nullptr);
    RWASSERTRET(crowd, nullptr);
    const RpCrowdAnimation *anim = CurrentAnim(crowd);
    if (!anim)
        return crowd;
    // The duration itself is allowed; _rpCrowdSetStep maps it to the same step as 0.
    RWASSERTRETM(time >= 0.0f && time <= anim->duration, "0 <= time <= anim->duration", crowd);
    crowd->currAnimTime = time;
    return crowd;
}

RwReal RpCrowdGetCurrentAnimTime(const RpCrowd *crowd)
{
    RWAPIFUNCTION();
    RWASSERTRET(crowd, 0.0f);
    return crowd->currAnimTime;
}

// Adds the current step to a per-set offset that spreads the sets evenly over the cycle. With 8
// steps and 16 sets, set 5 is offset by trunc(5 x 0.5) = 2; at time 0.75 of duration 2 the step is
// 3, so the result is 5. Needs numSets above 0 and an animation that passed CheckParam.
RwUInt32 _rpCrowdSetStep(const RpCrowdAnimation *anim, RwReal time, RwUInt32 set, RwUInt32 numSets)
{
    const RwUInt32 numSteps = anim->numSteps;
    const RwReal product = time / anim->duration * static_cast<RwReal>(numSteps);
    /* Past the duration (after a switch to a shorter animation) the step still wraps. */
    RwReal c = std::trunc(product);
    // Negative, NaN and infinite values fall back to step 0, since none of them can be converted
    // to an unsigned step.
    if (!(c >= 0.0f) || !std::isfinite(c))
        c = 0.0f;
    // Reduced while still a float, because a very large quotient would not fit the integer
    // conversion below.
    c = std::fmod(c, static_cast<RwReal>(numSteps));
    const RwReal s = static_cast<RwReal>(numSteps) / static_cast<RwReal>(numSets);
    const auto offset = static_cast<RwUInt32>(std::trunc(static_cast<RwReal>(set) * s));
    return (offset + static_cast<RwUInt32>(c)) % numSteps;
}
