// The game's sound from end to end on OpenAL Soft's null output: archives of
// generated tones, an effect list and a phrase table in a temporary folder,
// the sound manager on the PC back end playing an effect, music, the ambience
// loop, a crowd stream and a commentary phrase with the expected DirectSound
// volume and pan, pause and resume, and shutdown releasing everything; then
// the same calls with no sound device at all.
#include "FakeSoundHost.h"
#include "PcSound.h"
#include "ShellGlobals.h"
#include "SoundGameData.h"
#include "SoundManager.h"
#include "TraceCapture.h"
#include "dsound_testctl.h"
#include "win32_testctl.h"

#include <filesystem>
#include <memory>

namespace {

class SoundGameTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        DSoundTestReset();
        m_Window = Win32WindowCreateVirtual(640, 448, 0, 0);
        GmainWindow = m_Window;
        m_Host.m_Phrases = BuildSoundGame(m_Folder);
        m_Host.SetDefaultSettings();
        m_OldDirectory = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
        m_Sound = std::make_unique<SoundManager>();
    }
    void TearDown() override
    {
        SOUND_Shutdown();
        gc_MusicPak.CloseArchive();
        gc_CrowdPak.CloseArchive();
        PcSoundClearStreams();
        std::filesystem::current_path(m_OldDirectory);
        GmainWindow = nullptr;
        Win32WindowDestroy(m_Window);
        DSoundTestReset();
        TraceCapture::TearDown();
    }
    static IDirectSoundBuffer *Buffer(int channel)
    {
        const SoundChannel *record = PcSoundGetChannel(channel);
        return record != nullptr && record->m_Sound != nullptr ? record->m_Sound->BufferAt(0) : nullptr;
    }
    static DSoundTestBufferState State(int channel)
    {
        DSoundTestBufferState state{};
        EXPECT_TRUE(DSoundTestGetBufferState(Buffer(channel), &state)) << "channel " << channel;
        return state;
    }

    TempFolder m_Folder;
    FakeSoundHost m_Host;
    HWND m_Window = nullptr;
    std::filesystem::path m_OldDirectory;
    std::unique_ptr<SoundManager> m_Sound;
};

TEST_F(SoundGameTest, TheGameSoundsOnItsChannels)
{
    ASSERT_TRUE(m_Sound->Initialize());
    ASSERT_NE(PcSoundDevice()->DirectSound(), nullptr);
    m_Sound->LoadSoundBanks();
    EXPECT_EQ(PcSoundCommentaryBase(), 20);

    struct Case {
        const char *what;
        std::function<void()> play;
        int channel;
        DWORD bytes;
        LONG volume, pan;
        bool looping;
    } cases[] = {
        {"menu effect b", [&] { m_Sound->PlaySfx(1, 0, -1); }, 0, 400, 0, 0, false},
        {"voice effect d, panned left", [&] { m_Sound->PlaySampleNow(3, 0.0f, 1, 255, -1.0f, -1); }, 1, 800, -602,
         -10000, false},
        {"music", [&] { m_Sound->PlayMusic(18); }, 3, 1200, 0, 0, true},
        {"ambience at level 128", [&] { m_Sound->EnableCrowdAmbience(true); }, 5, 1400, -598, 0, true},
        // 16382 x 2 / 3 = 10921 a side.
        {"crowd stream", [&] { m_Sound->StartCrowdStream(1, -1); }, 9, 1600, -352, 0, false},
        {"commentary", [&] { m_Sound->PlayCommentaryStream(0, -1); }, 7, 1000, 0, 0, false},
    };
    for (const Case &c : cases) {
        c.play();
        ASSERT_NE(Buffer(c.channel), nullptr) << c.what << Output();
        EXPECT_EQ(PcSoundGetChannel(c.channel)->m_Sound->BufferSize(), c.bytes) << c.what;
        DSoundTestBufferState state = State(c.channel);
        EXPECT_EQ(state.volume, c.volume) << c.what;
        EXPECT_EQ(state.pan, c.pan) << c.what;
        EXPECT_EQ(state.looping != FALSE, c.looping) << c.what;
        EXPECT_TRUE(m_Sound->IsChannelPlaying(c.channel)) << c.what;
    }

    // The pause menu: effects, speech and crowd reactions end, music and ambience halt and resume.
    m_Sound->PauseAll();
    for (int channel : {0, 1, 7, 9})
        EXPECT_EQ(Buffer(channel), nullptr) << channel;
    EXPECT_FALSE(PcSoundIsChannelPlaying(3));
    EXPECT_FALSE(PcSoundIsChannelPlaying(5));
    m_Sound->ResumeAll();
    EXPECT_TRUE(State(3).playing);
    EXPECT_TRUE(State(5).looping);

    // A music volume set in the menus reaches the music within 8 updates.
    m_Host.m_Variables["MUSICVOLUME"] = 128;
    for (unsigned int frame = 1; frame <= 8; frame++) {
        m_Host.m_FrameCount = frame;
        m_Sound->Update(1.0f / 60.0f);
    }
    EXPECT_EQ(State(3).volume, -598);

    SOUND_Shutdown();
    for (int c = 0; c < PCSOUND_CHANNEL_COUNT; c++)
        EXPECT_EQ(PcSoundGetChannel(c)->m_Sound, nullptr) << c;
    EXPECT_EQ(PcSoundDevice(), nullptr);
}

TEST_F(SoundGameTest, WithoutADeviceTheTraceSaysSoOnceAndNothingPlays)
{
    DSoundTestFailDeviceCreation(TRUE);
    ASSERT_TRUE(m_Sound->Initialize());
    m_Sound->LoadSoundBanks();
    m_Sound->PlaySfx(1, 0, -1);
    m_Sound->Play3DSample(3, 0, 0, 10, 1, 1.0f, -1);
    m_Sound->PlayMusic(18);
    m_Sound->EnableCrowdAmbience(true);
    m_Sound->StartCrowdStream(1, -1);
    m_Sound->PlayCommentaryStream(0, -1);
    m_Sound->PlaySampleDelayed(0, 0.1f, -1, -1, 0.0f, -1);
    for (int i = 0; i < 20; i++)
        m_Sound->Update(1.0f / 60.0f);
    m_Sound->PauseAll();
    m_Sound->ResumeAll();
    m_Sound->StopAllSounds();
    // One line says there is no device; the sounds, music, crowd and commentary
    // that then fail to play say nothing more.
    const std::string said = "No audio device: the game plays without sound\n";
    const std::string &out = Output();
    const size_t first = out.find(said);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(said, first + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("Failed to create and play"), std::string::npos) << out;
    for (int c = 0; c < PCSOUND_CHANNEL_COUNT; c++)
        EXPECT_EQ(PcSoundGetChannel(c)->m_Sound, nullptr) << c;
}

} // namespace
