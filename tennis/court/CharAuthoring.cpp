// Authoring a character file from exported art: merging models (registry
// entries and characters) and animations (sequences), and numbering the
// animation files in the shared store "chars\ANIM<d>\M<nnn>.ANM", recorded in
// "chars\files.lst" for every character file at once.
//
// The store has directories 0 to 99 of at most 15 files and file numbers 1 to
// 999. List lines are read with a bound of 127 characters; a line that is too
// long, has an unclosed quote or numbers outside the store is skipped with a
// trace line, and a full store refuses the new sequence.
#include "CharFile.h"
#include "CharFileStream.h"
#include "trace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

using namespace charfile;

namespace {

// Merges exported models and animations into a character file and gives new sequences a numbered
// animation file. MergeFile splits the path and hands a model to MergeDFF, which passes the clump
// to AddClump (and on to AddCharacter) and the animation beside it to AddSequence. AddSequence
// fills a larger copy of the record array, and that copy replaces the old one only when
// UpdateFilesList found a place for the new record. UpdateFilesList rebuilds a Store on each call:
// ReadList brings in the other owners' entries, the own records are added, and WriteList puts
// everything back on disk.
constexpr int STORE_FILES = 999;       // file numbers 1..999
constexpr int STORE_DIRECTORIES = 100; // directories 0..99
constexpr int STORE_PER_DIRECTORY = 15;
constexpr size_t LIST_LINE_MAX = 127;

// A name as a quoted list field holds it: a double quote would end the field and
// a line break the line, so they become a single quote and a space.
std::string ListField(const char *text)
{
    std::string field = text;
    for (char &c : field)
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    return field;
}

// The file number is the entry's index in Store::files and so is not kept here. The owner is a
// character file's name without its directory.
struct ListEntry {
    bool used = false;
    std::string owner, sequence;
    int directory = 0;
};

// Index 0 of files stays unused because numbers start at 1. perDirectory has to agree with the
// used entries, so entries are added through Take alone. The directories offer 100 * 15 = 1500
// places for 999 numbers, so the numbers run out first.
struct Store {
    ListEntry files[STORE_FILES + 1];
    int perDirectory[STORE_DIRECTORIES] = {};

