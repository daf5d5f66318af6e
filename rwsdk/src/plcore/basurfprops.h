/* Surface properties: how strongly a surface answers the ambient light, the
 * lights' specular and their diffuse light. They belong to materials; the
 * device's material setup reads them, so the type lives in the core. */
#pragma once

#include "rwtypes.h"

struct RwSurfaceProperties
{
    RwReal ambient;  /* scales the ambient light */
    RwReal specular; /* carried, copied and streamed */
    RwReal diffuse;  /* scales the material colour under lights */
};
