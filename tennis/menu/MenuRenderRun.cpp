// COMPONENT recipes at draw time: choosing the lists by the object's state,
// evaluating values from the object, and running each command on the overlay.
// Nothing here parses text: operands are resolved by number.
#include "MenuArgs.h"
#include "MenuComponent.h"
#include "MenuImage.h"
#include "MenuOverlay.h"
#include "MenuRenderComponent.h"
#include "MenuScriptHandler.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// Turns an operand number into the object's value as a float. Only the red, green, blue and alpha
// operands depend on corner, and only MRO_FLASH uses pulse. Operands without a case give 0;
// Evaluate filters out the text, image name and 3D ones before calling here.
float OperandValue(int operand, CMenuComponent *object, int corner, float pulse)
{
    // Edges are absolute: parent position plus render position. With the parent at 100, render X
    // 20 and width 50, x1 is 120, x2 is 170 and MRO_CX gives 145.
    const float x1 = (float)object->GetParentX() + object->GetRenderX();
    const float y1 = (float)object->GetParentY() + object->GetRenderY();
    const float x2 = object->GetRenderX() + object->GetWidth() + (float)object->GetParentX();
    const float y2 = object->GetRenderY() + object->GetHeight() + (float)object->GetParentY();
    int left = 0, top = 0, right = 0, bottom = 0;
    object->GetTexCoords(&left, &top, &right, &bottom);
    switch (operand) {
    case MRO_X1: return x1;
    case MRO_Y1: return y1;
    case MRO_X2: return x2;
    case MRO_Y2: return y2;
    case MRO_CX: return (x1 + x2) / 2.0f;
    case MRO_CY: return (y1 + y2) / 2.0f;
    case MRO_U1: return (float)left;
    case MRO_V1: return (float)top;
    case MRO_U2: return (float)right;
    case MRO_V2: return (float)bottom;
    case MRO_W: return object->GetWidth();
    case MRO_H: return object->GetHeight();
    case MRO_RED: return (float)object->GetRed(corner);
    case MRO_GREEN: return (float)object->GetGreen(corner);
    case MRO_BLUE: return (float)object->GetBlue(corner);
    // Alpha is scaled by the object's render alpha, so 200 at render alpha 0.5 gives 100. The
    // three colour operands above are not scaled.
    case MRO_ALPHA: return (float)object->GetAlpha(corner) * object->GetRenderAlpha();
    // Takes corner 0's alpha whichever corner is asked for, so a flash is uniform over the quad.
    case MRO_FLASH: return pulse * object->GetRenderAlpha() * (float)object->GetAlpha(0);
    case MRO_FONT: return (float)object->GetFont();
    case MRO_FONTSTYLE: return (float)object->GetFontStyle();
    case MRO_TEMP: return (float)object->GetTemp();
    default: return 0.0f;
    }
}

// The limit matters for values that skip the clamp in Evaluate, such as plain constants and
// MRO_FLASH: a constant of 300 becomes 255 here.
int ColourByte(float value)
{
    return std::clamp(MenuTruncate(value), 0, 255);
}

// The pulse is asked of the overlay only by OBJFLASH, through this global of
// the run in progress (recipes run on the main thread, one at a time).
IMenuOverlay *s_RunOverlay = nullptr;

}  // namespace

// An operand without a numeric object value makes m_Value the whole result and the operator is
// ignored. Otherwise m_Value is the right-hand side: MRO_X2 at 170 with operator 1 and value 10
// gives 160.
float CMenuRenderCommand::Evaluate(CMenuComponent *object, int corner) const
{
    switch (m_Operand) {
    case MRO_NONE:
    case MRO_3DX:
    case MRO_3DY:
    case MRO_3DZ:
    case MRO_TEXT:
    case MRO_IMAGENAME:
    case MRO_COMPRESSEDIMAGENAME:
        return (float)m_Value;
    default:
        break;
    }
    if (object == nullptr || m_Operand < 0 || m_Operand > MRO_FLASH)
        return (float)m_Value;
    // Outside a run there is no overlay to ask, so a flashing value starts from a pulse of 0.
    float pulse = m_Operand == MRO_FLASH && s_RunOverlay != nullptr ? s_RunOverlay->GetPulse() : 0.0f;
    float result = OperandValue(m_Operand, object, corner, pulse);
    const float value = (float)m_Value;
    // The arithmetic is done in floats, so a height of 25 divided by 2 gives 12.5. Operator -1
    // leaves the object's value as it is.
    switch (m_Operator) {
    case 0: result += value; break;
    case 1: result -= value; break;
    case 2: result /= value; break;
    case 3: result *= value; break;
    default: break;
    }
    // Relies on MRO_RED to MRO_ALPHA being consecutive. The clamp follows the operator, so red 200
    // plus 100 gives 255, while positions and sizes stay unbounded.
    if (m_Operand >= MRO_RED && m_Operand <= MRO_ALPHA)
        result = std::clamp(result, 0.0f, 255.0f);
    return result;
}