    int FreeDirectory() const
    {
        for (int d = 0; d < STORE_DIRECTORIES; d++)
            if (perDirectory[d] < STORE_PER_DIRECTORY)
                return d;
        return -1;
    }
    // Searching from 1 fills the gaps left by removed sequences before higher numbers are used.
    int FreeNumber() const
    {
        for (int n = 1; n <= STORE_FILES; n++)
            if (!files[n].used)
                return n;
        return -1;
    }
    // Checks nothing itself: the caller makes sure that the number is unused and the directory has
    // room. Taking one number twice would count it twice in perDirectory.
    void Take(int number, int directory, const char *owner, const char *sequence)
    {
        files[number].used = true;
        files[number].owner = ListField(owner);
        files[number].sequence = ListField(sequence);
        // The entry's line must fit a read: the sequence name (only a label) gives way first.
        const size_t fixed = 2 + 1 + 2 + 1 + 2 + 1 + 3;
        // The fixed part is 12 characters: four quotes, three tabs, two directory digits and three
        // number digits. That leaves 115 for both names. An owner of 20 and a sequence of 100
        // would make 132, so the sequence is cut to 127 - 12 - 20 = 95.
        std::string &seq = files[number].sequence, &own = files[number].owner;
        if (fixed + own.size() + seq.size() > LIST_LINE_MAX)
            seq.resize(fixed + own.size() >= LIST_LINE_MAX ? 0 : LIST_LINE_MAX - fixed - own.size());
        if (fixed + own.size() > LIST_LINE_MAX)
            own.resize(LIST_LINE_MAX - fixed);
        files[number].directory = directory;
        perDirectory[directory]++;
    }
};

// One field: a quoted text (ends at the next quote) or a run of non-separators.
bool NextField(const char *&p, std::string *out, bool *unclosed)
{
    while (*p == '\t' || *p == ' ' || *p == '\r' || *p == '\n')
        p++;
    if (*p == '\0')
        return false;
    out->clear();
    if (*p == '"') {
        const char *end = strchr(p + 1, '"');
        // The flag lets the caller tell a broken field from the plain end of the line, as both
        // return false.
        if (end == nullptr) {
            *unclosed = true;
            return false;
        }
        out->assign(p + 1, (size_t)(end - p - 1));
        p = end + 1;
        return true;
    }
    while (*p != '\0' && *p != '\t' && *p != ' ' && *p != '\r' && *p != '\n')
        out->push_back(*p++);
    return true;
}

// A decimal number of at most four digits; -1 when the text is not one.
int SmallNumber(const std::string &text)
{
    // The length limit keeps atoi from overflowing; a sign or a letter gives -1, which ReadList's
    // range check refuses.
    if (text.empty() || text.size() > 4)
        return -1;
    for (char c : text)
        if (!isdigit((unsigned char)c))
            return -1;
    return atoi(text.c_str());
}

// Leading decimal digits of text (at most four read); 0 when there are none.
int LeadingNumber(const char *text)
{
    // A fifth digit is taken only to notice that the number is too long: "0123x" gives 123, while
    // "12345" gives 10000, which is outside both store ranges.
    int value = 0, digits = 0;
    while (isdigit((unsigned char)text[digits]) && digits < 5)
        value = value * 10 + (text[digits++] - '0');
    return digits > 4 ? 10000 : value;
}

// Reads the list into the store; lines of the own file are left out.
void ReadList(const char *path, const char *own, Store *store)
{
    RwFileFunctions *io = RwOsGetFileInterface();
    void *handle = io->rwfopen(path, "rb");
    if (handle == nullptr)
        return;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = io->rwfread(chunk, 1, sizeof(chunk), handle)) > 0 && text.size() < (1u << 24))
        text.append(chunk, got);
    io->rwfclose(handle);

    size_t at = 0;
    while (at < text.size()) {
        // The last line may lack its line break; at then moves beyond the text and the loop ends.
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() > LIST_LINE_MAX) {
            Trace(0, TRACE_CHARFILE, "files.lst: line of %zu characters skipped\n", line.size());
            continue;
        }
        std::string fields[4];
        bool unclosed = false;
        const char *p = line.c_str();
        int n = 0;
        while (n < 4 && NextField(p, &fields[n], &unclosed))
            n++;
        if (unclosed) {
            Trace(0, TRACE_CHARFILE, "files.lst: unclosed quote, line skipped\n");
            continue;
        }
        // A line with fewer than four fields, a blank one included, ends the reading altogether.
        if (n < 4)
            break;
        int directory = SmallNumber(fields[2]), number = SmallNumber(fields[3]);
        if (directory < 0 || directory >= STORE_DIRECTORIES || number < 1 || number > STORE_FILES) {
            Trace(0, TRACE_CHARFILE, "files.lst: directory %s file %s out of range, line skipped\n",
                  fields[2].c_str(), fields[3].c_str());
            continue;
        }
        // UpdateFilesList adds the own entries again from the current records, so the numbers of
        // removed sequences become free. Standing before the check for taken numbers, this also
        // keeps an own line from pushing out another owner's.
        if (strcasecmp(fields[0].c_str(), own) == 0)
            continue;
        if (store->files[number].used || store->perDirectory[directory] >= STORE_PER_DIRECTORY) {
            Trace(0, TRACE_CHARFILE, "files.lst: file %d in directory %d taken twice, line skipped\n", number,
                  directory);
            continue;
        }
        store->Take(number, directory, fields[0].c_str(), fields[1].c_str());
    }
}

// "\"name\"" followed by the tabs that reach the column after the widest.
std::string Column(const std::string &text, size_t widest)
{
    // Tabs stand every four columns and widest includes the quotes. With widest 10 and a text of 3
    // letters, width is 5 and 2 - 1 + 1 gives two tabs: from 5 to 8 and on to 12, which the widest
    // field reaches with one tab.
    size_t width = text.size() + 2;
    return "\"" + text + "\"" + std::string(widest / 4 - width / 4 + 1, '\t');
}

