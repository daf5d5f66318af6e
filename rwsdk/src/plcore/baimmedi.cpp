/* Render-state entry points: both forward to the open device's render-state
 * functions (the device record). Setting a state is drawing work and is
 * refused outside a camera update; reading one is not. */
#include "rwcore.h"

RwBool RwRenderStateSet(RwRenderState state, void *value)
{
    RWAPIFUNCTION();
    RWASSERT(RWSRCGLOBAL(curCamera));
    if (!RWSRCGLOBAL(curCamera))
    {
        RWERROR(E_RW_NOCAMERA);
        return FALSE;
    }
    RwRenderStateSetFunction set = RWSRCGLOBAL(dOpenDevice).fpRenderStateSet;
    RWASSERTRET(set != nullptr, FALSE);
    return set(state, value);
}

RwBool RwRenderStateGet(RwRenderState state, void *value)
{
    RWAPIFUNCTION();
    RwRenderStateGetFunction get = RWSRCGLOBAL(dOpenDevice).fpRenderStateGet;
    RWASSERTRET(get != nullptr, FALSE);
    return get(state, value);
}
