// Stand-in for the rasters module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwRasterModuleDataSize = 0;

void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwRasterClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