void WriteList(const char *path, const Store &store)
{
    size_t w1 = 0, w2 = 0;
    for (int n = 1; n <= STORE_FILES; n++) {
        if (!store.files[n].used)
            continue;
        w1 = std::max(w1, store.files[n].owner.size() + 2);
        w2 = std::max(w2, store.files[n].sequence.size() + 2);
    }
    RwFileFunctions *io = RwOsGetFileInterface();
    void *handle = io->rwfopen(path, "wb");
    if (handle == nullptr) {
        Trace(0, TRACE_CHARFILE, "Cannot write %s\n", path);
        return;
    }
    for (int n = 1; n <= STORE_FILES; n++) {
        const ListEntry &e = store.files[n];
        if (!e.used)
            continue;
        const std::string numbers = std::to_string(e.directory) + "\t" + std::to_string(n) + "\n";
        // If the aligned line is too long, each field is given its own width instead, which yields
        // exactly one tab. That is the layout Take measured, so the short form fits.
        std::string line = Column(e.owner, w1) + Column(e.sequence, w2) + numbers;
        // Lining up must not push a line past what a read takes.
        if (line.size() - 1 > LIST_LINE_MAX)
            line = Column(e.owner, e.owner.size() + 2) + Column(e.sequence, e.sequence.size() + 2) + numbers;
        io->rwfwrite(line.data(), 1, line.size(), handle);
    }
    io->rwfclose(handle);
}

} // namespace

// Finds places for the first count records and, unless newIndex is -1, for the new one. The array
// may be one that is not yet installed, as in AddSequence.
bool CCharFile::UpdateFilesList(CSequenceData *records, int count, int newIndex)
{
    char dir[CHARFILE_PATH_SIZE];
    GetDirectory(dir, sizeof(dir));
    // The directory includes its final separator, so skipping it leaves the bare file name that
    // serves as owner in the list.
    const char *own = m_FileName + strlen(dir);
    char listPath[CHARFILE_PATH_SIZE + 32];
    snprintf(listPath, sizeof(listPath), "%schars\\files.lst", dir);

    auto *store = new Store();
    if (store == nullptr)
        return false;
    ReadList(listPath, own, store);

    bool ok = true;
    for (int i = 0; i < count; i++) {
        CSequenceData &r = records[i];
        if (i == newIndex || r.m_File[0] == '\0')
            continue;
        // "ANIM12\M007.ANM" gives directory 12 from the text after the fourth letter, and file 7
        // from the text two characters after the separator's position. A missing part gives -1 or
        // 0, which the next check refuses.
        int directory = strlen(r.m_File) > 4 ? LeadingNumber(r.m_File + 4) : -1;
        const char *slash = strpbrk(r.m_File, "\\/");
        int number = slash != nullptr && slash[1] != '\0' ? LeadingNumber(slash + 2) : 0;
        // A record keeps its place while that is valid and free. Otherwise, for instance when
        // another owner's line holds the number, it gets a new name.
        if (directory < 0 || directory >= STORE_DIRECTORIES || number < 1 || number > STORE_FILES ||
            store->files[number].used || store->perDirectory[directory] >= STORE_PER_DIRECTORY) {
            directory = store->FreeDirectory();
            number = store->FreeNumber();
            if (directory < 0 || number < 0) {
                Trace(0, TRACE_CHARFILE, "Animation store full: '%s' has no file\n", r.m_Name);
                ok = false;
                continue;
            }
            snprintf(r.m_File, sizeof(r.m_File), "ANIM%d\\M%03d.ANM", directory, number);
        }
        store->Take(number, directory, own, r.m_Name);
    }
    if (newIndex != -1) {
        CSequenceData &r = records[newIndex];
        int directory = store->FreeDirectory();
        // Digits at the start of the name ask for that number: "012_serve" gets file 12 if it is
        // free. "serve" gives 0 and takes the lowest free number.
        int number = LeadingNumber(r.m_Name);
        if (number < 1 || number > STORE_FILES || store->files[number].used)
            number = store->FreeNumber();
        if (directory < 0 || number < 0) {
            Trace(0, TRACE_CHARFILE, "Animation store full: '%s' not added\n", r.m_Name);
            // Leaving before WriteList keeps the list on disk as it was.
            delete store;
            return false;
        }
        // This separator differs from the one used above; strpbrk accepts both when the name is
        // parsed again.
        snprintf(r.m_File, sizeof(r.m_File), "ANIM%d/M%03d.ANM", directory, number);
        store->Take(number, directory, own, r.m_Name);
    }
    WriteList(listPath, *store);
    delete store;
    return ok;
}

// --- Merging ---

