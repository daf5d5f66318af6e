// CDictionaryTextureHold: a texture dictionary's own reference on the
// textures a model read adds to it.
//
// A texture a model read makes goes into the current dictionary with one
// reference, which the dictionary and the material that read it share: the
// dictionary's destruction releases it just as the material's does. A model
// may outlive the dictionary it was read with: the players' head models are
// read into a player's kit, the model cache gives every later player of the
// same head a copy drawing with the first one's materials, a player's body
// shares the materials of its character's models (read with whatever kit was
// current), and a kit goes with the last character wearing it. Given a
// reference of the dictionary's own, each texture is freed by whichever of
// the dictionary and its materials goes last.
#pragma once

#include "rwcore.h"

#include <vector>

class CDictionaryTextureHold {
public:
    // Notes the textures the dictionary holds now (nothing for a null dictionary).
    explicit CDictionaryTextureHold(RwTexDictionary *dict);
    CDictionaryTextureHold(const CDictionaryTextureHold &) = delete;
    CDictionaryTextureHold &operator=(const CDictionaryTextureHold &) = delete;

    // Gives every texture the dictionary gained since a reference of its own; once.
    void Hold();

private:
    RwTexDictionary *m_pDict;
    std::vector<RwTexture *> m_Before; // the dictionary's textures before the read
};
