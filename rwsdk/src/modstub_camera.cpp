// Stand-in for the cameras module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwCameraModuleDataSize = 0;

void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwCameraClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

