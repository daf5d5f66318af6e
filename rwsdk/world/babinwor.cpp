/* The binary world stream: the module's open and close. The module keeps no
 * data; its open count tells the world readers that the engine is started. */
#include "rpworldpriv.h"

RwModuleInfo _rpBinWorldModule;

const RwInt32 _rpBinaryWorldModuleDataSize = 0;

void *_rpBinaryWorldOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpBinWorldModule.numInstances++;
    return instance;
}

void *_rpBinaryWorldClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpBinWorldModule.numInstances--;
    return instance;
}
