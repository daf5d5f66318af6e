// The demo's sound archives, made beside the main archive in the game
// folder's "AVPC": the effect list "filelistpc.txt" and the effects, music
// and crowd archives, every slot a short generated tone. Effects are one
// group (no markers), so every effect is read from the effects archive as
// "menu\<name>"; the crowd archive holds every stream the sound banks list
// before the commentary ("avpc\crowds\..." and the end-of-match jingles).
// The voice-over archives are the commentator's.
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
std::vector<CDemoSoundArchive> DemoSoundArchives();

// The stream names of the sound banks before the commentary, in id order.
std::vector<std::string> DemoCrowdStreamNames();
// The music archive's names, "music\<track>.WAV", one per distinct track.
std::vector<std::string> DemoMusicNames();

// Writes archive as a PAK at path; false with a message in *error.
bool DemoWriteSoundArchive(const CDemoSoundArchive &archive, const std::string &path, std::string *error);
