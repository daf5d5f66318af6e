// Settings and tournament saves: the settings record's fields, reading and
// writing both files, the save listing and the memory-card answers.
#include "GameSaves.h"
#include "GlobalOrder.h"

#include "HostPath.h"
#include "Pad.h"
#include "SettingRanges.h"
#include "trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Moves the game's settings and tournament state between the running game and files on disk. The
// live values belong to the host behind GetGameSavesHost, and m_Settings is the byte image between
// host and file: a save gathers from the host, packs and writes, while a load reads, checks,
// copies into m_Settings and then hands the values back to the host. Tournament saves pass through
// a local buffer whose content is left to the host to interpret. GetTotalGameSaves has to run
// before GetGameSaveDisplayName has a name to give. The memory-card questions are answered without
// looking at the disk, DoesFileExist excepted.
GLOBAL_OBJECT(GLOBAL_SLOT_GAME_SAVES) CGameSaves gc_GameSaves;
GLOBAL_WITNESS(GLOBAL_SLOT_GAME_SAVES, gc_GameSaves);

namespace {

// Offsets of the settings record.
enum : size_t {
    // These offsets are the file format, so moving one makes existing files read wrongly. Version
    // and length take two bytes each, the settings one byte each. Bytes 16, 25 to 28 and those
    // from 33 on have no field.
    SET_VERSION = 0,
    SET_LENGTH = 2,
    SET_AUDIO_MODE = 4,
    SET_SFX_VOLUME = 5,
    SET_SPEECH_VOLUME = 6,
    SET_MUSIC_VOLUME = 7,
    SET_CROWD_VOLUME = 8,
    SET_COMMENTARY_VOLUME = 9,
    SET_GAME_SPEED = 10,
    SET_SETS_PER_MATCH = 11,
    SET_TIE_BREAK = 12,
    SET_DIFFICULTY = 13,
    SET_AI_DIFFICULTY = 14,
    SET_GAMES_PER_SET = 15,
    SET_WIDESCREEN = 17,
    SET_SCREEN_X = 18,
    SET_SCREEN_Y = 19,
    SET_GAMMA = 20,
    // Pad p's byte lies at this offset plus p, so the four pads use 21 to 24; their vibration
    // bytes use 29 to 32 in the same way.
    SET_CONTROL_CONFIG = 21, // pads 0..3
    SET_VIBRATION = 29,      // pads 0..3
};

// Tied to the four-element arrays in SSettingsValues and to the four rows per pad setting in
// kRangedFields. Raised alone, it would index past those arrays and ask Accepted about offsets
// that have no row.
constexpr int kPads = 4;

// The record's fields held to the settings' table of values, by the menu
// variable that keeps each (a pad's control set is held there one more than
// the record keeps it). The screen's position and gamma have no page that
// steps them: they are kept as read.
struct SRangedField {
    size_t m_At;
    // The key FindSettingRange is asked for; the pads share one variable, so their rows differ in
    // m_At and m_Pad.
    const char *m_Variable;
    int m_Shown; // added to the record's value to give the variable's
    int m_Pad;   // 1 to 4 for a pad's field, else 0
};
// Accepted uses the row whose m_At matches, and a whole-record load walks the full table. A new
// setting that ApplySettings checks through Accepted needs a row here, or it is refused on each
// load.
const SRangedField kRangedFields[] = {
    {SET_AUDIO_MODE, "AUDIOMODE", 0, 0},
    {SET_SFX_VOLUME, "SFXVOLUME", 0, 0},
    {SET_SPEECH_VOLUME, "SPEECHVOLUME", 0, 0},
    {SET_MUSIC_VOLUME, "MUSICVOLUME", 0, 0},
    {SET_CROWD_VOLUME, "CROWDVOLUME", 0, 0},
    {SET_COMMENTARY_VOLUME, "COMMENTARYVOLUME", 0, 0},
    {SET_GAME_SPEED, "GAMESPEED", 0, 0},
    {SET_SETS_PER_MATCH, "SETSPERMATCH", 0, 0},
    {SET_TIE_BREAK, "TIEBREAK", 0, 0},
    {SET_DIFFICULTY, "DIFFICULTYLEVEL", 0, 0},
    {SET_AI_DIFFICULTY, "AIDIFFICULTYLEVEL", 0, 0},
    {SET_GAMES_PER_SET, "GAMESPERSET", 0, 0},
    {SET_WIDESCREEN, "WIDESCREEN", 0, 0},
    {SET_CONTROL_CONFIG + 0, "CONTROLCONFIG", CONTROL_CONFIG_VARIABLE_OFFSET, 1},
    {SET_CONTROL_CONFIG + 1, "CONTROLCONFIG", CONTROL_CONFIG_VARIABLE_OFFSET, 2},
    {SET_CONTROL_CONFIG + 2, "CONTROLCONFIG", CONTROL_CONFIG_VARIABLE_OFFSET, 3},
    {SET_CONTROL_CONFIG + 3, "CONTROLCONFIG", CONTROL_CONFIG_VARIABLE_OFFSET, 4},
    {SET_VIBRATION + 0, "CONTROLVIBRATE", 0, 1},
    {SET_VIBRATION + 1, "CONTROLVIBRATE", 0, 2},
    {SET_VIBRATION + 2, "CONTROLVIBRATE", 0, 3},
    {SET_VIBRATION + 3, "CONTROLVIBRATE", 0, 4},
};

// Whether the record's field at the offset holds a value its setting may
// take. A value refused is named in the log; so is a field the table of
// values has no row for, which is refused too rather than let through unchecked.
bool Accepted(const unsigned char *r, size_t at)
{
    for (const SRangedField &field : kRangedFields) {
        if (field.m_At != at)
            continue;
        const SSettingRange *range = FindSettingRange(field.m_Variable);
        // The byte is widened to int before m_Shown is added, so the sum cannot wrap: a byte of
        // 255 with 1 added is checked as 256, not as 0.
        if (range != nullptr && range->Allows(r[at] + field.m_Shown))
            return true;
        // Stays empty for a setting that belongs to no pad. The byte at SET_CONTROL_CONFIG + 1 is
        // logged with "pad 2 " in front.
        char pad[16] = "";
        if (field.m_Pad != 0)
            snprintf(pad, sizeof pad, "pad %d ", field.m_Pad);
        // The range may be null here, when the table of values has no such variable; the row's own
        // name then stands in for it.
        const char *name = range != nullptr ? range->m_Name : field.m_Variable;
        Trace(-1, TRACE_PLATFORM, "CGameSaves: %s%s %d refused\n", pad, name, r[at]);
        return false;
    }
    // Reached when no row has this offset. The negated text is a false condition, and the return
    // below still refuses the value if execution goes on.
    TRACE_ASSERT(!"CGameSaves: a field outside the table of ranged fields");
    return false;
}

constexpr const char *kSettingsFile = "settings.cfg";
constexpr const char *kDefaultsFile = "default.cfg";
constexpr const char *kSavesFolder = "Saves";

// Stores the low byte first whatever the machine's byte order: 1570 is 0x0622 and becomes 0x22,
// 0x06. Bits above the sixteenth are dropped.
void PutU16(unsigned char *at, unsigned int value)
{
    at[0] = (unsigned char)(value & 0xFF);
    at[1] = (unsigned char)(value >> 8 & 0xFF);
}

// The reverse of PutU16: the bytes 0x0C, 0x00 give 12.
unsigned int GetU16(const unsigned char *at)
{
    return (unsigned int)at[0] | (unsigned int)at[1] << 8;
}

// The record's values at level 0, each line after prefix.
void TraceSettings(const unsigned char *r, const char *prefix, const char *gamesPerSet)
{
    // Crowd volume, widescreen, screen position, gamma and the pads' fields are not printed, so
    // their absence from the log says nothing about the record.
    Trace(0, TRACE_PLATFORM, "%sVersion               = %d\n", prefix, (int)GetU16(r + SET_VERSION));
    Trace(0, TRACE_PLATFORM, "%sAudio Mode            = %d\n", prefix, r[SET_AUDIO_MODE]);
    Trace(0, TRACE_PLATFORM, "%sAudio FX Volume       = %d\n", prefix, r[SET_SFX_VOLUME]);
    Trace(0, TRACE_PLATFORM, "%sAudio Music Volume    = %d\n", prefix, r[SET_MUSIC_VOLUME]);
    Trace(0, TRACE_PLATFORM, "%sAudio Speech Volume   = %d\n", prefix, r[SET_SPEECH_VOLUME]);
    Trace(0, TRACE_PLATFORM, "%sAudio Commentary Volume=%d\n", prefix, r[SET_COMMENTARY_VOLUME]);
    Trace(0, TRACE_PLATFORM, "%sGame Speed            = %d\n", prefix, r[SET_GAME_SPEED]);
    Trace(0, TRACE_PLATFORM, "%sGame Difficulty       = %d\n", prefix, r[SET_DIFFICULTY]);
    Trace(0, TRACE_PLATFORM, "%sGame AI Difficulty    = %d\n", prefix, r[SET_AI_DIFFICULTY]);
    Trace(0, TRACE_PLATFORM, "%sGame Number of sets   = %d\n", prefix, r[SET_SETS_PER_MATCH]);
    // The caller passes the whole label, equals sign included, because saving and loading word
    // this line differently.
    Trace(0, TRACE_PLATFORM, "%s%s%d\n", prefix, gamesPerSet, r[SET_GAMES_PER_SET]);
    Trace(0, TRACE_PLATFORM, "%sGame Tie Breaks       = %d\n", prefix, r[SET_TIE_BREAK]);
}

// "Saves\valdrix<slot>.sav" into path; false for a slot outside 1..8.
bool SavePath(int slot, char *path, size_t size, char *fileName, size_t fileNameSize)
{
    // Tested before either buffer is written, so after false both still hold whatever they held
    // before and must not be used.
    if (slot < 1 || slot > GAME_SAVE_SLOTS)
        return false;
    snprintf(fileName, fileNameSize, "valdrix%d.sav", slot);
    snprintf(path, size, "%s\\%s", kSavesFolder, fileName);
    return true;
}

// Whatever holds the name counts, readable or not (a file without read
// permission, a folder, a link to nothing): the pages tell a save that cannot
// be read from none at all.
bool NameIsHeld(const char *path)
{
    char hostPath[512];
    // A null name, or one MakeHostPath cannot turn into a host path, counts as not held.
    if (path == nullptr || MakeHostPath(path, hostPath, sizeof(hostPath)) == nullptr)
        return false;
    struct stat info;
    // lstat looks at a link itself rather than its target. ENOENT and ENOTDIR mean that no such
    // name exists; another error, such as a folder that may not be searched, leaves the question
    // open and counts as held.
    return lstat(hostPath, &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// Reads a whole save: true only for exactly the tournament state's size.
// *opened tells whether a save is there at all, read or not.
bool ReadSave(const char *path, unsigned char state[TOURNAMENT_SAVE_SIZE], bool *opened)
{
    FILE *file = HostFileOpen(path, "rb");
    *opened = file != nullptr || NameIsHeld(path);
    if (file == nullptr)
        return false;
    unsigned char extra;
    size_t got = fread(state, 1, TOURNAMENT_SAVE_SIZE, file);
    // The first read stops at the save's size even when the file goes on, so one more byte is
    // asked for: a file one byte too long fills state completely and is still refused. A short
    // file leaves state partly filled, so callers may use it only after true.
    bool longer = fread(&extra, 1, 1, file) == 1;
    fclose(file);
    return got == TOURNAMENT_SAVE_SIZE && !longer;
}

bool SavesFolderExists()
{
    struct stat info;
    // stat follows links, so a link to a folder passes, while a plain file of that name does not.
    return stat(kSavesFolder, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

int WriteFileSafely(const char *path, const void *data, size_t size)
{
    char hostPath[512], tempPath[520];
    if (MakeHostPath(path, hostPath, sizeof(hostPath)) == nullptr)
        return -1;
    // The temporary file sits beside its target, so the rename does not have to cross file
    // systems. The larger buffer leaves room for the suffix: 511 characters, 4 for ".tmp" and the
    // terminator make 516 of 520.
    snprintf(tempPath, sizeof(tempPath), "%s.tmp", hostPath);
    FILE *file = fopen(tempPath, "wb");
    if (file == nullptr)
        return -1;
    // The data is written as one item, so the result is 1 only when all of it was accepted. A size
    // of 0 gives 0 and counts as a failed write.
    bool written = fwrite(data, size, 1, file) == 1;
    // Buffered data may fail only on its way to the disk, so flushing and closing are judged too.
    // Both calls stand left of the && so that they run even after an earlier failure; the other
    // way round, a failed write would leave the file open.
    written = fflush(file) == 0 && written;
    written = fclose(file) == 0 && written;
    if (written && rename(tempPath, hostPath) == 0)
        return 1;
    Trace(-1, TRACE_PLATFORM, "Could not write %s; the old file is kept\n", path);
    // Reached when writing or renaming failed; removing the temporary file keeps a partial copy
    // from staying beside the old one.
    remove(tempPath);
    return 0;
}

// The zeroed record makes the bytes without a field 0 in a file saved before any record was taken,
// and the zeroed names make a name asked for before a listing an empty string.
CGameSaves::CGameSaves()
{
    m_Initialised = 0;
    memset(m_Settings, 0, sizeof(m_Settings));
    memset(m_DisplayNames, 0, sizeof(m_DisplayNames));
}

// Nothing is checked here: each value is cut to its low byte, so callers must pass 0 to 255, and
// 256 would be stored as 0. Ranges are checked when a record is read.
void PutSettingsRecord(const SSettingsValues &v, unsigned char *r)
{
    PutU16(r + SET_VERSION, SETTINGS_VERSION);
    // The stored length leaves out the four header bytes: 1574 - 4 = 1570.
    PutU16(r + SET_LENGTH, SETTINGS_RECORD_SIZE - 4);
    r[SET_AUDIO_MODE] = (unsigned char)v.m_AudioMode;
    r[SET_SFX_VOLUME] = (unsigned char)v.m_SfxVolume;
    r[SET_SPEECH_VOLUME] = (unsigned char)v.m_SpeechVolume;
    r[SET_MUSIC_VOLUME] = (unsigned char)v.m_MusicVolume;
    r[SET_CROWD_VOLUME] = (unsigned char)v.m_CrowdVolume;
    r[SET_COMMENTARY_VOLUME] = (unsigned char)v.m_CommentaryVolume;
    r[SET_GAME_SPEED] = (unsigned char)v.m_GameSpeed;
    r[SET_SETS_PER_MATCH] = (unsigned char)v.m_SetsPerMatch;
    r[SET_TIE_BREAK] = (unsigned char)v.m_TieBreak;
    r[SET_DIFFICULTY] = (unsigned char)v.m_Difficulty;
    r[SET_AI_DIFFICULTY] = (unsigned char)v.m_AIDifficulty;
    r[SET_GAMES_PER_SET] = (unsigned char)v.m_GamesPerSet;
    r[SET_WIDESCREEN] = (unsigned char)v.m_Widescreen;
    r[SET_SCREEN_X] = (unsigned char)v.m_ScreenX;
    r[SET_SCREEN_Y] = (unsigned char)v.m_ScreenY;
    r[SET_GAMMA] = (unsigned char)v.m_Gamma;
    for (int p = 0; p < kPads; p++) {
        r[SET_CONTROL_CONFIG + p] = (unsigned char)v.m_ControlConfig[p];
        // Any nonzero value is stored as 1.
        r[SET_VIBRATION + p] = v.m_Vibration[p] != 0 ? 1 : 0;
    }
}

// The argument goes to the log and selects nothing. Packing happens in m_Settings itself, so bytes
// without a field go back out as the last record taken held them. The new values stay in
// m_Settings even when the write fails.
int CGameSaves::SaveGameSettings(int which)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::SaveGameSettings(which=%d)\n", which);
    CGameSavesHost &host = GetGameSavesHost();
    SSettingsValues v;
    v.m_AudioMode = host.GetAudioMode();
    v.m_SfxVolume = host.GetSfxVolume();
    v.m_SpeechVolume = host.GetSpeechVolume();
    v.m_MusicVolume = host.GetMusicVolume();
    v.m_CrowdVolume = host.GetCrowdVolume();
    v.m_CommentaryVolume = host.GetCommentaryVolume();
    v.m_GameSpeed = host.GetGameSpeedMode();
    v.m_SetsPerMatch = host.GetSetsPerMatch();
    v.m_TieBreak = host.GetTieBreak();
    v.m_Difficulty = host.GetDifficulty();
    v.m_AIDifficulty = host.GetDifficultyLevel();
    v.m_GamesPerSet = host.GetGamesPerSet();
    v.m_Widescreen = host.GetWidescreen();
    v.m_ScreenX = host.GetScreenX();
    v.m_ScreenY = host.GetScreenY();
    v.m_Gamma = host.GetGamma();
    for (int p = 0; p < kPads; p++) {
        CPad *pad = host.GetPad(p);
        // A pad the host does not have is saved as control set 0 with vibration off.
        v.m_ControlConfig[p] = pad != nullptr ? pad->GetControlConfig() : 0;
        v.m_Vibration[p] = pad != nullptr && pad->IsVibrationEnabled() ? 1 : 0;
    }
    unsigned char *r = m_Settings;
    PutSettingsRecord(v, r);
    TraceSettings(r, "   ", "Game Games per set\t = ");
    return WriteFileSafely(kSettingsFile, r, SETTINGS_RECORD_SIZE);
}

int CGameSaves::LoadGameSettings(int n)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSettings(%d)\n", n);
    Trace(0, TRACE_PLATFORM, "CGameSaves::LoadGameSettings() - loading config file\n");
    const char *name = n > 0 ? kDefaultsFile : kSettingsFile;
    // Cleared so that the ENOENT test below cannot see an error left by an earlier call.
    errno = 0;
    FILE *file = HostFileOpen(name, "rb");
    if (file == nullptr) {
        // No settings.cfg is the first start of a game folder, not a failure.
        if (n <= 0 && errno == ENOENT)
            Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSettings() - no %s yet; the defaults are used\n", name);
        else
            Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSettings() - %s cannot be opened\n", name);
        return -1;
    }
    unsigned char record[SETTINGS_RECORD_SIZE];
    // At most 1574 bytes are read, so a longer file is judged by its beginning. A shorter one
    // leaves the end of the buffer unset, and the count passed on keeps ReadSettingsRecord from
    // using it.
    size_t got = fread(record, 1, sizeof(record), file);
    fclose(file);
    // The defaults are put back whole or not at all; settings.cfg field by field.
    return ReadSettingsRecord(record, got, n > 0 ? SETTINGS_TAKE_WHOLE : SETTINGS_TAKE_EACH);
}

// Size, version and, for a whole take, the values are checked in that order, and m_Settings
// changes only after they pass. The data must not be m_Settings itself, as GetSettingsRecord
// returns it, because memcpy needs separate buffers.
int CGameSaves::ReadSettingsRecord(const unsigned char *data, size_t size, ESettingsTake take)
{
    // Has to come first, since the version and the fields are read without further bounds checks.
    if (size < SETTINGS_RECORD_SIZE) {
        Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSettings() - %zu bytes is not a whole record\n", size);
        return -1;
    }
    unsigned int version = GetU16(data + SET_VERSION);
    if (version != SETTINGS_VERSION) {
        Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSettings() - version %u is not %d, ignored\n", version,
              SETTINGS_VERSION);
        // Read but not taken: a caller that goes on to save (the reset to the
        // defaults) must not report or write settings that were never applied.
        return 0;
    }
    if (take == SETTINGS_TAKE_WHOLE) {
        bool every = true;
        // The call stands left of the && so that each refused value gets its log line, not just
        // the first.
        for (const auto &field : kRangedFields)
            every = Accepted(data, field.m_At) && every;
        if (!every) {
            Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSettings() - not every value can be taken, ignored\n");
            return 0;
        }
    }
    // With SETTINGS_TAKE_EACH, refused bytes are copied as well. They stay visible through
    // GetSettingsRecord until the next SaveGameSettings replaces them with what the host really
    // uses.
    memcpy(m_Settings, data, SETTINGS_RECORD_SIZE);
    TraceSettings(m_Settings, "LOADING SETTINGS -    ", "Games per set         = ");
    ApplySettings();
    return 1;
}

// Works from m_Settings, so the record must be copied there first. Each ranged byte is checked
// just before its setter, and one refusal does not stop the rest.
void CGameSaves::ApplySettings()
{
    CGameSavesHost &host = GetGameSavesHost();
    const unsigned char *r = m_Settings;
    // A value refused keeps what the setting holds now (the game's own at the start).
    if (Accepted(r, SET_AUDIO_MODE))
        host.SetAudioMode(r[SET_AUDIO_MODE], true);
    if (Accepted(r, SET_SFX_VOLUME))
        host.SetSfxVolume(r[SET_SFX_VOLUME], true);
    if (Accepted(r, SET_SPEECH_VOLUME))
        host.SetSpeechVolume(r[SET_SPEECH_VOLUME], true);
    if (Accepted(r, SET_MUSIC_VOLUME))
        host.SetMusicVolume(r[SET_MUSIC_VOLUME], true);
    if (Accepted(r, SET_CROWD_VOLUME))
        host.SetCrowdVolume(r[SET_CROWD_VOLUME], true);
    if (Accepted(r, SET_COMMENTARY_VOLUME))
        host.SetCommentaryVolume(r[SET_COMMENTARY_VOLUME], true);
    if (Accepted(r, SET_GAME_SPEED))
        host.SetGameSpeed(r[SET_GAME_SPEED], true);
    if (Accepted(r, SET_SETS_PER_MATCH))
        host.SetSetsPerMatch(r[SET_SETS_PER_MATCH], true);
    if (Accepted(r, SET_TIE_BREAK))
        host.SetTieBreak(r[SET_TIE_BREAK] != 0, true);
    if (Accepted(r, SET_DIFFICULTY))
        host.SetDifficultyLevel(r[SET_DIFFICULTY], true);
    if (Accepted(r, SET_AI_DIFFICULTY))
        host.SetAIDifficultyLevel(r[SET_AI_DIFFICULTY], true);
    if (Accepted(r, SET_GAMES_PER_SET))
        host.SetGamesPerSet(r[SET_GAMES_PER_SET], true);
    if (Accepted(r, SET_WIDESCREEN))
        host.SetWidescreen(r[SET_WIDESCREEN] != 0, 0, true);
    // These three bytes have no row in kRangedFields, so Accepted would refuse them; they go to
    // the host unchecked.
    host.SetScreenPosition(r[SET_SCREEN_X], r[SET_SCREEN_Y], true);
    host.SetGamma(r[SET_GAMMA], true);
    for (int p = 0; p < kPads; p++) {
        // The pointer is tested before Accepted, so a missing pad causes no refusal in the log.
        // The pad receives the raw byte; the offset in the table is added for the check alone.
        CPad *pad = host.GetPad(p);
        if (pad != nullptr && Accepted(r, SET_CONTROL_CONFIG + (size_t)p))
            pad->SetControlConfig(r[SET_CONTROL_CONFIG + p]);
    }
    for (int p = 0; p < kPads; p++) {
        CPad *pad = host.GetPad(p);
        if (pad != nullptr && Accepted(r, SET_VIBRATION + (size_t)p))
            pad->SetVibrationEnabled(r[SET_VIBRATION + p] != 0);
    }
}

int CGameSaves::SaveGameSave(int which, int slot)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::SaveGameSave(which=%d, saveslot=%d)\n", which, slot);
    char path[64], fileName[32], name[SAVE_DISPLAY_NAME_SIZE];
    if (!SavePath(slot, path, sizeof(path), fileName, sizeof(fileName)))
        return -1;
    unsigned char state[TOURNAMENT_SAVE_SIZE];
    GetGameSavesHost().SaveWorldGroupTournament(name, sizeof(name), state);
    // The folder is not created here; without it the save ends with -1 before any file is touched.
    if (!SavesFolderExists())
        return -1;
    // WriteFileSafely tells a failed write (0) from a file it could not create (-1); both become
    // -1 here.
    return WriteFileSafely(path, state, sizeof(state)) == 1 ? 1 : -1;
}

int CGameSaves::LoadGameSave(int which, int slot)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSave(which=%d, saveslot=%d)\n", which, slot);
    char path[64], fileName[32];
    if (!SavePath(slot, path, sizeof(path), fileName, sizeof(fileName)))
        return -1;
    unsigned char state[TOURNAMENT_SAVE_SIZE];
    bool opened;
    // ReadSave sets opened on each path, so it can be read after a failure. Without a Saves folder
    // nothing holds the name, and the answer is 0, the same as for an empty slot.
    if (!ReadSave(path, state, &opened)) {
        // The page tells "nothing saved" from "a save it cannot read".
        if (!opened)
            Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSave() - no %s\n", fileName);
        else
            Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSave() - %s is not one whole save\n", fileName);
        return opened ? -1 : 0;
    }
    // So far only the size is known to be right; the host decides whether the content can be used.
    if (!GetGameSavesHost().LoadWorldGroupTournament(state)) {
        Trace(-1, TRACE_PLATFORM, "CGameSaves::LoadGameSave() - %s refused\n", fileName);
        return -1;
    }
    return 1;
}

// The search stops at the first gap: with good saves in slots 1, 2 and 4 the result is 2 and slot
// 4 is never looked at.
int CGameSaves::GetTotalGameSaves(int which)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::GetTotalGameSaves(which=%d)\n", which);
    if (!SavesFolderExists())
        return 0;
    int count = 0;
    for (int slot = 1; slot <= GAME_SAVE_SLOTS; slot++) {
        char path[64], fileName[32];
        // The result needs no check, because the loop stays within the slots SavePath accepts.
        SavePath(slot, path, sizeof(path), fileName, sizeof(fileName));
        Trace(-1, TRACE_PLATFORM, "Looking for save slot %s...\n", fileName);
        unsigned char state[TOURNAMENT_SAVE_SIZE];
        bool opened;
        // A save that is not whole is turned away below before the host is asked, so the host
        // never sees a partly filled buffer.
        bool whole = ReadSave(path, state, &opened);
        if (!opened) {
            Trace(-1, TRACE_PLATFORM, "Couldn't find save slot %s - stopping search\n", fileName);
            break;
        }
        // Only a save that would load is counted (a load always reads slot 1).
        if (!whole || !GetGameSavesHost().IsWorldGroupSaveReadable(state)) {
            Trace(-1, TRACE_PLATFORM, "Had issues reading from save slot %s - stopping search\n", fileName);
            break;
        }
        Trace(-1, TRACE_PLATFORM, "found it...\n");
        Trace(-1, TRACE_PLATFORM, "version is okay...\n");
        // Slot 1 fills entry 0. Entries past the returned count keep names from an earlier
        // listing, so only indices below the count are current.
        char *name = m_DisplayNames[slot - 1];
        GetGameSavesHost().GetWorldGroupSaveDisplayName(name, SAVE_DISPLAY_NAME_SIZE, state);
        // Guarantees a terminated string for the trace below and for later callers, however the
        // host filled the buffer.
        name[SAVE_DISPLAY_NAME_SIZE - 1] = '\0';
        Trace(-1, TRACE_PLATFORM, "saved game's name is: %s.\n", name);
        count++;
    }
    return count;
}

