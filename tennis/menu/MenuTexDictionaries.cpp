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

RwTexture *TraceTexture(RwTexture *texture, void *)
{
    Trace(0, TRACE_MENUS, "  %s\n", RwTextureGetName(texture));
    return texture;
}

}  // namespace

void CMenuScriptHandler::LoadTexDictionarySlot(int slot, bool fromFile)
{
    if (!IsSlot(slot))
        return;
    if (fromFile) {
        RwTexDictionary *dictionary = ReadTexDictionary(kSlotFiles[slot]);
        m_TexDictionaries[slot] = dictionary;
        if (dictionary == nullptr) {
            Trace(0, TRACE_MENUS, "LOADTEXDICTIONARY %d: \"%s\" holds no readable texture dictionary\n", slot,
                  kSlotFiles[slot]);
            return;
        }
        RwTexDictionarySetCurrent(dictionary);
        return;
    }
    RwTexDictionary *dictionary = RwTexDictionaryCreate();
    m_TexDictionaries[slot] = dictionary;
    if (dictionary != nullptr)
        RwTexDictionarySetCurrent(dictionary);
    RwImageSetPath("FRONTEND");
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
    if (listContents) {
        Trace(0, TRACE_MENUS, "Texture dictionary %d:\n", slot);
        RwTexDictionaryForAllTextures(dictionary, TraceTexture, nullptr);
    }
}

void CMenuScriptHandler::DestroyTexDictionarySlot(int slot)
{
    if (!IsSlot(slot) || m_TexDictionaries[slot] == nullptr)
        return;
    if (RwTexDictionaryGetCurrent() == m_TexDictionaries[slot])
        RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(m_TexDictionaries[slot]);
    m_TexDictionaries[slot] = nullptr;
}

RwTexDictionary *CMenuScriptHandler::GetTexDictionary(int slot) const
{
    return IsSlot(slot) ? m_TexDictionaries[slot] : nullptr;
}

void CMenuScriptHandler::SetTexDictionary(int slot, RwTexDictionary *dictionary)
{
    if (IsSlot(slot))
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
