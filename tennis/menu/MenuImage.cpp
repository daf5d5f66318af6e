// Menu pictures: reading their textures into the current dictionary and
// finding them again by name across the handler's slots.
#include "MenuImage.h"

#include "MenuScriptHandler.h"
#include "rwcore.h"
#include "trace.h"

#include <cstdio>
#include <string>

namespace {

// The engine's image path, put back however the read ends.
class CImagePathKeeper {
public:
    CImagePathKeeper()
    {
        const RwChar *path = RwImageGetPath();
        m_Path = path != nullptr ? path : "";
    }
    ~CImagePathKeeper() { RwImageSetPath(m_Path.c_str()); }

private:
    std::string m_Path;
};

}  // namespace

void CMenuImage::TakeSize(RwTexture *texture, const char *failure, const char *mask)
{
    RwRaster *raster = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
    if (raster == nullptr) {
        const char *name = GetName() != nullptr ? GetName() : "";
        if (mask != nullptr)
            Trace(-1, TRACE_MENUS, failure, name, mask);
        else
            Trace(-1, TRACE_MENUS, failure, name);
        return;
    }
    m_Width = (float)RwRasterGetWidth(raster);
    m_Height = (float)RwRasterGetHeight(raster);
}

bool CMenuImage::Load(const char *file, bool readLater)
{
    if (file == nullptr)
        return false;
    if (m_Part == 2) {
        char name[256];
        snprintf(name, sizeof name, "%sc", file);
        SetName(name);
    } else {
        SetName(file);
    }
    if (m_Part == 0)
        Trace(-1, TRACE_MENUS, "  Loading Menu Texture %s\n", file);
    if (readLater && m_Part == 0) {
        m_Pending = true;
        m_PendingDictionary = RwTexDictionaryGetCurrent();
        return true;
    }
    return Read(file);
}

void CMenuImage::ReadPending()
{
    if (!m_Pending)
        return;
    m_Pending = false;
    RwTexDictionary *current = RwTexDictionaryGetCurrent();
    RwTexDictionarySetCurrent(m_PendingDictionary);
    // A plain picture's name is its file's.
    const std::string file = GetName() != nullptr ? GetName() : "";
    Read(file.c_str());
    RwTexDictionarySetCurrent(current);
}

bool CMenuImage::Read(const char *file)
{
    CImagePathKeeper keeper;
    RwImageSetPath("frontend\\");
    RwTexture *texture = RwTextureRead(file, nullptr);
    if (texture == nullptr) {
        Trace(-1, TRACE_MENUS, "  FAILED to load menu texture %s\n", GetName() != nullptr ? GetName() : "");
        return false;
    }
    // A texture the read found already in a dictionary (the other half of a
    // compressed picture, a picture of a dictionary read from its file) comes
    // back with a reference of its own. The picture keeps no pointer to it and
    // finds it by name when drawn, so that reference goes back at once: the
    // dictionary stays its one owner and takes it along when it is destroyed.
    if (texture->refCount > 1)
        RwTextureDestroy(texture);
    RwTextureSetFilterMode(texture, rwFILTERMIPLINEAR);
    TakeSize(texture, "  FAILED to get menu texture raster %s\n", nullptr);
    return m_Width > 0.0f;
}

bool CMenuImage::LoadWithMask(const char *file, const char *mask)
{
    if (file == nullptr)
        return false;
    SetName(file);
    RwTexture *texture = RwTextureRead(file, mask);
    if (texture != nullptr)
        RwTextureSetFilterMode(texture, rwFILTERNEAREST);
    TakeSize(texture, "  FAILED to get menu texture raster %s:%s\n", mask != nullptr ? mask : "");
    return m_Width > 0.0f;
}

RwTexture *CMenuImage::GetTexture()
{
    ReadPending();
    const char *name = GetName();
    if (name == nullptr)
        return nullptr;
    RwTexDictionary *first = nullptr;
    if (m_Handler == nullptr)
        first = RwTexDictionaryGetCurrent();
    else if (m_Slot == -1)
        first = m_Handler->GetCurrentTexDictionary();
    else
        first = m_Handler->GetTexDictionary(m_Slot);
    if (first != nullptr) {
        if (RwTexture *texture = RwTexDictionaryFindNamedTexture(first, name))
            return texture;
    }
    if (m_Handler == nullptr)
        return nullptr;
    for (int slot = 0; slot < MENU_TEXDICT_SLOTS; ++slot) {
        RwTexDictionary *dictionary = m_Handler->GetTexDictionary(slot);
        if (dictionary == nullptr)
            continue;
        if (RwTexture *texture = RwTexDictionaryFindNamedTexture(dictionary, name)) {
            m_Handler->UseTexDictionary(slot, false);
            return texture;
        }
    }
    return nullptr;
}

void CMenuImage::SetBilinear()
{
    if (RwTexture *texture = GetTexture())
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
}
