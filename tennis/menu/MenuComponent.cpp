// Menu objects: state, transitions, events, the wobble, image and variable
// lookups and the argument readers that read variables.
#include "MenuComponent.h"

#include "MenuArgs.h"
#include "MenuCommandList.h"
#include "MenuContainer.h"
#include "MenuEffectState.h"
#include "MenuImage.h"
#include "MenuKeywords.h"
#include "MenuMemory.h"
#include "MenuRenderRecipe.h"
#include "MenuVariable.h"
#include "trace.h"

#include <cstring>
#include <strings.h>

// Implements the state and behaviour shared by menu objects. Setters store text, image name,
// colours and position; Update advances the show and hide transitions and the wobble and turns the
// base position into the render position, and Render then draws through the recipe between two
// script events. Input and activation methods run the command list stored for their event, if the
// script filled one. Images are searched outward along the owner chain, while the parent serves
// for position and the active child. A new object starts enabled, visible and opaque white, but
// with type 0, which Render skips.
CMenuComponent::CMenuComponent(int kind)
    : CMenuNode(kind), m_Parent(nullptr), m_X(0.0f), m_Y(0.0f), m_Centred(false), m_Temp(0), m_ObjectType(0),
      m_Owner(nullptr), m_Variables(nullptr), m_Images(nullptr), m_RenderRecipe(nullptr), m_TextCapacity(0),
      m_ImageNameCapacity(0), m_Text(nullptr), m_BoundVariable(nullptr), m_ImageName(nullptr), m_Image(nullptr),
      m_RenderAlpha(1.0f), m_OffsetX(0.0f), m_OffsetY(0.0f), m_RenderX(0.0f), m_RenderY(0.0f), m_Width(0.0f),
      m_Height(0.0f), m_TexLeft(0), m_TexTop(0), m_TexRight(0), m_TexBottom(0), m_EffectOn(nullptr),
      m_EffectOff(nullptr), m_Flags(MENU_FLAG_ENABLED | MENU_FLAG_VISIBLE), m_Font(0), m_FontStyle(0),
      m_TexDictionarySlot(0), m_WobbleDirection(0), m_WobbleDisplacement(0), m_WobbleVelocity(0), m_EventLists(),
      m_OpenHandler(nullptr), m_OpenLocalEffect(nullptr)
{
    for (int corner = 0; corner < 4; ++corner)
        m_Red[corner] = m_Green[corner] = m_Blue[corner] = m_Alpha[corner] = 255;
}

CMenuComponent::~CMenuComponent()
{
    // Only owned members are released here. Parent, owner, recipe and bound variable are borrowed
    // and must be left alone.
    delete m_EffectOn;
    delete m_EffectOff;
    for (CMenuCommandList *&list : m_EventLists) {
        delete list;
        list = nullptr;
    }
    // This pointed at one of the lists just deleted, so it must not outlive them.
    m_OpenHandler = nullptr;
    MenuFree(m_Text);
    MenuFree(m_ImageName);
    delete m_Variables;
    delete m_Images;
}

// Empties the script-made scope but keeps text, image name, transitions and position.
void CMenuComponent::ClearScope()
{
    for (CMenuCommandList *&list : m_EventLists) {
        delete list;
        list = nullptr;
    }
    m_OpenHandler = nullptr;
    m_OpenLocalEffect = nullptr;
    delete m_Variables;
    m_Variables = nullptr;
    delete m_Images;
    m_Images = nullptr;
    // The image may belong to the list just deleted, so the pointer goes too. The name stays,
    // which lets AllocateResources look the picture up again.
    m_Image = nullptr;
    m_BoundVariable = nullptr;
}

void CMenuComponent::AllocateResources()
{
    // SetImage stores only a name; the lookup happens here and leaves null when no scope holds
    // that picture.
    if (m_ImageName != nullptr)
        m_Image = FindImage(m_ImageName);
}

void CMenuComponent::FreeResources()
{
    m_Image = nullptr;
}

// Copies text into a growing buffer: reused while it has room for the text
// and its zero, else replaced by one of minimum bytes (or length + 4).
static void StoreText(char *&buffer, int &capacity, const char *text, int minimum, bool keepEmptyless)
{
    size_t length = text != nullptr ? strlen(text) : 0;
    // Strictly greater leaves room for the closing zero: a capacity of 48 takes at most 47
    // characters. Null text is stored as an empty string.
    if (buffer != nullptr && (size_t)capacity > length) {
        memcpy(buffer, text != nullptr ? text : "", length + 1);
        return;
    }
    MenuFree(buffer);
    buffer = nullptr;
    // Capacity is cleared along with the buffer, so a failed allocation leaves a consistent empty
    // state and the next call tries again.
    capacity = 0;
    // Reached only without a usable buffer; an existing one is kept and just emptied by the branch
    // above.
    if (length == 0 && keepEmptyless)
        return;
    // With a minimum of 48, 47 characters get 48 bytes and 48 characters get 52, so the zero fits
    // in both cases.
    size_t size = length < (size_t)minimum ? (size_t)minimum : length + 4;
    buffer = (char *)MenuAlloc(size);
    if (buffer == nullptr)
        return;
    capacity = (int)size;
    memcpy(buffer, text != nullptr ? text : "", length + 1);
}

