// Character models: the clump registry (each model file read once and shared,
// reference counted), loading a character's own copies of its models with
// their skinned atomics and bone hierarchy, its texture dictionary, the
// body-part table, hierarchy helpers and the registration passes.
//
// Names built from file data go through bounded formatting: a name that does
// not fit its field leaves that model out, as an unreadable file does.
#include "CharFile.h"
#include "CharFileStream.h"
#include "CharTexDictionary.h"
#include "Clumps.h"
#include "DictionaryTextureHold.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace charfile;

// --- Application services ---

namespace {
// Fallback used until an application installs its own services. It keeps no common dictionary and
// counts no bytes, so with it the current dictionary stays as it is and each character's
// m_LoadedBytes comes out as 0.
class DefaultCharFileServices : public ICharFileServices {
public:
    void SetImagePath(const char *dir) override
    {
        // Two bytes over CHARFILE_PATH_SIZE leave room for the separator added below, even after a
        // directory that fills its own field. SetTextureDirectory strips one trailing separator,
        // so the path does not end in two.
        char path[CHARFILE_PATH_SIZE + 2];
        snprintf(path, sizeof(path), "%s\\", dir);
        RwImageSetPath(path);
    }
    void UseCommonTexDictionary() override {}
    void UnqueueCharacterModel(CCharFile *, CAnimChar *, int) override {}
    long GetLoadedBytes() override { return 0; }
    // Without an application to stream models in, a character asked for is
    // loaded at once.
    void QueueCharacterModel(CCharFile *file, CAnimChar *, int index) override
    {
        CCharacterData *character = file != nullptr ? file->GetCharacter(index) : nullptr;
        if (character == nullptr || character->IsLoaded())
            return;
        // LoadTextures fills one dictionary per call, the low one first, so two passes cover both.
        // The bound also ends the loop when a dictionary cannot be created and TexDictLoaded stays
        // false.
        for (int i = 0; i < 2 && !character->TexDictLoaded(); i++)
            character->LoadTextures();
        // Load uses its argument for nothing but a trace line; the model paths come from the
        // registry entries.
        character->Load("");
    }
};
DefaultCharFileServices g_DefaultServices;
ICharFileServices *g_Services = &g_DefaultServices;
} // namespace

// Passing null puts the default services back, so g_Services is never null and callers need no
// check. The object is not owned here and must stay alive while it is installed.
void SetCharFileServices(ICharFileServices *services) { g_Services = services != nullptr ? services : &g_DefaultServices; }
ICharFileServices &GetCharFileServices() { return *g_Services; }

// --- Body parts ---

const CharBodyPart gc_CharBodyParts[] = {
    {"BSHIRT", 1}, {"FSHIRT", 2}, {"BSHORTS", 3}, {"FSHORTS", 4}, {"ARM", 5},   {"LEG", 6},  {"SHOE", 8},
    {"HAND", 9},   {"TUFT", 7},   {"FACE", 10},   {"HAIR", 11},   {"TOOTH", 12}, {"NECK", 13}, {nullptr, 0},
};

// Matches a texture name by prefix, ignoring case, and returns the first row that fits, or null.
// At most six letters count: "bshort2" matches BSHORTS (code 3) on "BSHORT", and "ARMBAND" matches
// ARM (code 5) on three letters. The row with code 0 ends the table, so a real part must not use
// that code.
const CharBodyPart *FindCharBodyPart(const char *textureName)
{
    for (const CharBodyPart *row = gc_CharBodyParts; row->m_Code != 0; row++) {
        size_t k = strlen(row->m_Name);
        if (k > 6)
            k = 6;
        if (strncasecmp(textureName, row->m_Name, k) == 0)
            return row;
    }
    return nullptr;
}

// --- Registry entries ---

