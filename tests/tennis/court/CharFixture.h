// The character tests' fixture: the engine on the fake device with the world,
// bone, animation and spline plug-ins, files in memory, and the game's trace
// captured. Every engine block must be given back by the end of a test.
#pragma once

#include "CharFile.h"
#include "CharFileBytes.h"
#include "Clumps.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "memory_files.h"
#include "rpskin.h"
#include "test_memory.h"
#include "world/fake_world_platform.h"

#include <algorithm>
#include <string>

class CharFixture : public TraceCapture {
protected:
    static bool AttachPlugins()
    {
        return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
               RpSplinePluginAttach();
    }
    void SetUp() override
    {
        TraceCapture::SetUp();
        ostelin::test::FakeWorldPlatform::Get().Reset();
        ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
        ASSERT_TRUE(ostelin::test::EngineStartForTest(EngineMode(), 0, AttachPlugins));
        ostelin::test::MemoryFiles::Get().Install();
        gc_TraceSettings.m_Verbosity = 10;
        Lines().clear();
    }
    void TearDown() override
    {
        gc_Clumps.UnloadAll();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), 0u) << "engine blocks left";
        TraceCapture::TearDown();
    }
    // Free lists, or one allocation per engine object where the address sanitizer
    // must see an object used after it was freed.
    virtual RwUInt32 EngineMode() const { return ostelin::test::kFreeListMode; }
    static void Put(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        ostelin::test::MemoryFiles::Get().Put(name, bytes);
    }
    // How many captured lines hold the text.
    static int Count(const std::string &text)
    {
        return (int)std::count_if(Lines().begin(), Lines().end(),
                                  [&](const std::string &line) { return line.find(text) != std::string::npos; });
    }
};

namespace chartest {
// A texture read callback giving an empty texture of the asked name: models' materials get
// textures of their own without any file.
inline RwTexture *BlankTexture(const RwChar *name, const RwChar *)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    RwTextureSetName(texture, name);
    return texture;
}
} // namespace chartest
