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
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "test_memory.h"

#include <memory>

namespace {

bool AttachWorld() { return RpWorldPluginAttach() == TRUE; }

RwTexture *ReadAnyTexture(const RwChar *name, const RwChar *)
{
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
        ASSERT_TRUE(gc_DataPak.OpenArchive(OSTELIN_TEST_DATAPAK)) << OSTELIN_TEST_DATAPAK;
        gc_TraceSettings.m_Verbosity = 0;
        m_Court = std::make_unique<CCourt>();
        m_Court->SetHost(&m_Host);
    }
    void TearDown() override
    {
        m_Court.reset();
        gc_Clumps.UnloadAll();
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

} // namespace
