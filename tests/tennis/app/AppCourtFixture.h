// A started court on the built DATAPC.PAK for the application's tests: the
// application initialised as the program does it, then BRITAIN started in an
// exhibition with one person on pad 0 (roster record 0) against the computer
// (record 1). The court is left and the engine shut down after each test.
#pragma once

#include "Court.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_conversions.h"
#include "fake_rasters.h"
#include "rtbmp.h"
#include "rtpng.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class AppCourtFixture : public TraceCapture {
protected:
    static bool AttachPlugins() { return GetTennisApp() != nullptr && GetTennisApp()->PluginAttach() != 0; }

    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        StartCourt(OSTELIN_TEST_DATAPAK);
    }
    void TearDown() override
    {
        StopCourt();
        TraceCapture::TearDown();
    }
    // The application started on the archive at pak and the court entered;
    // StopCourt leaves it and shuts the engine down.
    void StartCourt(const std::string &pak)
    {
        gc_MenuScriptHandler.Reset();
        m_App = std::make_unique<CTennisApp>();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachPlugins));
        ostelin::test::FakeRasters::Get().Install();
        // Textures are read from pictures through the device's conversions.
        ostelin::test::FakeConversions::Get().Install();
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
        gc_DataPak.CloseArchive();
        ASSERT_TRUE(gc_DataPak.OpenArchive(pak.c_str())) << pak;
        ASSERT_TRUE(TakeCDBuffer(true));
        m_App->SetMatch(nullptr);
        gc_GameState.SetGameOnscreen(false);
        gc_GameState.SetMenuPageShown(true);
        m_App->Initialize();
        m_App->InitializeAllFrontendAndCommonStuff();
        m_App->InitializeGame(1);
        ASSERT_GE(m_App->GetRosterSize(), 2);
        // One person on pad 0 against the computer.
        gc_MenuScriptHandler.SetVariableString("COURTNAME", "BRITAIN");
        gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 2);
        m_App->SetGamePlayers(0, 0, -1, 3, -1, -1, -1, -1);
        m_App->SetPlayerModel(0, 0);
        m_App->SetPlayerModel(1, 1);
        m_App->Match().StartCourt(*m_App);
    }
    void StopCourt()
    {
        if (m_App != nullptr)
            m_App->Match().DestroyGame(*m_App);
        m_App.reset();
        TakeCDBuffer(false);
        gc_MenuScriptHandler.Reset();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
    }
    CTennisAppMatch &Match() { return static_cast<CTennisAppMatch &>(m_App->Match()); }

    std::unique_ptr<CTennisApp> m_App;
};
