// Character files (".chr"): a set of animated people sharing one skeleton.
// A file holds a clump registry (the model files), the characters built from
// those models, and the named animation sequences with their stroke, ball and
// event data. CCharFile keeps one file in memory and reads, writes and loads it.
//
// The format is a run of engine chunks: version (10 bytes of decimal text,
// "1.32" now), registry, characters, sequences, in that order. Every layout
// back to before version 106 is read; the writers always write 132. Counts and
// lengths from the file are checked against the chunk's payload before
// anything is allocated, and every fixed text field is terminated at its last
// byte after reading, so a damaged file is refused, never overrun.
#pragma once

#include "rpworld.h"
#include "rphanim.h"
#include "rtanim.h"
#include "rpspline.h"

#include <cstdint>

class CCharFile;
class CCharTexDictionary;
class CAnimChar;

// Chunk types of the character file.
enum : RwUInt32 {
    CHARFILE_CHUNK_SEQUENCES = 0x02665A00,
    CHARFILE_CHUNK_CHARACTERS = 0x02665A01,
    CHARFILE_CHUNK_VERSION = 0x02665A02,
    CHARFILE_CHUNK_REGISTRY = 0x02665A03,
};

constexpr int CHARFILE_VERSION = 132;      // "1.32"
constexpr int CHARFILE_VERSION_BYTES = 10; // the version chunk's payload
constexpr int CHARFILE_NAME_SIZE = 80;
constexpr int CHARFILE_PATH_SIZE = 256;
constexpr int CHARFILE_TEXTURE_SLOTS = 24; // part codes per registry model and per character
constexpr int CHARFILE_EVENT_MARKS = 4;
constexpr int CHARFILE_BALL_WINDOWS = 3;
// Kit dictionaries one character holds at once: four players of one model at
// two detail levels.
constexpr int CHARFILE_HELD_KITS = 8;

// Stream sizes of the records at the current version.
constexpr int CHARFILE_CLUMP_RECORD_SIZE = 514;
constexpr int CHARFILE_CHARACTER_RECORD_SIZE = 168; // plus 80 per clump name
constexpr int CHARFILE_SEQUENCE_RECORD_SIZE = 616;

// Sequence kinds (m_type).
enum { AT_SHOT = 2, AT_HEADING_MOVE = 3 };

// Bone counts of the two skeletons: players and officials.
constexpr int CHARFILE_PLAYER_NODES = 56;
constexpr int CHARFILE_OFFICIAL_NODES = 34;
// An animation with fewer bones than this is a facial one.
constexpr int CHARFILE_BODY_BONES = 24;

// The character body parts: texture-name prefix and part code; ends with code 0.
struct CharBodyPart {
    const char *m_Name;
    int m_Code;
};
extern const CharBodyPart gc_CharBodyParts[];
// The first row whose name equals the texture name's first min(len(row), 6)
// characters ignoring case; null when none.
const CharBodyPart *FindCharBodyPart(const char *textureName);

// What the character code needs of the application (its loading queue, the
// common texture dictionary and the image path). Until the application
// installs its own, the character code's own (CharModels.cpp) sets the image
// path on the engine and loads a character asked for at once.
class ICharFileServices {
public:
    virtual ~ICharFileServices() = default;
    // The engine's image search path becomes dir followed by a backslash.
    virtual void SetImagePath(const char *dir) = 0;
    // Makes the application's common texture dictionary current.
    virtual void UseCommonTexDictionary() = 0;
    // Drops a queued load of character index of file for requester.
    virtual void UnqueueCharacterModel(CCharFile *file, CAnimChar *requester, int index) = 0;
    // Bytes loaded so far.
    virtual long GetLoadedBytes() = 0;
    // Queues a load of character index of file for requester (a character
    // asked for one whose models are not loaded).
    virtual void QueueCharacterModel(CCharFile *file, CAnimChar *requester, int index) = 0;
};
// Installs the services (null puts the default back).
void SetCharFileServices(ICharFileServices *services);
ICharFileServices &GetCharFileServices();

