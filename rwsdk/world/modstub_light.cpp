// Stand-in for the light module until it is built: it opens and closes without
// doing anything and keeps no data. Building the module deletes this file.
#include "rpworldpriv.h"

const RwInt32 _rpLightModuleDataSize = 0;

void *_rpLightOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rpLightClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }
