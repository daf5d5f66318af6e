// The cup countries' flags, drawn from rectangles, discs and polygons as
// simple but recognisable pictures of the real national flags.
#pragma once

#include "DemoMesh.h"

// Width and height of a flag picture.
constexpr int kDemoFlagWidth = 96;
constexpr int kDemoFlagHeight = 64;

// The flag of cup country 0 to 15 (court order: Australia, Brazil, Japan,
// Croatia, the Czech Republic, France, Germany, Great Britain, Italy, Kenya,
// Mexico, Morocco, Slovakia, Spain, Sweden, the United States), with a dark
// one-pixel edge so a pale flag keeps its shape on a pale page.
CDemoImage DemoCountryFlag(int country);
