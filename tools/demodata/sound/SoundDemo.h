// The demo's sound archives, made beside the main archive in the game
// folder's "AVPC": the effect list "filelistpc.txt" and the effects, music
// and crowd archives, every slot a short generated tone. Effects are one
// group (no markers), so every effect is read from the effects archive as
// "menu\<name>"; the crowd archive holds every stream the sound banks list
// before the commentary ("avpc\crowds\..." and the end-of-match jingles).
// The voice-over archives "AUDIO_<LANGUAGE>.PAK" hold the commentator's
// recordings under each language's stream names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Effect ids 0 to kDemoSoundEffects - 1 all have a tone: the menus' sounds,
// the bounces and the umpire's samples fall below it.
inline constexpr int kDemoSoundEffects = 64;

// The effect list's text: one name a line, id order.
std::string DemoEffectListText();

// One archive: its name in the game folder and its files.
struct CDemoSoundArchive {
    std::string m_Name;  // "AVPC\AUDIO_....PAK"
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_Files;
};
// The effects, music and crowd archives, then one voice-over archive a language.
std::vector<CDemoSoundArchive> DemoSoundArchives();

// The languages the menus offer, in LANGUAGE order.
inline constexpr int kDemoLanguages = 5;
// "AVPC\AUDIO_<LANGUAGE>.PAK" of language 0 to kDemoLanguages - 1.
std::string DemoVoiceArchiveName(int language);
// The recordings of a language: "comm\<name>.wav" for each stream the
// commentator's lists name. Other languages than the first replace the
// name's last letter by their suffix, so two English names may share one.
std::vector<std::string> DemoVoiceNames(int language);

// The stream names of the sound banks before the commentary, in id order.
std::vector<std::string> DemoCrowdStreamNames();
// The music archive's names, "music\<track>.WAV", one per distinct track.
std::vector<std::string> DemoMusicNames();

// Writes archive as a PAK at path; false with a message in *error.
bool DemoWriteSoundArchive(const CDemoSoundArchive &archive, const std::string &path, std::string *error);
