// The PC sound back end on a stand-in device mixed by the test: the effect
// list and its groups, the stream and music names, playing from the four
// archives with volume and pan, failures that leave the channel free, stop
// aliases, pause and resume, a lost buffer refilled, shutdown and the
// streaming path with its thread.
#include "FakeSoundHost.h"
#include "PcSound.h"
#include "ShellGlobals.h"
#include "SoundGameData.h"
#include "TraceCapture.h"
#include "dsound_testctl.h"
#include "win32_testctl.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// Drives the PC sound functions through a DirectSound device whose time moves on when a test calls
// DSoundTestMix, then checks channel records, buffer states and captured trace lines. The fixture
// gives its tests a fresh device, a window and a temporary working folder. BuildGame or WriteList
// puts data in that folder, Start reads the effect list and creates the events, and LoadStreams
// follows where crowd or commentary streams are wanted. Channels, the stream list and the archives
// are global state, so TearDown has to empty them before the next test.
class PcSoundTest : public TraceCapture {
protected:
    // Manual mixing holds the play cursors still until a test mixes, which is what lets
    // PauseResumeAndALostBuffer expect an exact position. The temporary folder becomes the current
    // one because the sound code is given relative names such as avpc\crowds\ambient.wav.
    void SetUp() override
    {
        TraceCapture::SetUp();
        DSoundTestReset();
        DSoundTestManualMixing(TRUE);
        m_Window = Win32WindowCreateVirtual(640, 448, 0, 0);
        GmainWindow = m_Window;
        m_OldDirectory = std::filesystem::current_path();
        std::filesystem::create_directory(m_Folder / "avpc");
        std::filesystem::current_path(m_Folder.Path());
    }
    void TearDown() override
    {
        // Shutdown comes first, while the window and the device still exist. It leaves the music
        // and crowd archives open, hence the two explicit closes after it. Tests that have shut
        // down by themselves get here a second time, so SOUND_Shutdown has to bear being repeated.
        SOUND_Shutdown();
        gc_MusicPak.CloseArchive();
        gc_CrowdPak.CloseArchive();
        PcSoundClearStreams();
        // Leaves the temporary folder while it still exists: m_Folder is a member and is destroyed
        // after TearDown has run.
        std::filesystem::current_path(m_OldDirectory);
        GmainWindow = nullptr;
        Win32WindowDestroy(m_Window);
        DSoundTestReset();
        TraceCapture::TearDown();
    }
    void WriteList(const std::string &text) { WriteEffectList(m_Folder, text); }
    void BuildGame() { m_Host.m_Phrases = BuildSoundGame(m_Folder); }
    void Start()
    {
        // A result of 1 says that the effect list was read, not that a device exists:
        // NoDeviceAndNoList also passes here with device creation failing.
        ASSERT_EQ(PcSoundInit(), 1);
        PcSoundCreateEvents();
    }
    // Adds exactly twenty names ahead of the commentary, so commentary starts at index 20. Indices
    // 0 and 1 are crowd files that can be played; 2 to 19 are x.wav, which the missing-file case
    // needs to be absent from the archive. LANGUAGE must be set before PCLoadCommentaryStreams,
    // since it selects both the voice-over archive and the commentary names.
    void LoadStreams(int language)
    {
        m_Host.m_Variables["LANGUAGE"] = language;
        PcSoundClearStreams();
        for (int i = 0; i < 20; i++)
            PcSoundAddStream(i == 0 ? "avpc\\crowds\\ambient.wav" : (i == 1 ? "avpc\\crowds\\nc1.wav" : "x.wav"));
        PCLoadCommentaryStreams();
    }
    // Null when the channel has no record or holds no sound. Tests fetch the pointer anew for each
    // check, because stopping or replaying a channel replaces the sound that owns the buffer.
    static IDirectSoundBuffer *Buffer(int channel)
    {
        const SoundChannel *record = PcSoundGetChannel(channel);
        return record != nullptr && record->m_Sound != nullptr ? record->m_Sound->BufferAt(0) : nullptr;
    }
    static DSoundTestBufferState State(int channel)
    {
        DSoundTestBufferState state{};
        EXPECT_TRUE(DSoundTestGetBufferState(Buffer(channel), &state));
        return state;
    }
    // An empty channel counts as 0 bytes, so a play that failed shows up as a wrong size and not
    // as a null dereference.
    static size_t SoundBytes(int channel) { return Buffer(channel) ? PcSoundGetChannel(channel)->m_Sound->BufferSize() : 0; }
    // Both conditions are tested because a paused channel is still started; asking whether it is
    // playing would not tell a paused channel from a free one.
    static bool Free(int channel) { return Buffer(channel) == nullptr && !PcSoundIsChannelStarted(channel); }

