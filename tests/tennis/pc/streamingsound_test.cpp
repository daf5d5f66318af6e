// Streaming sounds over a WAV file: a stream thread waits for the sound's
// event or a message and refills the block just played, while the test mixes
// the device one block at a time.
#include "SoundKitFixture.h"
#include "TempFolder.h"

#include <atomic>
#include <map>
#include <memory>

namespace {

constexpr DWORD kBlocks = 16;
constexpr DWORD kBlockBytes = 64;          // 32 frames of 16-bit mono
constexpr DWORD kBlockFrames = kBlockBytes / 2;
constexpr DWORD kFileFrames = 800;         // 25 blocks: one pass and a bit

// A mono 16-bit file whose sample k is k * 11 + 1 (never silence).
std::vector<int16_t> WriteStreamFile(const std::string &path) {
    std::vector<int16_t> samples;
    std::vector<BYTE> bytes;
    for (DWORD k = 0; k < kFileFrames; k++) {
        samples.push_back((int16_t)(k * 11 + 1));
        bytes.push_back((BYTE)(samples.back() & 0xFF));
        bytes.push_back((BYTE)((uint16_t)samples.back() >> 8));
    }
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    WaveReader writer;
    EXPECT_EQ(writer.Open(path.c_str(), &format, WAVEFILE_WRITE), S_OK);
    DWORD written = 0;
    EXPECT_EQ(writer.Write((DWORD)bytes.size(), bytes.data(), &written), S_OK);
    EXPECT_EQ(writer.Close(), S_OK);
    return samples;
}

// The stream thread: on the event it refills the next block and says so; a message ends it.
struct Stream {
    StreamingSound *sound = nullptr;
    HANDLE event = nullptr;
    HANDLE refilled = nullptr;
    BOOL repeat = FALSE;
    std::atomic<int> failures{0};
};

DWORD StreamThread(void *parameter) {
    auto *s = static_cast<Stream *>(parameter);
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(1, &s->event, FALSE, INFINITE, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0) {
            return 0;
        }
        if (FAILED(s->sound->RefillNextBlock(s->repeat))) {
            s->failures++;
        }
        SetEvent(s->refilled);
    }
}

class StreamingSoundTest : public SoundKitTest {
protected:
    void Start(BOOL repeat) {
        m_Samples = WriteStreamFile(m_Folder / "stream.wav");
        m_Stream.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_Stream.refilled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_Stream.repeat = repeat;
        ASSERT_EQ(m_Device.CreateStreamingSound(&m_Stream.sound, (m_Folder / "stream.wav").c_str(), 0xE0,
                                                DS3DALG_DEFAULT, kBlocks, kBlockBytes, m_Stream.event),
                  0);
        ASSERT_NE(m_Stream.sound, nullptr);
        m_Thread = CreateThread(nullptr, 0, StreamThread, &m_Stream, 0, &m_ThreadId);
        ASSERT_NE(m_Thread, nullptr);
        DSoundTestRecordCalls(TRUE);
        ASSERT_EQ(m_Stream.sound->Play(0, DSBPLAY_LOOPING), DS_OK);
    }
    void TearDown() override {
        if (m_Thread) {
            PostThreadMessageA(m_ThreadId, WM_QUIT, 0, 0);
            EXPECT_EQ(WaitForSingleObject(m_Thread, 5000), (DWORD)WAIT_OBJECT_0);
            CloseHandle(m_Thread);
        }
        delete m_Stream.sound;
        CloseHandle(m_Stream.event);
        CloseHandle(m_Stream.refilled);
        SoundKitTest::TearDown();
    }
    // Mixes one block and waits for the thread to refill it.
    std::vector<int16_t> PlayBlock() {
        std::vector<int16_t> out = Mix(kBlockFrames);
        EXPECT_EQ(WaitForSingleObject(m_Stream.refilled, 5000), (DWORD)WAIT_OBJECT_0);
        return out;
    }
    bool Playing() {
        DWORD status = 0;
        m_Stream.sound->BufferAt(0)->GetStatus(&status);
        return (status & DSBSTATUS_PLAYING) != 0;
    }
    // How often each block's notification was given.
    static std::map<long long, int> NotificationsPerOffset() {
        std::map<long long, int> counts;
        for (const DSoundTestCall &c : DSoundTestCalls()) {
            if (c.call == "Notify") {
                counts[c.a0]++;
            }
        }
        return counts;
    }

    TempFolder m_Folder;
    std::vector<int16_t> m_Samples;
    Stream m_Stream;
    HANDLE m_Thread = nullptr;
    DWORD m_ThreadId = 0;
};

