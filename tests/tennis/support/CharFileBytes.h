// Bytes of character files for tests, fuzz seeds and benchmarks: the version,
// registry, character and sequence chunks with their records encoded for any
// version from the layout tables, so old layouts and damaged counts are one
// field away. Also small animations (standard key frames) and models made in
// the engine and streamed to bytes. Needs no GoogleTest.
#pragma once

// The descriptions are aggregates filled in part: later fields keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "rpworld.h"
#include "rphanim.h"
#include "stdkey.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace chartest {

class Bytes {
public:
    Bytes &I32(int32_t v)
    {
        for (int i = 0; i < 4; i++)
            data.push_back((uint8_t)((uint32_t)v >> (8 * i)));
        return *this;
    }
    Bytes &I16(int16_t v)
    {
        data.push_back((uint8_t)v);
        data.push_back((uint8_t)((uint16_t)v >> 8));
        return *this;
    }
    Bytes &F32(float f)
    {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        return I32(bits);
    }
    Bytes &V3(float x, float y, float z) { return F32(x).F32(y).F32(z); }
    Bytes &Text(const std::string &text, size_t size)
    {
        for (size_t i = 0; i < size; i++)
            data.push_back(i < text.size() ? (uint8_t)text[i] : 0);
        return *this;
    }
    Bytes &Raw(const std::vector<uint8_t> &bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A chunk header with the stamp the writers use, then the payload.
    Bytes &Chunk(uint32_t type, const std::vector<uint8_t> &payload, int64_t sizeDelta = 0)
    {
        I32((int32_t)type).I32((int32_t)(payload.size() + sizeDelta)).I32(0x1400FFFF);
        return Raw(payload);
    }
    std::vector<uint8_t> data;
};

struct ShotDesc {
    float contact = 0, params[5] = {};
    float offset[3] = {};
    float angles[3] = {};
};

struct WindowDesc {
    int32_t enabled = 0;
    float start = 0, end = 0;
    float velocity[3] = {};
};

struct SeqDesc {
    std::string name = "idle", source = "", file = "ANIM0\\M001.ANM";
    float duration = 1, start = 0, end = 1;
    int32_t type = 0, moves = 0;
    ShotDesc shot;
    float direction[3] = {};
    int32_t endBehaviour = 0;
    float stride = 0, reserved = 0, height = 0;
    float marks[4] = {};
    int32_t holdsBall = 0;
    WindowDesc windows[3];
    int32_t spline = 0, headAnim = 0, clone = 0;
    std::vector<uint8_t> inlineSpline; // chunk bytes after the flag (112..114)
};

inline void EncodeShot(Bytes &b, int v, const ShotDesc &s)
{
    b.F32(s.contact);
    for (float p : s.params)
        b.F32(p);
    if (v >= 108)
        b.V3(s.offset[0], s.offset[1], s.offset[2]);
    if (v == 128)
        b.F32(99.0f);
    if (v >= 129)
        b.F32(s.angles[0]).F32(s.angles[1]).F32(s.angles[2]);
}

inline std::vector<uint8_t> SequenceRecord(int v, const SeqDesc &s)
{
    Bytes b;
    b.Text(s.name, 80);
    if (v >= 114)
        b.Text(s.source, 256);
    if (v >= 119)
        b.Text(s.file, 80);
    b.F32(s.duration);
    if (v >= 110)
        b.F32(s.start).F32(s.end);
    b.I32(s.type).I32(s.moves);
    EncodeShot(b, v, s.shot);
    if (v < 117) {
        EncodeShot(b, v, ShotDesc());
        EncodeShot(b, v, ShotDesc());
    }
    b.V3(s.direction[0], s.direction[1], s.direction[2]);
    if (v >= 116)
        b.I32(s.endBehaviour);
    if (v >= 109)
        b.F32(s.stride);
    if (v >= 106)
        b.F32(s.reserved);
    if (v >= 107)
        b.F32(s.height);
    if (v >= 127)
        b.F32(s.marks[0]).F32(s.marks[1]).F32(s.marks[2]).F32(s.marks[3]);
    else {
        if (v >= 117)
            b.F32(s.marks[0]);
        if (v >= 124)
            b.F32(s.marks[1]);
    }
    if (v >= 111) {
        b.I32(s.holdsBall);
        for (const WindowDesc &w : s.windows) {
            b.I32(w.enabled).F32(w.start).F32(w.end);
            if (v >= 123)
                b.V3(w.velocity[0], w.velocity[1], w.velocity[2]);
            else
                b.F32(w.velocity[1]);
        }
    }
    if (v >= 112) {
        b.I32(s.spline);
        if (v < 115 && s.spline)
            b.Raw(s.inlineSpline);
    }
    if (v >= 130)
        b.I32(s.headAnim);
    if (v >= 131)
        b.I32(s.clone);
    return b.data;
}

struct ClumpEntryDesc {
    std::string name, file, source;
    int16_t slotCount = 0;
    std::vector<int32_t> slots;
};

inline std::vector<uint8_t> ClumpRecord(int v, const ClumpEntryDesc &c)
{
    Bytes b;
    b.Text(c.name, 80).Text(c.file, 80).Text(c.source, 256);
    if (v >= 132) {
        b.I16(c.slotCount);
        for (size_t i = 0; i < 24; i++)
            b.I32(i < c.slots.size() ? c.slots[i] : 0);
    }
    return b.data;
}

struct CharDesc {
    std::string name;
    std::vector<std::string> clumps; // from 126 on
    int32_t clumpCount = -999;       // written instead of clumps.size() when set (125+)
    std::string source, file;        // before 126
    int32_t reservedValue = 0;
    std::string reserved;
};

inline std::vector<uint8_t> CharacterRecord(int v, const CharDesc &c)
{
    Bytes b;
    if (v >= 125)
        b.I32(c.clumpCount != -999 ? c.clumpCount : (int32_t)c.clumps.size());
    b.Text(c.name, 80);
    if (v >= 126) {
        for (const std::string &clump : c.clumps)
            b.Text(clump, 80);
    } else {
        if (v >= 114)
            b.Text(c.source, 256);
        if (v >= 118)
            b.Text(c.file, 80);
    }
    if (v >= 120)
        b.I32(c.reservedValue).Text(c.reserved, 80);
    return b.data;
}

// A chunk payload: the count (or the one given), then the records.
inline std::vector<uint8_t> CountedPayload(const std::vector<std::vector<uint8_t>> &records, int32_t count = -999)
{
    Bytes b;
    b.I32(count != -999 ? count : (int32_t)records.size());
    for (const auto &r : records)
        b.Raw(r);
    return b.data;
}

inline std::vector<uint8_t> VersionPayload(const std::string &text)
{
    Bytes b;
    b.Text(text, 10);
    return b.data;
}

struct FileDesc {
    std::string version = "1.32";
    int v = 132;
    std::vector<ClumpEntryDesc> clumps;
    std::vector<CharDesc> characters;
    std::vector<SeqDesc> sequences;
    bool withRegistry = true;
};

inline std::vector<uint8_t> CharFileBytes(const FileDesc &f)
{
    Bytes b;
    b.Chunk(0x02665A02, VersionPayload(f.version));
    if (f.withRegistry && f.v >= 126) {
        std::vector<std::vector<uint8_t>> records;
        for (const auto &c : f.clumps)
            records.push_back(ClumpRecord(f.v, c));
        b.Chunk(0x02665A03, CountedPayload(records));
    }
    std::vector<std::vector<uint8_t>> chars;
    for (const auto &c : f.characters)
        chars.push_back(CharacterRecord(f.v, c));
    b.Chunk(0x02665A01, CountedPayload(chars));
    std::vector<std::vector<uint8_t>> seqs;
    for (const auto &s : f.sequences)
        seqs.push_back(SequenceRecord(f.v, s));
    b.Chunk(0x02665A00, CountedPayload(seqs));
    return b.data;
}

// An animation file of standard key frames: bones nodes with two key frames
// each (times 0 and duration), first key frames first (root first), the
// second ones after, each linked to its node's first; translation y of every
// key frame = baseY. Written with the engine's writer into bytes.
std::vector<uint8_t> AnimationBytes(int bones, float duration, float baseY = 0.0f);

// A clump of one atomic with a one-triangle geometry, prelit and textured with one
// material; hierarchyNodes > 0 hangs a hierarchy of that many nodes (ids 1000 + i)
// on a child frame of the root. Streamed to bytes.
std::vector<uint8_t> ModelBytes(int hierarchyNodes = 0, const char *textureName = nullptr, int atomics = 1);

// A figure whose skeleton gives every bone a frame of its own: bones[0] is the
// hierarchy's root (a child of the clump's frame), every other bone hangs
// directly on it at its translation. One atomic of one triangle.
struct FigureBone {
    int id;
    RwV3d at;         // relative to the root bone (the root: to the clump's frame)
    float turnX = 0;  // degrees about x, before the translation
};
std::vector<uint8_t> FigureBytes(const std::vector<FigureBone> &bones);

} // namespace chartest
