/* The random plug-in: its registration, the ring's life at engine start and
 * stop, seeding and drawing. */
#include "randompriv.h"

RwInt32 _rpRandomGlobalsOffset = -1;

namespace
{

rpRandomGlobals *Globals(void *instance)
{
    return RWPLUGINOFFSET(rpRandomGlobals, instance, _rpRandomGlobalsOffset);
}

/* The draw itself; the ring must exist. */
RwUInt32 Draw(rpRandomGlobals *globals)
{
    RwUInt32 *table = globals->table;
    table[globals->front] += table[globals->rear];
    const RwUInt32 result = table[globals->front] >> 1;
    /* Both positions move on together: when the front wraps the rear (three behind) cannot. */
    if (++globals->front == rpRANDOMTABLESIZE)
    {
        globals->front = 0;
        globals->rear++;
    }
    else if (++globals->rear == rpRANDOMTABLESIZE)
    {
        globals->rear = 0;
    }
    return result;
}

void Seed(rpRandomGlobals *globals, RwUInt32 seed)
{
    RwUInt32 *table = globals->table;
    table[0] = seed;
    for (RwInt32 i = 1; i < rpRANDOMTABLESIZE; i++)
        table[i] = table[i - 1] * 1103515245u + 12345u;
    globals->front = rpRANDOMLAG;
    globals->rear = 0;
    for (RwInt32 i = 0; i < rpRANDOMWARMUP; i++)
        Draw(globals);
}

void *RandomOpen(void *instance, RwInt32 offset, RwInt32 /*size*/)
{
    RWFUNCTION();
    _rpRandomGlobalsOffset = offset;
    rpRandomGlobals *globals = Globals(instance);
    auto *table = static_cast<RwUInt32 *>(RwMalloc(sizeof(RwUInt32) * rpRANDOMTABLESIZE));
    if (!table)
    {
        globals->table = nullptr;
        _rpRandomGlobalsOffset = -1;
        return nullptr; /* the engine start fails */
    }
    globals->table = table;
    Seed(globals, rpRANDOMDEFAULTSEED);
    return instance;
}

void *RandomClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/)
{
    RWFUNCTION();
    rpRandomGlobals *globals = Globals(instance);
    if (globals->table)
    {
        RwFree(globals->table);
        globals->table = nullptr;
    }
    /* A later engine without this plug-in must not read its old place in the block. */
    _rpRandomGlobalsOffset = -1;
    return instance;
}

} // namespace

rpRandomGlobals *_rpRandomGetGlobals(void)
{
    /* Before the start the instance block may be the static one, without any module's data. */
    if (!RwEngineInstance || RWSRCGLOBAL(engineStatus) != rwENGINESTATUSSTARTED || _rpRandomGlobalsOffset < 0)
        return nullptr;
    rpRandomGlobals *globals = Globals(RwEngineInstance);
    return globals->table ? globals : nullptr;
}

RwBool RpRandomPluginAttach(void)
{
    RWAPIFUNCTION();
    const RwInt32 offset =
        RwEngineRegisterPlugin(sizeof(rpRandomGlobals), rwID_RANDOMPLUGIN, RandomOpen, RandomClose);
    if (offset < 0)
        return FALSE;
    _rpRandomGlobalsOffset = offset;
    return TRUE;
}

void RpRandomSeed(RwUInt32 seed)
{
    RWAPIFUNCTION();
    rpRandomGlobals *globals = _rpRandomGetGlobals();
    RWASSERTRETM(globals, "RpRandomSeed needs a started engine with the random plug-in attached");
    Seed(globals, seed);
}

RwUInt32 RpRandom(void)
{
    RWAPIFUNCTION();
    rpRandomGlobals *globals = _rpRandomGetGlobals();
    RWASSERTRETM(globals, "RpRandom needs a started engine with the random plug-in attached", 0);
    return Draw(globals);
}