    TempFolder m_Folder;
    FakeSoundHost m_Host;
    HWND m_Window = nullptr;
    std::filesystem::path m_OldDirectory;
};

TEST(PcSoundLevels, VolumeAndPan)
{
    // Volume is in hundredths of a decibel, 2000 * log10(average / 16383), cut toward zero. An
    // average of 8191 is half of full level and gives -602; an average of 1 gives -8428. The
    // average is held between 1 and 16383: the lower bound keeps the logarithm finite for silence
    // and negative input, the upper one keeps 0x7FFF at 0. One silent side sends the pan to that
    // end's opposite, -10000 being fully left.
    struct Case {
        int left, right, average;
        LONG volume, pan;
    } cases[] = {
        {16383, 16383, 16383, 0, 0},   {16383, 0, 8191, -602, -10000}, {0, 16383, 8191, -602, 10000},
        {8191, 8191, 8191, -602, 0},   {0, 0, 1, -8428, 0},            {0x7FFF, 0x7FFF, 16383, 0, 0},
        {-50, -50, 1, -8428, 0},
    };
    for (const Case &c : cases) {
        PcSoundLevels levels = PcSoundConvertLevels(c.left, c.right);
        EXPECT_EQ(levels.m_Average, c.average) << c.left << "," << c.right;
        EXPECT_EQ(levels.m_Volume, c.volume) << c.left << "," << c.right;
        EXPECT_EQ(levels.m_Pan, c.pan) << c.left << "," << c.right;
    }
}

TEST(PcSoundLists, MusicNames)
{
    // Track 18 is the first with a name, so 17 and negative ids give null. Names need not be
    // unique: 35 and 50 share one.
    struct Case {
        int track;
        const char *name;
    } cases[] = {{18, "MMENUR"}, {27, "WCLSINGR"}, {28, "LOSEAR_R"}, {34, "MUSIC"}, {35, "WINWC_R"},
                 {50, "WINWC_R"}, {17, nullptr}, {-3, nullptr}};
    for (const Case &c : cases) {
        const char *name = PcSoundMusicName(c.track);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << c.track;
        else
            EXPECT_STREQ(name, c.name) << c.track;
    }
}

TEST_F(PcSoundTest, EffectGroupsChooseTheArchive)
{
    BuildGame();
    Start();
    // Six effects in three groups: ids 0 and 1, 2 and 3, 4 and 5. The group decides which archive
    // is searched, so the boundaries at 2 and 4 matter as much as the names.
    ASSERT_EQ(PcSoundEffectCount(), 6);
    EXPECT_EQ(PcSoundGroupCount(), 3);
    EXPECT_EQ(PcSoundGroupStart(1), 2);
    EXPECT_EQ(PcSoundGroupStart(2), 4);
    // b is an effect of the effects archive even though fewer than three markers were recorded.
    EXPECT_EQ(PcSoundPlaySfx(1, 12, 16383, 16383), 1);
    EXPECT_EQ(SoundBytes(12), 400u);
    EXPECT_TRUE(PcSoundIsChannelStarted(12));
    EXPECT_TRUE(PcSoundIsChannelPlaying(12));
    // d is read as outside\d from the voice-over archive, opened with the language.
    LoadStreams(0);
    EXPECT_TRUE(Contains("Opened voiceover pak: AVPC\\AUDIO_ENGLISH.PAK...\n"));
    PcSoundPlaySfx(3, 13, 16383, 0);
    EXPECT_EQ(SoundBytes(13), 800u);
    DSoundTestBufferState state = State(13);
    // The levels 16383 and 0 average to 8191, hence -602, and the silent right side puts the pan
    // at its left end.
    EXPECT_EQ(state.volume, -602);
    EXPECT_EQ(state.pan, -10000);
    EXPECT_TRUE(state.playing);
    EXPECT_FALSE(state.looping);
}

