// COURT.INF read into the court: one table of snippets and the court state
// each must leave, then the lines that overrun a table, a buffer or a number
// range, which are refused with "INF ERROR" and leave the rest of the file
// working.
#include "CourtFixture.h"

#include <functional>

namespace {

// Used to fill a table up to its limit or one line past it. Each line has to bring its own line
// break.
std::string Repeat(const std::string &line, int times)
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += line;
    return text;
}

// One snippet of COURT.INF and what it must leave behind. The check gets the loaded court and the
// fake model cache, whose recorded calls show what was done to the props. An empty logged list
// also means that no "INF ERROR: " may appear.
struct InfCase {
    const char *name;
    std::string text;
    bool singles;
    std::function<void(CCourt &, FakeCourtModels &)> check;
    std::vector<std::string> logged = {};  // texts that must appear in the log
};

// The parameter is an index into Cases(), from which both the test body and the test's name are
// looked up.
class CourtInfTable : public CourtTest, public ::testing::WithParamInterface<int> {};

// Built on the first call and kept for the whole run, so it is ready whenever the test
// registration below asks for its size, and references into it stay valid.
const std::vector<InfCase> &Cases()
{
    static const std::vector<InfCase> cases = {
        {"UmpireInLowerCase", "umpire yes\n", true, [](CCourt &c, FakeCourtModels &) { EXPECT_TRUE(c.IsUmpireWanted()); }},
        {"DcolcylInSinglesReadsFiveNumbers", "DCOLCYL 1 2 3 4 5\nCOURTWIDTH 7\n", true,
         [](CCourt &c, FakeCourtModels &) {
             // In singles the line makes no cylinder, but its five numbers still have to be read.
             // Otherwise they would be taken for keywords and COURTWIDTH after them would be at
             // risk.
             EXPECT_EQ(c.GetColCylinderCount(), 0);
             EXPECT_EQ(c.GetCourtWidth(), 7.0f);
         }},
        {"ColcylInsideAndTop", "COLCYL 0.5 2 7 1 13.98\nCOLCYL 1 1 7.1 0 0\nDCOLCYL 9 9 9 9 9\n", true,
         [](CCourt &c, FakeCourtModels &) {
             // The top of 3 is the second number, 2, plus the fourth, 1. A cylinder at 7 and 13.98
             // counts as inside the court, one at 7.1 does not. The DCOLCYL line adds nothing in
             // singles, so the count stays at 2.
             ASSERT_EQ(c.GetColCylinderCount(), 2);
             EXPECT_EQ(c.GetColCylinder(0)->top, 3.0f);
             EXPECT_EQ(c.GetColCylinder(0)->inside, 1.0f);
             EXPECT_EQ(c.GetColCylinder(1)->inside, 0.0f);
         }},
        {"DcolcylInDoubles", "DCOLCYL 1 2 3 4 5\nCOLCYL 1 2 3 4 5\n", false,
         [](CCourt &c, FakeCourtModels &) {
             // The other way round in doubles: DCOLCYL counts and COLCYL is read past. The fifth
             // number is z.
             ASSERT_EQ(c.GetColCylinderCount(), 1);
             EXPECT_EQ(c.GetColCylinder(0)->z, 5.0f);
         }},
        {"RenderFlagsThenScore", "RENDERFLAGS\nRENDERSCORE\n", true,
         [](CCourt &c, FakeCourtModels &) {
             // RENDERFLAGS adds three operations, 12, 13 and 9; RENDERSCORE adds two, 13 and 9.
             // The full render list test below depends on these numbers.
             ASSERT_EQ(c.GetRenderOpCount(), 5);
             const int ops[] = {12, 13, 9, 13, 9};
             for (int i = 0; i < 5; i++)
                 EXPECT_EQ(c.GetRenderOp(i).op, ops[i]);
         }},
        {"StateWords", "STATE FOO\nSTATE addalpha\nSTATE CULLOFF\nRENDERBSP\n", true,
         [](CCourt &c, FakeCourtModels &) {
             // An unknown word still takes its place in the list, with argument -1. Known words
             // are found in either case.
             ASSERT_EQ(c.GetRenderOpCount(), 4);
             EXPECT_EQ(c.GetRenderOp(0).op, 3);
             EXPECT_EQ(c.GetRenderOp(0).argument, -1);
             EXPECT_EQ(c.GetRenderOp(1).argument, 13);
             EXPECT_EQ(c.GetRenderOp(2).argument, 15);
             EXPECT_EQ(c.GetRenderOp(3).op, 7);
         }},
        {"RenderOpsOfDffs", "DFF POST 0 0 0 0\nRENDERDFF POST\nRENDERDFF NONE\nROTATEDFFY POST 45\nMOVEDFFZ POST -2\n"
                            "RENDERTARGETS\nANIMATECOURTCLOUDS\nINVERTCAMERA\n",
         true,
         [](CCourt &c, FakeCourtModels &) {
             // Eight lines give seven operations, because DFF only loads a model. The argument is
             // the model's index, 0 for POST, and a name that is not loaded gives -1 without
             // dropping the operation.
             ASSERT_EQ(c.GetRenderOpCount(), 7);
             EXPECT_EQ(c.GetRenderOp(0).op, 4);
             EXPECT_EQ(c.GetRenderOp(0).argument, 0);
             EXPECT_EQ(c.GetRenderOp(1).argument, -1);
             EXPECT_EQ(c.GetRenderOp(2).op, 15);
             EXPECT_EQ(c.GetRenderOp(2).value, 45.0f);
             EXPECT_EQ(c.GetRenderOp(3).op, 19);
             EXPECT_EQ(c.GetRenderOp(3).value, -2.0f);
             EXPECT_EQ(c.GetRenderOp(4).op, 21);
             EXPECT_EQ(c.GetRenderOp(5).op, 20);
             EXPECT_EQ(c.GetRenderOp(6).op, 2);
         }},
        {"LinesDffIsTheCourtLineClump", "DFF LINES 0 0 0 0\n", true,
         [](CCourt &c, FakeCourtModels &m) {
             // The keyword gives the name without an extension; the court asks the model cache for
             // LINES.DFF.
             ASSERT_EQ(c.GetDffCount(), 1);
             EXPECT_EQ(c.GetCourtLineClump(), c.GetDff(0));
             EXPECT_TRUE(c.IsDffVisible(0));
             EXPECT_TRUE(m.Called("LINES.DFF at 0 0 0"));
         }},
        {"DoublesOffsetAndCentre", "COURTCENTRE 0 1 0\nDFF LINES 0 0 0 1.5\n", false,
         [](CCourt &c, FakeCourtModels &m) {
             // The fourth number of DFF is added to x in doubles only: 0 + 1.5 = 1.5. The y of 1
             // comes from COURTCENTRE, which therefore has to stand before the DFF line.
             EXPECT_TRUE(m.Called("LINES.DFF at 1.5 1 0"));
             EXPECT_EQ(c.GetCourtLineClump(), c.GetDff(0));
         },
         {"Adding Doubles Variable 1.500000\n"}},
        {"CloneCloudsChecker", "DFF CLOUDSV 0 0 0 0\nDFF CHECKER 1 2 3 0\nCLONEDFF POST2 CHECKER 4 5 6\n"
                               "SCALEDFF POST2 1 2 3\nROTATEDFFXYZ POST2 10 20 30\nROTATEDFF CLOUDSV 90\n",
         true,
         [](CCourt &c, FakeCourtModels &m) {
             // A clone takes a place in the table like a loaded model, so two DFF lines and one
             // CLONEDFF make 3. ROTATEDFF with a single angle turns about y. The clouds and the
             // checker also get their prelight changed, picked out by their names alone.
             EXPECT_EQ(c.GetDffCount(), 3);
             EXPECT_TRUE(m.Called("CLOUDSV.DFF prelight 0 0 0"));
             EXPECT_TRUE(m.Called("CHECKER.DFF prelight alpha 32"));
             EXPECT_TRUE(m.Called("RenameClump CHECKER.DFF POST2.DFF"));
             EXPECT_TRUE(m.Called("POST2.DFF at 4 5 6"));
             EXPECT_TRUE(m.Called("POST2.DFF scale 1 2 3"));
             EXPECT_TRUE(m.Called("POST2.DFF rotz 30"));
             EXPECT_TRUE(m.Called("CLOUDSV.DFF roty 90"));
         }},
        {"DirectoriesInDoubles", "DFFDIRECTORY PROPS\nSPLINEDIRECTORY SPL\nTEXDIRECTORY TEX\nBSPDIRECTORY MAIN\nBSP X\n",
         false,
         [](CCourt &c, FakeCourtModels &m) {
             // Doubles puts .DBL on the model, spline and world directories but not on the texture
             // directory. The world directory is kept without ARENAS, which is added when the file
             // is opened.
             EXPECT_STREQ(c.GetDFFDirectory(), "ARENAS\\PROPS.DBL");
             EXPECT_STREQ(c.GetSplineDirectory(), "ARENAS\\SPL.DBL");
             EXPECT_STREQ(c.GetTexDirectory(), "TEX");
             EXPECT_STREQ(c.GetBSPDirectory(), "MAIN.DBL");
             EXPECT_TRUE(m.Called("SetDirectory ARENAS\\PROPS.DBL"));
             // The archive holds no MAIN.DBL, so no world is loaded, yet Load still succeeds. The
             // name given to BSP is not used either: the log shows ARENA.BSP and not X.
             EXPECT_EQ(c.GetWorld(), nullptr);
         },
         {"Attempting to load BSP file ARENAS\\MAIN.DBL\\ARENA.BSP\n"}},
        {"BspWithoutDirectory", "BSP ARENA\nAMBIENT 1 1 1 1\n", true,
         [](CCourt &c, FakeCourtModels &) { EXPECT_EQ(c.GetWorld(), nullptr); },
         {"   Failed to find BSP file: ARENAS\\ARENAS\\TEST\\ARENA.BSP\n",
          "INF ERROR: Failed to load court ARENAS\\ARENAS\\TEST\\ARENA.BSP\n",
          "INF ERROR: (AMBIENT) NO COURT LOADED\n"}},
        {"CameraFlashes", "CAMFLASH 10.5 2.25 -30\n" + Repeat("CAMFLASH 1 1 1\n", 74) + "CAMFLASH 9 9 9\n", true,
         [](CCourt &c, FakeCourtModels &) {
             // The first line and 74 repeats fill the table of 75. The one after them is dropped
             // without an "INF ERROR", unlike in the other tables. Coordinates are kept as whole
             // hundredths, so 10.5 becomes 1050.
             ASSERT_EQ(c.GetCameraFlashCount(), 75);
             EXPECT_EQ(c.GetCameraFlash(0).x, 1050);
             EXPECT_EQ(c.GetCameraFlash(0).y, 225);
             EXPECT_EQ(c.GetCameraFlash(0).z, -3000);
             EXPECT_EQ(c.GetCameraFlash(74).x, 100);
         }},
        {"NumbersAndFlags", "REPLAYCAMERAHEIGHT 4\nCOURTLENGTH 40\nARENASIZE 1.9\nMETRIC YES\nSCOREBOARD 1\n"
                            "SERVESPEED yes\nSCUFFMARKS no\nBALLCOLOR 0.5 0.25 1\nBALLSCALE 3\nADJUSTLINEJUDGE 0.5\n"
                            "PLAYERCHAIRSOFFSET 1\nPLAYERCHAIRSXOFFSET 2\nPLAYERCHAIRSYOFFSET 3\nBACKDROP 10 20 30 300\n"
                            "BALLBOYMODEL KID\n",
         true,
         [](CCourt &c, FakeCourtModels &) {
             EXPECT_EQ(c.GetReplayCameraHeight(), 4.0f);
             EXPECT_EQ(c.GetCourtLength(), 40.0f);
             // Whole numbers are cut off, not rounded: 1.9 gives 1.
             EXPECT_EQ(c.GetArenaSize(), 1);
             EXPECT_TRUE(c.IsMetric());
             EXPECT_TRUE(c.IsScoreboardWanted());
             EXPECT_TRUE(c.IsServeSpeedWanted());
             EXPECT_FALSE(c.AreScuffMarksWanted());
             EXPECT_EQ(c.GetBallColour()->green, 0.25f);
             // BALLCOLOR gives three numbers only, so alpha has to come out as 1.
             EXPECT_EQ(c.GetBallColour()->alpha, 1.0f);
             // BALLSCALE 3 is read but the scale stays at 1. In the same way BALLBOYMODEL KID at
             // the end leaves the model at "bb".
             EXPECT_EQ(c.GetBallScale(), 1.0f);
             EXPECT_EQ(c.GetLineJudgeAdjustment(), 0.5f);
             EXPECT_EQ(c.GetPlayerChairsYOffset(), 3.0f);
             // Backdrop colours are bytes, and a larger value keeps its low eight bits: 300
             // becomes 44.
             EXPECT_EQ(c.GetBackdrop()->alpha, 300 & 0xFF);
             EXPECT_STREQ(c.GetBallBoyModel(), "bb");
         }},
        {"LineJudgeModels", "LINEJUDGEMODEL2 OLD\nLINEJUDGEMODEL LJ\nLINEJUDGEMODEL2 lj2\n", true,
         [](CCourt &c, FakeCourtModels &) {
             // The last line wins, so OLD is replaced, and lj2 is stored in capitals. The high
             // detail name is the model's name with "high" added in small letters.
             EXPECT_STREQ(c.GetLineJudgeModel(0), "LJ");
             EXPECT_STREQ(c.GetLineJudgeHighModel(0), "LJhigh");
             EXPECT_STREQ(c.GetLineJudgeModel(1), "LJ2");
             EXPECT_STREQ(c.GetLineJudgeHighModel(1), "LJ2high");
         }},
        {"UnhandledAndUnknown", "STARTCAMERA X\nHANIM Y\nDEFAULTCINE\nLOADSIZE 5\nTEXTURE A\nCOURTWIDTH 3\n", true,
         [](CCourt &c, FakeCourtModels &) { EXPECT_EQ(c.GetCourtWidth(), 3.0f); },
         {"UNHANDLED INF COMMAND 25\n", "UNHANDLED INF COMMAND 42\n", "UNHANDLED INF COMMAND 105\n",
          "*** INF COMMAND 5 UNKNOWN ***\n", "INF ERROR: TEXTURE NOT IMPLEMENTED!!!!!\n"}},
        {"DoorNeedsItsClump", "DOOR GATE 0 90\nDFF GATE 0 0 0 0\nDOOR GATE 0 90\n", true,
         [](CCourt &c, FakeCourtModels &) { EXPECT_EQ(c.GetDoorCount(), 1); }, {"Cannot find clump GATE\n"}},
        {"CrowdDffIsUnloadedAfterUse", "CROWDDFF 2 CROWD 1 2 3 4 0.5\n", true,
         [](CCourt &c, FakeCourtModels &m) {
             // The crowd model is needed only while its line is handled. It goes back to the cache
             // at once and never enters the court's table, so the count stays at 0.
             EXPECT_TRUE(m.Called("CROWD.DFF snap 0.25 0.25"));
             EXPECT_TRUE(m.Called("UnloadClump CROWD.DFF"));
             EXPECT_EQ(c.GetDffCount(), 0);
         }},
        {"FlagsBoardsGlowsFlares", "FLAG 1 2 3 4 5 6 7\nFLAG 1 2 3 4 5 6 7\nWIMBLEBOARD 1 2 3 4 5 6 7 8 9 10\n"
                                   "LENSFLARE 1 2 3\nLIGHTGLOW 4 5 6 2\n",
         true,
         [](CCourt &c, FakeCourtModels &) {
             // There is room for one flag, and a second line is accepted without an error but does
             // not raise the count.
             EXPECT_EQ(c.GetFlagCount(), 1);
             EXPECT_TRUE(c.HasArenaScoreboards());
             EXPECT_EQ(c.GetLensFlareCount(), 1);
             ASSERT_EQ(c.GetLightGlowCount(), 1);
             // The fourth number of LIGHTGLOW is its kind; the first three are the position.
             EXPECT_EQ(c.GetLightGlowKind(0), 2);
             EXPECT_EQ(c.GetLightGlow(0).z, 6.0f);
         }},
    };
    return cases;
}

