// The arena on the game's own model cache: props read from the arena's DFF
// directory, the court lines and clouds touched as Load says, and nothing
// left in the cache once the arena is destroyed.
#include "CharFileBytes.h"
#include "Clumps.h"
#include "ClumpsCourtModels.h"
#include "CourtFixture.h"

namespace {

TEST_F(CourtTest, PropsComeFromTheModelCache)
{
    const std::vector<uint8_t> model = chartest::ModelBytes();
    const std::string bytes(model.begin(), model.end());
    m_Court->SetModels(ClumpsCourtModels());
    LoadPak({{"ARENAS\\TEST\\COURT.INF", "DFFDIRECTORY PROPS\nBSPDIRECTORY WORLD\nBSP A\nDFF LINES 0 0 0 0\n"
                                         "DFF CLOUDSV 0 0 0 0\nCLONEDFF LINES2 LINES 0 0 5\nRENDERDFF LINES2\n"},
             {"ARENAS\\PROPS\\LINES.DFF", bytes},
             {"ARENAS\\PROPS\\CLOUDSV.DFF", bytes}});
    ASSERT_TRUE(m_Court->Load("TEST", true));
    EXPECT_EQ(gc_Clumps.GetWorld(), m_Court->GetWorld());
    ASSERT_EQ(m_Court->GetDffCount(), 3);
    RpClump *lines = m_Court->FindClump("LINES.DFF");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(m_Court->GetCourtLineClump(), lines);
    EXPECT_EQ(m_Court->FindClump("LINES2.DFF"), m_Court->GetDff(2));
    EXPECT_EQ(m_Court->GetRenderOp(0).argument, 2);
    RpAtomic *atomic = gc_Clumps.GetClumpAtomic(lines);
    ASSERT_NE(atomic, nullptr);
    EXPECT_EQ(RpGeometryGetPreLightColors(RpAtomicGetGeometry(atomic))[0].alpha, 180);
    RpClump *clouds = m_Court->FindClump("CLOUDSV.DFF");
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(RwFrameGetLTM(RpClumpGetFrame(clouds))->pos.z, 21.5f);
    char directory[CLUMPS_DIRECTORY_SIZE];
    gc_Clumps.GetDirectory(directory, sizeof directory);
    EXPECT_STREQ(directory, "MODELS");

    m_Court->Destroy();
    EXPECT_EQ(gc_Clumps.GetWorld(), nullptr);
    for (const char *name : {"LINES.DFF", "LINES2.DFF", "CLOUDSV.DFF"})
        EXPECT_EQ(gc_Clumps.Find(name), nullptr) << name;
    gc_Clumps.UnloadAll();
}

} // namespace
