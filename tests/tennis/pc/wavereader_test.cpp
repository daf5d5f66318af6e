// The WAVE reader and sounds made from RIFF images: what a good image makes,
// and how every kind of damaged image is refused or bounded.
#include "SoundKitFixture.h"
#include "TempFolder.h"
#include "WaveImage.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Byte i is seed + 7 * i, cut to 8 bits: seed 3 gives 3, 10, 17 and so on. As 7 is odd, the
// pattern repeats only after 256 bytes, so data read from a slightly wrong place does not compare
// equal.
std::vector<uint8_t> Bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; i++) {
        data[i] = (uint8_t)(seed + i * 7);
    }
    return data;
}

TEST_F(SoundKitTest, APcmImageBecomesOneBufferOfItsData) {
    std::vector<uint8_t> data = Bytes(1000, 3);
    std::vector<uint8_t> image = WavePcm(2, 22050, 16, data);
    BufferedSound *sound = nullptr;
    ASSERT_EQ(m_Device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0xE0, DS3DALG_DEFAULT, 1),
              S_OK);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->BufferCount(), 1u);
    EXPECT_EQ(sound->BufferSize(), 1000u);
    DSBCAPS caps = {};
    // GetCaps needs dwSize to hold the structure's size before the call.
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(sound->BufferAt(0)->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 1000u);
    EXPECT_EQ(caps.dwFlags, 0xE0u);
    EXPECT_EQ(Contents(sound->BufferAt(0)), data);
    EXPECT_EQ(sound->BufferAt(1), nullptr);
    delete sound;
}

// One image and what CreateSoundFromRiffImage must make of it. dataSize is checked just for images
// that give a sound; the refused ones carry 0.
struct RiffCase {
    const char *name;
    std::vector<uint8_t> image;
    HRESULT expected;
    DWORD dataSize; // what the sound's buffer holds when made
};

// Shortens the image but leaves the sizes written in its headers as they were, so they can promise
// more than is there. The image comes by value, so the caller's copy stays whole.
std::vector<uint8_t> Cut(std::vector<uint8_t> image, size_t size) {
    image.resize(size);
    return image;
}

TEST_F(SoundKitTest, DamagedImagesAreRefusedOrBounded) {
    std::vector<uint8_t> data = Bytes(1000, 9);
    std::vector<uint8_t> good = WavePcm(2, 22050, 16, data);
    std::vector<uint8_t> fmt = WaveFmtBody(1, 2, 22050, 16);
    // A third value in a chunk is the size its header claims in place of the real one. The cut at
    // 30 leaves 10 of the 16 fmt bytes, which start at 20. The cut at 12 + 24 + 8 + 600 keeps the
    // RIFF header, the fmt chunk, the data chunk's header and 600 of its 1000 bytes, so the sound
    // holds 600. The claimed fmt size of 20 has room for 2 extra bytes after the 18-byte format,
    // while cbSize says 10.
    const RiffCase cases[] = {
        {"another form than WAVE", WaveRiff({{"fmt ", fmt}, {"data", data}}, "AVI "), E_FAIL, 0},
        {"not RIFF at all", std::vector<uint8_t>(100, 'x'), E_FAIL, 0},
        {"shorter than a RIFF header", Cut(good, 11), E_FAIL, 0},
        {"an empty data chunk", WaveRiff({{"fmt ", fmt}, {"data", {}}}), E_FAIL, 0},
        {"no data chunk", WaveRiff({{"fmt ", fmt}}), E_FAIL, 0},
        {"no fmt chunk", WaveRiff({{"data", data}}), E_FAIL, 0},
        {"a fmt chunk of 14 bytes", WaveRiff({{"fmt ", std::vector<uint8_t>(fmt.begin(), fmt.begin() + 14)}, {"data", data}}),
         E_FAIL, 0},
        {"an extra size past the fmt chunk",
         WaveRiff({{"fmt ", WaveFmtBody(3, 2, 22050, 32, std::vector<uint8_t>(10)), 20}, {"data", data}}), E_FAIL, 0},
        {"cut inside the fmt chunk", Cut(good, 30), E_FAIL, 0},
        {"cut inside the data chunk", Cut(good, 12 + 24 + 8 + 600), S_OK, 600},
        {"a data size larger than the image", WaveRiff({{"fmt ", fmt}, {"data", data, 0x7FFFFFF0}}), S_OK, 1000},
        {"a RIFF size larger than the image", WaveRiff({{"fmt ", fmt}, {"data", data}}, "WAVE", 0xFFFFFFF0), S_OK, 1000},
        {"an odd-sized chunk before the data", WaveRiff({{"fmt ", fmt}, {"LIST", Bytes(3, 1)}, {"data", data}}), S_OK, 1000},
        {"a chunk running past the image before the data",
         WaveRiff({{"fmt ", fmt}, {"LIST", Bytes(8, 1), 0xFFFFFFFF}, {"data", data}}), E_FAIL, 0},
        {"an odd-sized fmt chunk", WaveRiff({{"fmt ", [&] { auto f = fmt; f.push_back(0); return f; }()}, {"data", data}}), S_OK,
         1000},
    };
    for (const RiffCase &c : cases) {
        SCOPED_TRACE(c.name);
        BufferedSound *sound = nullptr;
        EXPECT_EQ(m_Device.CreateSoundFromRiffImage(&sound, c.image.data(), (DWORD)c.image.size(), 0xE0,
                                                   DS3DALG_DEFAULT, 1),
                  c.expected);
        // A refused image must leave the pointer null, and an accepted one must set it.
        ASSERT_EQ(sound != nullptr, SUCCEEDED(c.expected));
        if (sound) {
            std::vector<uint8_t> held = Contents(sound->BufferAt(0));
            // The size has to match first, because std::equal walks as many bytes of data as held
            // has. For the cut image that compares the first 600.
            ASSERT_EQ(held.size(), c.dataSize);
            EXPECT_TRUE(std::equal(held.begin(), held.end(), data.begin()));
            delete sound;
        }
    }
}