TEST_P(CourtInfTable, LeavesTheCourtAsTheFileSays)
{
    const InfCase &c = Cases()[(size_t)GetParam()];
    SCOPED_TRACE(c.name);
    // Load reports success even when single lines were refused, so the rows that expect an "INF
    // ERROR" pass here too.
    ASSERT_TRUE(LoadArena(c.text, c.singles));
    c.check(*m_Court, m_Models);
    for (const std::string &line : c.logged)
        EXPECT_TRUE(Contains(line)) << line;
    // Errors are allowed only in rows that list log texts. In every other row a single "INF ERROR:
    // " fails the test, and the whole log is printed.
    EXPECT_FALSE(Contains("INF ERROR: ") && c.logged.empty()) << Output();
}

// Range leaves out its end, so the indices run from 0 to size - 1. The name becomes part of the
// test's name, so a new row needs a unique one made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Snippets, CourtInfTable, ::testing::Range(0, (int)Cases().size()),
                         [](const ::testing::TestParamInfo<int> &info) { return Cases()[(size_t)info.param].name; });

TEST_F(CourtTest, SurfaceWords)
{
    // Words are matched in either case, CONCRETE shares the code of HARD, and an unknown word
    // gives csOTHER instead of an error.
    const struct {
        const char *word;
        int code;
    } table[] = {{"CLAY", csCLAY}, {"grass", csGRASS}, {"HARD", csHARD}, {"CONCRETE", csHARD}, {"CARPET", csCARPET},
                 {"MUD", csOTHER}};
    for (const auto &row : table) {
        ASSERT_TRUE(LoadArena(std::string("COURTSURFACE ") + row.word + "\n"));
        EXPECT_EQ(m_Court->GetSurface(), row.code) << row.word;
        // The court is emptied before the next row loads into the same object.
        m_Court->Destroy();
    }
}

