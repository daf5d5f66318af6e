// One character drawn: visibility tests, kit swap, held object and head.
#include "CharDraw.h"

#include "CourtModels.h"
#include "trace.h"

#include <cstdint>

const RwV3d kCharScreenProbeOffsets[CHAR_SCREEN_PROBES] = {
    {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {-0.5f, 1.0f, 0.0f},
};

namespace {

void SetState(RwRenderState state, uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void *>(value)); }

} // namespace

bool CharBehindCamera(const RwMatrix *view, const RwV3d &testPoint)
{
    if (!view)
        return false;
    RwV3d p;
    RwV3dTransformPoints(&p, &testPoint, 1, view);
    return p.z < 0.0f;
}

bool CharAllOffScreen(const RwV2d probes[CHAR_SCREEN_PROBES])
{
    for (int i = 0; i < CHAR_SCREEN_PROBES; i++) {
        const RwV2d &p = probes[i];
        if (!(p.x < -5.0f || p.y < -5.0f || p.x > 645.0f || p.y > 453.0f))
            return false;
    }
    return true;
}

void RenderCharacter(CKitTextureSwap &swap, const CharDrawParts &parts, ICourtModels *models)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Render() Entered\n");
    swap.Begin();
    if (parts.nAtomics > 0 && parts.hasSequence) {
        if (CharBehindCamera(parts.view, parts.testPoint)) {
            Trace(5, TRACE_ANIMCHAR, "Hiding animchar\n");
        } else {
            const bool bodyShown = !parts.checkOnScreen || !CharAllOffScreen(parts.probes);
            if (bodyShown) {
                SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
                SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
                for (int i = 0; i < parts.nAtomics; i++)
                    swap.RenderAtomic(parts.atomics[i], parts.kinds, parts.kit);
                SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
            }
            if (parts.held) {
                SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
                RpClumpRender(parts.held);
            }
        }
    }
    // The head is drawn even for a character behind the camera.
    RpClump *head = parts.secondHead && parts.texDictIndex == 0 ? parts.secondHead : parts.head;
    if (head && models)
        models->RenderClump(head);
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Render() Exiting\n");
}