bool CClumpData::Acquire()
{
    // The file is read for the first user alone; later calls find the model in place and just
    // raise the count. The two early failure returns leave the count as it was.
    if (m_nRefs == 0 && m_pClump == nullptr) {
        char fileName[CHARFILE_NAME_SIZE];
        if (!JoinPath(fileName, sizeof(fileName), m_Directory, "CHARS\\", m_File) || fileName[0] == '\0') {
            TRACE_ASSERT(strlen(fileName) < sizeof(fileName));
            Trace(-1, TRACE_CHARFILE, "Clump file of '%s' cannot be named\n", m_Name);
            return false;
        }
        Trace(-1, TRACE_CHARFILE, "Loading clump %s... (Current texture dictionary: 0x%08x)\n", fileName,
              (unsigned)(uintptr_t)RwTexDictionaryGetCurrent());
        // Reading the clump also looks up its textures through the image path, so the path has to
        // be set before the stream is read. An empty texture directory leaves the current path
        // alone.
        if (m_pCharFile != nullptr && m_pCharFile->m_TextureDirectory[0] != '\0')
            GetCharFileServices().SetImagePath(m_pCharFile->m_TextureDirectory);
        // The last character becomes 'f' whatever it was. The index is valid because an empty name
        // has already returned above.
        fileName[strlen(fileName) - 1] = 'f';
        RpClump *model = nullptr;
        RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, fileName);
        if (stream != nullptr) {
            // Moves the stream to the clump chunk, passing over other chunks before it;
            // RpClumpStreamRead expects to start right there.
            if (RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr)) {
                model = RpClumpStreamRead(stream);
                if (model != nullptr)
                    CClumps::SetClumpLit(model, true);
            }
            RwStreamClose(stream, nullptr);
        }
        if (model == nullptr) {
            Trace(-1, TRACE_CHARFILE, "  Could not load\n");
            return false;
        }
        Trace(0, TRACE_CHARFILE, "  Loaded\n");
        // The entry keeps a clone and gives up the clump it read. Geometry is reference counted
        // and shared between clones, so it survives the destroy on the next line.
        m_pClump = RpClumpClone(model);
        RpClumpDestroy(model);
    }
    m_nRefs++;
    return m_pClump != nullptr;
}

// Gives back one reference taken by Acquire; the model goes when the count reaches exactly 0, and
// a later Acquire reads the file again.
void CClumpData::Release()
{
    Trace(0, TRACE_CHARFILE, "Unloading clump %s\n", m_File);
    m_nRefs--;
    if (m_nRefs == 0 && m_pClump != nullptr) {
        Trace(0, TRACE_CHARFILE, "  Actually destroying clump %s...\n", m_File);
        RpClumpDestroy(m_pClump);
        Trace(0, TRACE_CHARFILE, "    Destroyed\n");
        m_pClump = nullptr;
    }
}

// Drops the model whatever the count says, so a pointer obtained from LoadClump is dead
// afterwards. Characters work on their own clones, not on this clump.
void CClumpData::Destroy()
{
    m_nRefs = 0;
    if (m_pClump != nullptr)
        RpClumpDestroy(m_pClump);
    m_pClump = nullptr;
}

// Takes one reference on the entry and returns the shared model, which still belongs to the
// registry: callers clone it and must not destroy it. Null means that the name is unknown or the
// model could not be read.
RpClump *CCharFile::LoadClump(const char *name)
{
    for (int i = 0; i < m_nClumps; i++) {
        if (strcasecmp(m_pClumps[i].m_Name, name) == 0) {
            m_pClumps[i].Acquire();
            return m_pClumps[i].m_pClump;
        }
    }
    return nullptr;
}

void CCharFile::UnloadClump(const char *name)
{
    for (int i = 0; i < m_nClumps; i++)
        if (strcmp(m_pClumps[i].m_Name, name) == 0)
            m_pClumps[i].Release();
}

// The result points into the m_pClumps array, so it goes stale as soon as AddClumpEntries replaces
// that array.
CClumpData *CCharFile::FindClumpData(const char *name)
{
    for (int i = 0; i < m_nClumps; i++)
        if (strcmp(m_pClumps[i].m_Name, name) == 0)
            return &m_pClumps[i];
    return nullptr;
}

// Returns the entry's own array without its length, which is in m_nTextureSlots. Like the entry,
// it does not survive AddClumpEntries.
const int32_t *CCharFile::GetClumpTextureSlots(const char *name)
{
    CClumpData *entry = FindClumpData(name);
    return entry != nullptr ? entry->m_TextureSlots : nullptr;
}

// Grows the registry by n entries and returns the index of the first new one, or -1 for a negative
// n. With 5 entries and n = 3 it returns 5, and entries 5 to 7 are then filled through
// SetClumpEntry.
int CCharFile::AddClumpEntries(int n)
{
    if (n < 0)
        return -1;
    auto *entries = new CClumpData[(size_t)m_nClumps + (size_t)n + 1];
    if (entries == nullptr)
        return -1;
    for (int i = 0; i < m_nClumps; i++) {
        CClumpData &to = entries[i], &from = m_pClumps[i];
        memcpy(to.m_Name, from.m_Name, sizeof(to.m_Name));
        memcpy(to.m_File, from.m_File, sizeof(to.m_File));
        memcpy(to.m_SourcePath, from.m_SourcePath, sizeof(to.m_SourcePath));
        to.m_nTextureSlots = from.m_nTextureSlots;
        memcpy(to.m_TextureSlots, from.m_TextureSlots, sizeof(to.m_TextureSlots));
        // The clump pointer moves over together with its count. No reference is added, since the
        // old entry is about to go and the new one takes its place.
        to.m_pClump = from.m_pClump;
        to.m_nRefs = from.m_nRefs;
        memcpy(to.m_Directory, from.m_Directory, sizeof(to.m_Directory));
        to.m_pCharFile = from.m_pCharFile;
    }
    delete[] m_pClumps;
    m_pClumps = entries;
    int first = m_nClumps;
    m_nClumps += n;
    return first;
}

