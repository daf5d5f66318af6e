/* World sectors: the sector module's open and close. The module keeps no
 * data; its open count tells sector operations that the engine is started,
 * and plug-ins register sector extensions only while it is zero. */
#include "rpworldpriv.h"

RwModuleInfo _rpSectorModule;

const RwInt32 _rpSectorModuleDataSize = 0;

void *_rpSectorOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpSectorModule.numInstances++;
    return instance;
}

void *_rpSectorClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpSectorModule.numInstances--;
    return instance;
}
