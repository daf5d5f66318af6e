// CMenuImage: a picture a menu script loaded, found by name. It keeps no
// texture pointer: each GetTexture looks the name up in the handler's
// texture-dictionary slots, so an image whose dictionary was destroyed finds
// nothing instead of a freed texture. Width and height are its raster's,
// 0 until a texture with a raster was read.
//
// A plain picture may be named at once and read later (Load with readLater):
// its texture is read when the picture is first used, or when its handler
// reads every waiting picture, into the dictionary that was current at Load.
// The start-up script names some fifty pictures for pages not shown yet; read
// at once they would take a tenth of the time to the program's first frame.
#pragma once

#include "MenuNode.h"

#include <cstdint>

class CMenuScriptHandler;
struct RwTexture;
struct RwTexDictionary;

class CMenuImage : public CMenuNode {
public:
    // Without a handler the image finds its texture only in the engine's
    // current dictionary.
    explicit CMenuImage(CMenuScriptHandler *handler = nullptr)
        : CMenuNode(MENU_KIND_IMAGE), m_Handler(handler), m_Width(0.0f), m_Height(0.0f), m_Slot(-1), m_Part(0),
          m_Pending(false), m_PendingDictionary(nullptr)
    {
    }

    // Names the image (part 2: the file name and "c") and reads the file's
    // texture from the "frontend\" image path; the engine's path is the same
    // afterwards. False when no texture with a raster was read. With
    // readLater a plain picture (part 0) is only named, and true.
    bool Load(const char *file, bool readLater = false);
    // Reads the texture of a picture named by Load with readLater, into the
    // dictionary current then; nothing for any other.
    void ReadPending();
    bool IsPending() const { return m_Pending; }
    // Names the image and reads the texture with its mask on the current path.
    bool LoadWithMask(const char *file, const char *mask);
    void SetSlot(int slot) { m_Slot = (int16_t)slot; }
    void SetPart(int part) { m_Part = (int16_t)part; }
    int GetSlot() const { return m_Slot; }
    int GetPart() const { return m_Part; }
    float GetWidth()
    {
        ReadPending();
        return m_Width;
    }
    float GetHeight()
    {
        ReadPending();
        return m_Height;
    }
    // The texture of the image's name: its slot's dictionary (or the current
    // one for slot -1) first, then slots 0 to 7 in order, the slot found
    // becoming current. Null when none holds it.
    RwTexture *GetTexture();
    void SetBilinear();

private:
    bool Read(const char *file);
    void TakeSize(RwTexture *texture, const char *failure, const char *mask);

    CMenuScriptHandler *m_Handler;  // not owned
    float m_Width, m_Height;
    int16_t m_Slot;  // 0 to 7, -1 none
    int16_t m_Part;  // 0 plain, 1 and 2 the parts of a compressed image
    bool m_Pending;  // named by Load, texture not read yet
    RwTexDictionary *m_PendingDictionary;  // current at Load: the read goes there; not owned
};