// Fills in one entry and ignores an index out of range; text too long for its field is cut. It
// does not set m_Directory, which Acquire needs to build the path, so SetClumpDirectories has to
// run after entries are added.
void CCharFile::SetClumpEntry(int i, const char *name, const char *file, const char *path)
{
    TRACE_ASSERT(i < m_nClumps);
    if (i < 0 || i >= m_nClumps)
        return;
    snprintf(m_pClumps[i].m_Name, CHARFILE_NAME_SIZE, "%s", name);
    snprintf(m_pClumps[i].m_File, CHARFILE_NAME_SIZE, "%s", file);
    snprintf(m_pClumps[i].m_SourcePath, CHARFILE_PATH_SIZE, "%s", path);
    m_pClumps[i].m_pCharFile = this;
}

void CCharFile::SetClumpDirectories()
{
    char dir[CHARFILE_PATH_SIZE];
    GetDirectory(dir, sizeof(dir));
    // Copies the whole buffer, not just the text, so m_Directory must be at least
    // CHARFILE_PATH_SIZE bytes.
    for (int i = 0; i < m_nClumps; i++)
        memcpy(m_pClumps[i].m_Directory, dir, sizeof(dir));
}

// Stores the directory without its last separator, because SetImagePath adds one: "A\B\" is kept
// as "A\B". Just one separator is removed.
void CCharFile::SetTextureDirectory(const char *dir)
{
    snprintf(m_TextureDirectory, sizeof(m_TextureDirectory), "%s", dir);
    size_t length = strlen(m_TextureDirectory);
    if (length > 0 && (m_TextureDirectory[length - 1] == '\\' || m_TextureDirectory[length - 1] == '/'))
        m_TextureDirectory[length - 1] = '\0';
}

// Looks through the models now in memory for a hierarchy with exactly numNodes nodes. The result
// belongs to a registry clump and goes with it, so it serves as a source to copy from.
RpHAnimHierarchy *CCharFile::FindHierarchy(int numNodes)
{
    for (int i = 0; i < m_nClumps; i++) {
        if (m_pClumps[i].m_pClump == nullptr)
            continue;
        RpHAnimHierarchy *hierarchy = FindHAnimHierarchy(RpClumpGetFrame(m_pClumps[i].m_pClump));
        if (hierarchy != nullptr && hierarchy->numNodes == numNodes)
            return hierarchy;
    }
    return nullptr;
}

// Compares by identity against the kits each character wears and those it still holds from
// earlier. Both are needed: a kit taken off remains in memory while someone holds a reference to
// it.
bool CCharFile::IsKitDictionary(const RwTexDictionary *dict) const
{
    if (dict == nullptr)
        return false;
    for (int i = 0; i < m_nCharacters; i++) {
        const CCharacterData &c = m_pCharacters[i];
        for (const CCharTexDictionary *kit : c.m_pTexDict)
            if (kit != nullptr && kit->GetDictionary() == dict)
                return true;
        for (int k = 0; k < c.m_nHeldTexDicts; k++)
            if (c.m_pHeldTexDict[k]->GetDictionary() == dict)
                return true;
    }
    return false;
}

int CCharFile::GetCharacterTextureSlots(int i, int32_t *out, int capacity) const
{
    if (i < 0 || i >= m_nCharacters)
        return 0;
    return m_pCharacters[i].GetTextureSlots(out, capacity);
}

// --- Hierarchies ---

static RpHAnimHierarchy *SearchChildren(RwFrame *frame)
{
    // Depth first: a child's own hierarchy, then everything below that child, before the next
    // sibling is tried.
    for (RwFrame *child = frame->child; child != nullptr; child = child->next) {
        RpHAnimHierarchy *hierarchy = RpHAnimFrameGetHierarchy(child);
        if (hierarchy == nullptr)
            hierarchy = SearchChildren(child);
        if (hierarchy != nullptr)
            return hierarchy;
    }
    return nullptr;
}

