// An engine test over the built demo data: the fake world platform building
// pipelines, the engine started, the demo DATAPC.PAK as the main archive and
// the engine's file functions reading from it; all given back after the test.
// A derived SetUp returns when this one met a fatal failure.
#pragma once

#include "PakEngineFiles.h"
#include "PakFile.h"
#include "engine_fixture.h"
#include "fake_world_platform.h"

class DemoPakTest : public ostelin::test::EngineTest {
protected:
    void SetUp() override
    {
        ostelin::test::FakeWorldPlatform::Get().Reset();
        ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
        EngineTest::SetUp();
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK)) << OSTELIN_TEST_DATAPAK;
        ASSERT_TRUE(PakInstallEngineFileFunctions());
    }
    void TearDown() override
    {
        PakRestoreEngineFileFunctions();
        gc_DataPak.CloseArchive();
        EngineTest::TearDown();
    }
};
