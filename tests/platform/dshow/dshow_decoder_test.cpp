// The movie decoder program on its own: the records it writes for a movie and
// for a file that is no movie, and how it ends (under the checking build its
// exit status also says that it left no leak).
#include "dshow_fixture.h"

#include "dshow_decoder_protocol.h"

#include <stdio.h>
#include <sys/wait.h>

#include <vector>

namespace {

using namespace dshow::decoder;

struct Record {
    uint32_t kind;
    std::vector<uint8_t> payload;
};

// Runs the decoder with the arguments (none when file is null); its records and its exit status.
bool RunDecoder(const char *file, std::vector<Record> *records, int *status) {
    std::string command = std::string("'") + TestMovieDecoder() + "'";
    if (file) {
        command += std::string(" '") + file + "'";
    }
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    *status = pclose(pipe);
    size_t at = 0;
    while (at + kHeadBytes <= bytes.size()) {
        EXPECT_EQ(kMagic, GetU32(&bytes[at]));
        const uint32_t length = GetU32(&bytes[at + 8]);
        if (at + kHeadBytes + length > bytes.size()) {
            break;
        }
        records->push_back(Record{GetU32(&bytes[at + 4]),
                                  std::vector<uint8_t>(bytes.begin() + (long)(at + kHeadBytes),
                                                       bytes.begin() + (long)(at + kHeadBytes + length))});
        at += kHeadBytes + length;
    }
    EXPECT_EQ(bytes.size(), at) << "a record cut short";
    return true;
}

using DecoderTest = MovieTest;

TEST_F(DecoderTest, SendsTheDescriptionPicturesAtTheirTimesSoundAndTheEnd) {
    std::vector<Record> records;
    int status = -1;
    ASSERT_TRUE(RunDecoder(MoviePath().c_str(), &records, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_GE(records.size(), 2u);
    ASSERT_EQ(KindInfo, records.front().kind);
    ASSERT_EQ(kInfoBytes, records.front().payload.size());
    const Info info = GetInfo(records.front().payload.data());
    EXPECT_EQ(64, info.width);
    EXPECT_EQ(48, info.height);
    EXPECT_EQ(400000, info.frameLength);
    EXPECT_EQ(44100, info.soundRate);
    EXPECT_EQ(2, info.soundChannels);
    EXPECT_EQ(KindEnd, records.back().kind);

    std::vector<int64_t> times;
    std::vector<uint8_t> firstPixels; // blue, green, red of each picture's first pixel
    int64_t soundFrames = 0;
    for (const Record &r : records) {
        if (r.kind == KindPicture) {
            ASSERT_EQ(8u + 64 * 48 * 4, r.payload.size());
            times.push_back(GetI64(r.payload.data()));
            firstPixels.insert(firstPixels.end(), r.payload.begin() + 8, r.payload.begin() + 11);
        } else if (r.kind == KindSound) {
            EXPECT_EQ(soundFrames, GetI64(r.payload.data())) << "sound follows on without gaps";
            soundFrames += (int64_t)(r.payload.size() - 8) / 4;
        }
    }
    ASSERT_EQ(12u, times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ((int64_t)i * 400000, times[i]);
    }
    EXPECT_GE(firstPixels[2], 0xF0) << "the first picture is red";
    EXPECT_LT(firstPixels[0], 0x20);
    EXPECT_GE(firstPixels[33], 0xF0) << "the last picture is blue";
    EXPECT_LT(firstPixels[35], 0x20);
    EXPECT_NEAR(0.48 * 44100, (double)soundFrames, 0.1 * 44100);
}

TEST_F(DecoderTest, RefusesWhatIsNoMovieAndWantsOneFile) {
    std::string text = Folder() + "/words.mpg";
    std::ofstream(text) << "This is a text file, not a movie.\n";
    struct Case {
        const char *file;
        int exitStatus;
        std::vector<uint32_t> kinds;
    } cases[] = {
        {text.c_str(), 0, {KindRefused}},
        {"/no/such/file.mpg", 0, {KindRefused}},
        {nullptr, 2, {}}, // no file: the usage goes to standard error
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        std::vector<Record> records;
        int status = -1;
        ASSERT_TRUE(RunDecoder(c.file, &records, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << "status " << status;
        std::vector<uint32_t> kinds;
        for (const Record &r : records) {
            kinds.push_back(r.kind);
            EXPECT_TRUE(r.payload.empty());
        }
        EXPECT_EQ(c.kinds, kinds);
    }
}

} // namespace
