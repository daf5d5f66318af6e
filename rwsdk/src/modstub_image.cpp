// Stand-in for the images module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwImageModuleDataSize = 0;

void *_rwImageOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwImageClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

// The image module builds its gamma tables here.
RwBool RwImageSetGamma(RwReal gammaValue) { return TRUE; }
