// Stand-in for the mesh module until it is built: it opens and closes without
// doing anything and keeps no data. Building the module deletes this file.
#include "rpworldpriv.h"

const RwInt32 _rpMeshModuleDataSize = 0;

void *_rpMeshOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rpMeshClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }
