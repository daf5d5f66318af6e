// The game's arenas in the built DATAPC.PAK, loaded as a match loads them:
// every court in singles and doubles through the game's model cache, with
// its group's surface, its world, lights, props and render list, and no
// failure in the log; then one arena after another leaves the model cache
// and the engine's memory where they started.
#include "Clumps.h"
#include "Court.h"
#include "DemoCourts.h"
#include "FakeCourtHost.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "test_memory.h"

#include <cstring>
#include <memory>

namespace {

bool AttachWorld() { return RpWorldPluginAttach() == TRUE; }

// Textures asked for whose picture is not on the image path then set.
std::vector<std::string> s_Missing;

RwTexture *ReadAnyTexture(const RwChar *name, const RwChar *)
{
    // A name with its extension is looked up as it stands.
    const std::string full = std::string(RwImageGetPath()) + name;
    const bool found = std::strchr(name, '.') ? gc_DataPak.GetFileSize(full.c_str()) > 0 : RwImageFindFileType(name) != nullptr;
    if (!found)
        s_Missing.push_back(full);
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

class DemoCourtsTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachWorld));
        ostelin::test::FakeRasters::Get().Install();
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        RwTextureSetReadCallBack(ReadAnyTexture);
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
        s_Missing.clear();
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK)) << OSTELIN_TEST_DATAPAK;
        gc_TraceSettings.m_Verbosity = 0;
        m_Court = std::make_unique<CCourt>();
        m_Court->SetHost(&m_Host);
    }
    void TearDown() override
    {
        m_Court.reset();
        gc_Clumps.UnloadAll();
        gc_PatchPak.CloseArchive();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
        TraceCapture::TearDown();
    }
    static int Code(const char *surface)
    {
        const std::string s = surface;
        return s == "CLAY" ? csCLAY : s == "GRASS" ? csGRASS : s == "HARD" ? csHARD : s == "CARPET" ? csCARPET : -1;
    }

    FakeCourtHost m_Host;
    std::unique_ptr<CCourt> m_Court;
};

TEST_F(DemoCourtsTest, EveryCourtLoadsInBothForms)
{
    int index = 0;
    for (const CDemoCourt &court : DemoCourts()) {
        for (bool singles : {true, false}) {
            SCOPED_TRACE(court.m_Name + (singles ? "" : ".DBL"));
            Lines().clear();
            ASSERT_TRUE(m_Court->Load(court.m_Name.c_str(), singles));
            EXPECT_EQ(m_Court->GetSurface(), Code(court.m_Surface));
            EXPECT_NE(m_Court->GetWorld(), nullptr);
            EXPECT_NE(m_Court->GetAmbientLight(), nullptr);
            EXPECT_EQ(m_Court->GetNumLights(), 2);
            EXPECT_EQ(m_Court->GetDffCount(), 5);
            EXPECT_NE(m_Court->GetCourtLineClump(), nullptr);
            EXPECT_EQ(m_Court->GetDoorCount(), 1);
            EXPECT_EQ(m_Court->GetColCylinderCount(), 2);
            EXPECT_EQ(m_Court->GetNumLineJudges(), 4);
            EXPECT_EQ(m_Court->GetNumBallBoys(), 6);
            EXPECT_TRUE(m_Court->IsUmpireWanted());
            for (int i = 0; i < m_Court->GetRenderOpCount(); i++)
                EXPECT_GE(m_Court->GetRenderOp(i).argument, 0) << i;
            EXPECT_FALSE(Contains("Failed")) << Output();
            EXPECT_FALSE(Contains("INF ERROR")) << Output();
            EXPECT_FALSE(Contains("UNKNOWN")) << Output();
            m_Court->RestoreReplacedTextures();
            m_Court->Destroy();
        }
        index++;
    }
    EXPECT_EQ(index, 16);
}

// Every render op the arena draws appears in the demo courts' render list.
TEST_F(DemoCourtsTest, RenderListUsesEveryOp)
{
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    std::vector<bool> seen(22, false);
    for (int i = 0; i < m_Court->GetRenderOpCount(); i++)
        seen[(size_t)m_Court->GetRenderOp(i).op] = true;
    for (int op = 0; op < 22; op++)
        EXPECT_TRUE(seen[(size_t)op]) << op;
    // Every texture of the world, the props and the shared folder is found where it was sought.
    for (const std::string &missing : s_Missing)
        ADD_FAILURE() << "not on the image path: " << missing;
    m_Court->Destroy();
}