TEST_F(CourtTest, LightsNeedTheWorld)
{
    // The second AMBIENT has another colour, so the 0.2 checked below proves that the first one
    // was kept and not overwritten.
    ASSERT_TRUE(LoadLitArena("AMBIENT 0.2 0.2 0.2 1\nAMBIENT 1 1 1 1\nDIRECT SUN 1 0.9 0.8 1 -45 30 0\n"
                             "SPOT LAMP 0 10 10 1 1 1 1 20 0.5\n"));
    ASSERT_NE(m_Court->GetWorld(), nullptr);
    EXPECT_EQ(m_Court->GetWorldSectorCount(), 1);
    ASSERT_NE(m_Court->GetAmbientLight(), nullptr);
    EXPECT_EQ(RpLightGetWorld(m_Court->GetAmbientLight()), m_Court->GetWorld());
    EXPECT_EQ(m_Court->GetAmbientColour()->red, 0.2f);
    EXPECT_TRUE(Contains("INF ERROR: AMBIENT LIGHT ALREADY EXISTS\n"));
    // The ambient light has its own getter and is not counted here: only the DIRECT and the SPOT
    // line are.
    ASSERT_EQ(m_Court->GetNumLights(), 2);
    char name[COURT_LIGHT_NAME_SIZE];
    RpLight *sun = m_Court->GetLight(0, name);
    EXPECT_STREQ(name, "SUN");
    EXPECT_EQ(RpLightGetWorld(sun), m_Court->GetWorld());
    // The name buffer may be null when the caller wants only the light.
    RpLight *lamp = m_Court->GetLight(1, nullptr);
    EXPECT_EQ(RpLightGetType(lamp), rpLIGHTTYPESPOT);
    // Unlike the directional light, the spot is kept in the court's table without being added to
    // the world.
    EXPECT_EQ(RpLightGetWorld(lamp), nullptr);
    EXPECT_TRUE(Contains("SPOT LAMP, 0.000000 10.000000 10.000000, 1.000000 1.000000 1.000000 1.000000, 20.000000, "
                         "0.500000\n"));
    // The lamp looks at the origin.
    const RwMatrix *m = RwFrameGetLTM(RpLightGetFrame(lamp));
    // From (0, 10, 10) to the origin the way is (0, -10, -10), which at length 1 is -0.7071 in
    // both y and z.
    EXPECT_NEAR(m->at.y, -0.7071f, 1e-4f);
    EXPECT_NEAR(m->at.z, -0.7071f, 1e-4f);
    // Both ends are checked: the index just past the last light, and a negative one.
    EXPECT_EQ(m_Court->GetLight(2, nullptr), nullptr);
    EXPECT_EQ(m_Court->GetLight(-1, nullptr), nullptr);
}

