// Sequence loading: the animation read (or shared by a clone), corrections of
// duration and facial flag, the root height offset, the contact offset with
// and without a path spline, removal of unreadable sequences, and the load
// buffer's order, bounds and alignment.
#include "CharFixture.h"

#include <cmath>

using namespace chartest;

namespace {

// Checks how a sequence record is brought into line with the files it names. A test writes
// animation bytes under chars\ANIM0, describes sequences with Seq, and reads them through
// ReadFile; the read then corrects duration, facial flag and heights, and a trace line tells of
// what was changed or missing. The last two tests bypass ReadFile and work on the load buffer,
// which takes over the engine's allocation function between a Begin call and EndLoad.
class CharSequence : public CharFixture {
protected:
    // A file of the given sequences, each animation file written as given (bones, duration).
    bool ReadFile(CCharFile &file, const std::vector<SeqDesc> &sequences, bool loadSequences = true)
    {
        // With loadSequences false the records are listed but their animations stay unread, which
        // lets the spline test show that a sequence is read on demand.
        FileDesc f;
        f.sequences = sequences;
        Put("Test.chr", CharFileBytes(f));
        return file.Read("Test.chr", true, false, loadSequences, nullptr);
    }
    static SeqDesc Seq(const char *name, const char *file, float duration)
    {
        SeqDesc s;
        s.name = name;
        s.file = file;
        s.source = std::string("C:\\art\\") + name;
        s.duration = duration;
        s.end = duration;
        return s;
    }
};

// The bone count and flag a sequence comes with, then the flag and the number of trace lines
// expected after reading.
struct BoneCase {
    int bones;
    int headFlagIn;
    int headFlagOut;
    int traces;
};

TEST_F(CharSequence, BoneCountDecidesTheFacialFlag)
{
    // The animation overrules the file: 24 bones clear the flag, 20 or 23 set it. A line is traced
    // just when the flag changes, so 23 bones with the flag already set give none.
    const BoneCase cases[] = {{20, 0, 1, 1}, {24, 1, 0, 1}, {23, 0, 1, 1}, {24, 0, 0, 0}, {23, 1, 1, 0}};
    for (const BoneCase &c : cases) {
        Put("chars\\ANIM0\\M001.ANM", AnimationBytes(c.bones, 1.0f));
        SeqDesc s = Seq("a", "ANIM0\\M001.ANM", 1.0f);
        s.headAnim = c.headFlagIn;
        CCharFile file;
        // Forgets the previous case's lines, since the count below must cover this case alone.
        Lines().clear();
        ASSERT_TRUE(ReadFile(file, {s}));
        ASSERT_EQ(file.GetSequenceCount(), 1);
        EXPECT_EQ(file.GetSequence(0)->m_bHeadAnim, c.headFlagOut) << c.bones;
        EXPECT_EQ(Count("number of bones is"), c.traces) << c.bones;
        EXPECT_EQ(GetAnimationBoneCount(file.GetSequence(0)->m_pAnimation), c.bones);
    }
}

TEST_F(CharSequence, DurationTakesTheAnimationsWithOneTrace)
{
    Put("chars\\ANIM0\\M001.ANM", AnimationBytes(24, 1.6f));
    CCharFile file;
    // The sequence asks for M001.anm while the file was put as M001.ANM, so the lookup ignores
    // case. The animation's 1.6 seconds replace the 1.5 of the description.
    ASSERT_TRUE(ReadFile(file, {Seq("a", "ANIM0\\M001.anm", 1.5f)}));
    EXPECT_FLOAT_EQ(file.GetSequence(0)->m_Duration, 1.6f);
    EXPECT_EQ(Count("duration is 1.60 (we thought it was 1.50)"), 1);
}

TEST_F(CharSequence, HeightOffsetRaisesTheRootChainOnlyAndNotAClone)
{
    // The last argument puts the y of the key frames at 0.5, the base for the sums below.
    Put("chars\\ANIM0\\M001.ANM", AnimationBytes(24, 1.0f, 0.5f));
    SeqDesc source = Seq("a", "ANIM0\\M001.ANM", 1.0f);
    source.height = 0.05f;
    source.shot.offset[1] = 1.0f;
    // The clone copies height offset and contact offset as well, so the only thing that keeps it
    // from being raised again is its clone flag.
    SeqDesc clone = source;
    clone.name = "b";
    clone.clone = 1;
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {source, clone}));
    ASSERT_EQ(file.GetSequenceCount(), 2);
    const RtAnimAnimation *anim = file.GetSequence(0)->m_pAnimation;
    ASSERT_EQ(anim, file.GetSequence(1)->m_pAnimation) << "the clone shares the animation";
    auto *frames = static_cast<const RpHAnimStdKeyFrame *>(anim->pFrames);
    for (int i = 0; i < anim->numFrames; i++) {
        // Key frames lie bone after bone for each time, 24 to a time, so the indices 0, 24, 48 and
        // so on are the root's. These rise to 0.5 + 0.05 = 0.55; the other bones stay at 0.5, as
        // they follow the root anyway.
        bool root = i % 24 == 0;
        EXPECT_FLOAT_EQ(frames[i].t.y, root ? 0.55f : 0.5f) << i;
    }
    // The contact height is raised along with the root, 1.0 + 0.05 = 1.05, so that it still fits
    // the raised animation. The clone's stays at 1.0.
    EXPECT_FLOAT_EQ(file.GetSequence(0)->m_Shot.m_ContactOffset.y, 1.05f);
    EXPECT_FLOAT_EQ(file.GetSequence(1)->m_Shot.m_ContactOffset.y, 1.0f);
    // Destroying the file frees the shared animation once (the fixture checks every block).
}