RpHAnimHierarchy *FindHAnimHierarchy(RwFrame *frame)
{
    if (frame == nullptr)
        return nullptr;
    RpHAnimHierarchy *hierarchy = RpHAnimFrameGetHierarchy(frame);
    return hierarchy != nullptr ? hierarchy : SearchChildren(frame);
}

// --- Characters ---

void CCharacterData::Load(const char *dir)
{
    // Starts afresh so that a reload does not add to the previous figure.
    m_LoadedBytes = 0;
    // Models read while a kit is current (one a player's head models were
    // read into) put their new textures into it; the players' bodies share
    // the models' materials and may outlive the kit, so it holds those
    // textures as well. Other dictionaries outlive the models read with them.
    RwTexDictionary *current = RwTexDictionaryGetCurrent();
    CDictionaryTextureHold added(m_pCharFile->IsKitDictionary(current) ? current : nullptr);
    for (int i = 0; i < m_nClumpNames; i++) {
        Trace(5, TRACE_CHARFILE, "Reading clump file %s\n", dir);
        // The cost of a model is the change in the services' byte counter. A model already in the
        // registry is not read again and so adds no file read to this character.
        long before = GetCharFileServices().GetLoadedBytes();
        RpClump *model = m_pCharFile->LoadClump(m_ppClumpNames[i]);
        m_LoadedBytes += GetCharFileServices().GetLoadedBytes() - before;
        // A model that cannot be read is skipped and the rest still load. The flag marks the last
        // name in the list; if that model fails, m_pHierarchy is not set here and CreateHierarchy
        // falls back on the registry.
        if (model != nullptr)
            CollectAtomics(model, i == m_nClumpNames - 1);
    }
    // Has to follow the loop, so that the textures of every model read in it are covered.
    added.Hold();
    if (m_pTexDict[0] != nullptr && !TexDictLoaded())
        LoadTextures();
    if (IsLoaded())
        HoldTexDictionaries();
}

struct AtomicCollector {
    CCharacterData *character;
    bool failed;
};

// Appends one atomic by moving the list into an array one larger. The old array is freed after the
// copy, so a failed allocation leaves the list intact; returning null then stops the enumeration.
static RpAtomic *CollectAtomicCB(RpAtomic *atomic, void *data)
{
    auto *collector = static_cast<AtomicCollector *>(data);
    CCharacterData *c = collector->character;
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    auto *grown = static_cast<RpAtomic **>(memory->rwmalloc(sizeof(RpAtomic *) * (size_t)(c->m_nAtomics + 1)));
    if (grown == nullptr) {
        collector->failed = true;
        return nullptr;
    }
    if (c->m_nAtomics > 0)
        memcpy(grown, c->m_ppAtomics, sizeof(RpAtomic *) * (size_t)c->m_nAtomics);
    if (c->m_ppAtomics != nullptr)
        memory->rwfree(c->m_ppAtomics);
    c->m_ppAtomics = grown;
    c->m_ppAtomics[c->m_nAtomics++] = atomic;
    return atomic;
}

// Gives the character its own clone of the model and appends the clone's atomics to the list.
// m_pClump ends up as the clone handled last; earlier clones are reached through their atomics,
// which is how Destroy finds them.
void CCharacterData::CollectAtomics(RpClump *model, bool last)
{
    m_pClump = RpClumpClone(model);
    if (m_pClump == nullptr)
        return;
    int first = m_nAtomics;
    AtomicCollector collector = {this, false};
    RpClumpForAllAtomics(m_pClump, CollectAtomicCB, &collector);
    int added = m_nAtomics - first;
    if (added == 0) {
        // A model without atomics stays nobody's: the character keeps no handle on it.
        RpClumpDestroy(m_pClump);
        m_pClump = nullptr;
        return;
    }
    if (m_pHierarchy == nullptr && last)
        m_pHierarchy = FindHAnimHierarchy(RpClumpGetFrame(m_pClump));
    // Reverses the order of the atomics just added and leaves those of earlier models alone. With
    // first = 2 and three added, entries 2 and 4 change places and 3 stays.
    for (int a = first, b = m_nAtomics - 1; a < b; a++, b--) {
        RpAtomic *swap = m_ppAtomics[a];
        m_ppAtomics[a] = m_ppAtomics[b];
        m_ppAtomics[b] = swap;
    }
}

void CCharacterData::Release()
{
    if (--m_nRefs == 0)
        Destroy();
}

// An empty slot counts as loaded, so a character with no dictionaries at all gives true. False
// means that LoadTextures still has a dictionary to fill.
bool CCharacterData::TexDictLoaded() const
{
    for (CCharTexDictionary *dict : m_pTexDict)
        if (dict != nullptr && dict->GetDictionary() == nullptr)
            return false;
    return true;
}

