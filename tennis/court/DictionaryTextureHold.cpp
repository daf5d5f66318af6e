// CDictionaryTextureHold; see DictionaryTextureHold.h.
#include "DictionaryTextureHold.h"

#include <algorithm>

namespace {

// Lists a dictionary's textures at construction, then walks it again in Hold and adds a reference
// to each texture not on that list. The model read belongs between the two steps.
RwTexture *Note(RwTexture *texture, void *list)
{
    static_cast<std::vector<RwTexture *> *>(list)->push_back(texture);
    return texture;
}

RwTexture *HoldIfNew(RwTexture *texture, void *list)
{
    const auto &before = *static_cast<const std::vector<RwTexture *> *>(list);
    if (std::find(before.begin(), before.end(), texture) == before.end())
        RwTextureAddRef(texture);
    return texture;
}

} // namespace

CDictionaryTextureHold::CDictionaryTextureHold(RwTexDictionary *dict) : m_pDict(dict)
{
    if (m_pDict != nullptr)
        RwTexDictionaryForAllTextures(m_pDict, Note, &m_Before);
}

void CDictionaryTextureHold::Hold()
{
    if (m_pDict != nullptr)
        RwTexDictionaryForAllTextures(m_pDict, HoldIfNew, &m_Before);
    // Dropping the dictionary makes a second Hold do nothing, so no texture gains two references.
    m_pDict = nullptr;
}
