// Test helper: the sound data of a small game in a folder — the effects,
// voice-over (English and French), music and crowd archives under "avpc" (the
// game asks for "AVPC"; host lookups ignore case),
// packed from generated 22050 Hz mono tones whose lengths tell them apart, the
// effect list "avpc/filelistpc.txt" and a three-entry phrase table.
#pragma once

#include "PakFixture.h"
#include "SoundHost.h"
#include "WaveImage.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

// Mono 16-bit samples of a 440 Hz tone.
inline std::vector<uint8_t> ToneData(size_t frames, int rate = 22050)
{
    std::vector<uint8_t> data;
    for (size_t k = 0; k < frames; k++)
        WavePut16(data, (uint16_t)(int16_t)(8000.0 * sin(2.0 * M_PI * 440.0 * (double)k / rate)));
    return data;
}

// A WAV file of the tone: frames x 2 bytes of data.
inline std::string Tone(size_t frames)
{
    std::vector<uint8_t> image = WavePcm(1, 22050, 16, ToneData(frames));
    return std::string(image.begin(), image.end());
}

inline void WriteEffectList(const TempFolder &folder, const std::string &text)
{
    FILE *file = fopen((folder / "avpc/filelistpc.txt").c_str(), "w");
    fputs(text.c_str(), file);
    fclose(file);
}

// Effects a, b (menu), c, d (outside), e (missing), bad (not a wave); phrases GP1A, an empty entry, GP2B.
inline std::vector<CommentaryPhrase> BuildSoundGame(const TempFolder &folder)
{
    std::filesystem::create_directories(folder / "avpc");
    BuildPak(folder, "avpc/AUDIO_SFX_PC.PAK",
             {{"menu/a.wav", Tone(100)}, {"menu/b.wav", Tone(200)}, {"menu/bad.wav", "RIFF....AVI junk"}});
    BuildPak(folder, "avpc/AUDIO_ENGLISH.PAK",
             {{"outside/c.wav", Tone(300)}, {"outside/d.wav", Tone(400)}, {"comm/GP1A.wav", Tone(500)}});
    BuildPak(folder, "avpc/AUDIO_FRENCH.PAK", {{"comm/GP1FR.wav", Tone(550)}});
    BuildPak(folder, "avpc/AUDIO_MUSIC.PAK", {{"music/MMENUR.WAV", Tone(600)}});
    BuildPak(folder, "avpc/AUDIO_CROWD.PAK",
             {{"avpc/crowds/ambient.wav", Tone(700)}, {"avpc/crowds/nc1.wav", Tone(800)}});
    WriteEffectList(folder, "a.wav b.wav\n*voice\nc.wav d.wav *more\n e.wav bad.wav\n");
    return {{"GP1A", 0}, {nullptr, 0}, {"GP2B", 0}};
}