// Slot 0 is the low detail kit and slot 1 the high one. Other values are clamped: -3 goes to slot
// 0 and 5 to slot 1.
void CCharacterData::SetTexDictionary(CCharTexDictionary *dict, int detail)
{
    m_pTexDict[detail < 0 ? 0 : detail > 1 ? 1 : detail] = dict;
    if (IsLoaded())
        HoldTexDictionaries();
}

// --- Kit references ---
//
// A kit dictionary goes with its last reference, so every character that
// wears it holds one: the character that read it and every other loaded
// character given it (the other detail level of the same player, another
// player of the same model). A character keeps the kits it wore until it is
// destroyed: the kit it wore before may still be on another player of its
// model. Past CHARFILE_HELD_KITS (a frontend figure shown in one kit after
// another) the oldest kit it no longer wears goes back.

bool CCharacterData::HoldsTexDictionary(const CCharTexDictionary *dict) const
{
    for (int i = 0; i < m_nHeldTexDicts; i++)
        if (m_pHeldTexDict[i] == dict)
            return true;
    return false;
}

// Records a reference that the caller has already taken with Create(); it takes none itself.
// Entries stay in order of arrival, the oldest at index 0.
void CCharacterData::AddHeldTexDictionary(CCharTexDictionary *dict)
{
    if (m_nHeldTexDicts == CHARFILE_HELD_KITS) {
        int oldest = 0;
        // Passes over the kits now worn. With a full list A, B, C and A worn, B is given back, C
        // moves down and the new kit goes to the end: A, C, new.
        while (oldest < m_nHeldTexDicts &&
               (m_pHeldTexDict[oldest] == m_pTexDict[0] || m_pHeldTexDict[oldest] == m_pTexDict[1]))
            oldest++;
        if (oldest == m_nHeldTexDicts)
            oldest = 0; // cannot happen: it wears two kits at most
        if (m_pHeldTexDict[oldest]->GetRefCount() > 0)
            m_pHeldTexDict[oldest]->Destroy();
        for (int i = oldest; i + 1 < m_nHeldTexDicts; i++)
            m_pHeldTexDict[i] = m_pHeldTexDict[i + 1];
        m_nHeldTexDicts--;
    }
    m_pHeldTexDict[m_nHeldTexDicts++] = dict;
}

void CCharacterData::HoldTexDictionaries()
{
    // The order of the tests matters: Create() takes a reference, so it runs last, for a loaded
    // kit not yet in the list. That makes the method harmless to repeat, holding one reference per
    // kit.
    for (CCharTexDictionary *dict : m_pTexDict)
        if (dict != nullptr && dict->GetDictionary() != nullptr && !HoldsTexDictionary(dict) && dict->Create())
            AddHeldTexDictionary(dict);
}

void CCharacterData::ReleaseHeldTexDictionaries()
{
    for (int i = 0; i < m_nHeldTexDicts; i++)
        if (m_pHeldTexDict[i]->GetRefCount() > 0)
            m_pHeldTexDict[i]->Destroy();
    memset(m_pHeldTexDict, 0, sizeof(m_pHeldTexDict));
    m_nHeldTexDicts = 0;
}

// Changes the kit of either detail level; null leaves that slot as it is. The kits worn before
// stay in the held list.
void CCharacterData::WearKit(CCharTexDictionary *low, CCharTexDictionary *high)
{
    if (low != nullptr)
        m_pTexDict[0] = low;
    if (high != nullptr)
        m_pTexDict[1] = high;
    for (int i = 0; i < 2 && !TexDictLoaded(); i++)
        LoadTextures();
    if (IsLoaded())
        HoldTexDictionaries();
}

// Indices below CHAR_BODY_TEXTURES are body textures; the name after them is the neck, which has
// its own field.
static RwTexture **TextureSlot(CCharTexDictionary *dict, int i)
{
    return i < CHAR_BODY_TEXTURES ? &dict->m_Textures[i] : &dict->m_NeckTexture;
}

