// Stand-in for the render pipelines module until it is built: registers no data and
// opens and closes without doing anything. Building the module replaces
// this file.
#include "rwcore.h"
#include "rwmodules.h"

extern const RwInt32 _rwRenderPipelineModuleDataSize = 0;

void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

void *_rwRenderPipelineClose(void *instance, RwInt32 offset, RwInt32 size) { return instance; }

// The pipeline module attaches right after registering; nothing to do yet.
RwBool _rwPipeAttach(void) { return TRUE; }