void CMenuComponent::SetText(const char *text)
{
    StoreText(m_Text, m_TextCapacity, text, 48, false);
}

const char *CMenuComponent::GetText() const
{
    // A bound variable takes precedence over the object's own text, which stays stored underneath.
    if (m_BoundVariable != nullptr)
        return m_BoundVariable->PeekText();
    return m_Text;
}

void CMenuComponent::SetImage(const char *name)
{
    // The old picture no longer matches the new name, so it is dropped until the next lookup.
    m_Image = nullptr;
    StoreText(m_ImageName, m_ImageNameCapacity, name, 32, true);
}

void CMenuComponent::SetVisible(bool visible)
{
    SetFlag(MENU_FLAG_VISIBLE, visible);
}

void CMenuComponent::StartEffectOn()
{
    if (m_EffectOn == nullptr)
        return;
    // The hide transition is stopped first so that the two do not run together. Without a show
    // transition it is left running.
    if (m_EffectOff != nullptr)
        m_EffectOff->Stop();
    m_EffectOn->Start();
}

void CMenuComponent::StopEffectOn()
{
    if (m_EffectOn != nullptr)
        m_EffectOn->Stop();
}

void CMenuComponent::StartEffectOff()
{
    if (m_EffectOff != nullptr)
        m_EffectOff->Start();
}

void CMenuComponent::StopEffectOff()
{
    if (m_EffectOff != nullptr)
        m_EffectOff->Stop();
}

void CMenuComponent::Render()
{
    // A hidden or typeless object runs neither its render events nor its recipe. Without a recipe,
    // both events still run.
    if (m_ObjectType == 0 || !IsVisible())
        return;
    OnRenderBegin();
    if (m_RenderRecipe != nullptr)
        m_RenderRecipe->RenderObject(this);
    OnRenderEnd();
}

// The result tells whether a transition is still running; a wobble alone does not make it true.
bool CMenuComponent::Update(float seconds)
{
    bool running = false;
    if (m_EffectOn != nullptr && m_EffectOn->Update())
        running = true;
    if (m_EffectOff != nullptr && m_EffectOff->Update())
        running = true;
    // Computed after the transitions, so an offset they change counts in this update. Starting
    // afresh from the base position also keeps wobble displacements from adding up.
    m_RenderX = m_X + m_OffsetX;
    m_RenderY = m_Y + m_OffsetY;
    if (m_WobbleDirection == MENU_WOBBLE_NONE)
        return running;
    // The bounce: a falling body with per-update velocity, rebounding at
    // three quarters of its speed until a rebound is slower than 0.1. A
    // rebound that the next update's loss of speed cancels cannot lift the
    // object any more and ends the bounce too: at 60 updates a second the
    // rebounds settle at 0.14 units per update and would never fall below 0.1.
    float velocity = (float)m_WobbleVelocity / 1000.0f;
    float displacement = (float)m_WobbleDisplacement / 1000.0f;
    // At 60 updates a second this is about -0.327. From a start of 1.5 the velocity becomes 1.173,
    // and the object peaks near 2.73 units on the fourth update.
    float loss = 2.0f * seconds * -9.8f;
    velocity = velocity + loss;
    displacement = displacement + velocity;
    if (displacement <= 0.0f) {
        displacement = 0.0f;
        // Continuing that example, the ninth update lands with velocity -1.44, which rebounds as
        // 1.08 and carries on.
        velocity = velocity * -0.75f;
        if (velocity < 0.1f || velocity + loss <= 0.0f)
            m_WobbleDirection = MENU_WOBBLE_NONE;
    }
    // Displacement is never negative here, so the direction alone picks axis and sign; y grows
    // downward. A bounce that has just ended adds nothing.
    switch (m_WobbleDirection) {
    case MENU_WOBBLE_UP: m_RenderY -= displacement; break;
    case MENU_WOBBLE_DOWN: m_RenderY += displacement; break;
    case MENU_WOBBLE_LEFT: m_RenderX -= displacement; break;
    case MENU_WOBBLE_RIGHT: m_RenderX += displacement; break;
    default: break;
    }
    // State is kept in thousandths, so 2.5 units is stored as 2500. The 16-bit fields limit both
    // values to about 32.7 units.
    m_WobbleDisplacement = (int16_t)MenuTruncate(displacement * 1000.0f);
    m_WobbleVelocity = (int16_t)MenuTruncate(velocity * 1000.0f);
    return running;
}