bool CCharFile::MergeFile(const char *path, bool addCharacter, bool addClump, bool addSequence, bool noSpline)
{
    std::string all = path;
    size_t dot = all.rfind('.');
    std::string ext = dot == std::string::npos ? "" : all.substr(dot + 1);
    std::string stem = dot == std::string::npos ? all : all.substr(0, dot);
    size_t slash = stem.rfind('\\');
    std::string directory = slash == std::string::npos ? "" : stem.substr(0, slash);
    std::string name = slash == std::string::npos ? stem : stem.substr(slash + 1);
    // The name ends at its first dot, the extension starts after the last: "art\serve.v2.dff"
    // gives "art", "serve" and "dff".
    name = name.substr(0, name.find('.'));
    if (strcasecmp(ext.c_str(), "dff") == 0)
        return MergeDFF(path, directory.c_str(), name.c_str(), ext.c_str(), addCharacter, addClump, addSequence,
                        noSpline);
    return false;
}

// The caller owns the clump. Null covers a file that does not open, has no clump chunk or cannot
// be read.
RpClump *CCharFile::ReadClumpFile(const char *path)
{
    Trace(5, TRACE_CHARFILE, "Opening file %s\n", path);
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (stream == nullptr)
        return nullptr;
    RpClump *clump = nullptr;
    if (RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr)) {
        Trace(5, TRACE_CHARFILE, "Found clump chunk\n");
        clump = RpClumpStreamRead(stream);
        Trace(5, TRACE_CHARFILE, "Finished reading clump\n");
    }
    RwStreamClose(stream, nullptr);
    return clump;
}

// Returns true on every path, so the result does not tell whether anything was added. The model
// must be readable even when only its sequence is wanted.
bool CCharFile::MergeDFF(const char *path, const char *dir, const char *name, const char *ext, bool addCharacter,
                         bool addClump, bool addSequence, bool noSpline)
{
    Trace(0, TRACE_CHARFILE, "CCharFile::MergeDFF( \"%s\", \"%s\", \"%s\", \"%s\"... ) called\n", path, dir, name,
          ext);
    RpClump *clump = ReadClumpFile(path);
    if (clump == nullptr) {
        Trace(-1, TRACE_CHARFILE, "Cannot read from file %s", path);
        return true;
    }
    if (addClump) {
        m_AddIndex = m_nCharacters;
        AddClump(clump, name, path, addCharacter);
    } else {
        RpClumpDestroy(clump);
    }
    if (!addSequence)
        return true;
    // The count is taken after AddClump, so a character added by this same call is enough.
    if (m_nCharacters == 0) {
        Trace(0, TRACE_CHARFILE, "Cannot add sequences unless at least one character has been added");
        return true;
    }
    char animPath[CHARFILE_PATH_SIZE], splinePath[CHARFILE_PATH_SIZE];
    bool fits = dir[0] != '\0' ? JoinPath(animPath, sizeof(animPath), dir, "\\", name) &&
                                     JoinPath(splinePath, sizeof(splinePath), dir, "\\", name)
                               : JoinPath(animPath, sizeof(animPath), name, "", "") &&
                                     JoinPath(splinePath, sizeof(splinePath), name, "", "");
    // Both paths are equally long here, so one test covers both suffixes: four characters and the
    // terminator must fit.
    if (!fits || strlen(animPath) + 4 >= sizeof(animPath))
        return true;
    strcat(animPath, ".anm");
    strcat(splinePath, ".spl");
    RtAnimAnimation *animation = RtAnimAnimationRead(animPath);
    if (animation == nullptr)
        return true;
    RpSpline *spline = nullptr;
    if (!noSpline) {
        spline = RpSplineRead(splinePath);
        if (spline == nullptr)
            Trace(-1, TRACE_CHARFILE, "Cannot read spline file '%s'", splinePath);
    }
    // Once added, the sequence holds the animation and spline; on -1 they still belong to this
    // method. A missing spline does not stop the sequence.
    if (AddSequence(animation, name, animPath, animation->duration, spline) < 0) {
        RtAnimAnimationDestroy(animation);
        RpSplineDestroy(spline);
    }
    return true;
}

