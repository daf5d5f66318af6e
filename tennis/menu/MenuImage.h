// CMenuImage: an image a menu script loaded, found by name. Only the name
// matters to the lookups here; the loading and drawing belong to the images.
#pragma once

#include "MenuNode.h"

class CMenuImage : public CMenuNode {
public:
    CMenuImage() : CMenuNode(MENU_KIND_IMAGE) {}
};
