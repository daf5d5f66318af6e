// Stand-in for the matrices module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwMatrixModuleDataSize = 0;

void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwMatrixClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