// Takes over the clump: either the new entry keeps it, or it is destroyed when no entry can be
// made.
bool CCharFile::AddClump(RpClump *clump, const char *name, const char *path, bool addCharacter)
{
    int i = AddClumpEntries(1);
    if (i < 0) {
        RpClumpDestroy(clump);
        return true;
    }
    const char *slash = strrchr(path, '\\');
    SetClumpEntry(i, name, slash != nullptr ? slash + 1 : path, path);
    // The entry has its name and clump before AddCharacter runs, because that loads a character of
    // the same name at once.
    m_pClumps[i].m_pClump = clump;
    if (addCharacter)
        AddCharacter(name);
    return true;
}

bool CCharFile::AddCharacter(const char *name)
{
    m_AddIndex = m_nCharacters;
    auto *grown = new CCharacterData[(size_t)m_nCharacters + 2];
    if (grown == nullptr)
        return false;
    for (int i = 0; i < m_nCharacters; i++)
        grown[i].MoveFrom(m_pCharacters[i]);
    delete[] m_pCharacters;
    m_pCharacters = grown;
    // The count rises before Load, so a character that fails to load stays in the array and the
    // result only reports it.
    CCharacterData &c = m_pCharacters[m_nCharacters++];
    snprintf(c.m_Name, sizeof(c.m_Name), "%s", name);
    c.m_pCharFile = this;
    c.m_ppClumpNames = new char *[2]();
    if (c.m_ppClumpNames == nullptr)
        return false;
    c.m_ppClumpNames[0] = new char[CHARFILE_NAME_SIZE]();
    if (c.m_ppClumpNames[0] == nullptr)
        return false;
    c.m_nClumpNames = 1;
    snprintf(c.m_ppClumpNames[0], CHARFILE_NAME_SIZE, "%s", name);
    c.Load("");
    return c.IsLoaded();
}

int CCharFile::AddSequence(RtAnimAnimation *anim, const char *name, const char *sourcePath, float duration,
                           RpSpline *spline)
{
    int n = m_nSequences;
    auto *grown = new CSequenceData[(size_t)n + 2];
    if (grown == nullptr)
        return -1;
    // The pointers are copied and the old array is later deleted without Unload, so animations and
    // splines pass to the new array.
    for (int i = 0; i < n; i++)
        grown[i] = m_pSequences[i];
    CSequenceData &r = grown[n];
    r.m_pAnimation = anim;
    r.m_pSpline = spline;
    r.m_bSpline = spline != nullptr ? 1 : 0;
    snprintf(r.m_Name, sizeof(r.m_Name), "%s", name);
    snprintf(r.m_SourcePath, sizeof(r.m_SourcePath), "%s", sourcePath);
    r.m_File[0] = '\0';
    r.m_pCharFile = this;
    // Count n leaves out the new record, which is passed as newIndex n. Its name must be set by
    // now, since it can choose the number. If m_File is still empty there was no room, and the old
    // array remains in place.
    if (!UpdateFilesList(grown, n, n) && grown[n].m_File[0] == '\0') {
        delete[] grown;
        return -1;
    }
    r.m_Duration = duration;
    r.m_StartTime = 0.0f;
    r.m_EndTime = duration;
    if (GetAnimationBoneCount(anim) < CHARFILE_BODY_BONES)
        r.m_bHeadAnim = 1;
    delete[] m_pSequences;
    m_pSequences = grown;
    m_nSequences = n + 1;
    // This is the new count, one more than the record's index; AddCloneSequence returns the index
    // itself.
    return m_nSequences;
}

int CCharFile::AddCloneSequence(const CSequenceData *source, const char *name)
{
    auto *grown = new CSequenceData[(size_t)m_nSequences + 2];
    if (grown == nullptr || source == nullptr) {
        delete[] grown;
        return -1;
    }
    CSequenceData copy = *source; // the source may live in the array being replaced
    for (int i = 0; i < m_nSequences; i++)
        grown[i] = m_pSequences[i];
    grown[m_nSequences] = copy;
    grown[m_nSequences].m_bClone = 1;
    grown[m_nSequences].m_bReadOwnFiles = 0; // what it shares stays its source's
    grown[m_nSequences].m_pCharFile = this;
    if (name != nullptr)
        snprintf(grown[m_nSequences].m_Name, sizeof(grown[m_nSequences].m_Name), "%s", name);
    delete[] m_pSequences;
    m_pSequences = grown;
    return m_nSequences++;
}
