// Players' head models: a demo roster player on the built DATAPC.PAK wears its
// two skinned head models, their face picture read from the TEXTURES folder
// while the kit dictionary of the detail shown is current, and its head
// animation;
// on a small archive, each missing or damaged head file is traced and left
// out while the rest of the head is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CharFile.h"
#include "CharsDemo.h"
#include "Clumps.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "TraceLines.h"
#include "engine_fixture.h"
#include "fake_world_platform.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rtanim.h"
#include "rtbmp.h"
#include "stdkey.h"
#include "trace.h"

namespace {

using namespace ostelin::test;

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

// Names every file the engine opens while recording.
std::set<std::string> s_Opened;
rwFnFopen s_ArchiveOpen = nullptr;
void *RecordingOpen(const RwChar *name, const RwChar *access)
{
    void *file = s_ArchiveOpen(name, access);
    if (file != nullptr)
        s_Opened.insert(name);
    return file;
}

class HeadModelTest : public EngineTest {
protected:
    void Open(const std::string &archive)
    {
        FakeWorldPlatform::Get().Reset();
        FakeWorldPlatform::Get().buildPipelines = true;
        EngineTest::SetUp();
        ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
        ASSERT_TRUE(gc_DataPak.OpenArchive(archive.c_str())) << archive;
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        RwFileFunctions *files = RwOsGetFileInterface();
        s_ArchiveOpen = files->rwfopen;
        files->rwfopen = RecordingOpen;
        s_Opened.clear();
        RecordTraceLines(0);
    }
    void SetUp() override {}
    void TearDown() override
    {
        StopTraceLines();
        RwOsGetFileInterface()->rwfopen = s_ArchiveOpen;
        PakRestoreEngineFileFunctions();
        gc_DataPak.CloseArchive();
        gc_Clumps.SetDirectory("MODELS");
        EngineTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachPlugins; }
};

TEST_F(HeadModelTest, ARosterPlayerWearsItsHeadsWithTheFaceFromTheTexturesFolder)
{
    Open(OSTELIN_TEST_DATAPAK);
    std::vector<CPlayerInfo> roster; // the characters hold its dictionaries: the file goes first
    CCharFile file;
    ASSERT_TRUE(file.Read("Newmoves.chr", true, true, false, nullptr));
    float walk = 0, run = 0, max = 0;
    ASSERT_GE(LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &roster, &walk, &run, &max), 2);
    for (CPlayerInfo &info : roster)
        ASSERT_TRUE(info.GetDictionary()->Create() && info.GetLowDictionary()->Create());
    {
        CPlayer player(&file, 0, nullptr, &roster[0]);
        // The face picture is looked for in the kit dictionary of the detail
        // shown (low for levels 0 and 1, full for 2), then read from the
        // TEXTURES folder.
        for (int detail : {0, 2}) {
            SCOPED_TRACE(detail);
            player.Init(detail, seqSWAY);
            s_Opened.clear();
            TraceLines().clear();
            gc_TraceSettings.m_Verbosity = 5;
            EXPECT_TRUE(player.LoadModel());
            gc_TraceSettings.m_Verbosity = 0;
            EXPECT_TRUE(Traced("Attemping to read digimask anm file CHARS\\dmhead.ANM"));
            EXPECT_EQ(s_Opened.count(std::string("TEXTURES\\") + kDemoHeadTexture + ".bmp"), 1u);
            const CPlayerInfo &info = roster[0];
            EXPECT_EQ(RwTexDictionaryGetCurrent(),
                      (detail == 2 ? info.GetDictionary() : info.GetLowDictionary())->GetDictionary());
        }

        RpClump *head = player.GetHeadClump();
        ASSERT_NE(head, nullptr);
        ASSERT_NE(player.GetSecondHeadClump(), nullptr);
        EXPECT_STREQ(gc_Clumps.GetClumpName(head), "dmhead.DFF");
        EXPECT_STREQ(gc_Clumps.GetClumpName(player.GetSecondHeadClump()), "dmheadl.DFF");
        // The skinned face follows the head model's own bones, which play
        // the head animation from its start.
        RpAtomic *face = player.GetHeadAtomic();
        ASSERT_NE(face, nullptr);
        EXPECT_NE(RpSkinGeometryGetSkin(RpAtomicGetGeometry(face)), nullptr);
        RpHAnimHierarchy *bones = player.GetHeadHierarchy();
        ASSERT_NE(bones, nullptr);
        EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(face), bones);
        RtAnimAnimation *anim = player.GetHeadModelAnim();
        ASSERT_NE(anim, nullptr);
        EXPECT_FLOAT_EQ(anim->duration, 8.0f);
        EXPECT_EQ(bones->currentAnim->pCurrentAnim, anim);
        EXPECT_EQ(bones->currentAnim->currentTime, 0.0f);

        // The built character wears the heads on its head bone.
        ASSERT_TRUE(player.HasAtomics());
        EXPECT_NE(player.GetHeadModelFrame(), nullptr);
        EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(head)), player.GetHeadModelFrame());
        EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(player.GetSecondHeadClump())), player.GetHeadModelFrame());

        // A second player of the same heads wears copies of its own.
        CPlayer other(&file, 1, nullptr, &roster[1]);
        other.Init(2, seqSWAY);
        ASSERT_NE(other.GetHeadClump(), nullptr);
        EXPECT_NE(other.GetHeadClump(), head);
        EXPECT_NE(other.GetHeadHierarchy(), bones);
    }
    // Gone with the players: the model cache holds no head.
    EXPECT_EQ(gc_Clumps.FindSlotByName("dmhead.DFF"), -1);
    EXPECT_EQ(gc_Clumps.FindSlotByName("dmheadl.DFF"), -1);
    for (CPlayerInfo &info : roster) {
        info.GetDictionary()->Destroy();
        info.GetLowDictionary()->Destroy();
    }
}

