// Stand-in for the vectors module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwVectorModuleDataSize = 0;

void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwVectorClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

