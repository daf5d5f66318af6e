// Fuzz target for the movie decoder's records as the movie source reads them:
// the input is the decoder's whole output, kept in a memory file that the
// source reads as it reads the decoder's pipe, one record at a time on this
// thread (no process and no reading thread per input). A described sound goes
// into a sound buffer made as a playing graph makes it (at most a second of
// it), on a device nothing mixes. Every picture taken must have the described size and be opaque, and
// a source that gives up must say so in one trace line.
#include "dshow_internal.h"
#include "dshow_testctl.h"
#include "dsound_testctl.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The input in a memory file, read from its start.
int MemoryFile(const uint8_t *data, size_t size) {
    const int fd = memfd_create("movie_records", MFD_CLOEXEC);
    if (fd < 0) {
        abort();
    }
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0) {
            abort();
        }
        done += (size_t)wrote;
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        abort();
    }
    return fd;
}

void CheckPicture(const dshow::MovieSource &source, const dshow::VideoFrame &frame) {
    if (frame.width != source.Width() || frame.height != source.Height() || frame.time < 0 ||
        frame.pixels.size() != (size_t)frame.width * (size_t)frame.height) {
        abort();
    }
    for (DWORD pixel : frame.pixels) {
        if ((pixel >> 24) != 0xFF) {
            abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool quiet = [] {
        DShowTestQuietTrace(TRUE); // bad records are traced on purpose here
        DSoundTestManualMixing(TRUE);
        return true;
    }();
    (void)quiet;
    const long tracedBefore = DShowTestTraceLines();
    std::unique_ptr<dshow::MovieSource> source;
    const HRESULT opened = dshow::MovieSource::OpenRecords(MemoryFile(data, size), "movie_records", &source);
    if (opened != S_OK) {
        // A refusal is an answer; anything else is a fault the source names.
        const bool traced = DShowTestTraceLines() == tracedBefore + 1;
        if (source || !(opened == VFW_E_UNSUPPORTED_STREAM ? !traced : opened == E_FAIL && traced)) {
            abort();
        }
        return 0;
    }
    if (source->Width() < 1 || source->Height() < 1 || source->Width() > dshow::decoder::kMaxPictureSide ||
        source->Height() > dshow::decoder::kMaxPictureSide || source->Duration() < 0) {
        abort();
    }
    std::unique_ptr<dshow::MovieSound> sound;
    if (source->SoundRate() > 0) {
        // The buffer holds the whole movie's sound, zero-filled: ten minutes of it took four fifths
        // of the fuzzer's time. Past a second the device refuses it, once its size is worked out.
        if (source->Duration() > dshow::kUnitsPerSecond) {
            DSoundTestInjectResult("CreateSoundBuffer", DSERR_OUTOFMEMORY);
        }
        sound = dshow::MovieSound::Create(nullptr, source->SoundRate(), source->SoundChannels(), source->Duration());
    }
    dshow::VideoFrame frame;
    while (source->ReadRecord(sound.get())) {
        if (source->TakeDueFrame(INT64_MAX, &frame)) {
            CheckPicture(*source, frame);
        }
    }
    if (source->TakeDueFrame(INT64_MAX, &frame)) {
        CheckPicture(*source, frame);
    }
    int64_t lastEnd = -1;
    const bool finished = source->Finished(&lastEnd), failed = source->Failed();
    if (finished == failed || lastEnd < 0 || DShowTestTraceLines() != tracedBefore + (failed ? 1 : 0)) {
        abort();
    }
    source.reset();
    return 0;
}
