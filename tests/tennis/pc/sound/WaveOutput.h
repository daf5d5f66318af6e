// Test helper: what OpenAL Soft's wave-file back end wrote. ALSOFT_CONF names
// a configuration whose output file is $OSTELIN_WAVE_OUT; OpenAL reads it once
// per process, at the first device opened, so each test process names its
// own file before that. The file is complete once the device is closed.
#pragma once

#include "WaveImage.h"
#include "WaveReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

constexpr int kTonePeak = 16000;

// The output file of this process.
inline std::string WaveOutputPath() {
    static std::string path = [] {
        std::string p = "/tmp/ostelin-wave-" + std::to_string(getpid()) + ".wav";
        setenv("OSTELIN_WAVE_OUT", p.c_str(), 1);
        return p;
    }();
    return path;
}

// A stereo sine at 22050 Hz with a period of 40 frames, so its samples reach the peak exactly.
// With an offset (and a peak lowered by as much) no sample is silent.
inline std::vector<uint8_t> ToneImage(int frames, int offset = 0) {
    std::vector<uint8_t> data;
    for (int k = 0; k < frames; k++) {
        auto s = (int16_t)(offset + std::lround((kTonePeak - offset) * std::sin(2.0 * M_PI * k / 40.0)));
        WavePut16(data, (uint16_t)s);
        WavePut16(data, (uint16_t)s);
    }
    return WavePcm(2, 22050, 16, data);
}

// The samples written (stereo, interleaved), checked to be 16-bit stereo at 22050 Hz; the file is removed.
inline std::vector<int16_t> ReadWaveOutput() {
    std::string path = WaveOutputPath();
    std::vector<int16_t> samples;
    {
        WaveReader reader;
        EXPECT_EQ(reader.Open(path.c_str(), nullptr, WAVEFILE_READ), S_OK);
        const WAVEFORMATEX *f = reader.Format();
        if (!f) {
            return samples;
        }
        EXPECT_EQ(f->nChannels, 2);
        EXPECT_EQ(f->wBitsPerSample, 16);
        EXPECT_EQ(f->nSamplesPerSec, 22050u);
        std::vector<BYTE> bytes(reader.DataSize());
        DWORD read = 0;
        reader.Read(bytes.data(), (DWORD)bytes.size(), &read);
        for (DWORD i = 0; i + 2 <= read; i += 2) {
            samples.push_back((int16_t)(uint16_t)(bytes[i] | bytes[i + 1] << 8));
        }
    }
    remove(path.c_str());
    return samples;
}

// Frames whose left or right sample is not silent.
inline int SoundingFrames(const std::vector<int16_t> &samples) {
    int count = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (std::abs(samples[i]) > 2 || std::abs(samples[i + 1]) > 2) {
            count++;
        }
    }
    return count;
}
