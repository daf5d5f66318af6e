// Test helper: RIFF WAVE images built chunk by chunk, with sizes that may lie
// about their contents, for the WAVE reader and the sound kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WaveChunk {
    std::string id;             // four characters
    std::vector<uint8_t> body;
    int64_t declaredSize = -1;  // the size field; -1: the body's size
    bool pad = true;            // a pad byte after an odd body
};

inline void WavePut32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; i++) {
        out.push_back((uint8_t)(v >> (8 * i)));
    }
}

inline void WavePut16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

// The "fmt " body: the 16 bytes of every format, then for tag != 1 the extra size and bytes.
inline std::vector<uint8_t> WaveFmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                        const std::vector<uint8_t> &extra = {}) {
    std::vector<uint8_t> b;
    uint16_t align = (uint16_t)(channels * bits / 8);
    WavePut16(b, tag);
    WavePut16(b, channels);
    WavePut32(b, rate);
    WavePut32(b, rate * align);
    WavePut16(b, align);
    WavePut16(b, bits);
    if (tag != 1) {
        WavePut16(b, (uint16_t)extra.size());
        b.insert(b.end(), extra.begin(), extra.end());
    }
    return b;
}

// "RIFF", its size (-1: what follows), the form and the chunks.
inline std::vector<uint8_t> WaveRiff(const std::vector<WaveChunk> &chunks, const char *form = "WAVE",
                                     int64_t riffSize = -1) {
    std::vector<uint8_t> body(form, form + 4);
    for (const WaveChunk &c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        WavePut32(body, (uint32_t)(c.declaredSize >= 0 ? c.declaredSize : (int64_t)c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.pad && (c.body.size() & 1)) {
            body.push_back(0);
        }
    }
    std::vector<uint8_t> image = {'R', 'I', 'F', 'F'};
    WavePut32(image, (uint32_t)(riffSize >= 0 ? riffSize : (int64_t)body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// A plain PCM wave of the data.
inline std::vector<uint8_t> WavePcm(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t> &data) {
    return WaveRiff({{"fmt ", WaveFmtBody(1, channels, rate, bits)}, {"data", data}});
}