// Stroke data of a sequence (48 stream bytes at 132).
struct CShotData {
    float m_ContactTime;       // seconds from the sequence start
    float m_ShotParams[5];     // kept, not interpreted
    RwV3d m_ContactOffset;     // ball at contact relative to the root, metres
    float m_RacketAngleNormal; // degrees
    float m_RacketAngleDrop;
    float m_RacketAngleSlice;
};

// A time window in which a held ball is released (24 stream bytes at 132).
struct CBallWindow {
    int32_t m_bEnabled;
    float m_StartTime;
    float m_EndTime;
    RwV3d m_ReleaseVelocity;
};

// A clump registry entry: a model file shared by the characters that use it.
class CClumpData {
public:
    CClumpData();
    ~CClumpData();
    CClumpData(const CClumpData &) = delete;
    CClumpData &operator=(const CClumpData &) = delete;

    // False for a short stream; m_nTextureSlots is clamped to 0..24 (traced).
    bool Read(RwStream *stream, int version, uint32_t end);
    bool Write(RwStream *stream) const;
    // Reads the model on the first reference; true when a model is loaded.
    bool Acquire();
    void Release();
    // Drops every reference and destroys the model.
    void Destroy();

    char m_Name[CHARFILE_NAME_SIZE];
    char m_File[CHARFILE_NAME_SIZE];
    char m_SourcePath[CHARFILE_PATH_SIZE];
    int16_t m_nTextureSlots; // 0..24
    int32_t m_TextureSlots[CHARFILE_TEXTURE_SLOTS];

    RpClump *m_pClump; // the loaded model (a private copy)
    int m_nRefs;       // character loads holding it
    char m_Directory[CHARFILE_PATH_SIZE];
    CCharFile *m_pCharFile;
};

// A character: a list of registry clumps skinned together.
class CCharacterData {
public:
    CCharacterData();
    ~CCharacterData();
    CCharacterData(const CCharacterData &) = delete;
    CCharacterData &operator=(const CCharacterData &) = delete;
    // Takes over another record's contents (the array grows by moving records).
    void MoveFrom(CCharacterData &other);

    // False for a short stream or a clump count the chunk cannot hold.
    bool Read(CCharFile *owner, RwStream *stream, int version, uint32_t end);
    bool Write(RwStream *stream) const;

    // Models and registry (character models).
    void Load(const char *dir);
    void Destroy();
    int AddRef() { return ++m_nRefs; }
    void Release();
    bool TexDictLoaded() const;
    void LoadTextures();
    void SetTexDictionary(CCharTexDictionary *dict, int detail);
    // Takes a reference on each kit the character wears that exists and that
    // it does not hold yet.
    void HoldTexDictionaries();
    // A loaded character put on by a wearer in its own kit (low and high;
    // null keeps the character's): the kit becomes the character's, is read
    // when it has no engine dictionary yet and is held. Players of one model
    // share its character, which reads only the kit it was given last.
    void WearKit(CCharTexDictionary *low, CCharTexDictionary *high);
    bool HoldsTexDictionary(const CCharTexDictionary *dict) const;
    RwFrame *CloneFrameHierarchy();
    RpHAnimHierarchy *CreateHierarchy(RwFrame *parentFrame, bool localSpace);
    // Appends the part codes of the character's clumps, stopping at capacity; the count written.
    int GetTextureSlots(int32_t *out, int capacity) const;
    long GetLoadedBytes() const { return m_LoadedBytes; }
    bool IsLoaded() const { return m_ppAtomics != nullptr; }
    void GetClumpFilePath(char *buf, size_t size, const char *dir) const;

    int32_t m_nClumpNames;
    char m_Name[CHARFILE_NAME_SIZE];
    char **m_ppClumpNames; // m_nClumpNames strings of 80 bytes
    int32_t m_ReservedValue;
    char m_Reserved[CHARFILE_NAME_SIZE];

