// IMAGE3D models on the engine's fake device with model and spline files in
// memory: loading, placement order, resident models, missing files, spline
// movement and the model's own light; and ANIMATEDFLAG over a recording flag.
#include "Clumps.h"
#include "FakeMenuServices.h"
#include "MenuFlag.h"
#include "MenuModel.h"
#include "MenuSpline.h"
#include "MenuTestFixture.h"
#include "engine_fixture.h"
#include "memory_files.h"
#include "rpspline.h"
#include "rpworld.h"
#include "world/fake_world_platform.h"
#include "world_chunk_builder.h"

#include <gtest/gtest.h>

namespace {

using ostelin::test::MemoryFiles;

// Builds the bytes of a small clump file, which the fixture stores in memory as the trophy model
// used by the tests below. Each test writes a page as script text, enters it, finds its objects by
// name and has them allocate their clump or flag. It then calls setters, Update or Render and
// reads the result from the clump's matrix, the host's overlay record or the trace lines. Models
// share a clump cache and the handler's splines and menu worlds, so what one object loads or a
// script deletes can affect another.
std::vector<uint8_t> ClumpFile()
{
    ostelin::test::ChunkWriter out;
    ostelin::test::WriteClump(out, ostelin::test::ClumpDesc{});
    return out.bytes;
}

class MenuModelsTest : public MenuTest {
protected:
    // RenderWare accepts plugins only between its initialisation and its opening, so this is
    // handed to the engine start as a callback and not called directly.
    static bool AttachPlugins() { return RpWorldPluginAttach() && RpSplinePluginAttach(); }
    void SetUp() override
    {
        MenuTest::SetUp();
        ostelin::test::FakeWorldPlatform::Get().Reset();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachPlugins));
        MemoryFiles::Get().Install();
        // Scripts write the name as "trophy"; the model turns it into upper case and adds the
        // extension, so the file has to be stored under this spelling.
        MemoryFiles::Get().Put("FRONTEND\\MODELS\\TROPHY.DFF", ClumpFile());
        m_Handler.SetHost(&m_Host);
    }
    void TearDown() override
    {
        // What was made from the engine must go while it still runs: first the pages with their
        // objects, then the menu worlds, last the cached clumps.
        m_Handler.Reset();
        m_Handler.DestroyMenuWorlds();
        gc_Clumps.UnloadAll();
        ostelin::test::EngineShutdownForTest();
        MenuTest::TearDown();
    }
    // Loads a page P holding the object lines given, and enters it.
    void Page(const std::string &objects)
    {
        // The text given must close its own objects; the END added here closes the page. A failing
        // ASSERT leaves only this helper and not the test, so the tests check the objects they
        // look up.
        ASSERT_TRUE(Load("MENU P\n" + objects + "END\nGOTOMENU P\n"));
    }
    template <class T>
    T *Object(const char *name)
    {
        // Null stands for a missing page, a missing object or an object of another type, so one
        // check in the test covers all three.
        CMenuPage *page = m_Handler.FindPage("P");
        return page != nullptr ? dynamic_cast<T *>(page->FindObject(name)) : nullptr;
    }
    // Gives the frame's own matrix and not a copy, so it shows later changes. The clump must not
    // be null.
    static RwMatrix *Matrix(RpClump *clump) { return RwFrameGetMatrix(RpClumpGetFrame(clump)); }

    FakeMenuHost m_Host;
};