const char *CMenuRenderCommand::GetText(CMenuComponent *object) const
{
    if (m_Operand == MRO_TEXT && object != nullptr)
        return object->GetText();
    return m_Text;
}

void CMenuRenderComponent::RenderObject(CMenuComponent *object)
{
    IMenuOverlay *overlay = m_Handler != nullptr ? m_Handler->GetOverlay() : nullptr;
    if (overlay != nullptr)
        RunComponent(object, overlay);
}

// Runs the chosen lists in enum order, init first and main last. Nothing resets the overlay
// between lists, so a later list can override what an earlier one set.
void CMenuRenderComponent::RunComponent(CMenuComponent *object, IMenuOverlay *overlay) const
{
    if (object == nullptr || overlay == nullptr)
        return;
    // Read once before any command runs, so the choice of lists stays fixed for the whole run.
    const uint16_t flags = object->GetFlags();
    // Entries must stay in the order of EMenuRenderList. An enabled, highlighted, unselected
    // object runs init, enabled, highlighted, unselected and main; a disabled one runs the enabled
    // list and then the disabled list over it.
    const bool lists[MRL_COUNT] = {
        true,                                      // init
        true,                                      // enabled: whatever the flag
        (flags & MENU_FLAG_ENABLED) == 0,          // disabled
        (flags & MENU_FLAG_HIGHLIGHTED) != 0,      // highlighted
        (flags & MENU_FLAG_HIGHLIGHTED) == 0,      // not highlighted
        false,                                     // active: never run
        false,                                     // inactive: never run
        (flags & MENU_FLAG_SELECTED) != 0,         // selected
        (flags & MENU_FLAG_SELECTED) == 0,         // unselected
        true,                                      // main
    };
    // Saved and put back at the end, so a run started inside another one leaves the outer run its
    // own overlay.
    IMenuOverlay *outer = s_RunOverlay;
    s_RunOverlay = overlay;
    for (int list = 0; list < MRL_COUNT; ++list) {
        if (!lists[list])
            continue;
        for (const CMenuRenderCommand *command = m_Lists[list]; command != nullptr; command = command->m_Next)
            ExecuteRenderCommand(command, object, overlay);
    }
    s_RunOverlay = outer;
}

// A name stored in the command wins over its operand; with neither a name nor an image operand,
// m_Value is used as an image number. The object is used unchecked here because RunComponent has
// already turned away null.
void CMenuRenderComponent::ChooseTexture(const CMenuRenderCommand *command, CMenuComponent *object,
                                         IMenuOverlay *overlay) const
{
    CMenuImage *image = nullptr;
    bool named = false;
    if (command->m_Text != nullptr) {
        image = object->FindImage(command->m_Text);
    } else if (command->m_Operand == MRO_IMAGENAME) {
        named = true;
        // The image the object already holds is preferred; the lookup by name is only the
        // fallback.
        image = object->GetImage();
        if (image == nullptr && object->GetImageName() != nullptr)
            image = object->FindImage(object->GetImageName());
    } else if (command->m_Operand == MRO_COMPRESSEDIMAGENAME) {
        named = true;
        if (object->GetImageName() != nullptr) {
            char name[MENU_NAME_SIZE * 2];
            // The compressed variant is found by adding "c" to the image name: "court" looks up
            // "courtc".
            snprintf(name, sizeof name, "%sc", object->GetImageName());
            image = object->FindImage(name);
        }
    } else {
        overlay->SetImage(command->m_Value);
        return;
    }
    if (image != nullptr) {
        overlay->SetImageTexture(image);
        return;
    }
    // A DUMMY object keeps whatever texture the drawing before it left.
    const char *name = object->GetName();
    // Applies only when the name came from the object. A name written in the command that finds no
    // image clears the texture even for DUMMY.
    if (named && name != nullptr && strcasecmp(name, "DUMMY") == 0)
        return;
    overlay->ClearTexture();
}

