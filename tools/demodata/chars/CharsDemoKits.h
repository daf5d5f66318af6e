// The players' kit dictionaries (chars\<TEXDICT>.txd and its low-detail
// twin): each kit's nine body-part textures, 16 x 16 of the kit picture's
// colours (or of texels given), written through the engine's texture-dictionary writer with the
// Direct3D 8 driver's native texture body, which the game's device reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rwcore.h"

struct CDemoKitTexture {
    std::string m_Name;           // body-part texture name, as the roster gives it
    RwRGBA m_Colour;              // the picture's colour; its border is half as bright
    std::vector<RwRGBA> m_Texels; // 16 x 16, top row first, in place of the colour when given
};

// The dictionary file's bytes; empty when the engine refused something.
std::vector<uint8_t> DemoKitDictionary(const std::vector<CDemoKitTexture> &textures);