TEST_F(MenuModelsTest, PositionReplacesTheRotationGivenBeforeIt)
{
    Page(" OBJECT IMAGE3D A\n  IMAGE trophy\n END\n OBJECT IMAGE3D B\n  IMAGE trophy\n END\n");
    CMenuModel *a = Object<CMenuModel>("A");
    CMenuModel *b = Object<CMenuModel>("B");
    ASSERT_NE(a, nullptr);
    a->AllocateResources();
    b->AllocateResources();
    ASSERT_NE(a->GetClump(), nullptr);
    ASSERT_NE(b->GetClump(), nullptr);
    EXPECT_NE(a->GetClump(), b->GetClump());  // the second is a clone

    // POSITION3D then ROTATION3D: turned 90 degrees about y, in place.
    a->SetPosition(1.0f, 2.0f, 3.0f);
    a->SetRotation(0.0f, 90.0f, 0.0f);
    // A quarter turn about y carries the right axis from (1, 0, 0) to (0, 0, -1), while the
    // position stays as set.
    EXPECT_NEAR(Matrix(a->GetClump())->right.z, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Matrix(a->GetClump())->pos.x, 1.0f);
    // ROTATION3D then POSITION3D: the position replaces the matrix.
    b->SetRotation(0.0f, 90.0f, 0.0f);
    b->SetPosition(4.0f, 5.0f, 6.0f);
    // The right axis is back at (1, 0, 0): setting the position has dropped the 90 degree turn
    // made just before.
    EXPECT_FLOAT_EQ(Matrix(b->GetClump())->right.x, 1.0f);
    EXPECT_FLOAT_EQ(Matrix(b->GetClump())->pos.z, 6.0f);
    // SETSCALE3D scales in the clump's own space, SETMATRIX takes the position as it is.
    a->SetScale(2.0f, 1.0f, 1.0f);
    // The right axis itself is doubled, from -1 to -2 in z. A scale along the world's x axis would
    // have left that z at -1.
    EXPECT_NEAR(Matrix(a->GetClump())->right.z, -2.0f, 1e-5f);
    RwMatrix placed;
    RwMatrixSetIdentity(&placed);
    placed.pos = {7.0f, 8.0f, 9.0f};
    a->SetMatrix(&placed);
    // The getter has to follow the matrix; it would still say 2 if it kept the value from
    // SetPosition.
    EXPECT_FLOAT_EQ(a->GetPositionY(), 8.0f);
    EXPECT_FLOAT_EQ(Matrix(a->GetClump())->pos.z, 9.0f);
}

TEST_F(MenuModelsTest, ResidentModelsKeepTheirClumpOthersReload)
{
    Page(" OBJECT IMAGE3D R\n  IMAGE trophy\n  RESIDENT\n  MORPHSPEED 0.5\n  ENVIROMENTMAP 1 2\n"
         "  BUMPMAP a b\n  POSITION3D 1 0 0\n END\n OBJECT IMAGE3D N\n  IMAGE trophy\n END\n");
    CMenuModel *resident = Object<CMenuModel>("R");
    CMenuModel *plain = Object<CMenuModel>("N");
    ASSERT_NE(resident, nullptr);
    EXPECT_FLOAT_EQ(resident->GetMorphSpeed(), 0.5f);
    m_Handler.AllocateMenuResources();
    RpClump *kept = resident->GetClump();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(plain->GetClump(), nullptr);
    EXPECT_FLOAT_EQ(Matrix(kept)->pos.x, 1.0f);  // placed once loaded
    // Taken when both models are loaded, so an unchanged count at the end proves that the second
    // allocation opened no file.
    int opens = MemoryFiles::Get().opens;

    m_Handler.FreeMenuResources(false);
    // The pointer itself is compared: the resident model must keep the same clump, not get an
    // equal one back.
    EXPECT_EQ(resident->GetClump(), kept);
    EXPECT_EQ(plain->GetClump(), nullptr);
    m_Handler.AllocateMenuResources();
    EXPECT_EQ(resident->GetClump(), kept);
    EXPECT_NE(plain->GetClump(), nullptr);
    // The resident model is cached: the plain one is a clone, no file is read.
    EXPECT_EQ(MemoryFiles::Get().opens, opens);
}

TEST_F(MenuModelsTest, MissingModelIsTracedAndDrawsNothing)
{
    Page(" OBJECT IMAGE3D M\n  IMAGE nosuch\n  ONRENDEREND\n   PRINTF ended\n  END\n END\n");
    CMenuModel *model = Object<CMenuModel>("M");
    ASSERT_NE(model, nullptr);
    // Drops the lines traced while the page was loaded and entered, so the message must come from
    // the call below.
    Lines().clear();
    model->AllocateResources();
    EXPECT_EQ(model->GetClump(), nullptr);
    EXPECT_TRUE(Contains("no model \"NOSUCH.DFF\""));
    // None of these has a clump to work on. The test asks only that they return without touching a
    // matrix.
    model->SetPosition(1.0f, 2.0f, 3.0f);
    model->SetRotation(1.0f, 2.0f, 3.0f);
    model->SetScale(2.0f, 2.0f, 2.0f);
    model->ResetMorph();
    m_Host.m_Overlay.clear();
    model->Render();
    EXPECT_EQ(m_Host.m_Overlay, "");  // the 2D batch is left alone
    // ONRENDEREND runs even though there was nothing to draw.
    EXPECT_EQ(Prints(), "ENDED");
}

TEST_F(MenuModelsTest, SplineMovementWaitsForItsDelayThenLoops)
{
    const RwV3d points[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    // The path is written to the files in memory and read back by SPLINELOAD, so the test goes
    // through the real reader. The copy made here can be destroyed at once.
    RpSpline *written = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, points);
    ASSERT_NE(written, nullptr);
    ASSERT_TRUE(RpSplineWrite(written, "FRONTEND\\SPLINES\\MMENUP.SPL"));
    RpSplineDestroy(written);

    Page(" OBJECT IMAGE3D A\n  IMAGE trophy\n END\n");
    CMenuModel *model = Object<CMenuModel>("A");
    ASSERT_NE(model, nullptr);
    model->AllocateResources();
    // Without a spline SPLINESTART does nothing.
    ASSERT_TRUE(Load("SPLINESTART A 2 1\n"));
    EXPECT_FALSE(model->IsSplineRunning());
    // Attaching the unknown NOSUCH must leave the first spline in place, and starting NOBODY must
    // do nothing. The last line gives A a duration of 2 and a delay of 1.
    ASSERT_TRUE(Load("SPLINELOAD MMENUP.SPL\nSPLINEATTACH MMENUP.SPL A\nSPLINEATTACH NOSUCH A\n"
                     "SPLINESTART NOBODY 2 1\nSPLINESTART A 2 1\n"));
    ASSERT_TRUE(model->IsSplineRunning());
    const RpSpline *spline = m_Handler.FindSpline("MMENUP.SPL")->GetSpline();
    ASSERT_NE(spline, nullptr);

    model->Update(0.4f);
    model->Update(0.4f);
    EXPECT_FLOAT_EQ(model->GetPositionX(), 0.0f);  // still waiting
    // Two updates of 0.4 have used 0.8 of the delay of 1.
    EXPECT_NEAR(model->GetSplineDelay(), 0.2f, 1e-6f);
    // The delay runs out: the parameter starts from what was left of it.
    model->Update(0.4f);
    RwV3d expected;
    RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, 0.2f, &expected, nullptr);
    EXPECT_NEAR(model->GetPositionX(), expected.x, 1e-5f);
    EXPECT_NEAR(model->GetPositionY(), expected.y, 1e-5f);
    // The model is placed at 0.2 first and the parameter moved on afterwards, by 0.4 / 2 = 0.2. It
    // therefore already stands one step ahead of the position shown.
    EXPECT_NEAR(model->GetSplineParameter(), 0.4f, 1e-6f);
    EXPECT_NEAR(Matrix(model->GetClump())->pos.x, expected.x, 1e-5f);
    // Three more steps of 0.2 lead from 0.4 to 1.0, which counts as the start of the path again.
    for (int i = 0; i < 3; ++i)
        model->Update(0.4f);
    EXPECT_NEAR(model->GetSplineParameter(), 0.0f, 1e-5f);  // 1.0 wraps round
    ASSERT_TRUE(Load("SPLINESTOP A\n"));
    float x = model->GetPositionX();
    model->Update(0.4f);
    EXPECT_EQ(model->GetPositionX(), x);
    // A duration of 0 would step the parameter by infinity: the model stays at
    // the start of the path instead.
    ASSERT_TRUE(Load("SPLINESTART A 0 0\n"));
    model->Update(0.4f);
    model->Update(0.4f);
    EXPECT_EQ(model->GetSplineParameter(), 0.0f);
    EXPECT_NEAR(model->GetPositionX(), points[0].x, 1.0f);
}

// A page that drops its spline when it leaves: the model following it must
// not go on reading the destroyed path, nor start on it again (ASan would
// report the freed spline).
TEST_F(MenuModelsTest, DeletedSplineIsLetGoByTheModelFollowingIt)
{
    const RwV3d points[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    RpSpline *written = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, points);
    ASSERT_NE(written, nullptr);
    ASSERT_TRUE(RpSplineWrite(written, "FRONTEND\\SPLINES\\GONE.SPL"));
    RpSplineDestroy(written);

    Page(" OBJECT IMAGE3D A\n  IMAGE trophy\n END\n");
    CMenuModel *model = Object<CMenuModel>("A");
    ASSERT_NE(model, nullptr);
    model->AllocateResources();
    ASSERT_TRUE(Load("SPLINELOAD GONE.SPL\nSPLINEATTACH GONE.SPL A\nSPLINESTART A 2 0\n"));
    ASSERT_TRUE(model->IsSplineRunning());
    model->Update(0.4f);
    // Kept after one step along the path, so that the equal values below show that the model no
    // longer moves.
    const float x = model->GetPositionX();
    ASSERT_TRUE(Load("SPLINEDELETE GONE.SPL\n"));
    EXPECT_EQ(m_Handler.FindSpline("GONE.SPL"), nullptr);
    // Deleting the spline stops the model by itself; the script gives no SPLINESTOP.
    EXPECT_FALSE(model->IsSplineRunning());
    model->Update(0.4f);
    EXPECT_EQ(model->GetPositionX(), x);
    // The model has to have forgotten the spline, not merely stopped: a new start finds nothing
    // attached and is ignored.
    ASSERT_TRUE(Load("SPLINESTART A 2 0\n"));
    EXPECT_FALSE(model->IsSplineRunning());
    model->Update(0.4f);
    EXPECT_EQ(model->GetPositionX(), x);
}

TEST_F(MenuModelsTest, OwnLightReplacesTheWorldLightOnlyWhileDrawing)
{
    RwCamera *camera0 = RwCameraCreate();
    RwCamera *camera1 = RwCameraCreate();
    // The worlds must exist before the page is entered, because LIGHTDIRECTIONLINK runs on entry
    // and the new light takes its direction from them.
    m_Handler.CreateMenuWorlds(camera0, camera1);
    Page(" OBJECT IMAGE3D A\n  IMAGE trophy\n END\n OBJECT IMAGE3D B\n END\n"
         " ONMENUENTER\n  LIGHTDIRECTIONLINK A B\n END\n");
    CMenuModel *model = Object<CMenuModel>("A");
    ASSERT_NE(model, nullptr);
    RpLight *light = model->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(RpLightGetColor(light)->blue, 1.0f);
    RwV3d at = RwFrameGetMatrix(RpLightGetFrame(light))->at;
    EXPECT_NEAR(at.y, -0.5f, 1e-5f);  // the menu worlds' default direction
    model->SetLightLink(nullptr);     // a second link replaces the frame
    model->SetLightLink(Object<CMenuModel>("B"));

    model->AllocateResources();
    m_Host.m_Overlay.clear();
    model->Render();
    // The 2D batch is closed before the model is drawn and opened again afterwards, so the overlay
    // drawn next finds it open.
    EXPECT_EQ(m_Host.m_Overlay, "end begin ");
    const CMenuWorld *world = m_Handler.GetMenuWorld(0);
    // After drawing, the exchange must be undone: the world has its directional light back and the
    // model's own light belongs to no world.
    EXPECT_EQ(RpLightGetWorld(world->m_Directional), world->m_World);
    EXPECT_EQ(RpLightGetWorld(light), nullptr);

    // The cameras were given to the worlds, so they are destroyed last. TearDown makes the first
    // two calls again and must find nothing left to do.
    m_Handler.Reset();
    m_Handler.DestroyMenuWorlds();
    RwCameraDestroy(camera0);
    RwCameraDestroy(camera1);
}