void CMenuComponent::SetColor(int r, int g, int b, int a)
{
    for (int corner = 0; corner < 4; ++corner) {
        // The casts keep the low eight bits without clamping: 255 stays 255, but 256 becomes 0.
        m_Red[corner] = (uint8_t)r;
        m_Green[corner] = (uint8_t)g;
        m_Blue[corner] = (uint8_t)b;
        m_Alpha[corner] = (uint8_t)a;
    }
}

// The integer forms all go through the virtual all-float form, so a subclass that overrides that
// one receives these calls too.
void CMenuComponent::SetPosition(int x, float y, float z) { SetPosition((float)x, y, z); }
void CMenuComponent::SetPosition(float x, int y, float z) { SetPosition(x, (float)y, z); }
void CMenuComponent::SetPosition(int x, int y, float z) { SetPosition((float)x, (float)y, z); }

void CMenuComponent::SetPosition(float x, float y, float)
{
    m_X = x;
    m_Y = y;
    // The render position follows at once, without waiting for Update. A running wobble is added
    // again at the next Update.
    m_RenderX = x + m_OffsetX;
    m_RenderY = y + m_OffsetY;
}

void CMenuComponent::MoveBy(float dx, float dy)
{
    // Unlike SetPosition, this changes only the base position; the render position catches up at
    // the next Update.
    m_X += dx;
    m_Y += dy;
}

void CMenuComponent::RunEvent(int event)
{
    // The index is not checked, so callers must pass a valid event below MENU_EVENT_COUNT. An
    // event without a list does nothing.
    if (m_EventLists[event] != nullptr)
        RunCommandList(m_EventLists[event]);
}

void CMenuComponent::OnSelect()
{
    // Selection is the one event that the enabled flag blocks; the others run on a disabled object
    // too.
    if (m_Flags & MENU_FLAG_ENABLED)
        RunEvent(MENU_EVENT_SELECT);
}

void CMenuComponent::OnActivate()
{
    // The parent is told before the list runs, so the script's commands execute after the change
    // of active child.
    if (m_Parent != nullptr)
        m_Parent->SetActiveChild(this);
    RunEvent(MENU_EVENT_ACTIVATE);
}

void CMenuComponent::OnDeactivate() { RunEvent(MENU_EVENT_DEACTIVATE); }
void CMenuComponent::OnUp() { RunEvent(MENU_EVENT_UP); }
void CMenuComponent::OnDown() { RunEvent(MENU_EVENT_DOWN); }
void CMenuComponent::OnLeft() { RunEvent(MENU_EVENT_LEFT); }
void CMenuComponent::OnRight() { RunEvent(MENU_EVENT_RIGHT); }
void CMenuComponent::OnCircle() { RunEvent(MENU_EVENT_CIRCLE); }
void CMenuComponent::OnSquare() { RunEvent(MENU_EVENT_SQUARE); }
void CMenuComponent::OnRenderBegin() { RunEvent(MENU_EVENT_RENDER_BEGIN); }
void CMenuComponent::OnRenderEnd() { RunEvent(MENU_EVENT_RENDER_END); }

void CMenuComponent::SetWobble(int direction)
{
    m_WobbleDirection = (int16_t)direction;
    // Every call restarts the bounce from rest position at 1.5 units per update; MENU_WOBBLE_NONE
    // ends it.
    m_WobbleVelocity = 1500;
    m_WobbleDisplacement = 0;
}

void CMenuComponent::SetAlpha(uint8_t alpha)
{
    for (uint8_t &corner : m_Alpha)
        corner = alpha;
}

void CMenuComponent::SetTexCoords(float x, float y, float w, float h)
{
    m_TexLeft = MenuTruncate(x);
    m_TexTop = MenuTruncate(y);
    // Right and bottom are the last texel inside the rectangle: x 0 with width 64 gives 0 to 63.
    m_TexRight = MenuTruncate(x + w - 1.0f);
    m_TexBottom = MenuTruncate(y + h - 1.0f);
}

void CMenuComponent::GetTexCoords(int *left, int *top, int *right, int *bottom) const
{
    *left = m_TexLeft;
    *top = m_TexTop;
    *right = m_TexRight;
    *bottom = m_TexBottom;
}

