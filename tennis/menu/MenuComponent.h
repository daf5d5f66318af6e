// CMenuComponent: the base of every menu object a script can show, name or
// command: OBJECT-block objects, containers (pages, dialogs), the script
// handler itself, widgets and the game's screens.
//
// It holds what every object shares (text, image name, corner colours,
// position and effect offset, size, texture rectangle, font, flags, wobble),
// its show and hide transitions, its local variables (the innermost scope of
// variable lookups), the event lists that the script's ON<event> blocks fill,
// and the object command interpreter (ExecuteCommand). Coordinates are those
// of the 640 x 448 overlay, relative to the parent container.
#pragma once

#include "MenuNode.h"

#include <cstdint>

class CMenuCommandList;
class CMenuContainer;
class CMenuEffects;
class CMenuEffectState;
class CMenuImage;
class CMenuVariable;
class IMenuListWidget;
class IMenuModelWidget;
class IMenuRenderRecipe;
class IMenuTeletypeWidget;

// Flag bits.
enum : uint16_t {
    MENU_FLAG_SELECTED = 0x01,
    MENU_FLAG_HIGHLIGHTED = 0x02,
    MENU_FLAG_ENABLED = 0x04,
    MENU_FLAG_VISIBLE = 0x08,
    MENU_FLAG_RESIDENT = 0x10,
};

// The eleven event lists, in member order.
enum EMenuEvent : int {
    MENU_EVENT_SELECT,
    MENU_EVENT_CIRCLE,
    MENU_EVENT_SQUARE,
    MENU_EVENT_ACTIVATE,
    MENU_EVENT_DEACTIVATE,
    MENU_EVENT_UP,
    MENU_EVENT_DOWN,
    MENU_EVENT_LEFT,
    MENU_EVENT_RIGHT,
    MENU_EVENT_RENDER_BEGIN,
    MENU_EVENT_RENDER_END,
    MENU_EVENT_COUNT,
};

// Wobble directions.
enum : int { MENU_WOBBLE_NONE, MENU_WOBBLE_UP, MENU_WOBBLE_DOWN, MENU_WOBBLE_LEFT, MENU_WOBBLE_RIGHT };

class CMenuComponent : public CMenuNode {
public:
    explicit CMenuComponent(int kind);
    // Destroys the transitions, the event lists, the text and image-name
    // buffers, and the local variables and images the object holds.
    ~CMenuComponent() override;

    // Virtual operations, in slot order after those of CMenuNode.
    void AllocateResources() override;
    void FreeResources() override;
    virtual void SetText(const char *text);
    virtual void SetVisible(bool visible);
    virtual void StartEffectOn();
    virtual void StopEffectOn();
    virtual void StartEffectOff();
    virtual void StopEffectOff();
    virtual void Render();
    virtual bool Update(float seconds);
    virtual void SetImage(const char *name);
    virtual void SetColor(int r, int g, int b, int a);
    virtual void SetPosition(int x, float y, float z);
    virtual void SetPosition(float x, int y, float z);
    virtual void SetPosition(int x, int y, float z);
    virtual void SetPosition(float x, float y, float z);
    virtual void SetRotation(float, float, float) {}
    virtual void SetMatrix(const void *) {}
    virtual void MoveBy(float dx, float dy);
    virtual void OnExtra1() {}
    virtual void OnSelect();
    virtual void OnActivate();
    virtual void OnDeactivate();
    virtual void OnUp();
    virtual void OnDown();
    virtual void OnLeft();
    virtual void OnRight();
    virtual void OnCircle();
    virtual void OnSquare();
    virtual void OnExtra2() {}
    virtual void OnExtra3() {}
    virtual void OnExtra4() {}
    virtual void OnRenderBegin();
    virtual void OnRenderEnd();
    virtual void OnCall(int) {}
    virtual void SetWobble(int direction);
    // Widget queries: the widget classes answer with themselves.
    virtual IMenuListWidget *AsMenuList() { return nullptr; }
    virtual IMenuTeletypeWidget *AsTeletype() { return nullptr; }
    virtual IMenuModelWidget *AsModel() { return nullptr; }
    // One script line for this object: 1 handled (also when it failed with a
    // message), 0 not an object command, -1 END of the object's block.
    virtual int ExecuteCommand(int token, const char *text, int &position);

    // Plain state.
    void SetType(int type) { m_ObjectType = type; }
    int GetType() const { return m_ObjectType; }
    const char *GetText() const;
    const char *GetOwnText() const { return m_Text; }
    int GetTextCapacity() const { return m_TextCapacity; }
    void BindVariable(CMenuVariable *variable) { m_BoundVariable = variable; }
    CMenuImage *GetImage() const { return m_Image; }
    const char *GetImageName() const { return m_ImageName; }
    int GetImageNameCapacity() const { return m_ImageNameCapacity; }
    void SetAlpha(uint8_t alpha);
    uint8_t GetAlpha(int corner) const { return m_Alpha[corner & 3]; }
    uint8_t GetRed(int corner) const { return m_Red[corner & 3]; }
    uint8_t GetGreen(int corner) const { return m_Green[corner & 3]; }
    uint8_t GetBlue(int corner) const { return m_Blue[corner & 3]; }
    void SetRenderAlpha(float alpha) { m_RenderAlpha = alpha; }
    float GetRenderAlpha() const { return m_RenderAlpha; }
    void SetTexCoords(float x, float y, float w, float h);
    void GetTexCoords(int *left, int *top, int *right, int *bottom) const;
    void SetWidth(float width) { m_Width = width < 0.0f ? 0.0f : width; }
    void SetHeight(float height) { m_Height = height < 0.0f ? 0.0f : height; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }
    float GetRenderX() const { return m_RenderX; }
    float GetRenderY() const { return m_RenderY; }
    void SetOffset(float x, float y) { m_OffsetX = x; m_OffsetY = y; }
    float GetOffsetX() const { return m_OffsetX; }
    float GetOffsetY() const { return m_OffsetY; }
    int GetParentX() const;
    int GetParentY() const;
    void SetParent(CMenuContainer *parent) { m_Parent = parent; }
    CMenuContainer *GetParent() const { return m_Parent; }
    void SetOwner(CMenuComponent *owner) { m_Owner = owner; }
    CMenuComponent *GetOwner() const { return m_Owner; }
    CMenuComponent *GetRoot();
    void SetSelected(bool on) { SetFlag(MENU_FLAG_SELECTED, on); }
    void SetHighlighted(bool on) { SetFlag(MENU_FLAG_HIGHLIGHTED, on); }
    void SetEnabled(bool on) { SetFlag(MENU_FLAG_ENABLED, on); }
    void SetResident(bool on) { SetFlag(MENU_FLAG_RESIDENT, on); }
    bool IsVisible() const { return (m_Flags & MENU_FLAG_VISIBLE) != 0; }
    uint16_t GetFlags() const { return m_Flags; }
    void SetFont(int font) { m_Font = (uint8_t)font; }
    int GetFont() const { return m_Font; }
    int GetFontStyle() const { return m_FontStyle; }
    // The temp value a recipe's SETV1 leaves for its OBJTEMP.
    void SetTemp(int value) { m_Temp = value; }
    int GetTemp() const { return m_Temp; }
    void SetTexDictionarySlot(int slot) { m_TexDictionarySlot = (int16_t)slot; }
    int GetTexDictionarySlot() const { return m_TexDictionarySlot; }
    void SetRenderRecipe(IMenuRenderRecipe *recipe) { m_RenderRecipe = recipe; }
    IMenuRenderRecipe *GetRenderRecipe() const { return m_RenderRecipe; }
    int GetWobbleDirection() const { return m_WobbleDirection; }
    int GetWobbleDisplacement() const { return m_WobbleDisplacement; }
    int GetWobbleVelocity() const { return m_WobbleVelocity; }

    // Transitions: kind 0 does nothing and gives null; otherwise the state is
    // made on first use and given the effect (delay and step kept).
    CMenuEffectState *SetEffectOn(int kind, int x, int y);
    CMenuEffectState *SetEffectOff(int kind, int x, int y);
    CMenuEffectState *GetEffectOnState() const { return m_EffectOn; }
    CMenuEffectState *GetEffectOffState() const { return m_EffectOff; }

    // Event lists: GetEventList makes the list on first use (null when out
    // of memory); PeekEventList never makes one.
    CMenuCommandList *GetEventList(int event);
    CMenuCommandList *PeekEventList(int event) const;
    CMenuCommandList *GetOpenHandler() const { return m_OpenHandler; }
    CMenuEffects *GetOpenLocalEffect() const { return m_OpenLocalEffect; }
    // End of a script or of the object's block: a handler or local effect
    // left open is closed with a trace line naming where; false when none was.
    bool CloseOpenRecording(const char *where);
    // A block's opening line met while an event list of the object is being
    // filled: the list's END was lost, and the list is closed here (with a
    // trace line) so that the line opens its own block. False when none was.
    bool CloseListBefore(int token);
    // A local effect still open where it cannot go on (a block's line, or the
    // end of the list that opened it): its ENDLOCALEFFECT was lost, and it is
    // closed with one trace line naming next. False when none was open.
    bool CloseLocalEffectBefore(const char *next);
    // The open handler and local effect dropped without a word (their block's
    // closing line was named already).
    void DropOpenRecording()
    {
        m_OpenHandler = nullptr;
        m_OpenLocalEffect = nullptr;
    }

    // Lists.
    CMenuVariable *GetVariables() const { return m_Variables; }
    void AddVariable(CMenuVariable *variable);
    void AddImage(CMenuImage *image);
    // The picture of that name in this object's scope or an owner's, read
    // first if it waits to be; null when none.
    CMenuImage *FindImage(const char *name);
    // Reads every picture of this object's own list that waits to be read.
    void ReadPendingImages();

    // Variable lookups, outward along the owner chain (the name may carry an
    // index in brackets, which selects the cell); null when no scope holds it
    // or the index names no cell.
    CMenuVariable *FindVariable(const char *name);
    const char *FindVariableText(const char *name);

    // Argument readers in this object's scope.
    float ReadArgNumber(const char *text, int &position);
    int ReadArgInt(const char *text, int &position);
    // IF and ELSEIF: -1 when the operator is none of the eight, else 1 when
    // the condition holds and 0 when not.
    int EvaluateCondition(const char *text, int &position);

protected:
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? (uint16_t)(m_Flags | flag) : (uint16_t)(m_Flags & ~flag); }
    void RunEvent(int event);
    // Drops the local variables, images and event lists (a reset handler).
    void ClearScope();
    // The start parameter of the script handler at the top of the owner chain.
    int GetStartParameter();

private:
    CMenuVariable *FindVariableAt(const char *name, int depth);
    int ExecuteRecording(int token, const char *text, int &position);
    int ExecuteVariableCommand(int token, const char *text, int &position);
    void DeclareVariable(int type, const char *text, int &position);
    void ArithmeticCommand(int token, const char *text, int &position);
    void SetCommand(const char *text, int &position);
    void PrintCommand(const char *text, int &position);
    int ExecuteOwnCommand(int token, const char *text, int &position);
    int ExecuteNamedCommand(int token, const char *text, int &position);
    int ExecuteFlowCommand(int token, const char *text, int &position);
    int ExecuteWidgetCommand(int token, const char *text, int &position);
    // Memory cards, settings and save slots (MenuSaveCommands.cpp).
    int ExecuteSaveCommand(int token, const char *text, int &position);
    int ReadSaveId(const char *text, int &position);
    class CMenuVariable *ReadSaveResult(const char *text, int &position, const char *message);
    void TextCommand(const char *text, int &position);
    void PositionCommand(int token, const char *text, int &position);
    void GetKeyCommand(int control);
    // KEYCLASH := other (a control's number + 1, 0 none) and KEYCLASHROW := the
    // row that shares its input with it (0: the row just bound), where declared.
    void ShowSharedInput(int row, int other);
    void ImageCommand(int token, const char *text, int &position);
    void StoreInt(int token, const char *text, int &position, int value);
    // The script handler at the top of the owner chain, or null.
    class CMenuScriptHandler *GetHandler();

    CMenuContainer *m_Parent;       // not owned
    float m_X, m_Y;
    bool m_Centred;
    int32_t m_Temp;
    int32_t m_ObjectType;
    CMenuComponent *m_Owner;        // not owned
    CMenuVariable *m_Variables;     // owned list
    CMenuImage *m_Images;           // owned list
    IMenuRenderRecipe *m_RenderRecipe;  // not owned
    int m_TextCapacity;
    int m_ImageNameCapacity;
    char *m_Text;                   // owned
    CMenuVariable *m_BoundVariable; // not owned
    char *m_ImageName;              // owned
    CMenuImage *m_Image;            // not owned
    uint8_t m_Red[4], m_Green[4], m_Blue[4], m_Alpha[4];
    float m_RenderAlpha;
    float m_OffsetX, m_OffsetY;
    float m_RenderX, m_RenderY;
    float m_Width, m_Height;
    int32_t m_TexLeft, m_TexTop, m_TexRight, m_TexBottom;
    CMenuEffectState *m_EffectOn;   // owned
    CMenuEffectState *m_EffectOff;  // owned
    uint16_t m_Flags;
    uint8_t m_Font;
    uint8_t m_FontStyle;
    int16_t m_TexDictionarySlot;
    int16_t m_WobbleDirection;
    int16_t m_WobbleDisplacement;   // thousandths of a unit
    int16_t m_WobbleVelocity;       // thousandths of a unit per update
    CMenuCommandList *m_EventLists[MENU_EVENT_COUNT];  // owned
    CMenuCommandList *m_OpenHandler;    // one of m_EventLists while recording
    CMenuEffects *m_OpenLocalEffect;    // not owned
};