    CCharFile *m_pCharFile;
    RpClump *m_pClump;           // the last cloned model, while loaded
    int m_nAtomics;
    RpAtomic **m_ppAtomics;      // engine memory; exists while loaded
    RpHAnimHierarchy *m_pHierarchy;
    CCharTexDictionary *m_pTexDict[2]; // low, high; reference counted, not owned
    // The kit dictionaries this character holds one reference on each, oldest
    // first: every kit it wore since it was loaded, whoever read the kit (the
    // low and high characters of a player share its two; players of one model
    // wear a kit each). Given back by Destroy.
    CCharTexDictionary *m_pHeldTexDict[CHARFILE_HELD_KITS];
    int m_nHeldTexDicts;
    long m_LoadedBytes;
    uint8_t m_bRegistered;
    int m_nRefs;

private:
    void CollectAtomics(RpClump *model, bool last);
    void FreeClumpNames();
    void AddHeldTexDictionary(CCharTexDictionary *dict);
    void ReleaseHeldTexDictionaries();
};

// A named animation sequence.
class CSequenceData {
public:
    CSequenceData();
    ~CSequenceData() = default;
    CSequenceData(const CSequenceData &) = default;
    CSequenceData &operator=(const CSequenceData &) = default;

    // Reads the fields of the given version; false for a short stream.
    bool StreamRead(RwStream *stream, int version, uint32_t end);
    bool StreamWrite(RwStream *stream) const;

    // Loads the animation and spline from dir + "chars\" + m_File.
    void Read(const char *dir, bool adjustHeight);
    void Unload();
    void GetShotOffset(RwV3d *out);
    // False when the path does not fit size.
    bool GetAnimationPath(char *buf, size_t size, const char *dir) const;
    void ApplyHeightOffset(float height);

    float GetSpeed() const { return m_Speed; }
    float GetEventTime(int i) const;

    char m_Name[CHARFILE_NAME_SIZE];
    char m_SourcePath[CHARFILE_PATH_SIZE];
    char m_File[CHARFILE_NAME_SIZE];
    float m_Duration;
    float m_StartTime;
    float m_EndTime;
    int32_t m_type;
    int32_t m_bMoves;
    CShotData m_Shot;
    RwV3d m_MoveDirection;
    int32_t m_EndBehaviour;
    float m_Stride;
    float m_Reserved;
    float m_HeightOffset;
    float m_EventTimes[CHARFILE_EVENT_MARKS];
    int32_t m_bHoldsBall;
    CBallWindow m_BallWindows[CHARFILE_BALL_WINDOWS];
    int32_t m_bSpline;
    int32_t m_bHeadAnim;
    int32_t m_bClone;

    int32_t m_Flags;
    float m_Speed;
    float m_MinSpeed;
    float m_MaxSpeed;
    RtAnimAnimation *m_pAnimation;
    RpSpline *m_pSpline;
    uint8_t m_bReadOwnFiles; // a clone that found no source read (and owns) its own animation and spline
    int m_PlayCount;
    CCharFile *m_pCharFile;
};

// Number of key frames whose previous key frame is not inside the animation.
int GetAnimationBoneCount(const RtAnimAnimation *animation);
// The hierarchy on frame, else the first in a depth-first walk of its children.
RpHAnimHierarchy *FindHAnimHierarchy(RwFrame *frame);
RpAtomic *AtomicResetTexturesCB(RpAtomic *atomic, void *data);

class CCharFile {
public:
    CCharFile();
    virtual ~CCharFile();
    CCharFile(const CCharFile &) = delete;
    CCharFile &operator=(const CCharFile &) = delete;

    bool Read(const char *path, bool adjustHeight, bool loadCharacters, bool loadSequences, const char *imagePath);
    void Destroy();

    CSequenceData *GetSequence(int i);
    CCharacterData *GetCharacter(int i);
    RpAtomic *GetCharacterAtomic(int i, int j);
    RtAnimAnimation *GetSequenceAnimation(int i);
    int GetCharacterCount() const { return m_nCharacters; }
    int GetSequenceCount() const { return m_nSequences; }
    int GetClumpCount() const { return m_nClumps; }
    CClumpData *GetClumpEntry(int i) { return i >= 0 && i < m_nClumps ? &m_pClumps[i] : nullptr; }
    int FindSequence(const char *name) const;
    int FindCharacter(const char *name) const;
    void RemoveCharacter(int i);
    void RemoveSequence(int i);
    // Replaces the sequences by a sequence chunk's payload; false (no sequences) when it is bad.
    bool ReloadSequences(RwStream *stream, int version, uint32_t end);
    void SetClumpRegistry(int count, CClumpData *entries);
    const char *GetFileName() const { return m_FileName; }
    // The file's directory: its path up to and including the last "\" or "/".
    void GetDirectory(char *buf, size_t size) const;