// Reads the cache and never the disk. The pointer leads into this object, so a later
// GetTotalGameSaves can change the text behind it.
const char *CGameSaves::GetGameSaveDisplayName(int index)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::GetGameSaveDisplayName(slot=%d)\n", index);
    if (index < 0 || index >= GAME_SAVE_SLOTS)
        return nullptr;
    Trace(-1, TRACE_PLATFORM, "returning name: %s\n", m_DisplayNames[index]);
    return m_DisplayNames[index];
}

// Sets the flag that IsInitialized reports; no settings are loaded here, and the other methods in
// this class do not test it.
void CGameSaves::Initialize()
{
    m_Initialised = 1;
    Trace(-1, TRACE_PLATFORM, "CGameSaves::Initialize()\n");
}

int CGameSaves::GetAmountSlots(int port)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::GetAmountSlots(whichport=%d) - returning 1\n", port);
    return 1;
}

int CGameSaves::GetAmountMemoryCards()
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::GetAmountMemoryCards() - returning 1\n");
    return 1;
}

bool CGameSaves::IsMemoryCardFormatted(int card)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::IsMemoryCardFormatted(which=%d) - returning true\n", card);
    return true;
}

// Returns the number it was given, so a caller finds whichever card it asks for.
int CGameSaves::FindMemoryCard(int card)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::FindMemoryCard(card=%d) - returning %d\n", card, card);
    return card;
}

// Reports success without touching any file, so existing saves survive a format.
int CGameSaves::FormatMemoryCard(int card)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::FormatMemoryCard(which=%d) - returning 1\n", card);
    return 1;
}

// Unlike FindMemoryCard, the answer is 1 whatever card is passed.
int CGameSaves::FindMemoryCardContainingFile(int card)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::FindMemoryCardContainingFile(which=%d) - returning 1\n", card);
    return 1;
}

// The name is used for the log alone, and the answer is 1 even when no such file exists. Either
// output pointer may be null.
int CGameSaves::GetAmountMemoryCardsContainingFile(const char *fileName, int *count, int *flag)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::GetAmountMemoryCardsContainingFile(filename=\"%s\", , ) - returning 1\n",
          fileName != nullptr ? fileName : "");
    if (count != nullptr)
        *count = 1;
    if (flag != nullptr)
        *flag = 1;
    return 1;
}

// Port and slot go to the log alone; the name decides. A null name is logged as empty text, since
// printing null with %s is undefined, and gives 0 through NameIsHeld.
int CGameSaves::DoesFileExist(int port, int slot, const char *fileName)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::DoesFileExist(port=%d, slot=%d, filename=\"%s\")\n", port, slot,
          fileName != nullptr ? fileName : "");
    return NameIsHeld(fileName) ? 1 : 0;
}

// Never reports a change, so a caller that polls this will not learn of files altered while the
// game runs.
bool CGameSaves::HasMemoryCardAltered(int port, int slot)
{
    Trace(-1, TRACE_PLATFORM, "CGameSaves::HasMemoryCardAltered(port=%d, slot=%d) - returning false\n", port, slot);
    return false;
}