int CMenuComponent::GetParentX() const
{
    // Uses the parent's base position, without its effect offset or wobble.
    return m_Parent != nullptr ? MenuTruncate(m_Parent->GetX()) : 0;
}

int CMenuComponent::GetParentY() const
{
    return m_Parent != nullptr ? MenuTruncate(m_Parent->GetY()) : 0;
}

// Follows owners, not parents. An object with no owner, or one that owns itself, is the root.
CMenuComponent *CMenuComponent::GetRoot()
{
    CMenuComponent *root = this;
    // The owner chain is a few levels deep; the bound guards a script-made cycle.
    for (int level = 0; level < 64 && root->m_Owner != nullptr && root->m_Owner != root; ++level)
        root = root->m_Owner;
    return root;
}

CMenuEffectState *CMenuComponent::SetEffectOn(int kind, int x, int y)
{
    if (kind == 0)
        return nullptr;
    if (m_EffectOn == nullptr) {
        m_EffectOn = new CMenuEffectState();
        // Reset ties a new state to this object and runs only on creation, so later calls keep
        // settings such as the delay.
        if (m_EffectOn != nullptr)
            m_EffectOn->Reset(this);
    }
    if (m_EffectOn != nullptr)
        m_EffectOn->Set(kind, x, y, true);
    return m_EffectOn;
}

CMenuEffectState *CMenuComponent::SetEffectOff(int kind, int x, int y)
{
    if (kind == 0)
        return nullptr;
    if (m_EffectOff == nullptr) {
        m_EffectOff = new CMenuEffectState();
        if (m_EffectOff != nullptr)
            m_EffectOff->Reset(this);
    }
    // The final false marks the hide transition, where SetEffectOn passes true.
    if (m_EffectOff != nullptr)
        m_EffectOff->Set(kind, x, y, false);
    return m_EffectOff;
}

CMenuCommandList *CMenuComponent::GetEventList(int event)
{
    if (event < 0 || event >= MENU_EVENT_COUNT)
        return nullptr;
    if (m_EventLists[event] == nullptr)
        m_EventLists[event] = new CMenuCommandList(this);
    return m_EventLists[event];
}

CMenuCommandList *CMenuComponent::PeekEventList(int event) const
{
    return (event >= 0 && event < MENU_EVENT_COUNT) ? m_EventLists[event] : nullptr;
}

bool CMenuComponent::CloseOpenRecording(const char *where)
{
    // Noted before the pointers are cleared. The list itself stays in its event slot with the
    // commands recorded so far.
    bool open = m_OpenHandler != nullptr || m_OpenLocalEffect != nullptr;
    if (open)
        Trace(-1, TRACE_MENUS, "%s: %s left open in %s, closed\n", GetName() != nullptr ? GetName() : "(unnamed)",
              m_OpenHandler != nullptr ? "handler block" : "local effect", where != nullptr ? where : "");
    m_OpenHandler = nullptr;
    m_OpenLocalEffect = nullptr;
    return open;
}

void CMenuComponent::AddVariable(CMenuVariable *variable)
{
    // Link takes the address of a base-class pointer, so the head passes through a local and is
    // cast back. The cast holds because only variables enter this list.
    CMenuNode *head = m_Variables;
    CMenuNode::Link(&head, variable);
    m_Variables = static_cast<CMenuVariable *>(head);
}

void CMenuComponent::AddImage(CMenuImage *image)
{
    CMenuNode *head = m_Images;
    CMenuNode::Append(&head, image);
    m_Images = static_cast<CMenuImage *>(head);
}

void CMenuComponent::ReadPendingImages()
{
    for (CMenuImage *image = m_Images; image != nullptr; image = MenuNext(image))
        image->ReadPending();
}

CMenuImage *CMenuComponent::FindImage(const char *name)
{
    if (name == nullptr)
        return nullptr;
    size_t length = strlen(name);
    CMenuComponent *scope = this;
    // The innermost scope is searched first, so a local picture hides an owner's picture of the
    // same name. Letter case is ignored, and 64 levels bound a cyclic owner chain.
    for (int level = 0; scope != nullptr && level < 64; ++level) {
        for (CMenuImage *image = scope->m_Images; image != nullptr; image = MenuNext(image)) {
            const char *imageName = image->GetName();
            if (imageName != nullptr && strlen(imageName) == length && strcasecmp(imageName, name) == 0) {
                // A picture found is one about to be used: a waiting one is read now.
                image->ReadPending();
                return image;
            }
        }
        // An object that owns itself ends the chain; without this its list would be searched
        // repeatedly.
        if (scope->m_Owner == scope)
            break;
        scope = scope->m_Owner;
    }
    return nullptr;
}