// Works in three stages: commands that need no evaluated number, then the colour commands, then
// those taking one value. A token matched by none of them does nothing.
void CMenuRenderComponent::ExecuteRenderCommand(const CMenuRenderCommand *command, CMenuComponent *object,
                                                IMenuOverlay *overlay) const
{
    static const int kBlendFactors[4] = {5, 6, 2, 1};  // source alpha, inverse source alpha, one, zero
    IMenuOverlay &o = *overlay;
    const int token = command->m_Token;
    switch (token) {
    case MRC_NOTEXTURE: o.ClearTexture(); return;
    case MRC_TEXTURE: ChooseTexture(command, object, overlay); return;
    case MRC_SETSRCALPHA:
    case MRC_SETDESTALPHA:
        // The mask keeps the index inside the four-entry table: a value of 6 selects entry 2,
        // blend factor one.
        o.SetRenderState(token == MRC_SETSRCALPHA ? MENU_RS_SRCBLEND : MENU_RS_DESTBLEND,
                         kBlendFactors[command->m_Value & 3]);
        return;
    case MRC_SETDITHER: o.Flush(); return;
    case MRC_SETBILINEAR:
        o.Flush();
        // 2 is linear and 1 nearest, as the filter constants in MenuSatellitePic.cpp name them.
        o.SetRenderState(MENU_RS_FILTER, command->m_Value != 0 ? 2 : 1);
        return;
    case MRC_SETZBUFFER:
        // Depth writing and depth testing are switched together by the one value.
        o.SetRenderState(MENU_RS_ZWRITE, command->m_Value != 0);
        o.SetRenderState(MENU_RS_ZTEST, command->m_Value != 0);
        return;
    case MRC_SETLIGHTS: o.SetMenuLights(command->m_Value != 0); return;
    case MRC_SWAPCAMERA1:
    case MRC_SWAPCAMERA2:
        o.Flush();
        o.SwapCamera(token == MRC_SWAPCAMERA1 ? 1 : 5);
        return;
    case MRC_DRAWQUAD: o.DrawQuad(); return;
    case MRC_DRAWTEXTUREDQUAD: o.DrawTexturedQuad(); return;
    case MRC_DRAWTEXT:
    case MRC_DRAW3DTEXT: {
        const char *text = command->GetText(object);
        if (text == nullptr)
            return;
        if (token == MRC_DRAWTEXT)
            o.DrawQuadText(text, -1);
        else
            o.Draw3DText(text);
        return;
    }
    default:
        break;
    }
    // Depends on the enum order: red, green, blue, alpha for the whole quad, then the same four
    // for a single vertex.
    if (token >= MRC_SETRED && token <= MRC_SETALPHAVERTEX) {
        void (IMenuOverlay::*set)(int, int) = nullptr;
        // The low two bits of the distance from MRC_SETRED pick the channel. MRC_SETBLUEVERTEX
        // lies 6 past it, and 6 & 3 is 2, blue.
        switch ((token - MRC_SETRED) & 3) {
        case 0: set = &IMenuOverlay::SetVertexRed; break;
        case 1: set = &IMenuOverlay::SetVertexGreen; break;
        case 2: set = &IMenuOverlay::SetVertexBlue; break;
        default: set = &IMenuOverlay::SetVertexAlpha; break;
        }
        // Evaluated afresh for each corner, so an object with different corner colours keeps its
        // gradient.
        if (token <= MRC_SETALPHA) {
            for (int corner = 0; corner < 4; ++corner)
                (o.*set)(corner, ColourByte(command->Evaluate(object, corner)));
        } else if (command->m_Corner >= 0 && command->m_Corner <= 3) {
            (o.*set)(command->m_Corner, ColourByte(command->Evaluate(object, command->m_Corner)));
        }
        return;
    }
    // Positions, sizes and clip edges keep the fraction; texture coordinates and fonts take the
    // truncated number. A colour operand used here reads corner 0.
    const float value = command->Evaluate(object, 0);
    const int whole = MenuTruncate(value);
    switch (token) {
    case MRC_SETX1: o.SetQuadX1(value); return;
    case MRC_SETY1: o.SetQuadY1(value); return;
    case MRC_SETX2: o.SetQuadX2(value); return;
    case MRC_SETY2: o.SetQuadY2(value); return;
    case MRC_SET3DX: o.Set3DX(value); return;
    case MRC_SET3DY: o.Set3DY(value); return;
    case MRC_SET3DZ: o.Set3DZ(value); return;
    case MRC_SETW: o.SetQuadWidth(value); return;
    case MRC_SETH: o.SetQuadHeight(value); return;
    case MRC_SETU1: o.SetQuadU1(whole); return;
    case MRC_SETV1:
        o.SetQuadV1(whole);
        // Remembered in the object so that later commands can build on it through MRO_TEMP: after
        // a V1 of 64, a V2 of temp plus 32 gives 96.
        object->SetTemp(whole);
        return;
    case MRC_SETU2: o.SetQuadU2(whole); return;
    case MRC_SETV2: o.SetQuadV2(whole); return;
    case MRC_SETFONT: o.SetFont(whole); return;
    case MRC_SETFONTSTYLE: o.SetFontStyle(whole); return;
    case MRC_SETCLIPX1: o.SetClipX1(value); return;
    case MRC_SETCLIPX2: o.SetClipX2(value); return;
    case MRC_SETCLIPY1: o.SetClipY1(value); return;
    case MRC_SETCLIPY2: o.SetClipY2(value); return;
    default: return;
    }
}
