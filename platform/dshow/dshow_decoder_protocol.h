// What the movie decoder (the helper program movie_decoder, decoder/) tells
// the movie source over its standard output: a stream of records, each a
// 12-byte head (magic, kind, payload length; 32-bit little-endian fields)
// followed by its payload, fields little-endian, written field by field.
//
//   Info     first: width, height (32-bit), length and frame length (64-bit,
//            100 ns; length 0 when the container gives none), sound rate and
//            channels (32-bit; rate 0 without sound)
//   Refused  first, instead of Info: the file is no movie the decoder plays
//   Picture  due time (64-bit, 100 ns from the start), then width x height
//            pixels of 4 bytes: blue, green, red, unused
//   Sound    first sample frame (64-bit), then 16-bit samples, channels
//            interleaved, at least one frame
//   End      every picture and sound was sent
//
// The decoder writes nothing else and stops when its output is closed; the
// source checks every head and length against the Info before it reads.
// Shared by both sides, so it holds no code of either.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dshow {
namespace decoder {

constexpr uint32_t kMagic = 0x564D534Fu; // "OSMV"
constexpr size_t kHeadBytes = 12;
constexpr size_t kInfoBytes = 32;

enum Kind : uint32_t { KindInfo = 1, KindRefused = 2, KindPicture = 3, KindSound = 4, KindEnd = 5 };

constexpr int kMaxPictureSide = 4096;
constexpr int kMinSoundRate = 100, kMaxSoundRate = 200000;
constexpr uint32_t kMaxSoundFrames = 1u << 20; // one record's
// A picture's time and the frame length each at most this (100 ns), so their sum stays an int64_t.
constexpr int64_t kMaxPosition = INT64_MAX / 2;

inline void PutU32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = (uint8_t)(v >> (8 * i));
    }
}
inline void PutI64(uint8_t *p, int64_t v) {
    for (int i = 0; i < 8; ++i) {
        p[i] = (uint8_t)((uint64_t)v >> (8 * i));
    }
}
inline uint32_t GetU32(const uint8_t *p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | p[i];
    }
    return v;
}
inline int64_t GetI64(const uint8_t *p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = v << 8 | p[i];
    }
    return (int64_t)v;
}

struct Info {
    int32_t width = 0, height = 0;
    int64_t duration = 0;    // 100 ns; 0: unknown
    int64_t frameLength = 0; // 100 ns
    int32_t soundRate = 0;   // 0: no sound
    int32_t soundChannels = 0;
};

inline void PutHead(uint8_t *p, Kind kind, uint32_t length) {
    PutU32(p, kMagic);
    PutU32(p + 4, kind);
    PutU32(p + 8, length);
}

inline void PutInfo(uint8_t *p, const Info &info) {
    PutU32(p, (uint32_t)info.width);
    PutU32(p + 4, (uint32_t)info.height);
    PutI64(p + 8, info.duration);
    PutI64(p + 16, info.frameLength);
    PutU32(p + 24, (uint32_t)info.soundRate);
    PutU32(p + 28, (uint32_t)info.soundChannels);
}

inline Info GetInfo(const uint8_t *p) {
    Info info;
    info.width = (int32_t)GetU32(p);
    info.height = (int32_t)GetU32(p + 4);
    info.duration = GetI64(p + 8);
    info.frameLength = GetI64(p + 16);
    info.soundRate = (int32_t)GetU32(p + 24);
    info.soundChannels = (int32_t)GetU32(p + 28);
    return info;
}

// Whether an Info describes pictures and sound the source can take.
inline bool InfoIsValid(const Info &info) {
    return info.width > 0 && info.height > 0 && info.width <= kMaxPictureSide && info.height <= kMaxPictureSide &&
           info.duration >= 0 && info.frameLength > 0 && info.frameLength <= kMaxPosition &&
           (info.soundRate == 0 ? info.soundChannels == 0
                                : info.soundRate >= kMinSoundRate && info.soundRate <= kMaxSoundRate &&
                                      (info.soundChannels == 1 || info.soundChannels == 2));
}

} // namespace decoder
} // namespace dshow
