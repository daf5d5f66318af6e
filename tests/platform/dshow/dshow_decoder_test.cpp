// The movie decoder program on its own: the records it writes for a movie and
// for a file that is no movie, and how it ends (under the checking build its
// exit status also says that it left no leak).
#include "dshow_fixture.h"

#include "decoder/movie_times.h"
#include "dshow_decoder_protocol.h"

#include <limits.h>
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

// The decoder's time arithmetic on a file's timestamps: rescaled and rounded as a player would,
// and a hostile file's times (huge, before the start, far apart, absurd time bases) land within
// 0..kMaxPosition instead of overflowing, so the reader takes them and a time plus a length holds.
TEST(MovieTimesTest, StreamTimesStayWithinTheBoundWhateverTheFileSays) {
    const TimeBase ms = {1, 1000}, mpeg = {1, 90000}, units = {1, 10000000};
    const struct {
        const char *name;
        int64_t time, start;
        TimeBase from, to;
        int64_t position;
    } cases[] = {
        {"milliseconds", 40, 0, ms, units, 400000},
        {"past a start", 93600, 3600, mpeg, units, 10000000},
        {"a frame of a rate", 1, 0, {1, 25}, units, 400000},
        {"rounded down", 1, 0, {1, 3}, {1, 10}, 3},
        {"rounded up", 2, 0, {1, 3}, {1, 10}, 7},
        {"before the start", 5, 10, ms, units, 0},
        {"huge", INT64_MAX, 0, ms, units, kMaxPosition},
        {"the widest gap", INT64_MAX, INT64_MIN, {INT_MAX, 1}, {1, INT_MAX}, kMaxPosition},
        {"the widest gap backwards", INT64_MIN, INT64_MAX, ms, units, 0},
        {"the slowest rate", 1, 0, {INT_MAX, 1}, units, (int64_t)INT_MAX * 10000000},
        {"no time base", 40, 0, {0, 1000}, units, 0},
        {"a zero denominator", 40, 0, {1, 0}, units, 0},
        {"a negative time base", 40, 0, {-1, 1000}, units, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.position, StreamPosition(c.time, c.start, c.from, c.to));
    }

    const struct {
        int64_t time, length, next;
    } steps[] = {
        {400000, 400000, 800000},
        {kMaxPosition, kMaxPosition, kMaxPosition},
        {INT64_MAX, INT64_MAX, kMaxPosition},
        {-5, 3, 3},
        {INT64_MIN, -1, 0},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(s.next, NextPosition(s.time, s.length)) << s.time << " + " << s.length;
    }
}

} // namespace
