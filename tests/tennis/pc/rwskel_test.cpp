// The skeleton's engine start-up and shut-down on the tests' fake device: the
// order of the steps and their lines, each step's failure and what it leaves
// of the engine, the image readers, the archive file functions, and the
// command-line splitting.
#include "RwSkel.h"

#include "FakeDisplayModes.h"
#include "FakeTennisApp.h"
#include "GameMemory.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "PcPlatform.h"
#include "TraceCapture.h"
#include "baimagepriv.h"
#include "engine_fixture.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "rttiff.h"

#include <string>
#include <vector>

namespace {

using ostelin::test::FakeDevice;

// Joins a virtual window, a platform and the fake application afresh for each test. Both ways of
// failing a step are open to the tests: scripting the fake device's answers and editing the
// scripted display modes.
class RwSkelTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        FakeDevice::Get().Reset();
        // Mode 0 lacks the exclusive flag and mode 1 has it, so the index tells which one the
        // default selection took.
        m_Displays = ScriptDisplays({{Mode(1024, 768, 32, 0), Mode(640, 480, 32, kExclusive)}});
        m_Window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        m_Platform.SetMainWindow(m_Window);
        m_Platform.SetDisplayConfigPath((m_Folder / "display.cfg").c_str());
        m_App.SetPlatform(&m_Platform);
    }
    void TearDown() override
    {
        // gc_DataPak outlives the test, so an archive left open would carry over into the next
        // one. It is closed here while its temporary folder still exists. The engine then goes
        // down before the window it was started on is destroyed.
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        Win32WindowDestroy(m_Window);
        TraceCapture::TearDown();
    }

    static RwEngineStatus Status()
    {
        // The status is stored in the engine's globals, which are reached through
        // RwEngineInstance; without an instance it is reported as idle instead of read through a
        // null pointer.
        return RwEngineInstance != nullptr ? RWSRCGLOBAL(engineStatus) : rwENGINESTATUSIDLE;
    }

    // Every text appears in the output, each after the one before it.
    static void ExpectInOrder(const std::vector<std::string> &texts)
    {
        std::string all = Output();
        size_t at = 0;
        for (const std::string &text : texts) {
            size_t found = all.find(text, at);
            ASSERT_NE(std::string::npos, found) << "\"" << text << "\" missing or out of order in:\n" << all;
            // Searching resumes after the whole match, so a text listed twice must appear twice.
            // Other lines may stand between the expected ones.
            at = found + text.size();
        }
    }

    TempFolder m_Folder;
    // Shared with the fake, so a test can alter the modes after scripting them and read usedMode
    // afterwards.
    std::shared_ptr<FakeDisplays> m_Displays;
    HWND m_Window = nullptr;
    CPcPlatform m_Platform;
    FakeTennisApp m_App;
};

} // namespace

TEST_F(RwSkelTest, StartsTheEngineInOrder)
{
    // Stored in capitals with a backslash and later opened as "models/ball.dff", so the lookup
    // must ignore both case and the kind of slash.
    ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", {{"MODELS\\BALL.DFF", "ball bytes"}}).c_str()));
    ASSERT_EQ(1, m_App.RwInitialise(m_Window));
    ExpectInOrder({"Initializing Vellum:\n", "RwEngineInit...\n",
                   "skelpc.cpp(75): MESSAGE: Vellum Application: Debugging Initialized", "PluginAttach...\n",
                   "RwEngineOpen...\n", "Display: the default selection decided: sub-system 0, RW mode 1.\n",
                   "RwEngineStart...\n"});
    // Plugins can be attached only between the engine's init and its open, which is why
    // PluginAttach is called from inside RwInitialise.
    EXPECT_EQ((std::vector<std::string>{"RwInitialise", "PluginAttach"}), m_App.m_Calls);
    EXPECT_EQ(rwENGINESTATUSSTARTED, Status());

    // Memory: the locked heap, one allocation per entry, the 6 MB arena.
    EXPECT_EQ(LockedMalloc, RWSRCGLOBAL(memoryFuncs).rwmalloc);
    EXPECT_EQ(LockedCalloc, RWSRCGLOBAL(memoryFuncs).rwcalloc);
    EXPECT_NE(_rwFreeListAllocReal, RWSRCGLOBAL(memoryAlloc)) << "no free lists";
    EXPECT_EQ(0x600000u, RWSRCGLOBAL(resArenaInitSize));

    // The chosen mode: exclusive 640 x 480, full screen.
    EXPECT_EQ(1, m_Displays->usedMode);
    EXPECT_TRUE(m_Platform.IsFullScreen());
    // The window was created 640 x 448, so a height of 480 shows that the size comes from the
    // chosen mode.
    EXPECT_EQ(640, m_App.GetWidth());
    EXPECT_EQ(480, m_App.GetHeight());

    // The image readers, newest first in the engine's list: tif, png, bmp.
    std::vector<std::string> extensions;
    std::vector<RwImageCallBackRead> readers;
    // New formats go to the head of the list, so this order means bmp was registered first and tif
    // last. The null write callbacks make them readers only.
    for (rwImageFormatEntry *entry = RWIMAGEGLOBAL(formatList); entry != nullptr; entry = entry->nextFormat) {
        extensions.push_back(entry->extensionLower);
        readers.push_back(entry->imageFormatRead);
        EXPECT_EQ(nullptr, entry->imageFormatWrite);
    }
    EXPECT_EQ((std::vector<std::string>{".tif", ".png", ".bmp"}), extensions);
    EXPECT_EQ((std::vector<RwImageCallBackRead>{RtTIFFImageRead, RtPNGImageRead, RtBMPImageRead}), readers);

    // The engine reads files by name from the archive.
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "models/ball.dff");
    ASSERT_NE(nullptr, stream);
    char bytes[16] = {};
    // 16 bytes are asked for and the entry holds 10, so the read comes back short. The zeroed
    // array then ends the string after the tenth byte.
    EXPECT_EQ(10u, RwStreamRead(stream, bytes, sizeof(bytes)));
    EXPECT_EQ("ball bytes", std::string(bytes));
    RwStreamClose(stream, nullptr);
    EXPECT_EQ(nullptr, RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "models/none.dff"));

    // Restoring around a screenshot, then installing again, leaves the archive in place.
    ASSERT_EQ(1, m_Platform.RestoreFileSystem());
    // The archive is not opened again here, so the stream below can be found only if gc_DataPak
    // stayed open throughout.
    ASSERT_EQ(1, m_Platform.InstallPakFileSystem());
    stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "MODELS\\BALL.DFF");
    ASSERT_NE(nullptr, stream);
    RwStreamClose(stream, nullptr);

    // Shut-down lines are level 0.
    gc_TraceSettings.m_Verbosity = 0;
    // Drops the start-up lines so that the whole output can be compared exactly below.
    Lines().clear();
    ASSERT_EQ(1, m_App.RwTerminate());
    EXPECT_EQ(rwENGINESTATUSIDLE, Status());
    EXPECT_EQ("Vellum Engine Stopped!!!\nVellum Engine Closed!!!!1\nVellum Engine Terminated!!!!!11\n", Output());
}