    // Writers: one chunk each, at the current version.
    bool WriteVersionChunk(RwStream *stream) const;
    bool WriteClumpChunk(RwStream *stream);
    bool WriteCharacterChunk(RwStream *stream) const;
    bool WriteSequenceChunk(RwStream *stream) const;

    // Registry.
    RpClump *LoadClump(const char *name);
    void UnloadClump(const char *name);
    CClumpData *FindClumpData(const char *name);
    const int32_t *GetClumpTextureSlots(const char *name);
    // Index of the first of n new empty entries; -1 when they cannot be made.
    int AddClumpEntries(int n);
    void SetClumpEntry(int i, const char *name, const char *file, const char *path);
    void SetClumpDirectories();
    void SetTextureDirectory(const char *dir);
    const char *GetTextureDirectory() const { return m_TextureDirectory; }
    RpHAnimHierarchy *FindHierarchy(int numNodes);
    int GetCharacterTextureSlots(int i, int32_t *out, int capacity) const;
    // True when dict is the engine dictionary of a kit a character of this file wears or holds.
    bool IsKitDictionary(const RwTexDictionary *dict) const;

    // Registration.
    void UnregisterAllChars();
    int RegisterChar(const char *name);
    void RegisterCharIndex(int i);
    void ClearUnregisteredChars(bool load, const char *dir);
    void LoadUnregisteredChars();
    void DestroyUnreferencedChars(CAnimChar *requester);
    long GetUnregisteredBytes() const;

    // Authoring.
    bool MergeFile(const char *path, bool addCharacter, bool addClump, bool addSequence, bool noSpline);
    bool MergeDFF(const char *path, const char *dir, const char *name, const char *ext, bool addCharacter,
                  bool addClump, bool addSequence, bool noSpline);
    RpClump *ReadClumpFile(const char *path);
    bool AddClump(RpClump *clump, const char *name, const char *path, bool addCharacter);
    bool AddCharacter(const char *name);
    // The new sequence count; -1 when the store is full (nothing added).
    int AddSequence(RtAnimAnimation *anim, const char *name, const char *sourcePath, float duration,
                    RpSpline *spline);
    int AddCloneSequence(const CSequenceData *source, const char *name);
    // False when a record could not be given a file (the store is full).
    bool UpdateFilesList(CSequenceData *records, int count, int newIndex);

    // Load buffer.
    bool AllocateLoadBuffer(int size);
    void BeginAnimationLoad();
    void BeginSplineLoad();
    void EndLoad();
    void FreeTempLoadBuffers();
    int GetLoadBufferUsed() const { return m_LoadBufferUsed; }

    int m_AddIndex;

private:
    friend class CCharacterData;
    friend class CSequenceData;
    friend class CClumpData;
    friend void *CharFileLoadBufferAlloc(size_t size);
    friend void CharFileLoadBufferFree(void *pointer);

    bool ReadChunks(RwStream *stream, const char *dir);
    bool ReadRegistry(RwStream *stream, int version, uint32_t end, const char *dir);
    bool ReadCharacters(RwStream *stream, int version, uint32_t end);
    void FreeRecords();

    char m_TextureDirectory[CHARFILE_NAME_SIZE];
    char m_FileName[CHARFILE_PATH_SIZE];
    CSequenceData *m_pSequences;
    int m_nSequences;
    CCharacterData *m_pCharacters;
    int m_nCharacters;
    CClumpData *m_pClumps;
    int m_nClumps;

    uint8_t *m_pLoadBuffer;
    int m_LoadBufferSize;
    int m_LoadBufferUsed;
    int m_nPendingTempBlocks;
    uint8_t *m_pTempBlocks[3];
};

// Bytes of each temporary block of the load buffer.
constexpr int CHARFILE_TEMP_BLOCK_SIZE = 12000;