TEST_F(PcSoundTest, FailuresLeaveTheChannelFree)
{
    BuildGame();
    Start();
    LoadStreams(0);
    // Each case names the channel that must end up free. Music has no channel argument and uses
    // channel 3. Ids 6 and 23 lie past the 6 effects and 22 streams; in 0x1000017 the low part
    // 0x17 is again 23. Where a name could be found the message shows it, otherwise it shows the
    // id or says that there is no such stream.
    struct Case {
        const char *what;
        std::function<void()> play;
        int channel;
        const char *line;
    } cases[] = {
        {"effect id past the list", [] { PcSoundPlaySfx(6, 14, 100, 100); }, 14,
         "Failed to create and play sound: (effect 6)\n"},
        {"negative effect id", [] { PcSoundPlaySfx(-1, 14, 100, 100); }, 14,
         "Failed to create and play sound: (effect -1)\n"},
        {"file not in the archive", [] { PcSoundPlaySfx(4, 14, 100, 100); }, 14,
         "Failed to create and play sound: outside\\e.wav\n"},
        {"not a RIFF WAVE file", [] { PcSoundPlaySfx(5, 14, 100, 100); }, 14,
         "Failed to create and play sound: outside\\bad.wav\n"},
        {"music id below 18", [] { PcSoundPlayMusic(17, 100); }, 3, "Failed to create and play music: (track 17)\n"},
        {"music file missing", [] { PcSoundPlayMusic(19, 100); }, 3,
         "Failed to create and play music: music\\OPTMENUR.WAV\n"},
        {"crowd stream past the list", [] { PcSoundPlayCrowd(23, 0, 9, 100, 100); }, 9,
         "Failed to create and play crowd: (no such stream)\n"},
        {"crowd file missing", [] { PcSoundPlayCrowd(2, 0, 9, 100, 100); }, 9,
         "Failed to create and play crowd: x.wav\n"},
        {"commentary past the list", [] { PcSoundPlayCommentary(0x1000017, 7, 100, 100); }, 7,
         "Failed to create and play sound: (no such stream)\n"},
    };
    for (const Case &c : cases) {
        // Several cases expect similar lines, so the log is emptied to make sure the line found
        // comes from this play.
        Lines().clear();
        c.play();
        EXPECT_TRUE(Contains(c.line)) << c.what << ": " << Output();
        EXPECT_TRUE(Free(c.channel)) << c.what;
    }
    // A missing archive: the crowd archive is gone.
    gc_CrowdPak.CloseArchive();
    Lines().clear();
    // Stream 0 does play while the crowd archive is open, as StreamsCommentaryAndMusic shows, so
    // the closed archive is the cause of this failure.
    PcSoundPlayCrowd(0, 5, 5, 100, 100);
    EXPECT_TRUE(Contains("Failed to create and play crowd: avpc\\crowds\\ambient.wav\n"));
    EXPECT_TRUE(Free(5));
}

TEST_F(PcSoundTest, StreamsCommentaryAndMusic)
{
    BuildGame();
    Start();
    LoadStreams(0);
    EXPECT_EQ(PcSoundCommentaryBase(), 20);
    ASSERT_EQ(PcSoundStreamCount(), 22);
    EXPECT_STREQ(PcSoundStreamName(20), "comm\\GP1A.wav");
    EXPECT_STREQ(PcSoundStreamName(21), "comm\\GP2B.wav");
    // The high byte of a commentary id does not take part in the lookup: 0x3000014 has the low
    // part 0x14, which is 20.
    EXPECT_STREQ(PcSoundStreamName(0x3000014), "comm\\GP1A.wav");
    PcSoundPlayCommentary(20, 7, 8191, 8191);
    EXPECT_EQ(SoundBytes(7), 1000u);
    EXPECT_EQ(State(7).volume, -602);

    PcSoundPlayMusic(18, 16383);
    EXPECT_EQ(SoundBytes(3), 1200u);
    // PcSoundPlayMusic takes no loop flag; music loops by itself, while a crowd stream loops when
    // PCSOUND_PLAY_LOOPING is passed.
    EXPECT_TRUE(State(3).looping);
    PcSoundPlayCrowd(0, PCSOUND_PLAY_LOOPING, 5, 100, 100);
    EXPECT_TRUE(State(5).looping);
    EXPECT_TRUE(PcSoundGetChannel(5)->m_Loop);
    PcSoundPlayCrowd(1, 0, 9, 100, 100);
    EXPECT_FALSE(State(9).looping);
    // A crowd stream played onto a channel still holding one replaces it (the leak check sees the old one go).
    PcSoundPlayCrowd(0, 0, 9, 100, 100);
    EXPECT_EQ(SoundBytes(9), 1400u);

    LoadStreams(1);
    EXPECT_STREQ(PcSoundStreamName(20), "comm\\GP1FR.wav");
    EXPECT_STREQ(PcSoundStreamName(21), "comm\\GP2FR.wav");
    EXPECT_TRUE(Contains("Opened voiceover pak: AVPC\\AUDIO_FRENCH.PAK...\n"));
    // The same id 20 now gives 1100 bytes where English gave 1000, so the sound data changed with
    // the language and not just the name list.
    PcSoundPlayCommentary(20, 7, 8191, 8191);
    EXPECT_EQ(SoundBytes(7), 1100u);
    LoadStreams(2);
    EXPECT_TRUE(Contains("ERROR! Failed to open voiceover pak: AVPC\\AUDIO_GERMAN.PAK...!\n"));
    // A language the game does not have is taken as English.
    gc_TraceSettings.m_Verbosity = 0;
    LoadStreams(9);
    EXPECT_TRUE(Contains("LANGUAGE 9 unknown"));
    EXPECT_STREQ(PcSoundStreamName(20), "comm\\GP1A.wav");
    // The German archive could not be opened just before, so an open archive here shows that the
    // fallback opened the English one.
    EXPECT_TRUE(gc_VoicePak.IsArchiveOpen());
}

TEST_F(PcSoundTest, StoppingChannelsAndAliases)
{
    BuildGame();
    Start();
    PcSoundPlaySfx(0, 7, 100, 100);
    ASSERT_NE(Buffer(7), nullptr);
    // Ids from 64 stand for the channels from 0, so 71 stops channel 7 (71 - 64). The logged
    // thread handle is 0x0 because an effect is played without a streaming thread.
    EXPECT_EQ(PcSoundStopChannel(71), 0);
    EXPECT_TRUE(Free(7));
    EXPECT_TRUE(Contains("Stopping sound on channel #7 (thread handle 0x0, ID 0x0).\n"));
    // The edges of the accepted ranges: 47 is the last direct id, and 64 to 111 map to 0 to 47.
    // The gap from 48 to 63, ids from 112 and negative ids give -1. Stopping a channel that holds
    // nothing still returns 0.
    struct Case {
        int channel, result;
    } cases[] = {{-1, -1}, {48, -1}, {63, -1}, {64, 0}, {111, 0}, {112, -1}, {47, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(PcSoundStopChannel(c.channel), c.result) << c.channel;
    EXPECT_EQ(PcSoundPlaySfx(0, 48, 100, 100), 0);
}

TEST_F(PcSoundTest, PauseResumeAndALostBuffer)
{
    BuildGame();
    Start();
    LoadStreams(0);
    PcSoundPlayCrowd(0, PCSOUND_PLAY_LOOPING, 5, 16383, 16383);
    PcSoundPlaySfx(0, 12, 16383, 16383);
    // Two samples for each of the 50 frames, left and right. Mixing them moves the effect's cursor
    // by 100 bytes, two bytes a frame, which is the position expected after the pause.
    std::vector<int16_t> out(2 * 50);
    DSoundTestMix(PcSoundDevice()->DirectSound(), 50, out.data());
    PcSoundPauseAll();
    EXPECT_FALSE(PcSoundIsChannelPlaying(5));
    EXPECT_FALSE(PcSoundIsChannelPlaying(12));
    // Pausing stops the buffer but keeps the channel started, which is how resuming can find the
    // sounds to go on with.
    EXPECT_TRUE(PcSoundIsChannelStarted(5));
    EXPECT_EQ(State(12).position, 100u);

    // The device loses the effect's memory while paused: resuming refills it from the sound's own copy.
    ASSERT_TRUE(DSoundTestLoseBuffer(Buffer(12)));
    PcSoundResumeAll();
    EXPECT_TRUE(State(5).playing);
    EXPECT_TRUE(State(5).looping);
    EXPECT_TRUE(State(12).playing);
    EXPECT_FALSE(State(12).looping);
    void *bytes = nullptr;
    DWORD size = 0;
    // DSBLOCK_ENTIREBUFFER makes DirectSound ignore the byte count of 0 and lock everything. The
    // bytes are copied for the comparison before Unlock, as the pointer is valid only in between.
    ASSERT_EQ(Buffer(12)->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::vector<uint8_t> expected = ToneData(100);
    EXPECT_EQ(std::vector<uint8_t>((uint8_t *)bytes, (uint8_t *)bytes + size), expected);
    Buffer(12)->Unlock(bytes, size, nullptr, 0);
}

TEST_F(PcSoundTest, ShutdownReleasesEverything)
{
    BuildGame();
    Start();
    LoadStreams(0);
    PcSoundPlaySfx(0, 0, 100, 100);
    PcSoundPlaySfx(3, 30, 100, 100);
    PcSoundPlayMusic(18, 100);
    SOUND_Shutdown();
    for (int c = 0; c < PCSOUND_CHANNEL_COUNT; c++)
        EXPECT_TRUE(Free(c)) << c;
    EXPECT_EQ(PcSoundDevice(), nullptr);
    EXPECT_FALSE(gc_SfxPak.IsArchiveOpen());
    EXPECT_FALSE(gc_VoicePak.IsArchiveOpen());
    // Shutdown closes the effects and voice-over archives but not these two, so whoever opened
    // them has to close them.
    EXPECT_TRUE(gc_MusicPak.IsArchiveOpen());
    EXPECT_TRUE(gc_CrowdPak.IsArchiveOpen());
}

TEST_F(PcSoundTest, NoDeviceAndNoList)
{
    BuildGame();
    // Must come before Start, because PcSoundInit is where the device gets created.
    DSoundTestFailDeviceCreation(TRUE);
    Start();
    // Without a device every play fails: said once, then quiet.
    PcSoundPlaySfx(0, 0, 100, 100);
    PcSoundPlaySfx(1, 0, 100, 100);
    // With a device, track 19 would log a missing music file. The check for "Failed to" below
    // proves that a missing device silences that line too.
    PcSoundPlayMusic(19, 100);
    EXPECT_TRUE(Free(0));
    EXPECT_EQ(SOUND_PlayStreamFromFile("none.wav", 1, 100, 100, -1, true), 0);
    const std::string said = "No audio device: the game plays without sound\n";
    const std::string output = Output();
    // A fatal check, because the next search starts one past this match and means nothing if there
    // was none.
    ASSERT_NE(output.find(said), std::string::npos) << output;
    EXPECT_EQ(output.find(said, output.find(said) + 1), std::string::npos) << "said more than once";
    EXPECT_FALSE(Contains("Failed to"));
    SOUND_Shutdown();

    std::filesystem::remove(m_Folder / "avpc/filelistpc.txt");
    // The device still cannot be created, as in the first start that returned 1, so the 0 comes
    // from the missing list alone.
    EXPECT_EQ(PcSoundInit(), 0);
    EXPECT_EQ(PcSoundEffectCount(), 0);
    EXPECT_EQ(PcSoundEffectName(0), nullptr);
}

TEST_F(PcSoundTest, EffectListBounds)
{
    gc_TraceSettings.m_Verbosity = 0;
    // The first marker precedes any name, so group 1 starts at 0 and group 0 is empty. The long
    // word becomes effect 0, the next two markers both start their groups at 1, and the last two
    // exceed the limit of three and are dropped with a message. That puts y.wav, effect 1, in
    // group 3.
    std::string longWord(70, 'x');
    std::string list = "* " + longWord + " * * * * y.wav\n";
    // Together with the two names above this offers seven more than the list can hold.
    for (int i = 0; i < PCSOUND_MAX_EFFECTS + 5; i++)
        list += "n" + std::to_string(i) + ".wav ";
    WriteList(list);
    Start();
    EXPECT_EQ(PcSoundEffectCount(), PCSOUND_MAX_EFFECTS);
    // The name field includes its terminator, so the 70 characters are cut to 63.
    EXPECT_EQ(strlen(PcSoundEffectName(0)), (size_t)PCSOUND_EFFECT_NAME_SIZE - 1);
    EXPECT_STREQ(PcSoundEffectName(1), "y.wav");
    EXPECT_EQ(PcSoundGroupCount(), PCSOUND_GROUP_COUNT);
    EXPECT_EQ(PcSoundGroupStart(1), 0);
    EXPECT_EQ(PcSoundGroupStart(3), 1);
    EXPECT_EQ(PcSoundEffectGroup(0), 1);
    EXPECT_EQ(PcSoundEffectGroup(1), 3);
    EXPECT_EQ(PcSoundEffectGroup(PCSOUND_MAX_EFFECTS), -1);
    EXPECT_TRUE(Contains("cut to 63 characters"));
    EXPECT_TRUE(Contains("more than 3 group markers"));
    EXPECT_TRUE(Contains("more than 2099 effect names"));

    PcSoundClearStreams();
    for (int i = 0; i < PCSOUND_MAX_STREAMS; i++)
        ASSERT_TRUE(PcSoundAddStream("s.wav"));
    EXPECT_FALSE(PcSoundAddStream("t.wav"));
    EXPECT_EQ(PcSoundStreamCount(), PCSOUND_MAX_STREAMS);
    EXPECT_TRUE(Contains("the stream list is full"));
    EXPECT_EQ(PcSoundStreamName(PCSOUND_MAX_STREAMS), nullptr);
}

// Streaming from disk: the test mixes, the channel's thread refills blocks as
// notifications arrive. The test waits for each refill, however long the thread
// takes to run; the bound only makes a broken thread fail the test.
class PcSoundStreamTest : public PcSoundTest {
protected:
    // Writes mono 16-bit samples at 22050 Hz, so 22050 frames last one second.
    std::string WriteWave(size_t frames)
    {
        std::string path = m_Folder / "stream.wav";
        WriteBytes(path, WavePcm(1, 22050, 16, ToneData(frames)));
        return path;
    }
    // Mixes in steps of 1/16 s (less than a block, so at most one notification
    // each); after each step, waits until the thread has refilled every block
    // whose notification came. The channel's event resets itself, so a second
    // notification before the thread woke would be one refill, not two.
    void MixSeconds(double seconds)
    {
        std::vector<int16_t> out(2 * 1378);
        // Both counts in RefillsCaughtUp start from here; an Unlock left over from earlier work
        // would hide a refill that never came.
        DSoundTestClearCalls();
        DSoundTestRecordCalls(TRUE);
        for (int step = 0; step < (int)(seconds * 16); step++) {
            DSoundTestMix(PcSoundDevice()->DirectSound(), 1378, out.data());
            ASSERT_TRUE(RefillsCaughtUp()) << "the stream thread stopped refilling at step " << step;
        }
        DSoundTestRecordCalls(FALSE);
    }
    // Compares totals since the last clear, an Unlock standing for a finished refill. A step that
    // raised no notification therefore returns at once. Otherwise it polls up to 60000 times with
    // a sleep of 1 ms, so giving up takes at least a minute.
    static bool RefillsCaughtUp()
    {
        for (int waited = 0; waited < 60000; waited++) {
            int notified = 0, refilled = 0;
            for (const DSoundTestCall &call : DSoundTestCalls()) {
                notified += call.call == "Notify";
                refilled += call.call == "Unlock";
            }
            if (refilled >= notified)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(PcSoundStreamTest, PlaysOnceAndLooping)
{
    // The list is there because PcSoundInit returns 0 without one; a.wav itself is not played.
    WriteList("a.wav\n");
    Start();
    std::string path = WriteWave(22050 * 4);
    ASSERT_EQ(SOUND_PlayStreamFromFile(path.c_str(), 20, 16383, 16383, PCSOUND_DEFAULT_FREQUENCY, true), 1);
    EXPECT_TRUE(Contains("The thread ID is "));
    // Sixteen blocks holding three seconds in all: 66150 / 16 is 4134 frames, or 8268 bytes, a
    // block. One mixing step of 1378 frames is exactly a third of that.
    EXPECT_EQ(PcSoundGetChannel(20)->m_Sound->BufferSize(), 16u * (22050 * 3 / 16) * 2);
    EXPECT_TRUE(PcSoundIsChannelPlaying(20));
    // Eighty steps mix 110240 frames, past the 88200 of the file, so the end of the data is
    // reached.
    MixSeconds(5.0);
    EXPECT_FALSE(PcSoundIsChannelPlaying(20)) << "a stream played once stops at the end of its file";

    // The finished stream still occupies channel 20, so playing there again has to stop it first,
    // which the log line shows. The last argument false asks for looping.
    ASSERT_EQ(SOUND_PlayStreamFromFile(path.c_str(), 20, 16383, 16383, 22050, false), 1);
    EXPECT_TRUE(Contains("Stopping stream on channel 20 so that stream "));
    // 144 steps mix 198432 frames, more than two full passes of the 88200 in the file.
    MixSeconds(9.0);
    EXPECT_TRUE(PcSoundIsChannelPlaying(20)) << "a looping stream goes on past its file's end";
    auto start = std::chrono::steady_clock::now();
    Lines().clear();
    EXPECT_EQ(PcSoundStopChannel(20), 0);
    // Together with the absent "timed out" line this shows that the stream thread ended when
    // asked, and that the stop did not just wait out a limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(Contains("timed out"));
    EXPECT_TRUE(Free(20));
}

TEST_F(PcSoundStreamTest, BadFiles)
{
    WriteList("a.wav\n");
    Start();
    // Both lines are in the log of a start without trace options.
    EXPECT_EQ(SOUND_PlayStreamFromFile("missing.wav", 20, 1, 1, -1, true), 0);
    EXPECT_TRUE(Contains("Couldn't find stream missing.wav\n"));
    // A well-formed header with no samples: the file is found, so it is refused for its contents
    // and not for its name.
    WriteBytes(m_Folder / "empty.wav", WavePcm(1, 22050, 16, {}));
    EXPECT_EQ(SOUND_PlayStreamFromFile((m_Folder / "empty.wav").c_str(), 20, 1, 1, -1, true), 0);
    EXPECT_TRUE(Contains("is an invalid wave file\n"));
    EXPECT_TRUE(Free(20));
}

// The reverb of the channel blocks reaches a stream made with the effects
// control (the default frequency's flags): attached with the block's time and
// the mix of -16 dB, given back when the channel stops. A stream at its own
// frequency is made without that control and plays dry.
TEST_F(PcSoundStreamTest, ReverbBlocksGiveTheirStreamsTheReverb)
{
    WriteList("a.wav\n");
    Start();
    // The two blocks get different values so that a mix-up shows: 63 on block 0 gives channel 20 a
    // time of 3000 ms, 16 on block 1 gives channel 30 a time of 1500 ms.
    PcSoundSetReverb(0, 0, 0, 0, 63, 0);
    PcSoundSetReverb(1, 0, 0, 0, 16, 0);
    std::string path = WriteWave(22050);
    struct Case {
        int channel, frequency;
        float time;  // ms; 0: no reverb
    } cases[] = {{20, PCSOUND_DEFAULT_FREQUENCY, 3000.0f}, {30, PCSOUND_DEFAULT_FREQUENCY, 1500.0f}, {31, 22050, 0.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        ASSERT_EQ(SOUND_PlayStreamFromFile(path.c_str(), c.channel, 16383, 16383, c.frequency, false), 1);
        EXPECT_TRUE(PcSoundIsChannelPlaying(c.channel));
        IDirectSoundFXWavesReverb8 *reverb = PcSoundGetChannel(c.channel)->m_ReverbInterface;
        if (c.time == 0.0f) {
            EXPECT_EQ(reverb, nullptr);
            continue;
        }
        ASSERT_NE(reverb, nullptr);
        DSFXWavesReverb settings{};
        ASSERT_EQ(reverb->GetAllParameters(&settings), DS_OK);
        EXPECT_EQ(settings.fInGain, 0.0f);
        EXPECT_EQ(settings.fReverbMix, -16.0f);
        EXPECT_EQ(settings.fReverbTime, c.time);
        EXPECT_EQ(settings.fHighFreqRTRatio, 0.001f);
    }
    // The streams loop and are stopped only now, so all three have been held at the same time,
    // each with its own reverb state.
    for (const Case &c : cases) {
        EXPECT_EQ(PcSoundStopChannel(c.channel), 0);
        EXPECT_EQ(PcSoundGetChannel(c.channel)->m_ReverbInterface, nullptr);
    }
}

} // namespace