// Lines that would write past a table: each is refused whole with the
// keyword named, and the line after it still reads.
TEST_F(CourtTest, FullTablesRefuseTheLine)
{
    // The texts fill a table exactly and then ask for more, as with 97 models for 96 places or 13
    // flares for 12. Clones share the model table, so a CLONEDFF after 96 DFF lines is refused as
    // well. In the lights row 16 pairs make 32, and the next DIRECT is the one too many.
    const struct {
        const char *name;
        std::string text;
        std::string error;
        std::function<void(CCourt &)> check;
    } table[] = {
        {"dff", Repeat("DFF P 0 0 0 0\n", 96) + "DFF Q 0 0 0 0\n", "INF ERROR: DFF TABLE FULL\n",
         [](CCourt &c) { EXPECT_EQ(c.GetDffCount(), 96); }},
        {"clone", Repeat("DFF P 0 0 0 0\n", 96) + "CLONEDFF Q P 0 0 0\n", "INF ERROR: CLONEDFF TABLE FULL\n",
         [](CCourt &c) { EXPECT_EQ(c.GetDffCount(), 96); }},
        {"render", Repeat("RENDERBSP\n", 126) + "RENDERFLAGS\nRENDERSCORE\n", "INF ERROR: RENDERFLAGS RENDER LIST FULL\n",
         [](CCourt &c) {
             // After 126 operations two places are free. RENDERFLAGS needs three and is refused
             // whole, leaving no part of itself behind; RENDERSCORE needs two and still fits. Its
             // first operation, 13, therefore stands at 126.
             EXPECT_EQ(c.GetRenderOpCount(), 128);
             EXPECT_EQ(c.GetRenderOp(126).op, 13);
         }},
        {"state", Repeat("RENDERBSP\n", 128) + "STATE FLAT\n", "INF ERROR: STATE RENDER LIST FULL\n",
         [](CCourt &c) { EXPECT_EQ(c.GetRenderOpCount(), 128); }},
        {"flare", Repeat("LENSFLARE 1 2 3\n", 13), "INF ERROR: LENSFLARE TABLE FULL\n",
         [](CCourt &c) { EXPECT_EQ(c.GetLensFlareCount(), 12); }},
        {"glow", Repeat("LIGHTGLOW 1 2 3 4\n", 65), "INF ERROR: LIGHTGLOW TABLE FULL\n",
         [](CCourt &c) { EXPECT_EQ(c.GetLightGlowCount(), 64); }},
        {"dust", Repeat("DUSTTEXTURE D M\n", 9), "INF ERROR: DUSTTEXTURE TABLE FULL\n",
         [](CCourt &c) { EXPECT_EQ(c.GetDustTextureCount(), 8); }},
        {"lights", "BSPDIRECTORY WORLD\nBSP A\n" + Repeat("DIRECT L 1 1 1 1 0 0 0\nSPOT S 1 1 1 1 1 1 1 1 1\n", 16) +
                       "DIRECT X 1 1 1 1 0 0 0\n",
         "INF ERROR: DIRECT TABLE FULL\n", [](CCourt &c) { EXPECT_EQ(c.GetNumLights(), 32); }},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so an error found below was logged by this row and not by an
        // earlier one.
        Lines().clear();
        // The added COURTWIDTH is the probe: it reads as 5 only if the refused line was passed
        // over completely, numbers included.
        ASSERT_TRUE(LoadArena(row.text + "COURTWIDTH 5\n"));
        row.check(*m_Court);
        EXPECT_TRUE(Contains(row.error)) << Output();
        EXPECT_EQ(m_Court->GetCourtWidth(), 5.0f);
        m_Court->Destroy();
    }
}

