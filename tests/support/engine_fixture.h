// GoogleTest fixtures that run the engine on the fake device with the counting
// memory table and the recording debug handler, and check on tear-down that
// every block the engine took was given back.
#pragma once

#include <gtest/gtest.h>

#include "debug_recorder.h"
#include "fake_device.h"
#include "rwcore.h"
#include "test_memory.h"

namespace ostelin::test
{

// Init flags of the two allocation modes: free lists, and one allocation per entry.
inline constexpr RwUInt32 kFreeListMode = 0;
inline constexpr RwUInt32 kPlainMode = rwENGINEINITNOFREELISTS;

// Resets fake device, memory and recorder; RwEngineInit with the counting table and the
// recorder installed. False when the init fails.
bool EngineInitForTest(RwUInt32 initFlags, RwUInt32 arenaSize = 0);
// Plug-in registration run between RwEngineInit and RwEngineOpen; false stops the start-up.
typedef bool (*EnginePluginHook)();

// EngineInitForTest, beforeOpen (when given), then RwEngineOpen and RwEngineStart on the fake
// device; the recorder is cleared once started.
bool EngineStartForTest(RwUInt32 initFlags, RwUInt32 arenaSize = 0, EnginePluginHook beforeOpen = nullptr);
// Stops, closes and terminates from whatever state the engine is in.
void EngineShutdownForTest();

// The engine is started (free lists) for each test and shut down after it;
// a test fails if a block is still live afterwards.
class EngineTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Override to choose the mode.
    virtual RwUInt32 InitFlags() const { return kFreeListMode; }
    // Override to attach plug-ins before the engine opens.
    virtual EnginePluginHook BeforeOpen() const { return nullptr; }
};

// As EngineTest, run once per allocation mode:
// INSTANTIATE_TEST_SUITE_P(Modes, MySuite, OSTELIN_ENGINE_MODES, EngineModeName);
class EngineModeTest : public EngineTest, public ::testing::WithParamInterface<RwUInt32>
{
  protected:
    RwUInt32 InitFlags() const override { return GetParam(); }
};

#define OSTELIN_ENGINE_MODES ::testing::Values(::ostelin::test::kFreeListMode, ::ostelin::test::kPlainMode)

// "FreeLists" or "Plain", for test names.
std::string EngineModeName(const ::testing::TestParamInfo<RwUInt32> &info);

} // namespace ostelin::test
