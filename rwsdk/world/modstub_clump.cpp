// Stand-in for the clump module until it is built: it opens and closes without
// doing anything and keeps no data. Building the module deletes this file.
#include "rpworldpriv.h"

const RwInt32 _rpClumpModuleDataSize = 0;

void *_rpClumpOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rpClumpClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }
