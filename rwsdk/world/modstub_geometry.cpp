// Stand-in for the geometry module until it is built: it opens and closes without
// doing anything and keeps no data. Building the module deletes this file.
#include "rpworldpriv.h"

const RwInt32 _rpGeometryModuleDataSize = 0;

void *_rpGeometryOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rpGeometryClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }
