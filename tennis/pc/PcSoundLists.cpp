// The sound back end's lists: the effect list of "AVPC\filelistpc.txt" with
// its group starts, the stream list with the commentary phrases appended in
// the chosen language, and the music track names.
//
// The file list is outside data, so every bound is kept: a word is read into
// a 63-character name (the rest of a longer word is dropped and reported),
// names stop at 2099 and group starts at four (the first is always 0), each
// with one trace line. The group of an effect counts only the starts actually
// recorded, so a list with fewer than three markers keeps its last group open
// to the end.
#include "PcSound.h"
#include "SoundHost.h"
#include "trace.h"

#include <cctype>
#include <cstring>

namespace {

char s_EffectNames[PCSOUND_MAX_EFFECTS][PCSOUND_EFFECT_NAME_SIZE];
int s_EffectCount = 0;
int s_GroupStarts[PCSOUND_GROUP_COUNT] = {0};
int s_GroupCount = 1;

char s_StreamNames[PCSOUND_MAX_STREAMS][PCSOUND_STREAM_NAME_SIZE];
int s_StreamCount = 0;
int s_CommentaryBase = 0;

constexpr int kLanguageCount = 5;
const char *const kLanguageSuffix[kLanguageCount] = {"", "FR", "GE", "IT", "SP"};
const char *const kLanguageName[kLanguageCount] = {"ENGLISH", "FRENCH", "GERMAN", "ITALIAN", "SPANISH"};

// Track entries; 10 and 11 are never selected.
const char *const kMusicNames[] = {"MMENUR",   "OPTMENUR", "SINMENUR", "ARCMENUR", "CREDMENUR",
                                   "WCINTROR", "WCTTMENU", "WCCRNDR",  "WCLSMENU", "WCLSINGR",
                                   "WCLSELR",  "WCTTREER", "LOSEAR_R", "LOSESM_R", "LOSEWC_R",
                                   "WINARC_R", "WINSIN_R", "WINWC_R",  "MUSIC"};

// Reads the next white-space separated word into word (size bytes); false at
// the end of the file. *cut is set when the word was longer than the field.
bool ReadWord(FILE *file, char *word, size_t size, bool *cut)
{
    int c;
    do {
        c = fgetc(file);
    } while (c != EOF && isspace(c));
    if (c == EOF)
        return false;
    size_t length = 0;
    *cut = false;
    while (c != EOF && !isspace(c)) {
        if (length + 1 < size)
            word[length++] = (char)c;
        else
            *cut = true;
        c = fgetc(file);
    }
    word[length] = '\0';
    return true;
}

} // namespace

int PcSoundReadEffectList(FILE *file)
{
    s_EffectCount = 0;
    s_GroupCount = 1;
    s_GroupStarts[0] = 0;
    if (file == nullptr)
        return 0;
    bool fullReported = false, markersReported = false;
    char word[PCSOUND_EFFECT_NAME_SIZE];
    bool cut = false;
    while (ReadWord(file, word, sizeof(word), &cut)) {
        if (word[0] == '*') {
            if (s_GroupCount < PCSOUND_GROUP_COUNT) {
                s_GroupStarts[s_GroupCount++] = s_EffectCount;
            } else if (!markersReported) {
                Trace(0, TRACE_PLATFORM, "PcSoundInit: more than %d group markers, the rest ignored\n",
                      PCSOUND_GROUP_COUNT - 1);
                markersReported = true;
            }
            continue;
        }
        if (s_EffectCount >= PCSOUND_MAX_EFFECTS) {
            if (!fullReported) {
                Trace(0, TRACE_PLATFORM, "PcSoundInit: more than %d effect names, the rest ignored\n",
                      PCSOUND_MAX_EFFECTS);
                fullReported = true;
            }
            continue;
        }
        if (cut)
            Trace(0, TRACE_PLATFORM, "PcSoundInit: effect name %s... cut to %d characters\n", word,
                  PCSOUND_EFFECT_NAME_SIZE - 1);
        memcpy(s_EffectNames[s_EffectCount++], word, sizeof(word));
    }
    return s_EffectCount;
}

int PcSoundEffectCount() { return s_EffectCount; }

