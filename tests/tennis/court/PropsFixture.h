// The arena's props (flag, net, crowd, scoreboards) on the fake device: the
// engine started for each test with the Im3D record and fake rasters, a camera
// in its update, and helpers for textures and the recorded render states.
#pragma once

#include "engine_fixture.h"
#include "fake_device.h"
#include "fake_im3d.h"
#include "fake_rasters.h"
#include "rpworld.h"
#include "ScreenCamera.h"
#include "trace.h"
#include "world/fake_world_platform.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PropsTest : public ostelin::test::EngineTest {
protected:
    static bool AttachPlugins() { return RpWorldPluginAttach(); }
    ostelin::test::EnginePluginHook BeforeOpen() const override { return AttachPlugins; }
    void SetUp() override
    {
        ostelin::test::FakeWorldPlatform::Get().Reset();
        ostelin::test::FakeIm3D::Get().Install();
        EngineTest::SetUp();
        ostelin::test::FakeRasters::Get().Install();
        BeginScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        if (HasFatalFailure())
            return;
        m_Dictionary = RwTexDictionaryCreate();
        ASSERT_NE(m_Dictionary, nullptr);
        Lines().clear();
        SetTraceDebugOutput(Record);
        gc_TraceSettings.m_ChannelMask = TRACE_ALL;
        gc_TraceSettings.m_Verbosity = 0;
        ClearRecord();
    }
    void TearDown() override
    {
        SetTraceDebugOutput(nullptr);
        RwTexDictionaryDestroy(m_Dictionary);
        EndScreenCamera(m_Frame, m_Camera, m_CameraRaster);
        EngineTest::TearDown();
        ostelin::test::FakeIm3D::Get().Remove();
    }
    static std::vector<std::string> &Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(const char *text) { Lines().push_back(text); }
    static bool Traced(const std::string &part)
    {
        for (const std::string &line : Lines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // A small texture of that name in the test's dictionary (which owns it).
    RwTexture *AddTexture(const char *name)
    {
        RwRaster *raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE);
        RwTexture *texture = raster ? RwTextureCreate(raster) : nullptr;
        if (!texture)
            return nullptr;
        RwTextureSetName(texture, name);
        RwTexDictionaryAddTexture(m_Dictionary, texture);
        return texture;
    }
    static void ClearRecord()
    {
        ostelin::test::FakeIm3D::Get().draws.clear();
        ostelin::test::FakeDevice::Get().renderStateSets.clear();
    }
    static std::vector<ostelin::test::Im3DDraw> &Draws() { return ostelin::test::FakeIm3D::Get().draws; }
    // The value last set for a state during the record; -1 when not set.
    static std::intptr_t LastSet(RwRenderState state)
    {
        std::intptr_t value = -1;
        for (const auto &set : ostelin::test::FakeDevice::Get().renderStateSets)
            if (set.first == state)
                value = reinterpret_cast<std::intptr_t>(set.second);
        return value;
    }
    static std::vector<std::pair<RwRenderState, std::uintptr_t>> States()
    {
        std::vector<std::pair<RwRenderState, std::uintptr_t>> states;
        for (const auto &set : ostelin::test::FakeDevice::Get().renderStateSets)
            states.push_back({set.first, reinterpret_cast<std::uintptr_t>(set.second)});
        return states;
    }

    RwFrame *m_Frame = nullptr;
    RwCamera *m_Camera = nullptr;
    RwRaster *m_CameraRaster = nullptr;
    RwTexDictionary *m_Dictionary = nullptr;
};
