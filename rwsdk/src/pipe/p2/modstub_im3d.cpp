// Stand-in for the Im3D module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwIm3DModuleDataSize = 0;

void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwIm3DClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