TEST_F(CharSequence, CloneWithoutALoadedSourceReadsItsOwnFiles)
{
    Put("chars\\ANIM0\\M002.ANM", AnimationBytes(24, 1.0f));
    SeqDesc clone = Seq("b", "ANIM0\\M002.ANM", 1.0f);
    // Marked as a clone with no earlier sequence to share from: the failed search is traced, and
    // the sequence falls back to the file it names.
    clone.clone = 1;
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {clone}));
    EXPECT_NE(file.GetSequence(0)->m_pAnimation, nullptr);
    EXPECT_TRUE(Contains("Cannot find sequences for clone b\n"));
    // The animation it read is its own: destroying the file frees it (the fixture checks).
}

TEST_F(CharSequence, UnreadableSequencesAreRemovedAndIndicesShift)
{
    Put("chars\\ANIM0\\M002.ANM", AnimationBytes(24, 1.0f));
    CCharFile file;
    // Of three sequences two cannot be read, one before and one after the good one. Reading goes
    // on past both, and kept moves from index 1 to 0.
    ASSERT_TRUE(ReadFile(file, {Seq("gone", "ANIM0\\M001.ANM", 1.0f), Seq("kept", "ANIM0\\M002.ANM", 1.0f),
                                Seq("short", "AN", 1.0f)}));
    ASSERT_EQ(file.GetSequenceCount(), 1);
    EXPECT_STREQ(file.GetSequence(0)->m_Name, "kept");
    EXPECT_EQ(Count("Cannot read sequence: 'gone' (file ANIM0\\M001.ANM)"), 1);
    EXPECT_EQ(Count("Cannot read sequence: 'short'"), 1);
}

TEST_F(CharSequence, ShotOffsetWithAndWithoutASpline)
{
    Put("chars\\ANIM0\\M001.ANM", AnimationBytes(24, 2.0f));
    // Control points along z alone, so that whatever the path adds to the contact offset can show
    // up only in z.
    const RwV3d points[4] = {{0, 0, 0}, {0, 0, 1.0f / 3}, {0, 0, 2.0f / 3}, {0, 0, 1}};
    RpSpline *spline = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, points);
    ASSERT_NE(spline, nullptr);
    {
        RwMemory none = {nullptr, 0};
        // A memory stream opened for writing without a block allocates its own. Closing it hands
        // that block over in written, and the caller has to free it with RwFree.
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
        RpSplineStreamWrite(spline, out);
        RwMemory written = {};
        RwStreamClose(out, &written);
        Put("chars\\ANIM0\\M001.spl", std::vector<uint8_t>(written.start, written.start + written.length));
        RwFree(written.start);
    }
    SeqDesc plain = Seq("plain", "ANIM0\\M001.ANM", 2.0f);
    plain.type = AT_SHOT;
    plain.shot.contact = 1.0f;
    plain.shot.offset[0] = 0.5f;
    plain.shot.offset[1] = 1.0f;
    SeqDesc withSpline = plain;
    withSpline.name = "path";
    withSpline.spline = 1;
    CCharFile file;
    // The sequences are left unread here, so the spline is not there until GetShotOffset asks for
    // it.
    ASSERT_TRUE(ReadFile(file, {plain, withSpline}, false));
    RwV3d out;
    file.GetSequence(0)->GetShotOffset(&out);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
    EXPECT_FLOAT_EQ(out.z, 0.0f);

    CSequenceData *path = file.GetSequence(1);
    path->GetShotOffset(&out); // reads the sequence first
    ASSERT_NE(path->m_pSpline, nullptr);
    RwV3d p0, p1;
    RpSplineFindPosition(path->m_pSpline, rpSPLINEPATHSMOOTH, 0.0f, &p0, nullptr);
    // Contact at 1.0 second of a 2.0 second animation is 1.0 / 2.0 = 0.5 of the path. The offset
    // gains the distance covered from the start of the path to that point.
    RpSplineFindPosition(path->m_pSpline, rpSPLINEPATHSMOOTH, 0.5f, &p1, nullptr);
    // Makes sure the path really moves, as a distance of zero would let the comparison of z pass
    // without the spline being used.
    EXPECT_GT(p1.z - p0.z, 0.1f);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 1.0f + 0.0f) << "height is not moved by the path";
    EXPECT_FLOAT_EQ(out.z, p1.z - p0.z);
    RpSplineDestroy(spline);
}

