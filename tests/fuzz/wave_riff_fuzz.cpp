// Fuzz target for RIFF WAVE images: the reader's chunk walk, format and data
// reads, then the image made into a sound of two buffers on a stand-in device
// mixed here, played, lost, restored and played again from its own copy.
#include "SoundDevice.h"
#include "dsound_testctl.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// One device for the whole run, on a window without a display.
struct Sound {
    HWND window = Win32WindowCreateVirtual(640, 448, 0, 0);
    SoundDevice device;
};

SoundDevice &Device() {
    static Sound *sound = [] {
        DSoundTestManualMixing(TRUE);
        auto *s = new Sound;
        s->device.Initialize(s->window, DSSCL_PRIORITY, 2, 22050, 16);
        return s;
    }();
    return sound->device;
}

void CheckReader(const uint8_t *data, size_t size) {
    WaveReader reader;
    if (FAILED(reader.OpenRiffImage(data, (DWORD)size, nullptr, WAVEFILE_READ))) {
        return;
    }
    const WAVEFORMATEX *format = reader.Format();
    if (!format || reader.FormatBytes() != sizeof(WAVEFORMATEX) + format->cbSize) {
        abort();
    }
    if (reader.DataSize() > size) {
        abort(); // the data must lie inside the image
    }
    std::vector<BYTE> chunk(97);
    DWORD total = 0, read = 0;
    do {
        reader.Read(chunk.data(), (DWORD)chunk.size(), &read);
        total += read;
    } while (read > 0);
    if (total != reader.DataSize()) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    CheckReader(data, size);
    SoundDevice &device = Device();
    BufferedSound *sound = nullptr;
    device.CreateSoundFromRiffImage(&sound, data, (DWORD)size, 0xE0, DS3DALG_DEFAULT, 2);
    if (!sound) {
        return 0;
    }
    std::vector<int16_t> out(2 * 256);
    sound->Play(0, DSBPLAY_LOOPING);
    sound->Play(0, 0);
    DSoundTestMix(device.DirectSound(), 256, out.data());
    DSoundTestLoseBuffer(sound->BufferAt(0));
    sound->Play(0, 0);
    DSoundTestMix(device.DirectSound(), 256, out.data());
    delete sound;
    return 0;
}