// Fills the first dictionary that has not been created yet, low before high, and returns at once
// when there is none. Callers wanting both must call it twice.
void CCharacterData::LoadTextures()
{
    CCharTexDictionary *target = nullptr;
    if (m_pTexDict[0] != nullptr && m_pTexDict[0]->GetDictionary() == nullptr) {
        target = m_pTexDict[0];
        GetCharFileServices().SetImagePath("TEXTURES\\PLOW");
    } else if (m_pTexDict[1] != nullptr && m_pTexDict[1]->GetDictionary() == nullptr) {
        target = m_pTexDict[1];
        GetCharFileServices().SetImagePath("TEXTURES\\PHIGH");
    } else {
        return;
    }
    // A low dictionary whose names end in "l" takes its files from the high
    // one's names; without a high dictionary it keeps its own.
    CCharTexDictionary *source = target;
    // For example, if the low kit's first name ends in "l", the files are looked up by the high
    // kit's names but in TEXTURES\PLOW, and the textures are renamed below.
    const char *firstName = target->GetBodyTextureName(0);
    size_t length = firstName != nullptr ? strlen(firstName) : 0;
    if (length > 0 && firstName[length - 1] == 'l' && m_pTexDict[1] != nullptr)
        source = m_pTexDict[1];
    if (!target->Create())
        return;
    // Create() above has already taken the reference, so it is entered directly. The
    // HoldTexDictionaries call further down then finds it in the list and does not take a second
    // one.
    AddHeldTexDictionary(target);
    // The kit is current only while its own textures are read: a model read
    // afterwards must not put its textures into a kit that may go before it.
    RwTexDictionary *previous = RwTexDictionaryGetCurrent();
    RwTexDictionarySetCurrent(target->GetDictionary());
    for (int i = 0; i < CHAR_BODY_NAMES; i++) {
        const char *name = source->GetBodyTextureName(i);
        // RwTextureRead puts the texture into the current dictionary, which is the target here. A
        // missing name or file leaves the slot null and the rest of the kit still loads.
        RwTexture *texture = name != nullptr && name[0] != '\0' ? RwTextureRead(name, nullptr) : nullptr;
        *TextureSlot(target, i) = texture;
        // Gives the texture the target's own name, so that a search by name in the low dictionary
        // finds it.
        if (texture != nullptr && source != target)
            RwTextureSetName(texture, target->GetBodyTextureName(i));
    }
    RwTexDictionarySetCurrent(previous);
    GetCharFileServices().UseCommonTexDictionary();
    // Characters already loaded in this kit wear it from now on.
    HoldTexDictionaries();
    if (m_pCharFile != nullptr)
        for (int i = 0; i < m_pCharFile->m_nCharacters; i++) {
            CCharacterData &other = m_pCharFile->m_pCharacters[i];
            // When these characters were given the kit it had no dictionary yet, so
            // HoldTexDictionaries passed it over. Without this call, the kit could go while they
            // still show it.
            if (&other != this && other.IsLoaded())
                other.HoldTexDictionaries();
        }
}

// The copy belongs to the caller; the character's own frames are untouched. Gives null when the
// character has no clump.
RwFrame *CCharacterData::CloneFrameHierarchy()
{
    TRACE_ASSERT(m_pClump);
    if (m_pClump == nullptr)
        return nullptr;
    RwFrame *frame = RpClumpGetFrame(m_pClump);
    TRACE_ASSERT(frame);
    return frame != nullptr ? RwFrameCloneHierarchy(frame) : nullptr;
}

RpHAnimHierarchy *CCharacterData::CreateHierarchy(RwFrame *parentFrame, bool localSpace)
{
    // The character's own hierarchy comes first, then one from the registry with the player's node
    // count, then one with the official's. The last two depend on some model being in memory.
    RpHAnimHierarchy *source = m_pHierarchy;
    if (source == nullptr)
        source = m_pCharFile->FindHierarchy(CHARFILE_PLAYER_NODES);
    if (source == nullptr)
        source = m_pCharFile->FindHierarchy(CHARFILE_OFFICIAL_NODES);
    if (source == nullptr)
        return nullptr;
    RwInt32 flags = source->flags;
    const RwInt32 localBits = rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYLOCALSPACEMATRICES;
    // Both bits are set or cleared together, and the source's other flags carry over.
    flags = localSpace ? (flags | localBits) : (flags & ~localBits);
    RwInt32 keySize = source->currentAnim != nullptr ? source->currentAnim->maxInterpKeyFrameSize : 0;
    RpHAnimHierarchy *created = RpHAnimHierarchyCreateFromHierarchy(source, flags, keySize);
    if (created == nullptr)
        return nullptr;
    if (source->numNodes > 1)
        RpHAnimHierarchyAttachFrameIndex(source, 1);
    RpHAnimHierarchySetKeyFrameCallBacks(created, rpHANIMSTDKEYFRAMETYPEID);
    created->parentFrame = parentFrame;
    RpHAnimHierarchyAttach(created);
    return created;
}