// Names that do not fit their buffers are refused, whole numbers that are
// not finite values in range count as 0, and official counts stay within
// the officials' tables.
TEST_F(CourtTest, BadValuesAreRefused)
{
    // Names are tried at their limit: 15 characters fit, 16 are refused. Counts out of range are
    // logged and brought to an allowed value, not dropped: 9 ball boys become 6, -2 become 0, and
    // 2 line judges become 4.
    const struct {
        const char *name;
        std::string text;
        bool singles;
        std::string error;
        std::function<void(CCourt &)> check;
    } table[] = {
        {"light name", "BSPDIRECTORY WORLD\nBSP A\nDIRECT SIXTEENCHARSLONG 1 1 1 1 0 0 0\nDIRECT FIFTEENCHARSLON 1 1 1 1 0 0 0\n",
         true, "INF ERROR: DIRECT NAME SIXTEENCHARSLONG TOO LONG",
         [](CCourt &c) { EXPECT_EQ(c.GetNumLights(), 1); }},
        {"judge model", "LINEJUDGEMODEL ABCDEFGHIJKLMNO\nLINEJUDGEMODEL2 ABCDEFGHIJKLMNOP\n", true,
         "INF ERROR: LINEJUDGEMODEL2 NAME ABCDEFGHIJKLMNOP TOO LONG",
         [](CCourt &c) {
             // The longest allowed name must still have room for "high", which makes 19
             // characters. The refused second model leaves its name empty and not cut short.
             EXPECT_STREQ(c.GetLineJudgeHighModel(0), "ABCDEFGHIJKLMNOhigh");
             EXPECT_STREQ(c.GetLineJudgeModel(1), "");
         }},
        {"nan", "ARENASIZE nan\n", true, "INF ERROR: ARENASIZE NUMBER OUT OF RANGE",
         [](CCourt &c) { EXPECT_EQ(c.GetArenaSize(), 0); }},
        {"huge", "LIGHTGLOW 1 1 1 1e20\n", true, "INF ERROR: LIGHTGLOW NUMBER OUT OF RANGE",
         [](CCourt &c) { EXPECT_EQ(c.GetLightGlowKind(0), 0); }},
        {"infinite", "BALLBOYS -inf\n", true, "INF ERROR: BALLBOYS NUMBER OUT OF RANGE",
         [](CCourt &c) { EXPECT_EQ(c.GetNumBallBoys(), 0); }},
        {"ball boys", "BALLBOYS 9\n", true, "INF ERROR: BALLBOYS 9 OUTSIDE 0 TO 6",
         [](CCourt &c) { EXPECT_EQ(c.GetNumBallBoys(), 6); }},
        {"negative ball boys", "BALLBOYS -2\n", true, "INF ERROR: BALLBOYS -2",
         [](CCourt &c) { EXPECT_EQ(c.GetNumBallBoys(), 0); }},
        {"line judges", "LINEJUDGES 2\n", true, "INF ERROR: LINEJUDGES 2, 0 OR 4 EXPECTED",
         [](CCourt &c) { EXPECT_EQ(c.GetNumLineJudges(), 4); }},
        {"camera flash", "CAMFLASH 400 -400 nan\n", true, "INF ERROR: CAMFLASH",
         [](CCourt &c) {
             // Hundredths are kept in 16 bits: 400 would be 40000 and stops at 32767, -400 stops
             // at -32768, and a value that is not a number counts as 0.
             EXPECT_EQ(c.GetCameraFlash(0).x, 32767);
             EXPECT_EQ(c.GetCameraFlash(0).y, -32768);
             EXPECT_EQ(c.GetCameraFlash(0).z, 0);
         }},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        // Cleared so that each row has to log its own error.
        Lines().clear();
        ASSERT_TRUE(LoadArena(row.text, row.singles));
        row.check(*m_Court);
        EXPECT_TRUE(Contains(row.error)) << Output();
        m_Court->Destroy();
    }
    // An arena name whose directory would not fit the directory members.
    Lines().clear();
    EXPECT_FALSE(m_Court->Load(std::string(90, 'A').c_str(), false));
    EXPECT_TRUE(Contains("INF ERROR: ARENA NAME"));
    // Counts that are in range log nothing.
    Lines().clear();
    // Zero line judges and six ball boys are the outermost allowed counts, so a limit that is off
    // by one would log an error here.
    ASSERT_TRUE(LoadArena("LINEJUDGES 0\nBALLBOYS 6\n"));
    EXPECT_EQ(m_Court->GetNumLineJudges(), 0);
    EXPECT_EQ(m_Court->GetNumBallBoys(), 6);
    EXPECT_FALSE(Contains("INF ERROR"));
}

} // namespace
