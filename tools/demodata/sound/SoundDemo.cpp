// The demo's sound archives. Tones differ in pitch from slot to slot so a
// listener can tell them apart; they are short, the archives stay small.
#include "SoundDemo.h"

#include "CommentaryDemo.h"
#include "CommentarySamples.h"
#include "PakWriter.h"
#include "PcSound.h"

#include <cstdio>
#include <set>

namespace {

constexpr int kRate = 22050;

// The list text and the effects archive both take their names from here, which keeps them
// matching. Ids are padded to two digits, so 7 gives FX07.WAV.
std::string EffectName(int id)
{
    char name[16];
    std::snprintf(name, sizeof name, "FX%02d.WAV", id);
    return name;
}

// Both tables are indexed by the same language number, so a new language needs an entry at the
// same place in each.
const char *const kLanguageNames[kDemoLanguages] = {"ENGLISH", "FRENCH", "GERMAN", "ITALIAN", "SPANISH"};
const char *const kLanguageSuffixes[kDemoLanguages] = {"", "FR", "GE", "IT", "SP"};

} // namespace

std::string DemoVoiceArchiveName(int language)
{
    return std::string("AVPC\\AUDIO_") + kLanguageNames[language] + ".PAK";
}

std::vector<std::string> DemoVoiceNames(int language)
{
    // Position k of list 0 is commentary stream k (its entry is the phrase
    // the recording speaks): one recording per position.
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (size_t stream = 0; stream < DemoStreamPhrases().size(); stream++) {
        // A stream without a name gets no recording, and the null must be caught before a string
        // is made from it.
        const char *name = GetCommentaryStreamName((int)stream);
        if (name == nullptr)
            continue;
        std::string stem = name;
        // The suffix takes the place of the last letter: a stem "abc1" becomes "abcFR" for
        // language 1. An empty stem has no letter to replace and stays empty.
        if (language != 0 && !stem.empty())
            stem = stem.substr(0, stem.size() - 1) + kLanguageSuffixes[language];
        const std::string file = "comm\\" + stem + ".wav";
        // The set only detects repeats, while the vector keeps the order of first appearance.
        // Names that differ only in their last letter become one file in the other languages.
        if (seen.insert(file).second)
            names.push_back(file);
    }
    return names;
}

std::string DemoEffectListText()
{
    std::string text;
    for (int id = 0; id < kDemoSoundEffects; id++)
        text += EffectName(id) + "\n";
    return text;
}

std::vector<std::string> DemoCrowdStreamNames()
{
    std::vector<std::string> names = {"avpc\\crowds\\ambient.wav"};
    // These numbers are not padded: nc1 to nc15. With the ambient stream and the four jingles the
    // list has 20 names.
    for (int i = 1; i <= 15; i++)
        names.push_back("avpc\\crowds\\nc" + std::to_string(i) + ".wav");
    for (const char *end : {"end_qmc", "end_ar1to4", "end_arlost", "end_tourn"})
        names.push_back(std::string("avpc\\music\\") + end + ".wav");
    return names;
}

std::vector<std::string> DemoMusicNames()
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    // Tracks past the named ones all play the last name.
    for (int track = PCSOUND_FIRST_MUSIC_TRACK; track <= 36; track++) {
        const char *music = PcSoundMusicName(track);
        // The null test comes first, as the set would build a string from the pointer.
        if (music != nullptr && seen.insert(music).second)
            names.push_back(std::string("music\\") + music + ".WAV");
    }
    return names;
}

std::vector<CDemoSoundArchive> DemoSoundArchives()
{
    CDemoSoundArchive effects{"AVPC\\AUDIO_SFX_PC.PAK", {}};
    // Pitches run from 400 for id 0 to 1660 for id 63. The "menu\" folder is added here only, as
    // the effect list holds bare names.
    for (int id = 0; id < kDemoSoundEffects; id++)
        effects.m_Files.push_back(
            {"menu\\" + EffectName(id), DemoToneWave(0.12f, 400.0f + 20.0f * (float)id, kRate)});
    CDemoSoundArchive music{"AVPC\\AUDIO_MUSIC.PAK", {}};
    const std::vector<std::string> tracks = DemoMusicNames();
    // The pitch follows the place in the list with repeats removed, not the track number.
    for (size_t i = 0; i < tracks.size(); i++)
        music.m_Files.push_back({tracks[i], DemoToneWave(0.5f, 220.0f + 15.0f * (float)i, kRate)});
    CDemoSoundArchive crowd{"AVPC\\AUDIO_CROWD.PAK", {}};
    const std::vector<std::string> streams = DemoCrowdStreamNames();
    for (size_t i = 0; i < streams.size(); i++)
        crowd.m_Files.push_back({streams[i], DemoToneWave(0.4f, 150.0f + 10.0f * (float)i, kRate)});
    std::vector<CDemoSoundArchive> archives = {effects, music, crowd};
    for (int language = 0; language < kDemoLanguages; language++) {
        CDemoSoundArchive voice{DemoVoiceArchiveName(language), {}};
        const std::vector<std::string> names = DemoVoiceNames(language);
        // Repeats dropped in one language move its later names up, so the same stream can have
        // another pitch in another language.
        for (size_t i = 0; i < names.size(); i++)
            voice.m_Files.push_back({names[i], DemoToneWave(0.3f, 300.0f + 40.0f * (float)i, kRate)});
        archives.push_back(voice);
    }
    return archives;
}

bool DemoWriteSoundArchive(const CDemoSoundArchive &archive, const std::string &path, std::string *error)
{
    // The bytes are copied and the archive is left unchanged, so its contents are in memory twice
    // until the write returns.
    std::vector<PakSource> sources;
    for (const auto &[name, bytes] : archive.m_Files)
        sources.push_back({name, std::string(), std::vector<unsigned char>(bytes.begin(), bytes.end())});
    return PakWriteArchive(path, sources, error);
}