// Lists the texture slots of the character's models in the order of its clump names and returns
// how many were written. With room for 8 and models of 6 and 4 slots, it writes 8, traces the
// overflow and returns 8.
int CCharacterData::GetTextureSlots(int32_t *out, int capacity) const
{
    int count = 0;
    for (int i = 0; i < m_nClumpNames; i++) {
        CClumpData *entry = m_pCharFile->FindClumpData(m_ppClumpNames[i]);
        if (entry == nullptr)
            continue;
        for (int j = 0; j < entry->m_nTextureSlots; j++) {
            if (count >= capacity) {
                Trace(1, TRACE_CHARFILE, "Character '%s' has more than %d texture slots\n", m_Name, capacity);
                return count;
            }
            out[count++] = entry->m_TextureSlots[j];
        }
    }
    return count;
}

void CCharacterData::GetClumpFilePath(char *buf, size_t size, const char *dir) const
{
    const char *name = m_nClumpNames > 0 ? m_ppClumpNames[0] : "";
    // Four characters of extension and the terminator must still fit. With size 20 a path of 15
    // characters passes (15 + 4 = 19), while one of 16 empties the buffer.
    if (!JoinPath(buf, size, dir, "chars\\", name) || strlen(buf) + 4 >= size) {
        buf[0] = '\0';
        return;
    }
    strcat(buf, ".DFF");
}

// Replaces body-part textures on the atomic's materials by those of the same part in the common
// dictionary. A material keeps its texture if the name is empty, matches no part or has no
// counterpart there.
RpAtomic *AtomicResetTexturesCB(RpAtomic *atomic, void *)
{
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    if (geometry == nullptr)
        return atomic;
    RwTexDictionary *remembered = RwTexDictionaryGetCurrent();
    // The common dictionary is obtained by making it current, so the previous one is remembered
    // above and restored before returning.
    GetCharFileServices().UseCommonTexDictionary();
    RwTexDictionary *common = RwTexDictionaryGetCurrent();
    for (RwInt32 m = 0; m < RpGeometryGetNumMaterials(geometry); m++) {
        RpMaterial *material = RpGeometryGetMaterial(geometry, m);
        RwTexture *texture = material != nullptr ? RpMaterialGetTexture(material) : nullptr;
        if (texture == nullptr || RwTextureGetName(texture)[0] == '\0')
            continue;
        const CharBodyPart *part = FindCharBodyPart(RwTextureGetName(texture));
        RwTexture *found =
            part != nullptr && common != nullptr ? RwTexDictionaryFindNamedTexture(common, part->m_Name) : nullptr;
        if (found == nullptr)
            continue;
        Trace(-1, TRACE_CHARFILE,
              "AtomicResetTexturesCB: Going to call RpMaterialSetTexture! texture %x name: %s mask: %s refcount: %d\n",
              (unsigned)(uintptr_t)found, RwTextureGetName(found), RwTextureGetMaskName(found), found->refCount);
        Trace(-1, TRACE_CHARFILE, "AtomicResetTexturesCB: The old texture is: %x name: %s mask: %s refcount: %d\n",
              (unsigned)(uintptr_t)texture, RwTextureGetName(texture), RwTextureGetMaskName(texture),
              texture->refCount);
        // The material takes a reference on the new texture and drops the one it had on the old,
        // which may be the old texture's last.
        RpMaterialSetTexture(material, found);
    }
    RwTexDictionarySetCurrent(remembered);
    return atomic;
}

void CCharacterData::Destroy()
{
    Trace(10, TRACE_CHARFILE, "CCharacterData::Destroy() entry\n");
    if (m_pHierarchy != nullptr) {
        // Comes before the clumps are destroyed, because the hierarchy is attached to a frame of
        // one of them.
        RpHAnimHierarchyDestroy(m_pHierarchy); // its frame forgets it
        m_pHierarchy = nullptr;
    }
    if (m_nAtomics != 0) {
        for (int i = 0; i < m_nAtomics;) {
            RpClump *clump = RpAtomicGetClump(m_ppAtomics[i]);
            // Steps over every atomic of this clump before the clump is destroyed, since its
            // atomics go with it and must not be read again. This relies on CollectAtomics storing
            // each clone's atomics side by side.
            while (i < m_nAtomics && RpAtomicGetClump(m_ppAtomics[i]) == clump)
                i++;
            if (clump != nullptr) {
                // The materials are shared with the registry's model and can outlive this clone,
                // so they are taken off the kit's textures first.
                RpClumpForAllAtomics(clump, AtomicResetTexturesCB, nullptr);
                RpClumpDestroy(clump);
            }
        }
        for (int i = 0; i < m_nClumpNames; i++) {
            // Skips a name that has no terminator within its field.
            if (strnlen(m_ppClumpNames[i], CHARFILE_NAME_SIZE) < CHARFILE_NAME_SIZE) {
                Trace(5, TRACE_CHARFILE, "Unloading clump %s\n", m_ppClumpNames[i]);
                m_pCharFile->UnloadClump(m_ppClumpNames[i]);
            }
        }
    }
    if (m_ppAtomics != nullptr)
        RwOsGetMemoryInterface()->rwfree(m_ppAtomics);
    m_ppAtomics = nullptr;
    m_nAtomics = 0;
    m_pClump = nullptr;
    // The kits this character held go back, whichever kit it shows now.
    ReleaseHeldTexDictionaries();
    Trace(10, TRACE_CHARFILE, "CCharacterData::Destroy() exit\n");
}