// Without the skin plug-in the heads load unskinned and nothing is written
// through the skin's accessors (which would reach outside the objects and
// leave the models' memory behind).
bool AttachPluginsWithoutSkin()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSplinePluginAttach();
}
class HeadModelWithoutSkinTest : public HeadModelTest {
protected:
    EnginePluginHook BeforeOpen() const override { return AttachPluginsWithoutSkin; }
};

TEST_F(HeadModelWithoutSkinTest, HeadsLoadUnskinnedAndLeaveNothingBehind)
{
    Open(OSTELIN_TEST_DATAPAK);
    CPlayerInfo info;
    snprintf(info.m_HeadModel, sizeof(info.m_HeadModel), "%s", kDemoHeadModel);
    snprintf(info.m_HeadModelLow, sizeof(info.m_HeadModelLow), "%s", kDemoHeadModelLow);
    CPlayer player(nullptr, 0, nullptr, &info);
    EXPECT_TRUE(player.LoadModel());
    EXPECT_NE(player.GetHeadClump(), nullptr);
    EXPECT_EQ(player.GetHeadAtomic(), nullptr);
    EXPECT_NE(player.GetHeadModelAnim(), nullptr);
}

// A one-bone head animation: too few key frames for a three-bone head.
std::string OneBoneAnimation()
{
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 2, 0, 1.0f);
    auto *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (int i = 0; i < 2; i++)
        frames[i] = RpHAnimStdKeyFrame{i == 0 ? nullptr : &frames[0], (float)i, {{0, 0, 0}, 1}, {0, 0, 0}};
    RwMemory none = {nullptr, 0};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    RtAnimAnimationStreamWrite(anim, stream);
    RwMemory memory = {};
    RwStreamClose(stream, &memory);
    std::string bytes(reinterpret_cast<const char *>(memory.start), memory.length);
    RwFree(memory.start);
    RtAnimAnimationDestroy(anim);
    return bytes;
}

std::string Bytes(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

TEST_F(HeadModelTest, AMissingOrDamagedHeadFileIsTracedAndLeftOut)
{
    // The engine makes the good head files; the archive is built after.
    TempFolder folder;
    Open(OSTELIN_TEST_DATAPAK);
    const std::string head = Bytes(DemoHeadModelBytes(false, kDemoHeadTexture)), low = Bytes(DemoHeadModelBytes(true, kDemoHeadTexture));
    const std::string anim = Bytes(DemoHeadAnimationBytes()), oneBone = OneBoneAnimation();
    ASSERT_FALSE(head.empty() || low.empty() || anim.empty() || oneBone.empty());
    const PakContents contents = {
        {"CHARS\\good.DFF", head},    {"CHARS\\goodl.DFF", low},
        {"CHARS\\good.ANM", anim},    {"CHARS\\cut.DFF", head.substr(0, head.size() / 2)},
        {"CHARS\\cut.ANM", anim},     {"CHARS\\noanm.DFF", head},
        {"CHARS\\badanm.DFF", head},  {"CHARS\\badanm.ANM", anim.substr(0, anim.size() / 2)},
        {"CHARS\\onebone.DFF", head}, {"CHARS\\onebone.ANM", oneBone},
    };
    TearDown();
    Open(BuildPak(folder, "HEADS.PAK", contents));

    struct Case {
        const char *head, *low;
        bool whole, hasHead, hasLow, hasAnim;
        const char *trace;
    };
    const Case cases[] = {
        {"good", "goodl", true, true, true, true, nullptr},
        {"good", "", true, true, false, true, nullptr}, // no low model named
        {"nohead", "goodl", false, false, false, false, "cannot load head model nohead.DFF"},
        {"cut", "goodl", false, false, false, false, "cannot load head model cut.DFF"},
        {"good", "nolow", false, true, false, true, "cannot load head model nolow.DFF"},
        {"noanm", "goodl", false, true, true, false, "cannot read head animation CHARS\\noanm.ANM"},
        {"badanm", "goodl", false, true, true, false, "cannot read head animation CHARS\\badanm.ANM"},
        {"onebone", "goodl", false, true, true, false, "head animation CHARS\\onebone.ANM does not fit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head + std::string("/") + c.low);
        CPlayerInfo info;
        snprintf(info.m_Name, sizeof(info.m_Name), "Tester");
        snprintf(info.m_HeadModel, sizeof(info.m_HeadModel), "%s", c.head);
        snprintf(info.m_HeadModelLow, sizeof(info.m_HeadModelLow), "%s", c.low);
        CPlayer player(nullptr, 0, nullptr, &info);
        TraceLines().clear();
        EXPECT_EQ(player.LoadModel(), c.whole);
        EXPECT_EQ(player.GetHeadClump() != nullptr, c.hasHead);
        EXPECT_EQ(player.GetSecondHeadClump() != nullptr, c.hasLow);
        EXPECT_EQ(player.GetHeadModelAnim() != nullptr, c.hasAnim);
        if (c.trace != nullptr)
            EXPECT_TRUE(Traced(std::string("Player Tester: ") + c.trace));
        else
            EXPECT_FALSE(Traced("Player Tester:"));
    }
    EXPECT_EQ(gc_Clumps.FindSlotByName("good.DFF"), -1);
}

} // namespace
