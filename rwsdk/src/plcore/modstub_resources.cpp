// Stand-in for the resources module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwResourcesModuleDataSize = 0;

void *_rwResourcesOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwResourcesClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