TEST_F(CharSequence, MissingSplineClearsTheFlag)
{
    Put("chars\\ANIM0\\M001.ANM", AnimationBytes(24, 1.0f));
    SeqDesc s = Seq("a", "ANIM0\\M001.ANM", 1.0f);
    s.spline = 1;
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {s}));
    // A missing spline does not remove the sequence as a missing animation does: it is kept and
    // treated as one without a path.
    EXPECT_EQ(file.GetSequence(0)->m_bSpline, 0);
    EXPECT_EQ(Count("#*#*#*# Cannot read spline chars\\ANIM0\\M001.spl (sequence 'a') #*#*#*#"), 1);
}

TEST_F(CharSequence, LoadBufferHandsOutTemporaryBlocksThenTheBufferAligned)
{
    CCharFile file;
    ASSERT_TRUE(file.AllocateLoadBuffer(1000));
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    // Remembered because beginning a load replaces this pointer in the engine's interface, and
    // every RwMalloc up to EndLoad goes through the replacement.
    void *(*before)(size_t) = memory->rwmalloc;

    file.BeginAnimationLoad();
    // The first two small requests of an animation load get the temporary blocks, the second block
    // before the first, hence the names. The third request is the first one served from the buffer
    // itself.
    void *second = RwMalloc(100);
    void *first = RwMalloc(100);
    void *base = RwMalloc(10);
    void *next = RwMalloc(10);
    // 2000 bytes exceed the whole 1000-byte buffer: the request gets null and a trace line, not
    // memory from elsewhere.
    void *tooBig = RwMalloc(2000);
    RwFree(first); // a temporary block: accepted
    file.EndLoad();
    EXPECT_EQ(memory->rwmalloc, before) << "the allocation function is put back";
    EXPECT_NE(second, first);
    EXPECT_NE(base, nullptr);
    EXPECT_EQ((uintptr_t)base % 16, 0u);
    EXPECT_EQ((uintptr_t)next % 16, 0u);
    // A request of 10 bytes moves the next one on to the following multiple of 16.
    EXPECT_EQ((uint8_t *)next - (uint8_t *)base, 16);
    EXPECT_EQ(tooBig, nullptr);
    EXPECT_TRUE(Contains("!!!FAILED!!! CHARFILE MEMORY MALLOC. Buffer Size too small!\n"));

    // A first request larger than a temporary block goes to the buffer proper.
    file.BeginSplineLoad();
    void *large = RwMalloc(CHARFILE_TEMP_BLOCK_SIZE + 1);
    file.EndLoad();
    EXPECT_EQ(large, nullptr) << "12001 bytes do not fit the 1000-byte buffer";

    Lines().clear();
    file.FreeTempLoadBuffers();
    // base takes bytes 0 to 9 and next 16 to 25, so 26 are used and 1000 - 26 = 974 are free. The
    // refused requests used up nothing.
    EXPECT_TRUE(Contains("FREE MEMORY IN INTERNAL BUFFER IS 974 BYTES"));
    EXPECT_TRUE(file.AllocateLoadBuffer(0));
}

TEST_F(CharSequence, LoadBufferServesARealAnimationRead)
{
    Put("chars\\ANIM0\\M001.ANM", AnimationBytes(24, 1.0f));
    CCharFile file;
    ASSERT_TRUE(file.AllocateLoadBuffer(64 * 1024));
    SeqDesc s = Seq("a", "ANIM0\\M001.ANM", 1.0f);
    FileDesc f;
    f.sequences = {s};
    Put("Test.chr", CharFileBytes(f));
    // Read without sequences, so that the explicit Read below is the one that fills the record
    // while the buffer is in place.
    ASSERT_TRUE(file.Read("Test.chr", true, false, false, nullptr));
    CSequenceData *seq = file.GetSequence(0);
    seq->Read("", false);
    ASSERT_NE(seq->m_pAnimation, nullptr);
    EXPECT_EQ(GetAnimationBoneCount(seq->m_pAnimation), 24);
    // The animation lives in the load buffer's blocks: it is dropped, never freed on its own.
    seq->m_pAnimation = nullptr;
}

} // namespace