const char *PcSoundEffectName(int id)
{
    return id >= 0 && id < s_EffectCount ? s_EffectNames[id] : nullptr;
}

int PcSoundGroupCount() { return s_GroupCount; }

int PcSoundGroupStart(int group)
{
    return group >= 0 && group < s_GroupCount ? s_GroupStarts[group] : -1;
}

int PcSoundEffectGroup(int id)
{
    if (id < 0 || id >= s_EffectCount)
        return -1;
    int count = 0;
    for (int g = 0; g < s_GroupCount; g++)
        if (s_GroupStarts[g] <= id)
            count++;
    return count - 1;
}

void PcSoundClearStreams()
{
    s_StreamCount = 0;
    s_CommentaryBase = 0;
}

bool PcSoundAddStream(const char *name)
{
    if (s_StreamCount >= PCSOUND_MAX_STREAMS) {
        Trace(0, TRACE_PLATFORM, "PcSoundAddStream: the stream list is full (%d), %s not added\n",
              PCSOUND_MAX_STREAMS, name != nullptr ? name : "(null)");
        return false;
    }
    // A name that does not fit keeps its place (later ids stay right) and fails to load.
    char *slot = s_StreamNames[s_StreamCount++];
    if (name == nullptr || strlen(name) >= PCSOUND_STREAM_NAME_SIZE) {
        Trace(0, TRACE_PLATFORM, "PcSoundAddStream: stream %d has no name or one too long\n", s_StreamCount - 1);
        slot[0] = '\0';
        return false;
    }
    strcpy(slot, name);
    return true;
}

int PcSoundStreamCount() { return s_StreamCount; }

const char *PcSoundStreamName(int stream)
{
    int index = stream & 0xFFFFFF;
    return index < s_StreamCount ? s_StreamNames[index] : nullptr;
}

int PcSoundCommentaryBase() { return s_CommentaryBase; }

void PCLoadCommentaryStreams()
{
    Trace(-1, TRACE_PLATFORM, "PCLoadCommentaryStreams()...\n");
    s_CommentaryBase = s_StreamCount;
    SoundHost *host = GetSoundHost();
    int language = host != nullptr ? host->GetVariableIntValue("LANGUAGE") : 0;
    if (language < 0 || language >= kLanguageCount) {
        Trace(0, TRACE_PLATFORM, "PCLoadCommentaryStreams: LANGUAGE %d unknown, English used\n", language);
        language = 0;
    }
    int count = 0;
    const CommentaryPhrase *phrases = host != nullptr ? host->GetCommentaryPhrases(&count) : nullptr;
    for (int i = 0; phrases != nullptr && i < count; i++) {
        const char *name = phrases[i].m_Name;
        if (name == nullptr)
            continue;
        char stem[PCSOUND_STREAM_NAME_SIZE];
        char stream[PCSOUND_STREAM_NAME_SIZE];
        size_t length = strnlen(name, sizeof(stem) - 1);
        memcpy(stem, name, length);
        stem[length] = '\0';
        if (language != 0 && length > 0) {
            stem[length - 1] = '\0';
            strncat(stem, kLanguageSuffix[language], sizeof(stem) - strlen(stem) - 1);
        }
        int written = snprintf(stream, sizeof(stream), "comm\\%s.wav", stem);
        PcSoundAddStream(written > 0 && written < (int)sizeof(stream) ? stream : nullptr);
    }
    char archive[64];
    snprintf(archive, sizeof(archive), "AVPC\\AUDIO_%s.PAK", kLanguageName[language]);
    gc_VoicePak.CloseArchive();
    if (gc_VoicePak.OpenArchive(archive))
        Trace(-1, TRACE_PLATFORM, "Opened voiceover pak: %s...\n", archive);
    else
        Trace(-1, TRACE_PLATFORM, "ERROR! Failed to open voiceover pak: %s...!\n", archive);
}

const char *PcSoundMusicName(int track)
{
    if (track < PCSOUND_FIRST_MUSIC_TRACK)
        return nullptr;
    if (track <= 27)
        return kMusicNames[track - 18];
    if (track <= 34)
        return kMusicNames[track - 28 + 12];
    return kMusicNames[17];
}
