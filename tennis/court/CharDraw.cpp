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
            // The probes stand on a figure's feet, 0 to 2 m up, and the seated
            // umpire's at his seat: a close-up showing only his high chair has
            // every probe off the picture while the chair (part of his body)
            // is in it. A body whose bounds reach into the picture is drawn
            // whatever its probes say.
            const bool bodyShown =
                !parts.checkOnScreen || !CharAllOffScreen(parts.probes) || parts.boundsInView;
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

namespace {

struct BoneLines {
    RwIm3DVertex *vertices;
    int count;
};

RwFrame *AddBoneLines(RwFrame *child, void *data)
{
    BoneLines &lines = *static_cast<BoneLines *>(data);
    RwFrame *parent = RwFrameGetParent(child);
    if (parent && lines.count + 2 <= CHAR_BONE_LINE_VERTICES) {
        const RwV3d &from = RwFrameGetLTM(parent)->pos, &to = RwFrameGetLTM(child)->pos;
        RwIm3DVertex *v = &lines.vertices[lines.count];
        *v = RwIm3DVertex{};
        v[1] = RwIm3DVertex{};
        RwIm3DVertexSetPos(&v[0], from.x, from.y, from.z);
        RwIm3DVertexSetPos(&v[1], to.x, to.y, to.z);
        RwIm3DVertexSetRGBA(&v[0], 255, 255, 255, 255);
        RwIm3DVertexSetRGBA(&v[1], 255, 255, 255, 255);
        lines.count += 2;
    }
    RwFrameForAllChildren(child, AddBoneLines, data);
    return child;
}

} // namespace

void RenderBoneLines(RwFrame *root)
{
    if (!root || RwFrameCount(root) <= 1)
        return;
    // Allocated once for all characters and kept for the run.
    static RwIm3DVertex *s_Vertices = new RwIm3DVertex[CHAR_BONE_LINE_VERTICES];
    BoneLines lines = {s_Vertices, 0};
    RwFrameForAllChildren(root, AddBoneLines, &lines);
    if (lines.count < 2)
        return;
    SetState(rwRENDERSTATETEXTURERASTER, 0);
    SetState(rwRENDERSTATEZTESTENABLE, 0);
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    if (RwIm3DTransform(lines.vertices, (RwUInt32)lines.count, nullptr, 0)) {
        RwIm3DRenderPrimitive(rwPRIMTYPELINELIST);
        RwIm3DEnd();
    }
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
}
