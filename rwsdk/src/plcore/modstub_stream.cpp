// Stand-in for the streams module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwStreamModuleDataSize = 0;

void *_rwStreamModuleOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwStreamModuleClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

