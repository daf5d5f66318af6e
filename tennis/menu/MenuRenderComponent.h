// CMenuRenderComponent: a COMPONENT recipe of the menu scripts. Its body is
// parsed once, when the script loads, into ten lists of render commands (one
// per object state plus the main list); every frame an object drawn by the
// recipe runs the lists its state flags choose, each command setting the
// overlay's open quad, colours, texture, font or clip rectangle from values
// of the object, or committing the quad or a text.
//
// Words are at most 31 characters and arguments at most 127: longer ones
// are cut with a trace line. Corners outside 0 to 3 address nothing.
#pragma once

#include "MenuNode.h"
#include "MenuRenderRecipe.h"

#include <cstdint>

class CMenuComponent;
class CMenuScriptHandler;
class IMenuOverlay;

// Keyword numbers of the render commands.
enum EMenuRenderToken : int {
    MRC_NOTEXTURE = 20,
    MRC_TEXTURE,
    MRC_SETSRCALPHA,
    MRC_SETDESTALPHA,
    MRC_SETDITHER,
    MRC_SETBILINEAR,
    MRC_SETZBUFFER,
    MRC_SETLIGHTS,
    MRC_STATE,
    MRC_ENDSTATE,
    MRC_SETRED,
    MRC_SETGREEN,
    MRC_SETBLUE,
    MRC_SETALPHA,
    MRC_SETREDVERTEX,
    MRC_SETGREENVERTEX,
    MRC_SETBLUEVERTEX,
    MRC_SETALPHAVERTEX,
    MRC_SETX1,
    MRC_SETY1,
    MRC_SETX2,
    MRC_SETY2,
    MRC_SET3DX,
    MRC_SET3DY,
    MRC_SET3DZ,
    MRC_SETW,
    MRC_SETH,
    MRC_SETU1,
    MRC_SETV1,
    MRC_SETU2,
    MRC_SETV2,
    MRC_SETFONT,
    MRC_SETFONTSTYLE,
    MRC_DRAWQUAD,
    MRC_DRAWTEXTUREDQUAD,
    MRC_DRAWTEXT,
    MRC_DRAW3DTEXT,
    MRC_SETCLIPX1,
    MRC_SETCLIPX2,
    MRC_SETCLIPY1,
    MRC_SETCLIPY2,
    MRC_SWAPCAMERA1,
    MRC_SWAPCAMERA2,
    MRC_ENDCOMPONENT,
};

// Operand numbers: values of the object drawn.
enum EMenuRenderOperand : int {
    MRO_NONE = -1,
    MRO_X1 = 0, MRO_Y1, MRO_X2, MRO_Y2, MRO_3DX, MRO_3DY, MRO_3DZ,
    MRO_U1, MRO_V1, MRO_U2, MRO_V2, MRO_W, MRO_H, MRO_CX, MRO_CY,
    MRO_RED, MRO_GREEN, MRO_BLUE, MRO_ALPHA, MRO_TEXT, MRO_IMAGENAME,
    MRO_COMPRESSEDIMAGENAME, MRO_FONT, MRO_FONTSTYLE, MRO_TEMP, MRO_FLASH,
};

// The ten lists; main holds the block's start and what follows ENDSTATE.
enum EMenuRenderList : int {
    MRL_INIT, MRL_ENABLED, MRL_DISABLED, MRL_HILIGHTED, MRL_NOTHILIGHTED,
    MRL_ACTIVE, MRL_INACTIVE, MRL_SELECTED, MRL_UNSELECTED, MRL_MAIN, MRL_COUNT,
};

constexpr int MENU_RECIPE_WORD_SIZE = 32;
constexpr int MENU_RECIPE_ARG_SIZE = 128;

struct CMenuRenderCommand {
    CMenuRenderCommand();
    ~CMenuRenderCommand();
    CMenuRenderCommand(const CMenuRenderCommand &) = delete;
    CMenuRenderCommand &operator=(const CMenuRenderCommand &) = delete;
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *block) noexcept;

    // The command's value for the object at one corner.
    float Evaluate(CMenuComponent *object, int corner) const;
    // The object's text for OBJTEXT, else the command's own (may be null).
    const char *GetText(CMenuComponent *object) const;
    // False when the text could not be kept.
    bool SetText(const char *text);

    int32_t m_Token;
    char *m_Text;       // owned
    int32_t m_Operand;  // EMenuRenderOperand, -1 none
    int32_t m_Operator; // 0 +, 1 -, 2 /, 3 *, -1 none
    int32_t m_Value;
    int32_t m_Corner;
    CMenuRenderCommand *m_Next;  // owned
};

class CMenuRenderComponent : public CMenuNode, public IMenuRenderRecipe {
public:
    explicit CMenuRenderComponent(CMenuScriptHandler *handler);
    ~CMenuRenderComponent() override;

    // Parses the block body from the position up to and including
    // ENDCOMPONENT (or the end of the text); the position is left after it.
    // False when a block comment never ends: the rest of the text is then
    // the comment's.
    bool ParseComponent(const char *text, int &position);
    // Runs the lists the object's state chooses, on the overlay.
    void RunComponent(CMenuComponent *object, IMenuOverlay *overlay) const;
    // Through the handler's overlay; nothing without one.
    void RenderObject(CMenuComponent *object) override;

    CMenuRenderCommand *GetList(int list) const { return m_Lists[list]; }

private:
    void Append(int list, CMenuRenderCommand *command);
    void ExecuteRenderCommand(const CMenuRenderCommand *command, CMenuComponent *object,
                              IMenuOverlay *overlay) const;
    void ChooseTexture(const CMenuRenderCommand *command, CMenuComponent *object, IMenuOverlay *overlay) const;

    CMenuScriptHandler *m_Handler;  // not owned
    CMenuRenderCommand *m_Lists[MRL_COUNT];
    CMenuRenderCommand *m_Tails[MRL_COUNT];
};
