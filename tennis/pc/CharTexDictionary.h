// CCharTexDictionary: a player's texture dictionary by name ("chars\<name>.txd"),
// with the names of its body-part and head textures, created or read on the
// first reference and destroyed with the last. The character code fills the
// texture pointers when it loads the player.
//
// The file name field holds 19 characters; a name that does not fit is
// reported and left empty, and an empty name is never created or read.
#pragma once

#include "rwcore.h"

#include <cstdint>

constexpr int CHAR_TEXTURE_NAME_SIZE = 16;
constexpr int CHAR_DICTIONARY_NAME_SIZE = 20;
constexpr int CHAR_BODY_TEXTURES = 8;
constexpr int CHAR_BODY_NAMES = 9; // FSHIRT, BSHIRT, FSHORTS, BSHORTS, ARM, LEG, HAND, SHOE, NECK
constexpr int CHAR_HEAD_NAMES = 8; // DMHEAD0 to DMHEAD7

class CCharTexDictionary {
public:
    CCharTexDictionary();
    ~CCharTexDictionary();
    CCharTexDictionary(const CCharTexDictionary &) = delete;
    CCharTexDictionary &operator=(const CCharTexDictionary &) = delete;

    // m_Name = directory + "\" (when given) + "chars\<name>.txd"; empty when it does not fit.
    void SetName(const char *name, const char *directory);
    const char *GetName() const { return m_Name; }
    // Texture names, cut to 15 characters; false for an index out of range.
    bool SetBodyTextureName(int index, const char *name);
    bool SetHeadTextureName(int index, const char *name);
    const char *GetBodyTextureName(int index) const;
    const char *GetHeadTextureName(int index) const;

    // Counts a reference; the first creates an empty engine dictionary. False when unnamed
    // or the engine refuses.
    bool Create();
    // Counts a reference; the first reads the dictionary from the file m_Name. False (no
    // reference counted) when the file cannot be read.
    bool Read();
    // Writes nothing; reports it for a dictionary not read from a file. Always false.
    bool Write();
    // Releases a reference; the last destroys the engine dictionary.
    void Destroy();

    RwTexDictionary *GetDictionary() const { return m_pDict; }
    int GetRefCount() const { return m_RefCount; }
    bool WasReadFromFile() const { return m_ReadFromFile != 0; }

    RwTexture *m_Textures[CHAR_BODY_TEXTURES]; // filled by the character code
    RwTexture *m_NeckTexture;

private:
    uint8_t m_ReadFromFile;
    char m_BodyNames[CHAR_BODY_NAMES][CHAR_TEXTURE_NAME_SIZE];
    char m_HeadNames[CHAR_HEAD_NAMES][CHAR_TEXTURE_NAME_SIZE];
    char m_Name[CHAR_DICTIONARY_NAME_SIZE];
    RwTexDictionary *m_pDict;
    int m_RefCount;
};
