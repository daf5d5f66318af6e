// The kit texture swap: a character's skinned atomics are drawn in its
// team's kit by giving each material, in drawing order, the texture of its
// kind from the kit dictionary. The kind table holds one kind per material
// of the character (24 at most); the count runs across every atomic of one
// draw and starts again with Begin.
#pragma once

#include "rpworld.h"

class CCharTexDictionary;

constexpr int MAXIMUM_ANIMCHAR_TEXTURES = 24;

// The slot of a material kind in the kit dictionary (its name and cached
// texture); -1 for a kind that keeps the material's own texture.
int KitTextureSlot(int kind);

class CKitTextureSwap {
public:
    void Begin()
    {
        m_CurrentTexture = 0;
        m_bOverflowReported = false;
    }
    // Gives the atomic's materials their kit textures and draws it. Without
    // a kind table or a kit with an engine dictionary the atomic is drawn as
    // it is and no dictionary is left current.
    void RenderAtomic(RpAtomic *atomic, const int *kinds, CCharTexDictionary *kit);
    int GetCurrentTexture() const { return m_CurrentTexture; }

private:
    int m_CurrentTexture = 0;
    bool m_bOverflowReported = false;
};