TEST_F(DemoCourtsTest, ArenasOneAfterAnother)
{
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    EXPECT_EQ(m_Court->GetSurface(), csHARD);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();
    gc_Clumps.UnloadAll();
    const size_t live = ostelin::test::TestMemory::Get().live.size();
    for (int i = 0; i < 20; i++) {
        const char *name = i % 2 ? "FRANCE" : "BRITAIN";
        ASSERT_TRUE(m_Court->Load(name, i % 2 == 0));
        EXPECT_EQ(m_Court->GetSurface(), i % 2 ? csCLAY : csHARD);
        EXPECT_NE(gc_Clumps.Find("LINES.DFF"), nullptr);
        m_Court->RestoreReplacedTextures();
        m_Court->Destroy();
        EXPECT_EQ(gc_Clumps.Find("LINES.DFF"), nullptr);
        EXPECT_EQ(gc_Clumps.GetWorld(), nullptr);
    }
    EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), live);
}

// The tests' clay arena SPARSE, in an archive beside DATAPC.PAK (the reader
// looks there first): BRITAIN's world and props, one light, no officials, no
// crowd, METRIC and SERVESPEED only.
const char *const kSparseInf = "COURTSURFACE CLAY\nBSPDIRECTORY BRITAIN\nDFFDIRECTORY BRITAIN\nBSP ARENA\n"
                               "DIRECT SUN 1 1 1 1 -45 0 0\nUMPIRE NO\nLINEJUDGES 0\nBALLBOYS 0\nMETRIC YES\n"
                               "SERVESPEED YES\nDFF LINES 0 0 0 0\nRENDERBSP\nRENDERDFF LINES\n";

TEST_F(DemoCourtsTest, ReloadsTakeEachArenaFromItsOwnFile)
{
    TempFolder folder;
    ASSERT_TRUE(gc_PatchPak.OpenArchive(BuildPak(folder, "PATCH.PAK", {{"ARENAS\\SPARSE\\COURT.INF", kSparseInf},
                                                                       {"ARENAS\\SPARSE.DBL\\COURT.INF", kSparseInf}})
                                            .c_str()));
    ASSERT_TRUE(m_Court->Load("BRITAIN", true));
    ASSERT_EQ(m_Court->GetSurface(), csHARD);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();

    ASSERT_TRUE(m_Court->Load("SPARSE", true));
    EXPECT_EQ(m_Court->GetSurface(), csCLAY);
    EXPECT_NE(m_Court->GetWorld(), nullptr);
    EXPECT_EQ(m_Court->GetAmbientLight(), nullptr);
    EXPECT_EQ(m_Court->GetNumLights(), 1);
    EXPECT_EQ(m_Court->GetDffCount(), 1);
    EXPECT_EQ(m_Court->GetRenderOpCount(), 2);
    EXPECT_EQ(m_Court->GetDoorCount(), 0);
    EXPECT_EQ(m_Court->GetNumLineJudges(), 0);
    EXPECT_FALSE(m_Court->IsUmpireWanted());
    EXPECT_TRUE(m_Court->IsMetric());
    // Set by BRITAIN and not by SPARSE: they carry.
    EXPECT_TRUE(m_Court->IsScoreboardWanted());
    EXPECT_TRUE(m_Court->AreScuffMarksWanted());
    EXPECT_STREQ(m_Court->GetLineJudgeModel(0), "LJ");
    // Lighting with one light and no ambient light.
    RpLight *sun = m_Court->GetLight(0, nullptr);
    m_Court->RemoveLights();
    EXPECT_EQ(RpLightGetWorld(sun), nullptr);
    m_Court->RestoreLights();
    EXPECT_EQ(RpLightGetWorld(sun), m_Court->GetWorld());
    m_Court->SetLightColours(0, 0, 0);
    EXPECT_EQ(RpLightGetColor(sun)->red, 0.0f);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();

    ASSERT_TRUE(m_Court->Load("FRANCE", false));
    EXPECT_STREQ(m_Court->GetArenaDirectory(), "ARENAS\\FRANCE.DBL\\");
    EXPECT_EQ(m_Court->GetSurface(), csCLAY);
    EXPECT_FALSE(m_Court->IsMetric());
    EXPECT_NE(m_Court->GetAmbientLight(), nullptr);
    EXPECT_EQ(m_Court->GetNumLights(), 2);
    EXPECT_EQ(m_Court->GetDffCount(), 5);
    EXPECT_EQ(m_Court->GetColCylinderCount(), 2);
    EXPECT_EQ(m_Court->GetColCylinder(0)->x, 6.4f);
    m_Court->RestoreReplacedTextures();
    m_Court->Destroy();
}

} // namespace