TEST_F(SoundKitTest, OtherFormatsCarryTheirExtraBytes) {
    // Format tag 3 with two extra bytes: the 18 bytes of WAVEFORMATEX and those 2 make the 20 that
    // FormatBytes reports.
    std::vector<uint8_t> image =
        WaveRiff({{"fmt ", WaveFmtBody(3, 2, 22050, 32, {0xAB, 0xCD})}, {"data", Bytes(64, 0)}});
    WaveReader reader;
    ASSERT_EQ(reader.OpenRiffImage(image.data(), (DWORD)image.size(), nullptr, WAVEFILE_READ), S_OK);
    EXPECT_EQ(reader.FormatBytes(), 20u);
    EXPECT_EQ(reader.Format()->wFormatTag, 3);
    EXPECT_EQ(reader.Format()->cbSize, 2);
    const uint8_t *extra = reinterpret_cast<const uint8_t *>(reader.Format()) + sizeof(WAVEFORMATEX);
    EXPECT_EQ(extra[0], 0xAB);
    EXPECT_EQ(extra[1], 0xCD);
    // The stand-in plays PCM only.
    BufferedSound *sound = nullptr;
    EXPECT_EQ(m_Device.CreateSoundFromRiffImage(&sound, image.data(), (DWORD)image.size(), 0, DS3DALG_DEFAULT, 1),
              DSERR_BADFORMAT);
    EXPECT_EQ(sound, nullptr);
}

TEST(WaveReaderTest, ReadsStopAtTheDataChunksEnd) {
    std::vector<uint8_t> data = Bytes(10, 0);
    // The junk chunk puts other bytes right after the data, so a read that ignored the chunk's end
    // would return too many.
    std::vector<uint8_t> image = WaveRiff({{"fmt ", WaveFmtBody(1, 1, 8000, 8)}, {"data", data}, {"junk", Bytes(40, 5)}});
    WaveReader reader;
    ASSERT_EQ(reader.OpenRiffImage(image.data(), (DWORD)image.size(), nullptr, WAVEFILE_READ), S_OK);
    uint8_t out[64];
    DWORD read = 0;
    // Of the 10 data bytes this read takes 4; the next asks for 64 and gets the 6 that are left.
    EXPECT_EQ(reader.Read(out, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(reader.Read(out + 4, 64, &read), S_OK);
    EXPECT_EQ(read, 6u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out));
    // At the end of the data a read still succeeds, and a count of 0 is the sign that nothing is
    // left.
    EXPECT_EQ(reader.Read(out, 64, &read), S_OK);
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(reader.Rewind(), S_OK);
    EXPECT_EQ(reader.Read(out, 64, &read), S_OK);
    EXPECT_EQ(read, 10u);
}

TEST(WaveReaderTest, WrittenFilesReadBack) {
    TempFolder folder;
    std::string path = folder / "odd.wav";
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 11025, 11025, 1, 8, 0};
    {
        WaveReader writer;
        ASSERT_EQ(writer.Open(path.c_str(), &format, WAVEFILE_WRITE), S_OK);
        const BYTE samples[3] = {1, 2, 3};
        DWORD written = 0;
        ASSERT_EQ(writer.Write(3, samples, &written), S_OK);
        EXPECT_EQ(written, 3u);
        ASSERT_EQ(writer.Close(), S_OK);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // RIFF header, "fmt " of 16, "fact" of 4, "data" of 3 and its pad byte.
    ASSERT_EQ(file.size(), 12u + 24 + 12 + 8 + 4);
    // The file is 60 bytes, so the RIFF size is 52. That fits in the lowest byte, which comes
    // first in the little-endian field at offset 4.
    EXPECT_EQ(file[4], file.size() - 8);
    WaveReader reader;
    ASSERT_EQ(reader.Open(path.c_str(), nullptr, WAVEFILE_READ), S_OK);
    EXPECT_EQ(reader.DataSize(), 3u);
    EXPECT_EQ(reader.Format()->nSamplesPerSec, 11025u);
    BYTE back[8];
    DWORD read = 0;
    // Asks for 8 bytes and must get 3: the pad byte is not part of the data.
    reader.Read(back, 8, &read);
    ASSERT_EQ(read, 3u);
    EXPECT_EQ(back[2], 3);
    WaveReader missing;
    EXPECT_EQ(missing.Open((folder / "none.wav").c_str(), nullptr, WAVEFILE_READ), E_FAIL);
}

} // namespace
