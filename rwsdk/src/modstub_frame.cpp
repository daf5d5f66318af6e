// Stand-in for the frames module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwFrameModuleDataSize = 0;

void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwFrameClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