// A flag that records its calls.
class RecordingFlag : public IMenuFlag {
public:
    // The list belongs to the test and ends with its body, so the flag must not be called after
    // that.
    explicit RecordingFlag(std::vector<std::string> *calls) : m_Calls(calls) {}
    void SetSize(float w, float h, float pole) override { Add("SetSize", w, h, pole); }
    void Create(int cell) override { Add("Create", (float)cell); }
    void BuildMesh(int cell) override { Add("BuildMesh", (float)cell); }
    void SetPosition(float x, float y, float z) override { Add("SetPosition", x, y, z); }
    void SetWindAngle(float degrees) override { Add("SetWindAngle", degrees); }
    void SetWaveAmplitude(float amplitude) override { Add("SetWaveAmplitude", amplitude); }
    void SetColour(int r, int g, int b, int a) override { Add("SetColour", (float)r, (float)g, (float)b, (float)a); }
    void Render(bool inMenu) override { Add("Render", inMenu ? 1.0f : 0.0f); }

private:
    // The braces below need one common type, so every value has to arrive as a float; this is why
    // the callers cast their integers.
    template <class... T>
    void Add(const char *name, T... values)
    {
        std::string line = name;
        for (float value : {values...}) {
            char text[32];
            // %g drops trailing zeros, so 2.0 is recorded as "2" and 0.1 as "0.1".
            snprintf(text, sizeof text, " %g", (double)value);
            line += text;
        }
        m_Calls->push_back(line);
    }
    std::vector<std::string> *m_Calls;
};

TEST_F(MenuModelsTest, AnimatedFlagShowsItsCellAndTurnsWithTheWind)
{
    std::vector<std::string> calls;
    // Set before the page is loaded, because the object asks the host for its flag when it is
    // made.
    m_Host.m_MakeFlag = [&calls] { return new RecordingFlag(&calls); };
    Page(" OBJECT ANIMATEDFLAG F\n  POSITION 10 20 30 40\n  IMAGE \"5\"\n  COLOR 1 2 3 300\n END\n");
    CMenuAnimatedFlag *flag = Object<CMenuAnimatedFlag>("F");
    ASSERT_NE(flag, nullptr);
    // Joins the calls since the last take and clears them, so each expectation sees only what its
    // own step caused.
    auto take = [&calls] {
        std::string out;
        for (const std::string &call : calls)
            out += (out.empty() ? "" : "; ") + call;
        calls.clear();
        return out;
    };
    // COLOR keeps the low 8 bits: 300 is 44.
    EXPECT_EQ(take(), "SetSize 2 1 2; BuildMesh 5; SetColour 1 2 3 44");
    flag->AllocateResources();
    // Creating the flag is followed by all the stored settings, the colour from the script
    // included, so values set before Create are not lost.
    EXPECT_EQ(take(), "Create 5; SetPosition 0 0 -15; SetWindAngle 0; SetWaveAmplitude 0.1; SetColour 1 2 3 44");
    flag->SetPosition(1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(flag->GetX(), 10.0f);  // the 2D box stays
    flag->SetRotation(0.0f, 90.0f, 45.0f);
    // Only the angle about y turns the wind: the 90 arrives, the 45 about z does not.
    EXPECT_EQ(take(), "SetPosition 1 2 3; SetWindAngle 0; SetWindAngle 90");
    EXPECT_FLOAT_EQ(flag->GetWindAngle(), 90.0f);

    const struct {
        const char *name;
        int cell;
    } names[] = {{" 12", 12}, {"-3", -3}, {"flag", 0}, {"7x", 7}};
    // The name is read as a number: leading blanks are skipped, a sign is kept, reading stops at
    // the first other character, and no digits give 0.
    for (const auto &c : names) {
        flag->SetImage(c.name);
        EXPECT_EQ(take(), "BuildMesh " + std::to_string(c.cell)) << c.name;
    }
    m_Host.m_Overlay.clear();
    flag->Render();
    EXPECT_EQ(take(), "Render 1");
    EXPECT_EQ(m_Host.m_Overlay, "end begin ");
    // A hidden flag must not even be asked to render, so no call at all is recorded.
    flag->SetVisible(false);
    flag->Render();
    EXPECT_EQ(take(), "");

    // Without a flag of the host's the object has the courts' flag; with no
    // atlas in any slot it still builds and draws.
    m_Host.m_MakeFlag = nullptr;
    CMenuAnimatedFlag court;
    ASSERT_NE(court.GetFlag(), nullptr);
    court.SetImage("3");
    court.AllocateResources();
    court.Render();
    // An object given no flag at all must take the same calls. There is nothing to compare; the
    // test passes if they return.
    CMenuAnimatedFlag none(nullptr);
    none.SetImage("3");
    none.AllocateResources();
    none.Render();
}

}  // namespace
