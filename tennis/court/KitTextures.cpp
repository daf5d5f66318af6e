// The kit texture swap of a character's materials.
#include "KitTextures.h"

#include "CharTexDictionary.h"
#include "trace.h"

// Draws each skinned atomic after walking its materials in order. A running index picks the
// material's kind from the table, the kind gives a slot, and the slot a texture held in the kit.
// That texture is searched by name the first time and reused from then on. The index carries over
// between calls, so atomics must come in the order the kind table was laid out.
int KitTextureSlot(int kind)
{
    // The kit dictionary's order: front and back shirt, front and back
    // shorts, arm, leg, hand, shoe, neck.
    switch (kind) {
    case 2: return 0;
    case 1: return 1;
    case 4: return 2;
    case 3: return 3;
    case 5: return 4;
    case 6: return 5;
    case 9: return 6;
    case 8: return 7;
    case 13: return 8;
    default: return -1;
    }
}

namespace {

// Returned by reference, so the caller's lookup result is stored in the kit itself. The slot must
// not be negative.
RwTexture *&CachedTexture(CCharTexDictionary *kit, int slot)
{
    return slot < CHAR_BODY_TEXTURES ? kit->m_Textures[slot] : kit->m_NeckTexture;
}

} // namespace

void CKitTextureSwap::RenderAtomic(RpAtomic *atomic, const int *kinds, CCharTexDictionary *kit)
{
    if (!atomic)
        return;
    if (!kinds || !kit || !kit->GetDictionary()) {
        RpAtomicRender(atomic);
        RwTexDictionarySetCurrent(nullptr);
        return;
    }
    RwTexDictionary *dictionary = kit->GetDictionary();
    RwTexDictionarySetCurrent(dictionary);
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    if (!geometry) {
        Trace(0, TRACE_ANIMCHAR, "Unable to Get Geometry\n");
        return;
    }
    for (int m = 0; m < RpGeometryGetNumMaterials(geometry); m++) {
        RpMaterial *material = RpGeometryGetMaterial(geometry, m);
        // A null material does not advance the index, so it uses up no entry of the kind table.
        if (!material)
            continue;
        // Materials past the table keep their own textures.
        if (m_CurrentTexture >= MAXIMUM_ANIMCHAR_TEXTURES) {
            if (!m_bOverflowReported)
                TRACE_ASSERT(m_CurrentTexture < MAXIMUM_ANIMCHAR_TEXTURES);
            m_bOverflowReported = true;
            m_CurrentTexture++;
            continue;
        }
        const int slot = KitTextureSlot(kinds[m_CurrentTexture]);
        if (slot >= 0) {
            RwTexture *&cached = CachedTexture(kit, slot);
            if (cached) {
                RpMaterialSetTexture(material, cached);
                RwTextureSetFilterMode(cached, rwFILTERLINEAR);
            } else {
                const char *name = kit->GetBodyTextureName(slot);
                if (name && name[0]) {
                    // A failed search leaves the entry null: the material keeps its own texture
                    // and the name is searched again next time.
                    cached = RwTexDictionaryFindNamedTexture(dictionary, name);
                    if (cached)
                        RpMaterialSetTexture(material, cached);
                }
            }
        }
        m_CurrentTexture++;
    }
    RpAtomicRender(atomic);
}