TEST_F(RwSkelTest, EachFailingStepEndsTheStartWithItsLine)
{
    enum Step { Init, Plugins, Open, Select, Start };
    struct Case {
        Step step;
        const char *line;
        RwEngineStatus left; // what the failure leaves of the engine
    };
    // A failure in the first three steps leaves the engine initialised, while a failed Select or
    // Start has already brought it back to idle.
    const Case cases[] = {
        {Init, "OOPS: Failed to initialize the vellum engine\n", rwENGINESTATUSINITED},
        {Plugins, "PluginAttach failed!\n", rwENGINESTATUSINITED},
        {Open, "RwEngineOpen failed!\n", rwENGINESTATUSINITED},
        {Select, "SelectDevice failed!\n", rwENGINESTATUSIDLE},
        {Start, "RwEngineStart failed!\n", rwENGINESTATUSIDLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        FakeDevice::Get().Reset();
        // Scripted anew for each case, because the Select case empties the mode list.
        m_Displays = ScriptDisplays({{Mode(640, 480, 16, kExclusive)}});
        gc_TraceSettings.m_Verbosity = 0; // the engine-init line is level 0
        Lines().clear();
        m_App.m_PluginAttachResult = c.step != Plugins;
        if (c.step == Init) {
            ASSERT_TRUE(RwEngineInit(nullptr, 0, 0)) << "an engine already initialised refuses a second init";
        }
        // The device refuses the request, so the engine's own RwEngineOpen runs and fails; the
        // Start case works the same way.
        if (c.step == Open)
            FakeDevice::Get().Script(rwDEVICESYSTEMOPEN, FALSE);
        if (c.step == Select)
            m_Displays->subSystems[0].clear();
        if (c.step == Start)
            FakeDevice::Get().Script(rwDEVICESYSTEMSTART, FALSE);

        EXPECT_EQ(0, m_App.RwInitialise(m_Window));
        EXPECT_TRUE(Contains(c.line));
        EXPECT_EQ(c.left, Status());
        // The Start case is exempt because its line is written before the attempt that fails.
        EXPECT_FALSE(Contains("RwEngineStart...\n") && c.step != Start) << "nothing runs after the failing step";
        // Without this, an engine left initialised by one case would refuse the next case's init,
        // and that case would fail at the wrong step.
        ostelin::test::EngineShutdownForTest();
    }
}

TEST_F(RwSkelTest, CommandLineHandsNonEmptyWordsOfAtMost255Characters)
{
    const std::string longWord(300, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // Only spaces split words: '=' and ',' stay inside them, and leading, repeated or trailing
    // spaces produce no empty word. An overlong word is cut without losing characters: 300 become
    // 255 and 45, and "z" still follows as its own word.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"one", {"one"}},
        {"  -scripts   scripts\\  -nosplash ", {"-scripts", "scripts\\", "-nosplash"}},
        {"a=b,c", {"a=b,c"}},
        {longWord + " z", {std::string(255, 'x'), std::string(45, 'x'), "z"}},
    };
    for (const Case &c : cases) {
        // The same application serves all the cases, so words left from one would be counted in
        // the next.
        m_App.m_Words.clear();
        EXPECT_EQ(1, m_App.CommandLine(c.text.c_str()));
        EXPECT_EQ(c.words, m_App.m_Words) << "\"" << c.text << "\"";
    }
    // A null command line counts as success, as an empty one does.
    EXPECT_EQ(1, m_App.CommandLine(nullptr));
}
