// CAMERA.INF: the keyword actions on small files, the spline slots and keys,
// events, reloading, the demo files, and bad files refused with a trace line.
#include "CameraTestFixture.h"

#include "GameRand.h"

#include <functional>
#include <string>

namespace {

using CameraInfTest = CameraTest;

// Each row is a whole small file, loaded into the same m_Camera one after the other and checked
// before the next. Names such as A come back in later rows, so the test relies on every load
// dropping the definitions of the one before.
TEST_F(CameraInfTest, KeywordFixtures)
{
    // The check runs after a successful load. An ASSERT inside it returns from the lambda alone,
    // so a failed row does not stop the rows after it.
    struct Case {
        const char *text;
        std::function<void(CCamera &)> check;
    };
    const Case cases[] = {
        {"CAMERA NAME MAIN1 DEFAULT1 MODE PLAYER END",
         [](CCamera &camera) {
             CCameraDef *def = camera.FindCameraDef("MAIN1");
             ASSERT_NE(def, nullptr);
             EXPECT_EQ(def->GetMode(), CAMERA_MODE_PLAYER);
             EXPECT_EQ(def->GetType(), 20);
             EXPECT_EQ(def->GetDestKind(), 20);
             // The list ends here: DEFAULT1 set the type and the destination kind of MAIN1 and did
             // not start a definition of its own.
             EXPECT_EQ(def->GetNext(), nullptr);
         }},
        // POSITION before a type keyword reads nothing: its numbers are words
        // that are not keywords, so the rest of their line goes.
        {"CAMERA NAME A\nPOSITION 1 2 3 MODE REPLAY\nFIXED FOV 1 1 1 END",
         [](CCamera &camera) {
             CCameraDef *def = camera.FindCameraDef("A");
             ASSERT_NE(def, nullptr);
             EXPECT_EQ(def->GetPosition().x, 0.0f);
             // MODE REPLAY shares the line that POSITION loses, so the mode stays the one a
             // definition has when no MODE is read. FIXED starts a new line and is read again, as
             // type 0.
             EXPECT_EQ(def->GetMode(), CAMERA_MODE_PLAYER);
             EXPECT_EQ(def->GetType(), 0);
         }},
        {"CAMERA NAME U OBJECT POSITION UMPIRE DESTPOSITION BALL FOV 1 1 1 END\n"
         "CAMERA NAME C OBJECT POSITION PLAYER3 DESTPOSITION UMPIRECHAIR FOV 1 1 1 END\n"
         "CAMERA NAME N OBJECT POSITION NOBODY DESTPOSITION LOOSINGPLAYER FOV 1 1 1 END",
         [](CCamera &camera) {
             // In an OBJECT camera the word after POSITION picks the type and the word after
             // DESTPOSITION the destination kind, so UMPIRE and BALL give 14 and 3.
             EXPECT_EQ(camera.FindCameraDef("U")->GetType(), 14);
             EXPECT_EQ(camera.FindCameraDef("U")->GetDestKind(), 3);
             EXPECT_EQ(camera.FindCameraDef("C")->GetType(), 12);
             EXPECT_EQ(camera.FindCameraDef("C")->GetDestKind(), 15);
             EXPECT_EQ(camera.FindCameraDef("N")->GetType(), 2);  // unknown word: unchanged
             EXPECT_EQ(camera.FindCameraDef("N")->GetDestKind(), 7);
         }},
        {"CAMERA NAME S SPLINEOBJECT POSITION CAMPAN 100 DESTPOSITION BALL FOV 1 1 1 SWITCH POSSPLINEEND MAIN2 END\n"
         "CAMERA NAME D FIXEDSPLINE DESTPOSITION NOSUCH 50 FOV 1 1 1 SWITCH DESTSPLINEEND MAIN3 END\n"
         "CAMERA NAME T FIXED FOV 1 1 1 SWITCH 60 MAIN1 ENDGAME 120 NEXT S PREVIOUS D END",
         [](CCamera &camera) {
             CCameraDef *s = camera.FindCameraDef("S");
             // SWITCH takes a number or a word. The spline-end words are stored as negative
             // counts, -1 for POSSPLINEEND and -2 for DESTSPLINEEND, so code that reads the count
             // must treat values below zero as markers and not as a time.
             EXPECT_EQ(s->GetSwitchCount(), -1);
             // MAIN2 is not defined in this text and the block is still accepted: the link is kept
             // as a name and is not resolved while loading.
             EXPECT_STREQ(s->GetSwitchCamera(), "MAIN2");
             // Two null pointers would also compare equal, so the next check is what proves that
             // CAMPAN was found.
             EXPECT_EQ(s->GetPositionSpline(), camera.FindSpline("CAMPAN"));
             EXPECT_NE(s->GetPositionSpline(), nullptr);
             CCameraDef *d = camera.FindCameraDef("D");
             EXPECT_EQ(d->GetSwitchCount(), -2);
             // An unknown spline leaves a null pointer but costs nothing else: the 50 after it is
             // taken as its argument and the SWITCH further on is still read.
             EXPECT_EQ(d->GetDestSpline(), nullptr);  // no such spline
             CCameraDef *t = camera.FindCameraDef("T");
             // The two counts are separate values: 60 belongs to SWITCH and its camera, 120 to
             // ENDGAME, which takes no camera name.
             EXPECT_EQ(t->GetSwitchCount(), 60);
             EXPECT_EQ(t->GetEndGameCount(), 120);
             EXPECT_STREQ(t->GetNextCamera(), "S");
             EXPECT_STREQ(t->GetPreviousCamera(), "D");
         }},
        // Event keywords after END (no list open) are read with their arguments and dropped.
        {"CAMERA NAME A FIXED FOV 1 1 1\nONENTER SHOWPLAYERS ROTATEDFFY FLAG 90 END\nEND\n"
         "ROTATEDFFX CAMERA 5 STARTMENUPAGE END\nCAMERA NAME B FIXED FOV 1 1 1 END",
         [](CCamera &camera) {
             CCameraDef *a = camera.FindCameraDef("A");
             ASSERT_NE(a, nullptr);
             // The first END closes the ONENTER list and the second one the camera. Events are
             // chained in file order: SHOWPLAYERS first, then ROTATEDFFY with the text FLAG and
             // the number 90, then null.
             const CCameraEvent *event = a->GetEvents(CAMEVENTS_ENTER)->GetFirst();
             ASSERT_NE(event, nullptr);
             EXPECT_EQ(event->m_Code, INF_SHOWPLAYERS);
             ASSERT_NE(event->m_Next, nullptr);
             EXPECT_STREQ(event->m_Next->m_Text, "FLAG");
             EXPECT_EQ(event->m_Next->m_Number, 90.0f);
             EXPECT_EQ(event->m_Next->m_Next, nullptr);
             // In the stray ROTATEDFFX the word CAMERA is an argument. Were it not read as one, it
             // would open a block and disturb the definition of B.
             EXPECT_NE(camera.FindCameraDef("B"), nullptr);
             // A definition without an event list has a null list, not an empty one, so callers
             // must test it before asking for the first event. It also shows that the stray events
             // were not attached to B.
             EXPECT_EQ(camera.FindCameraDef("B")->GetEvents(CAMEVENTS_ENTER), nullptr);
         }},
        {"CAMERA NAME G FIXED POSITION 1 2 3 DESTPOSITION 4 5 6 DESTXYZ 3 2 3 4 DESTAT 4 5 16 10 "
         "FOV 0.5 1.0 10 CLIP 2 300 CLIPBSP 7 CLIPBSPFS 1 2 3 4 YANGLELIMIT 30 -30 TRANSITION FADE 2 END",
         [](CCamera &camera) {
             CCameraDef *g = camera.FindCameraDef("G");
             EXPECT_EQ(g->GetPosition().z, 3.0f);
             // The 5 comes from DESTPOSITION 4 5 6. DESTXYZ and DESTAT follow it with numbers of
             // their own and must not overwrite it.
             EXPECT_EQ(g->GetDestination().y, 5.0f);
             // The rate is the change of field over its time: (1.0 - 0.5) / 10 = 0.05.
             EXPECT_FLOAT_EQ(g->GetFOVRate(), 0.05f);
             EXPECT_EQ(g->GetCurrentFOV(), 0.0f);  // FOV does not change the current value
             EXPECT_EQ(g->GetNearClip(), 2.0f);
             EXPECT_EQ(g->GetFarClip(), 300.0f);
             // The whole block is one line, and a stray number would throw away the rest of it.
             // These late keywords being seen therefore also shows that the earlier ones consumed
             // their own arguments.
             EXPECT_TRUE(g->HasClipBsp());
             EXPECT_TRUE(g->HasClipBspFs());
             EXPECT_TRUE(g->HasYAngleLimit());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The added first line loads CAMPAN for the row that uses it. It needs its newline to stay
        // apart from the text that follows.
        ASSERT_TRUE(ReadInf(std::string("SPLINE CAMPAN\n") + c.text));
        c.check(*m_Camera);
    }
}

// DEFAULTCINE draws its destination kind from GameRand while the file is read, giving 16, 17 or
// 18. DESTPOSITION has no argument in this type, so FOV follows it directly.
TEST_F(CameraInfTest, DefaultCinePicksATeamOnceAtLoad)
{
    // Several seeds are tried so that a fixed destination kind is less likely to pass by chance.
    for (unsigned seed : {1u, 2u, 3u, 77u}) {
        GameSrand(seed);
        // This uses up the first draw after seeding, which is the one the loader must get. A draw
        // of 7, for instance, gives 16 + 7 % 3 = 17.
        const int expected = 16 + GameRand() % 3;
        // Seeding again puts the generator back to the same first draw. An extra GameRand call in
        // the loader ahead of DEFAULTCINE would break the match.
        GameSrand(seed);
        ASSERT_TRUE(ReadInf("CAMERA NAME W DEFAULTCINE POSITION 0 3 -10 DESTPOSITION FOV 1 1 1 END"));
        CCameraDef *def = m_Camera->FindCameraDef("W");
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetDestKind(), expected) << seed;
        EXPECT_EQ(def->GetPosition().z, -10.0f);
    }
}

// The file is opened under the full name from the INF line. Only the key used for later lookups is
// shortened, first to eight characters and then at a dot within them.
TEST_F(CameraInfTest, SplineKeysAreTheFirstEightCharactersCutAtTheDot)
{
    const auto pan = DemoCameraSplines()[0].second;
    // Building the string from a range keeps zero bytes inside the binary spline data, where a C
    // string would end at the first one.
    const std::string bytes(pan.begin(), pan.end());
    ASSERT_TRUE(ReadInf("SPLINE ABCDEFGHIJ\nSPLINE CAM1\nSPLINE AB.CDEFGHI\nSPLINE MISSING",
                        {{"ARENAS\\TEST\\ABCDEFGHIJ.SPL", bytes},
                         {"ARENAS\\TEST\\CAM1.SPL", bytes},
                         {"ARENAS\\TEST\\AB.CDEFGHI.SPL", bytes}}));
    // Four SPLINE lines give three splines: the missing file is reported, is not counted and does
    // not fail the load.
    EXPECT_EQ(m_Camera->GetSplineCount(), 3);
    EXPECT_NE(m_Camera->FindSpline("ABCDEFGH"), nullptr);
    // FindSpline does not shorten its argument, so a caller has to pass the key ABCDEFGH and not
    // the longer file name.
    EXPECT_EQ(m_Camera->FindSpline("ABCDEFGHIJ"), nullptr);
    EXPECT_NE(m_Camera->FindSpline("CAM1"), nullptr);
    EXPECT_NE(m_Camera->FindSpline("AB"), nullptr);  // "AB.CDEFG" cut at its dot
    EXPECT_TRUE(Contains("Failed to load spline ARENAS\\TEST\\MISSING.SPL\n"));
    // The directory is taken from the path of the INF file and kept without a trailing separator.
    // The trace line above shows it joined to the spline's name.
    EXPECT_STREQ(m_Camera->GetSplineDirectory(), "ARENAS\\TEST");
}

// Three inline splines cover both limits and the resampling: LONG has 41 points, SHORT has 3 and
// EVEN has exactly the minimum of 4. Neither bad spline makes the load fail.
TEST_F(CameraInfTest, InlineSplinesKeepAtMost38PointsAndNeedFour)
{
    std::string text = "SPLINEBEGIN LONG\n";
    for (int i = 0; i < 41; i++)
        text += "SPLINEPOINT " + std::to_string(i) + " 1 " + std::to_string(i % 3) + "\n";
    // The blocks after LONG are written on single lines, since spline keywords do not need a line
    // each.
    text += "SPLINEEND\nSPLINEBEGIN SHORT SPLINEPOINT 0 0 0 SPLINEPOINT 1 0 0 SPLINEPOINT 2 0 0 SPLINEEND\n"
            "SPLINEBEGIN EVEN SPLINEPOINT 0 0 0 SPLINEPOINT 1 0 0 SPLINEPOINT 5 0 0 SPLINEPOINT 6 0 0 "
            "SPLINERESAMPLE SPLINEEND";
    ASSERT_TRUE(ReadInf(text));
    RpSpline *spline = m_Camera->FindSpline("LONG");
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(RpSplineGetNumControlPoints(spline), CAMERA_SPLINE_POINTS);
    // Points 38, 39 and 40 are all too many, yet the trace line comes once for the spline and not
    // once for each dropped point.
    EXPECT_EQ(CountLines("spline LONG has more than 38 points"), 1);
    // Three points are too few to build a curve, so no spline is left under the name.
    EXPECT_EQ(m_Camera->FindSpline("SHORT"), nullptr);
    EXPECT_TRUE(Contains("Failed to create spline SHORT\n"));
    // Resampled: the points become the curve's positions at even parameters.
    RpSpline *even = m_Camera->FindSpline("EVEN");
    ASSERT_NE(even, nullptr);
    // The gaps of EVEN along x are 1, 4 and 1, which gives the resampling something to even out.
    // Its two ends must stay at 0 and 6; the tolerance allows for their being computed from the
    // curve and not copied.
    RwV3d first, last;
    RpSplineGetControlPoint(even, 0, &first);
    RpSplineGetControlPoint(even, 3, &last);
    EXPECT_NEAR(first.x, 0.0f, 1e-4f);
    EXPECT_NEAR(last.x, 6.0f, 1e-4f);
}

// Inline splines and splines from files share the same 32 slots. S0 to S31 fill them, then S32,
// S33 and the file spline CAMPAN are refused.
TEST_F(CameraInfTest, SplineSlotsStopAt32)
{
    std::string text;
    // Each spline has the four points it needs, so a refusal can only come from the lack of a
    // slot.
    for (int i = 0; i < 34; i++)
        text += "SPLINEBEGIN S" + std::to_string(i) +
                " SPLINEPOINT 0 0 0 SPLINEPOINT 1 0 1 SPLINEPOINT 2 0 0 SPLINEPOINT 3 0 1 SPLINEEND\n";
    text += "SPLINE CAMPAN\n";
    // Running out of slots is traced but does not fail the load.
    ASSERT_TRUE(ReadInf(text));
    EXPECT_EQ(m_Camera->GetSplineCount(), CAMERA_SPLINE_SLOTS);
    EXPECT_NE(m_Camera->FindSpline("S31"), nullptr);
    EXPECT_EQ(m_Camera->FindSpline("S32"), nullptr);
    EXPECT_EQ(m_Camera->FindSpline("CAMPAN"), nullptr);
    EXPECT_TRUE(Contains("No free camera spline slots\n"));
}

// The first half puts the camera into a state with a current definition, loaded splines and a
// saved entry on the stack. The second half loads another file over it and checks that none of
// this survives.
TEST_F(CameraInfTest, ASecondCourtDropsDefinitionsSplinesAndTheStack)
{
    ASSERT_TRUE(ReadInf(DemoCameraInf(false)));
    m_Camera->SetCurrentView(0);
    ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 0));
    m_Camera->SetCamera("MAIN1", true, 1, false);
    m_Camera->PushCamera();
    // Without an entry on the stack here, the depth of 0 checked after the second load would prove
    // nothing.
    ASSERT_EQ(m_Camera->GetStackDepth(), 1);

