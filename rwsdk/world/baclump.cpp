/* Clumps: the membership record of lights and cameras.
 *
 * The record is cleared by its constructor and not copied, so a copied light
 * or camera starts outside any clump. A light or camera must leave its clump
 * before it is destroyed; one destroyed while still linked is reported and
 * unlinked first, since its link would otherwise stay in the clump's list
 * pointing into freed memory. */
#include "baclump.h"

#include "rpworldpriv.h"

namespace
{

RwInt32 lightExtOffset = -1;
RwInt32 cameraExtOffset = -1;

rpClumpMemberExt *MemberExt(const void *object, RwInt32 offset)
{
    return RWPLUGINOFFSET(rpClumpMemberExt, const_cast<void *>(object), offset);
}

void *InitMemberExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    ext->clump = nullptr;
    rwLLLinkInitialize(&ext->inClumpLink);
    return object;
}

void *ClumpDeInitLightExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    RWASSERTM(!rwLLLinkAttached(&ext->inClumpLink), "!rwLLLinkAttached(&lightExt->inClumpLink)");
    RWASSERTM(!(ext->clump), "!(lightExt->clump)");
    if (rwLLLinkAttached(&ext->inClumpLink))
        rwLinkListRemoveLLLink(&ext->inClumpLink);
    return InitMemberExt(object, offset, 0);
}

void *ClumpDeInitCameraExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    RWASSERTM(!rwLLLinkAttached(&ext->inClumpLink), "!rwLLLinkAttached(&cameraExt->inClumpLink)");
    RWASSERTM(!(ext->clump), "!(cameraExt->clump)");
    if (rwLLLinkAttached(&ext->inClumpLink))
        rwLinkListRemoveLLLink(&ext->inClumpLink);
    return InitMemberExt(object, offset, 0);
}

} // namespace

RwBool _rpClumpRegisterExtensions(void)
{
    RWFUNCTION();
    cameraExtOffset = RwCameraRegisterPlugin(sizeof(rpClumpMemberExt), rwID_CLUMP, InitMemberExt,
                                             ClumpDeInitCameraExt, nullptr);
    if (cameraExtOffset < 0)
        return FALSE;
    lightExtOffset =
        RpLightRegisterPlugin(sizeof(rpClumpMemberExt), rwID_CLUMP, InitMemberExt, ClumpDeInitLightExt, nullptr);
    return lightExtOffset >= 0;
}

rpClumpMemberExt *_rpClumpLightExt(const RpLight *light) { return MemberExt(light, lightExtOffset); }

rpClumpMemberExt *_rpClumpCameraExt(const RwCamera *camera) { return MemberExt(camera, cameraExtOffset); }

RpClump *RpLightGetClump(const RpLight *light)
{
    RWAPIFUNCTION();
    RWASSERTRET(light, nullptr);
    RWASSERTRETM(rwObjectGetType(light) == rwLIGHTTYPE, "RWOBJECTGETTYPE(light) == rpLIGHT", nullptr);
    return _rpClumpLightExt(light)->clump;
}

RpClump *RwCameraGetClump(const RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, nullptr);
    RWASSERTRETM(rwObjectGetType(camera) == rwCAMERATYPE, "RWOBJECTGETTYPE(camera) == rwCAMERA", nullptr);
    return _rpClumpCameraExt(camera)->clump;
}
