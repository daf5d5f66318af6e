// CGameSaves: the player's settings in "settings.cfg" (defaults in
// "default.cfg") and up to eight national-team tournament saves,
// "Saves\valdrix<slot>.sav", plus the memory-card questions of the consoles,
// answered with fixed values (one card in one slot, formatted, unchanged).
//
// The settings record is 1574 bytes: u16 version 12, u16 1570, then one byte
// per setting at fixed offsets (see GameSaves.cpp); bytes the program does not
// write keep what the last good file held. A file is read into a buffer of its
// own and taken only when it is whole and of version 12, so a short or foreign
// file changes nothing that the next save writes back. A value its setting
// cannot hold (the settings' table of values, SettingRanges.h) is refused
// with a log line and the setting keeps what it had: field by field for
// "settings.cfg", the whole record for "default.cfg", which is put back
// whole or not at all. Files are written to a temporary name and then renamed
// over the old one, so a failed write leaves the old file as it was.
#pragma once

#include "GameSavesHost.h"

#include <cstddef>
#include <cstdint>

constexpr size_t SETTINGS_RECORD_SIZE = 1574;
constexpr int SETTINGS_VERSION = 12;
constexpr int GAME_SAVE_SLOTS = 8;

// How a record with a value its setting cannot hold is taken.
enum ESettingsTake {
    SETTINGS_TAKE_EACH,  // every other field taken
    SETTINGS_TAKE_WHOLE, // nothing taken
};

// The values of a settings record, as their owners give them.
struct SSettingsValues {
    int m_AudioMode = 0;
    int m_SfxVolume = 0, m_SpeechVolume = 0, m_MusicVolume = 0, m_CrowdVolume = 0, m_CommentaryVolume = 0;
    int m_GameSpeed = 0, m_SetsPerMatch = 0, m_TieBreak = 0, m_Difficulty = 0, m_AIDifficulty = 0;
    int m_GamesPerSet = 0;
    int m_Widescreen = 0, m_ScreenX = 0, m_ScreenY = 0, m_Gamma = 0;
    int m_ControlConfig[4] = {};
    int m_Vibration[4] = {};
};

// Writes the header and the values into a record of SETTINGS_RECORD_SIZE
// bytes; the bytes no value has are left as they are.
void PutSettingsRecord(const SSettingsValues &values, unsigned char *record);

class CGameSaves {
public:
    CGameSaves();
    CGameSaves(const CGameSaves &) = delete;
    CGameSaves &operator=(const CGameSaves &) = delete;

    // 1 when written, 0 when the write failed, -1 when the file cannot be created.
    int SaveGameSettings(int which);
    // n <= 0 "settings.cfg", n > 0 "default.cfg": 1 for a whole record of
    // version 12, applied (of "settings.cfg", the values it may hold); 0 for
    // a whole record of another version, or "default.cfg" with a value it may
    // not hold, read and ignored (nothing applied); -1 when missing or short.
    int LoadGameSettings(int n);
    // The same for a record already in memory (what LoadGameSettings does after reading).
    int ReadSettingsRecord(const unsigned char *data, size_t size, ESettingsTake take = SETTINGS_TAKE_EACH);
    const unsigned char *GetSettingsRecord() const { return m_Settings; }

    // Slots 1..8. 1 when saved, -1 otherwise.
    int SaveGameSave(int which, int slot);
    // 1 when loaded and applied, 0 when the slot holds no save, -1 when its
    // save cannot be read or is refused (the file and the cup in play untouched).
    int LoadGameSave(int which, int slot);
    // Consecutive saves from slot 1 that would load (0..8), caching their
    // display names; the first missing or unreadable one ends the count.
    int GetTotalGameSaves(int which);
    // The cached name of slot index + 1, null outside 0..7.
    const char *GetGameSaveDisplayName(int index);

    // Memory-card answers.
    void Initialize();
    bool IsInitialized() const { return m_Initialised != 0; }
    int GetAmountSlots(int port);
    int GetAmountMemoryCards();
    bool IsMemoryCardFormatted(int card);
    int FindMemoryCard(int card);
    int FormatMemoryCard(int card);
    int FindMemoryCardContainingFile(int card);
    int GetAmountMemoryCardsContainingFile(const char *fileName, int *count, int *flag);
    // 1 when something holds the name (even a file that cannot be opened), 0 when nothing does.
    int DoesFileExist(int port, int slot, const char *fileName);
    bool HasMemoryCardAltered(int port, int slot);

private:
    void ApplySettings();

    uint8_t m_Initialised;
    unsigned char m_Settings[SETTINGS_RECORD_SIZE];
    char m_DisplayNames[GAME_SAVE_SLOTS][SAVE_DISPLAY_NAME_SIZE];
};

extern CGameSaves gc_GameSaves;

// Writes size bytes to path (a game path) through a temporary file renamed over
// it once complete. 1 written, 0 write failed (old file untouched), -1 not created.
int WriteFileSafely(const char *path, const void *data, size_t size);