    // This text has no SPLINE line, so a count of 0 below means the old splines were dropped and
    // not just replaced.
    ASSERT_TRUE(ReadInf("CAMERA NAME OTHER FIXED FOV 1 1 1 END"));
    EXPECT_EQ(CountDefs(), 1);
    EXPECT_EQ(m_Camera->GetSplineCount(), 0);
    EXPECT_EQ(m_Camera->GetStackDepth(), 0);
    // The current and saved definitions pointed into the list that was dropped. Left as they were,
    // they would be dangling pointers.
    EXPECT_EQ(m_Camera->GetCurrentCameraDef(), nullptr);
    EXPECT_EQ(m_Camera->GetSavedCameraDef(), nullptr);
    // Popping an empty stack is allowed and returns 0.
    EXPECT_EQ(m_Camera->PopCamera(false), 0);

    // A missing file keeps what is loaded.
    EXPECT_FALSE(m_Camera->LoadCameraInf("ARENAS\\NONE\\CAMERA.INF"));
    EXPECT_EQ(CountDefs(), 1);
}

// A bad block costs only itself or the bad value: ReadInf returns true for every row, and what
// remains is compared as a list of names together with the trace line.
TEST_F(CameraInfTest, BadBlocksAreTracedAndDropped)
{
    // A null entry in names stands for a definition that is kept without a name. An empty trace
    // asks for no particular line.
    struct Case {
        const char *text;
        std::vector<const char *> names;  // definitions kept, in order
        const char *trace;
    };
    // The newline at the end of some traces matters: without it "BLOCK 1" would also match the
    // lines for 13b and 16, and "BLOCK" alone would match any of the numbered ones. A refused name
    // does not drop its block, so the row with NAME 12 keeps one unnamed definition.
    const Case cases[] = {
        {"CAMERA NAME A FIXED FOV 1 1 1\nCAMERA NAME B FIXED FOV 1 1 1 END", {"B"}, "camera A has no END before the next CAMERA"},
        {"CAMERA NAME A FIXED FOV 1 1 1 END CAMERA NAME B FIXED", {"A"}, "camera B has no END"},
        {"CAMERA NAME C FIXED FOV 1 1 1 ONENTER SHOWPLAYERS", {}, "camera C ends inside an event list"},
        {"CAMERA NAME 12 FIXED FOV 1 1 1 END", {nullptr}, "NAME expects a word, not the number 12"},
        {"CAMERA NAME A FIXED FOV 1 1 1 NEXT -3 END", {"A"}, "NEXT expects a word, not the number -3"},
        {"CAMERA NAME", {}, "NAME without its word at the end of the file"},
        {"NAME X\nFIXED\nDEFAULT4\nPOSITION 1 2 3\nFOV 1 1 1", {}, "NOT IN CAMERA BLOCK 1\n"},
        {"FIXED", {}, "NOT IN CAMERA BLOCK 2\n"},
        {"DEFAULT4", {}, "NOT IN CAMERA BLOCK 13b\n"},
        {"POSITION 1 2 3", {}, "NOT IN CAMERA BLOCK 16\n"},
        {"FOV 1 1 1", {}, "NOT IN CAMERA BLOCK\n"},
        {"TYPE whatever", {}, "UNHANDLED INF COMMAND 5\n"},
        // A huge count does not overflow.
        {"CAMERA NAME A FIXED FOV 1 1 1 SWITCH 99999999999999 B ENDGAME -99999999999999 END", {"A"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The captured lines pile up over the loads, so an earlier row's message could satisfy
        // this row's check if they were not cleared.
        Lines().clear();
        ASSERT_TRUE(ReadInf(c.text));
        std::vector<std::string> names;
        // The list is walked in file order. Null names are turned into a marker text, because a
        // std::string cannot be built from a null pointer.
        for (CCameraDef *def = m_Camera->GetFirstCameraDef(); def != nullptr; def = def->GetNext())
            names.push_back(def->GetName() != nullptr ? def->GetName() : "(null)");
        std::vector<std::string> expected;
        for (const char *name : c.names)
            expected.push_back(name != nullptr ? name : "(null)");
        // Comparing whole vectors checks the number of definitions and their order as well as the
        // names.
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(Contains(c.trace)) << Output();
    }
}

// The loader fills in a missing field as 0.4 to 0.4 over a time of 1, which gives a rate of (0.4 -
// 0.4) / 1 = 0, a field that stands still.
TEST_F(CameraInfTest, ADefinitionWithoutFOVGetsTheViewsInitialField)
{
    ASSERT_TRUE(ReadInf("CAMERA NAME NOFOV FIXED POSITION 0 2 -10 DESTPOSITION 0 1 0 END\n"
                        "CAMERA NAME WITHFOV FIXED POSITION 0 2 -10 DESTPOSITION 0 1 0 FOV 0.7 0.7 1 END"));
    EXPECT_EQ(CountLines("camera NOFOV has no FOV"), 1);
    // The wider search still finds one line, so WITHFOV was not reported.
    EXPECT_EQ(CountLines("has no FOV"), 1);
    CCameraDef *def = m_Camera->FindCameraDef("NOFOV");
    EXPECT_FLOAT_EQ(def->GetFOVStart(), 0.4f);
    EXPECT_FLOAT_EQ(def->GetFOVEnd(), 0.4f);
    EXPECT_FLOAT_EQ(def->GetFOVTime(), 1.0f);
    EXPECT_EQ(def->GetFOVRate(), 0.0f);

    ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 0));
    m_Camera->SetCamera("NOFOV", false, 1, false);
    // The field becomes the half width of the view window. With the zero field of an unfilled
    // definition the window would have no width.
    const RwV2d *window = RwCameraGetViewWindow(m_Camera->GetCamera(0));
    EXPECT_FLOAT_EQ(window->x, 0.4f);
    EXPECT_GT(window->y, 0.0f);

    // Definitions made in code are left as they are.
    CCameraDef *code = m_Camera->NewCameraDef();
    // The default comes from reading a file, not from making the definition: NewCameraDef leaves
    // the field at zero and HasFOV false.
    EXPECT_EQ(code->GetFOVStart(), 0.0f);
    EXPECT_FALSE(code->HasFOV());
}

TEST_F(CameraInfTest, DemoFilesHoldEveryCameraOfTheirTable)
{
    for (bool doubles : {false, true}) {
        SCOPED_TRACE(doubles ? "doubles" : "singles");
        Lines().clear();
        ASSERT_TRUE(ReadInf(DemoCameraInf(doubles)));
        EXPECT_FALSE(Contains("CAMERA.INF:")) << Output();  // nothing dropped or defaulted
        EXPECT_FALSE(Contains("Failed"));
        // The start camera is held as a name, so the file has to define a camera that the lookup
        // can find.
        EXPECT_EQ(m_Court.m_StartCamera, "INTROCAM");
        EXPECT_NE(m_Camera->FindCameraDef(m_Court.m_StartCamera.c_str()), nullptr);
        for (const char *key : {"CAMPAN", "CAMSWEEP", "CINEPATH"})
            EXPECT_NE(m_Camera->FindSpline(key), nullptr) << key;
        int count = 0;
        for (const CDemoCamera &camera : DemoCameraTable()) {
            // A row of the table may belong to singles, to doubles or to both; rows not meant for
            // the current form are left out of the count too.
            if (doubles ? !camera.m_Doubles : !camera.m_Singles)
                continue;
            count++;
            CCameraDef *def = m_Camera->FindCameraDef(camera.m_Name);
            ASSERT_NE(def, nullptr) << camera.m_Name;
            EXPECT_TRUE(def->HasFOV());
            // The field rate divides by this time, so a value of at least 1 keeps the division
            // away from zero.
            EXPECT_GE(def->GetFOVTime(), 1.0f);
            // Leaving a POINTOVER camera starts the next point: only the opening shot's
            // last step is one, and it hands over to the form's default camera at once.
            if (def->GetMode() == CAMERA_MODE_POINTOVER) {
                EXPECT_STREQ(camera.m_Name, "STARTPOINT");
                EXPECT_EQ(def->GetSwitchCount(), 1);
                EXPECT_STREQ(def->GetSwitchCamera(), doubles ? "MAIN4" : "MAIN1");
            }
            // Comparing with zero, and not for a positive count, includes the spline-end markers
            // -1 and -2, whose target cameras must exist as well.
            if (def->GetSwitchCount() != 0) {
                EXPECT_NE(m_Camera->FindCameraDef(def->GetSwitchCamera()), nullptr) << camera.m_Name;
            }
            // A definition without NEXT has an empty string here, not null, so its first character
            // can be read without a test.
            if (def->GetNextCamera()[0] != '\0') {
                EXPECT_NE(m_Camera->FindCameraDef(def->GetNextCamera()), nullptr) << camera.m_Name;
            }
        }
        // Every table row was found by name above; equal totals add that the file holds no further
        // or repeated definitions.
        EXPECT_EQ(CountDefs(), count);
        // The doubles default camera is looked up by name.
        EXPECT_EQ(m_Camera->FindCameraDef("MAIN4") != nullptr, doubles);
    }
}

// Each arena has a plain folder and a .DBL folder, and a camera file finds its splines in the
// folder it was loaded from.
TEST_F(CameraInfTest, EveryArenaFolderReadsItsOwnSplines)
{
    PakContents files;
    for (const auto &[name, bytes] : DemoCameraArenaFiles({"FRANCE", "USA"}))
        files.emplace_back(name, std::string(bytes.begin(), bytes.end()));
    // Two arenas, two folders each and three files in a folder make 12.
    EXPECT_EQ(files.size(), 2u * 2u * 3u);
    LoadPak(files);
    for (const char *arena : {"FRANCE", "FRANCE.DBL", "USA.DBL"}) {
        SCOPED_TRACE(arena);
        Lines().clear();
        ASSERT_TRUE(m_Camera->LoadCameraInf((std::string("ARENAS\\") + arena + "\\CAMERA.INF").c_str()));
        // The loads follow each other on one camera. The count stays at 3 and does not grow to 6
        // and 9, since each load drops the splines of the last.
        EXPECT_EQ(m_Camera->GetSplineCount(), 3);
        EXPECT_FALSE(Contains("Failed"));
        EXPECT_EQ(m_Camera->FindCameraDef("MAIN4") != nullptr, std::string(arena).find(".DBL") != std::string::npos);
    }
}

} // namespace
