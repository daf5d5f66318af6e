// The script handler's eight texture-dictionary slots. Menu pictures are read
// into the current dictionary and found again through the slots; a slot's
// dictionary file is read through the engine's file functions (and so the
// archive), and a file that does not hold a readable dictionary leaves the
// slot empty with a trace line.
#include "MenuScriptHandler.h"

#include "rwcore.h"
#include "trace.h"

namespace {

const char *const kSlotFiles[MENU_TEXDICT_SLOTS] = {"frontend/frontend.txd", "", "frontend/title.txd", "", "", "",
                                                    "", ""};

bool IsSlot(int slot)
{
    return slot >= 0 && slot < MENU_TEXDICT_SLOTS;
}

RwTexDictionary *ReadTexDictionary(const char *file)
{
    if (file == nullptr || file[0] == '\0')
        return nullptr;
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file);
    if (stream == nullptr)
        return nullptr;
    RwTexDictionary *dictionary = nullptr;
    if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr))
        dictionary = RwTexDictionaryStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return dictionary;
}

constexpr int kDumpCountLimit = 101;

RwTexture *CountTexture(RwTexture *texture, void *data)
{
    int &count = *static_cast<int *>(data);
    return ++count < kDumpCountLimit ? texture : nullptr;
}

const char *FilterModeText(int mode)
{
    static const char *const kModes[] = {" filter mode=rwFILTERNEAREST",          " filter mode=rwFILTERLINEAR",
                                         " filter mode=rwFILTERMIPNEAREST",       " filter mode=rwFILTERMIPLINEAR",
                                         " filter mode=rwFILTERLINEARMIPNEAREST", " filter mode=rwFILTERLINEARMIPLINEAR"};
    return mode >= 1 && mode <= 6 ? kModes[mode - 1] : " filter mode=unknown";
}

RwTexture *DumpTexture(RwTexture *texture, void *)
{
    RwRaster *raster = RwTextureGetRaster(texture);
    if (raster == nullptr)
        return texture;
    const int width = RwRasterGetWidth(raster);
    const int height = RwRasterGetHeight(raster);
    const int depth = RwRasterGetDepth(raster);
    Trace(0, TRACE_MAIN, "Texture: %s; %d x %d x %d (=%d), refs=%d%s mipmaps=%d\n", RwTextureGetName(texture), width,
          height, depth, width * height * depth / 8, (int)texture->refCount, FilterModeText(RwTextureGetFilterMode(texture)),
          (int)RwRasterGetNumLevels(raster));
    return texture;
}

}  // namespace

void CMenuScriptHandler::ReadPendingImages()
{
    if (!m_ImagesPending)
        return;
    m_ImagesPending = false;
    CMenuComponent::ReadPendingImages();
}

void CMenuScriptHandler::LoadTexDictionarySlot(int slot, bool fromFile)
{
    if (!IsSlot(slot))
        return;
    ReadPendingImages();
    if (fromFile) {
        // The slot's earlier dictionary goes first: nothing finds it once the
        // slot holds another.
        DestroyTexDictionarySlot(slot);
        RwTexDictionary *dictionary = ReadTexDictionary(kSlotFiles[slot]);
        m_TexDictionaries[slot] = dictionary;
        if (dictionary == nullptr) {
            Trace(-1, TRACE_MENUS, "LOADTEXDICTIONARY %d: \"%s\" holds no readable texture dictionary\n", slot,
                  kSlotFiles[slot]);
            return;
        }
        RwTexDictionarySetCurrent(dictionary);
        return;
    }
    // Also here the slot's earlier dictionary goes first: the title page reads
    // slot 0's file for its own pictures before the frontend makes slot 0 anew.
    DestroyTexDictionarySlot(slot);
    RwTexDictionary *dictionary = RwTexDictionaryCreate();
    m_TexDictionaries[slot] = dictionary;
    if (dictionary != nullptr)
        RwTexDictionarySetCurrent(dictionary);
    // The engine puts the path straight before a file's name: without its
    // separator a picture read with a mask looked for "FRONTENDcursor".
    RwImageSetPath("FRONTEND\\");
    Trace(-1, TRACE_MENUS, "Created frontend texture dictionary\n");
}

void CMenuScriptHandler::UseTexDictionary(int slot, bool listContents)
{
    if (!IsSlot(slot))
        return;
    m_CurrentSlot = slot;
    RwTexDictionary *dictionary = m_TexDictionaries[slot];
    if (dictionary == nullptr)
        return;
    RwTexDictionarySetCurrent(dictionary);
    if (listContents)
        DumpTexDictionary(dictionary);
}

void DumpTexDictionary(RwTexDictionary *dictionary)
{
    if (dictionary == nullptr)
        return;
    int count = 0;
    RwTexDictionaryForAllTextures(dictionary, CountTexture, &count);
    Trace(0, TRACE_MAIN, "Files in Tex Dictionary = %d\n", count);
    RwTexDictionaryForAllTextures(dictionary, DumpTexture, nullptr);
}

void CMenuScriptHandler::DestroyTexDictionarySlot(int slot)
{
    if (!IsSlot(slot) || m_TexDictionaries[slot] == nullptr)
        return;
    ReadPendingImages();
    if (RwTexDictionaryGetCurrent() == m_TexDictionaries[slot])
        RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(m_TexDictionaries[slot]);
    m_TexDictionaries[slot] = nullptr;
}

RwTexDictionary *CMenuScriptHandler::GetTexDictionary(int slot) const
{
    return IsSlot(slot) ? m_TexDictionaries[slot] : nullptr;
}

bool CMenuScriptHandler::HoldsTexDictionary(const RwTexDictionary *dictionary) const
{
    if (dictionary == nullptr)
        return false;
    for (const RwTexDictionary *held : m_TexDictionaries)
        if (held == dictionary)
            return true;
    return false;
}

void CMenuScriptHandler::SetTexDictionary(int slot, RwTexDictionary *dictionary)
{
    if (!IsSlot(slot))
        return;
    ReadPendingImages();
    m_TexDictionaries[slot] = dictionary;
}

RwTexDictionary *CMenuScriptHandler::GetCurrentTexDictionary() const
{
    RwTexDictionary *dictionary = GetTexDictionary(m_CurrentSlot);
    return dictionary != nullptr ? dictionary : RwTexDictionaryGetCurrent();
}

void CMenuScriptHandler::WriteTexDictionary(int slot)
{
    if (IsSlot(slot))
        Trace(-1, TRACE_MENUS, "Write Texture Dictionary %d requested. QUAD DENIED.\n", slot);
}
