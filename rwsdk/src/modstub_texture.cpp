// Stand-in for the textures module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwTextureModuleDataSize = 0;

void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwTextureClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