// --- Registration ---

void CCharFile::UnregisterAllChars()
{
    for (int i = 0; i < m_nCharacters; i++)
        m_pCharacters[i].m_bRegistered = 0;
}

// Marks the character and returns its index; a negative result means that the name was not found
// and nothing was marked.
int CCharFile::RegisterChar(const char *name)
{
    int i = FindCharacter(name);
    if (i >= 0)
        m_pCharacters[i].m_bRegistered = 1;
    return i;
}

void CCharFile::RegisterCharIndex(int i)
{
    if (i >= 0 && i < m_nCharacters)
        m_pCharacters[i].m_bRegistered = 1;
}

// Brings memory into line with the registration marks: loaded characters without a mark are
// destroyed and, if load is set, marked ones not yet loaded are read. The marks themselves stay.
void CCharFile::ClearUnregisteredChars(bool load, const char *dir)
{
    Trace(10, TRACE_CHARFILE, "CCharFile::ClearUnregisteredChars() entry\n");
    for (int i = 0; i < m_nCharacters; i++) {
        CCharacterData &c = m_pCharacters[i];
        if (c.m_bRegistered == 0 && c.IsLoaded()) {
            Trace(0, TRACE_CHARFILE, "Destroying unregistered character '%s'\n", c.m_Name);
            c.Destroy();
        } else if (c.m_bRegistered != 0 && !c.IsLoaded() && load) {
            Trace(0, TRACE_CHARFILE, "Loading registered character '%s'\n", c.m_Name);
            c.Load(dir);
            // The reference keeps DestroyUnreferencedChars from destroying the character.
            c.AddRef();
        }
    }
    Trace(10, TRACE_CHARFILE, "CCharFile::ClearUnregisteredChars() exit\n");
}

void CCharFile::LoadUnregisteredChars()
{
    char dir[CHARFILE_PATH_SIZE];
    GetDirectory(dir, sizeof(dir));
    for (int i = 0; i < m_nCharacters; i++) {
        CCharacterData &c = m_pCharacters[i];
        if (c.m_bRegistered != 0) {
            // The mark is used up here: a registered character is skipped in this pass, but it
            // must be registered again to be skipped in the next.
            c.m_bRegistered = 0;
            continue;
        }
        Trace(0, TRACE_CHARFILE, "Attempting to reload unregistered character '%s' (path %s)\n", c.m_Name, dir);
        c.Load(dir);
    }
}

// Referenced characters are left alone and loaded ones without references are destroyed. One with
// neither references nor atomics may still be waiting to load, so its request is withdrawn through
// the services.
void CCharFile::DestroyUnreferencedChars(CAnimChar *requester)
{
    for (int i = 0; i < m_nCharacters; i++) {
        CCharacterData &c = m_pCharacters[i];
        if (c.m_nRefs != 0) {
            Trace(1, TRACE_CHARFILE, "Character %s is referenced (%d times)\n", c.m_Name, c.m_nRefs);
        } else if (c.m_nAtomics != 0) {
            Trace(1, TRACE_CHARFILE, "Destroying unreferenced character %s\n", c.m_Name);
            c.Destroy();
        } else {
            Trace(1, TRACE_CHARFILE, "Attempting to unqueue unreferenced character %s\n", c.m_Name);
            GetCharFileServices().UnqueueCharacterModel(this, requester, i);
        }
    }
}

// Adds up the sizes noted by each character's last Load. Destroy does not clear them, so a
// character no longer in memory still counts.
long CCharFile::GetUnregisteredBytes() const
{
    long bytes = 0;
    for (int i = 0; i < m_nCharacters; i++)
        if (m_pCharacters[i].m_bRegistered == 0)
            bytes += m_pCharacters[i].m_LoadedBytes;
    return bytes;
}
