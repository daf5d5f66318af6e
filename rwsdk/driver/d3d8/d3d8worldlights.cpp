/* The ambient light colour of the world's Direct3D 8 lighting (see the
 * header): zero until the world's lights open. */
#include "d3d8worldlights.h"

RwRGBAReal AmbientColorSum = {0.0f, 0.0f, 0.0f, 0.0f};
