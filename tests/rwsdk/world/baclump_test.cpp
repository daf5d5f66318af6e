// Clump membership of lights and cameras: the record the attach registers on
// both, cleared at creation and not carried over by a camera's clone, and a
// light or camera destroyed while still in a clump's list, which must leave
// that list intact.
#include <gtest/gtest.h>

#include <cstdint>

#include "rpworldpriv.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

class ClumpMemberTest : public WorldTest
{
};

RpClump *const kSomeClump = reinterpret_cast<RpClump *>(static_cast<uintptr_t>(0x1000));

TEST_P(ClumpMemberTest, LightsAndCamerasCarryAClearedMembershipRecord)
{
    EXPECT_GE(RpLightGetPluginOffset(rwID_CLUMP), 0);
    EXPECT_GE(RwCameraGetPluginOffset(rwID_CLUMP), 0);

    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    RwCamera *camera = RwCameraCreate();
    EXPECT_EQ(RpLightGetClump(light), nullptr);
    EXPECT_EQ(RwCameraGetClump(camera), nullptr);
    EXPECT_FALSE(rwLLLinkAttached(&_rpClumpLightExt(light)->inClumpLink));
    EXPECT_FALSE(rwLLLinkAttached(&_rpClumpCameraExt(camera)->inClumpLink));
    EXPECT_TRUE(RpLightValidatePlugins(light));

    // A clone starts outside any clump, whatever its source belongs to.
    RwLinkList cameras;
    rwLinkListInitialize(&cameras);
    _rpClumpCameraExt(camera)->clump = kSomeClump;
    rwLinkListAddLLLink(&cameras, &_rpClumpCameraExt(camera)->inClumpLink);
    RwCamera *clone = RwCameraClone(camera);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RwCameraGetClump(camera), kSomeClump);
    EXPECT_EQ(RwCameraGetClump(clone), nullptr);
    EXPECT_FALSE(rwLLLinkAttached(&_rpClumpCameraExt(clone)->inClumpLink));
    rwLinkListRemoveLLLink(&_rpClumpCameraExt(camera)->inClumpLink);
    rwLLLinkInitialize(&_rpClumpCameraExt(camera)->inClumpLink);
    _rpClumpCameraExt(camera)->clump = nullptr;

    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RwCameraDestroy(clone);
    RwCameraDestroy(camera);
    RpLightDestroy(light);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u) << "detached members are destroyed quietly";
}

// A member destroyed while still listed is reported, and taken out of the list rather than
// left there pointing into freed memory: the list's other members stay reachable.
TEST_P(ClumpMemberTest, AMemberDestroyedWhileListedIsReportedAndUnlinked)
{
    struct Case
    {
        const char *what;
        bool light;
        std::vector<std::string> asserts;
    };
    const Case cases[] = {
        {"light", true, {"!rwLLLinkAttached(&lightExt->inClumpLink)", "!(lightExt->clump)"}},
        {"camera", false, {"!rwLLLinkAttached(&cameraExt->inClumpLink)", "!(cameraExt->clump)"}},
    };
    for (const Case &c : cases)
    {
        RwLinkList members;
        rwLinkListInitialize(&members);
        RpLight *lights[2] = {RpLightCreate(rpLIGHTTYPEPOINT), RpLightCreate(rpLIGHTTYPEPOINT)};
        RwCamera *cameras[2] = {RwCameraCreate(), RwCameraCreate()};
        for (int i = 0; i < 2; i++)
        {
            rpClumpMemberExt *ext = c.light ? _rpClumpLightExt(lights[i]) : _rpClumpCameraExt(cameras[i]);
            ext->clump = kSomeClump;
            rwLinkListAddLLLink(&members, &ext->inClumpLink);
        }
        DebugRecorder::Get().Clear();
        if (c.light)
            RpLightDestroy(lights[0]);
        else
            RwCameraDestroy(cameras[0]);
        EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT), c.asserts) << c.what;

        rpClumpMemberExt *survivor = c.light ? _rpClumpLightExt(lights[1]) : _rpClumpCameraExt(cameras[1]);
        EXPECT_EQ(rwLinkListGetFirstLLLink(&members), &survivor->inClumpLink) << c.what;
        EXPECT_EQ(rwLinkListGetLastLLLink(&members), &survivor->inClumpLink) << c.what;
        rwLinkListRemoveLLLink(&survivor->inClumpLink);
        rwLLLinkInitialize(&survivor->inClumpLink);
        survivor->clump = nullptr;
        EXPECT_TRUE(rwLinkListEmpty(&members));
        for (int i = c.light ? 1 : 0; i < 2; i++)
            RpLightDestroy(lights[i]);
        for (int i = c.light ? 0 : 1; i < 2; i++)
            RwCameraDestroy(cameras[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ClumpMemberTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
