// Stand-in for the colours module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwColorModuleDataSize = 0;

void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwColorClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