TEST_F(StreamingSoundTest, OnceThroughThenSilenceAndStop) {
    Start(FALSE);
    std::vector<int16_t> heard;
    int blocks = 0;
    while (Playing() && blocks < 100) {
        std::vector<int16_t> out = PlayBlock();
        for (DWORD i = 0; i < kBlockFrames; i++) {
            heard.push_back(out[2 * i]);
        }
        blocks++;
    }
    EXPECT_EQ(m_Stream.failures, 0);
    // It stops once the file's data size has been played: 25 blocks.
    EXPECT_EQ(blocks, (int)(kFileFrames / kBlockFrames));
    ASSERT_GE(heard.size(), m_Samples.size());
    for (size_t k = 0; k < m_Samples.size(); k++) {
        ASSERT_EQ(heard[k], m_Samples[k]) << "frame " << k;
    }
    EXPECT_TRUE(m_Stream.sound->FillingWithSilence());
    // Each block's notification once per pass: blocks 0-8 twice, the rest once.
    std::map<long long, int> counts = NotificationsPerOffset();
    ASSERT_EQ(counts.size(), kBlocks);
    for (DWORD b = 0; b < kBlocks; b++) {
        EXPECT_EQ(counts[b * kBlockBytes + kBlockBytes - 1], b < 9 ? 2 : 1) << "block " << b;
    }
    // The block after the data holds silence.
    void *p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(m_Stream.sound->BufferAt(0)->Lock(9 * kBlockBytes, kBlockBytes, &p, &n, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE *>(p), static_cast<BYTE *>(p) + n), std::vector<BYTE>(n, 0));
    m_Stream.sound->BufferAt(0)->Unlock(p, n, nullptr, 0);
}

TEST_F(StreamingSoundTest, RepeatedFilesPlayOnFromTheirStart) {
    Start(TRUE);
    std::vector<int16_t> heard;
    const int blocks = 3 * kFileFrames / kBlockFrames;
    for (int b = 0; b < blocks; b++) {
        std::vector<int16_t> out = PlayBlock();
        for (DWORD i = 0; i < kBlockFrames; i++) {
            heard.push_back(out[2 * i]);
        }
    }
    EXPECT_TRUE(Playing());
    EXPECT_FALSE(m_Stream.sound->FillingWithSilence());
    for (size_t k = 0; k < heard.size(); k++) {
        ASSERT_EQ(heard[k], m_Samples[k % m_Samples.size()]) << "frame " << k;
    }
    std::map<long long, int> counts = NotificationsPerOffset();
    for (DWORD b = 0; b < kBlocks; b++) {
        int expected = blocks / (int)kBlocks + (b < (DWORD)blocks % kBlocks ? 1 : 0);
        EXPECT_EQ(counts[b * kBlockBytes + kBlockBytes - 1], expected) << "block " << b;
    }
    // Restart goes back to the file's start.
    m_Stream.sound->Stop();
    ASSERT_EQ(m_Stream.sound->Restart(), DS_OK);
    EXPECT_EQ(m_Stream.sound->NextWriteOffset(), 0u);
    EXPECT_EQ(m_Stream.sound->PlayProgress(), 0u);
}

TEST_F(SoundKitTest, StreamingSoundsRefuseWhatTheyCannotPlay) {
    TempFolder folder;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    StreamingSound *stream = nullptr;
    EXPECT_EQ(m_Device.CreateStreamingSound(&stream, (folder / "none.wav").c_str(), 0, DS3DALG_DEFAULT, 16, 64, event),
              0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(m_Device.CreateStreamingSound(&stream, "x.wav", 0, DS3DALG_DEFAULT, 16, 64, nullptr), E_INVALIDARG);
    // Blocks of no bytes would make a buffer of none, and a write offset taken modulo 0.
    EXPECT_EQ(m_Device.CreateStreamingSound(&stream, "x.wav", 0, DS3DALG_DEFAULT, 16, 0, event), E_INVALIDARG);
    EXPECT_EQ(m_Device.CreateStreamingSound(&stream, "x.wav", 0, DS3DALG_DEFAULT, 0, 64, event), E_INVALIDARG);
    EXPECT_EQ(stream, nullptr);
    // A format the device cannot play is reported.
    WAVEFORMATEX wide = {WAVE_FORMAT_PCM, 1, 22050, 66150, 3, 24, 0};
    {
        WaveReader writer;
        ASSERT_EQ(writer.Open((folder / "wide.wav").c_str(), &wide, WAVEFILE_WRITE), S_OK);
        BYTE zeros[30] = {};
        writer.Write(30, zeros, nullptr);
        writer.Close();
    }
    EXPECT_EQ(m_Device.CreateStreamingSound(&stream, (folder / "wide.wav").c_str(), 0, DS3DALG_DEFAULT, 16, 63, event),
              DSERR_BADFORMAT);
    EXPECT_EQ(stream, nullptr);
    CloseHandle(event);
}

TEST_F(SoundKitTest, AStreamOfNoDataRepeatsSilenceAndStops) {
    TempFolder folder;
    WAVEFORMATEX mono = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    {
        WaveReader writer;
        ASSERT_EQ(writer.Open((folder / "empty.wav").c_str(), &mono, WAVEFILE_WRITE), S_OK);
        writer.Close();
    }
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    StreamingSound *made = nullptr;
    ASSERT_EQ(m_Device.CreateStreamingSound(&made, (folder / "empty.wav").c_str(), 0, DS3DALG_DEFAULT, 4, 64, event), 0);
    ASSERT_NE(made, nullptr);
    std::unique_ptr<StreamingSound> stream(made);
    ASSERT_EQ(stream->Play(0, DSBPLAY_LOOPING), DS_OK);
    Mix(32);
    // Repeating nothing gives silence, not an endless loop, and the stream ends.
    EXPECT_EQ(stream->RefillNextBlock(TRUE), S_OK);
    EXPECT_TRUE(stream->FillingWithSilence());
    EXPECT_FALSE(stream->IsPlaying());
    CloseHandle(event);
}

} // namespace
