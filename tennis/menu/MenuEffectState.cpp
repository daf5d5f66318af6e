// Transitions: the pose for each frame still to go, the delay, and the end.
// Poses are computed in single precision with the quotients (650 / D and the
// like) rounded first, so a transition's poses come out the same in every
// build.
#include "MenuEffectState.h"

#include "MenuComponent.h"

// Moves, fades or hides one object over a counted run of frames. Reset comes first because it
// clears step and delay, then Set and the setters, then Start, which poses the object at once.
// Later Update calls turn the frames still to go into a pose through ApplyPose.
constexpr float SLIDE_X = 650.0f;
constexpr float SLIDE_Y = 532.0f;
constexpr float REMOVE_DROP = 600.0f;

CMenuEffectState::CMenuEffectState()
    : CMenuNode(MENU_KIND_EFFECT_STATE), m_Kind(0), m_Delay(0), m_Remaining(0), m_Countdown(0), m_Duration(60),
      m_Step(1), m_Component(nullptr), m_First(0), m_Second(0), m_On(false)
{
}

void CMenuEffectState::Reset(CMenuComponent *component)
{
    m_Component = component;
    m_Step = 1;
    m_Delay = 0;
    m_Remaining = 0;
    m_Countdown = 0;
    m_Duration = 60;
    m_On = false;
}

void CMenuEffectState::Set(int kind, int first, int second, bool on)
{
    m_Kind = kind;
    m_First = first;
    m_Second = second;
    m_On = on;
}

void CMenuEffectState::SetStep(int step)
{
    // The cast decides: 40000 wraps to a negative 16-bit value and becomes 1.
    m_Step = (int16_t)step < 0 ? (int16_t)1 : (int16_t)step;
}

void CMenuEffectState::Start()
{
    m_Countdown = m_Delay;
    // One more than the duration, so that with step 1 the first Update poses c = 60, the full
    // distance.
    m_Remaining = (int16_t)(m_Duration + 1);
    if (m_Component == nullptr)
        return;
    m_Component->SetOffset(0.0f, 0.0f);
    if (m_Kind != MENU_EFFECT_FADE)
        m_Component->SetRenderAlpha(1.0f);
    if (m_Kind == MENU_EFFECT_REMOVE)
        m_Component->SetOffset(0.0f, REMOVE_DROP);
    Update();
    m_Component->Update(0.0f);
}

void CMenuEffectState::ApplyPose(int c)
{
    CMenuComponent *object = m_Component;
    float frames = (float)c;
    float duration = (float)m_Duration;
    switch (m_Kind) {
    case MENU_EFFECT_SLIDE: {
        float perX = SLIDE_X / duration;
        float perY = SLIDE_Y / duration;
        float x = object->GetOffsetX();
        float y = object->GetOffsetY();
        // The sign is the direction of travel. With -1, showing runs x from 650 at c = 60 through
        // 325 at c = 30 to 0, and hiding runs from 0 to -650; 1 mirrors both.
        if (m_First == -1)
            x = m_On ? frames * perX : frames * perX - SLIDE_X;
        else if (m_First == 1)
            x = m_On ? frames * (-SLIDE_X / duration) : SLIDE_X - frames * perX;
        if (m_Second == -1)
            y = m_On ? frames * perY : frames * perY - SLIDE_Y;
        else if (m_Second == 1)
            y = m_On ? frames * (-SLIDE_Y / duration) : SLIDE_Y - frames * perY;
        object->SetOffset(x, y);
        break;
    }
    case MENU_EFFECT_FADE: {
        float per = 1.0f / duration;
        object->SetRenderAlpha(m_On ? per * (duration - frames) : frames * per);
        break;
    }
    case MENU_EFFECT_MOVE: {
        object->SetOffset(0.0f, 0.0f);
        float x = (float)m_First;
        float y = (float)m_Second;
        if (c != 0) {
            float step = (float)m_Step;
            float px = object->GetX();
            float py = object->GetY();
            if (m_On) {
                // Covers a sixtieth of the distance still left, times the step, so the glide slows
                // down; c = 0 then sets the target exactly.
                x = px + (x - px) / duration * step;
                y = py + (y - py) / duration * step;
            } else {
                // Dividing by the frames left gives equal steps at step 1: from 0 to 60, c = 60
                // gives 1 and c = 59 gives 2.
                x = px + (x - px) / frames;
                y = py + (y - py) / frames;
            }
        }
        object->SetPosition(x, y, 0.0f);
        break;
    }
    case MENU_EFFECT_REMOVE:
        // Hidden only while the transition runs; Update shows the object again at the end, still
        // displaced by REMOVE_DROP.
        if (m_On)
            object->SetVisible(false);
        break;
    default:
        break;
    }
}

bool CMenuEffectState::Update()
{
    if (m_Remaining == 0 || m_Component == nullptr)
        return false;
    // Clamped so that the last pose is the end pose: step 7 leaves 5 frames after eight updates,
    // and the ninth poses c = 0 instead of -2.
    int c = m_Remaining - m_Step;
    if (c < 0)
        c = 0;
    ApplyPose(c);
    // m_Remaining stands still during the delay, so delay 2 at step 1 takes 63 updates instead of
    // 61.
    if (m_Countdown != 0) {
        --m_Countdown;
        return true;
    }
    m_Remaining = (int16_t)(m_Remaining - m_Step);
    if (m_Remaining > 0)
        return true;
    m_Remaining = 0;
    if (m_Kind == MENU_EFFECT_REMOVE)
        m_Component->SetVisible(true);
    return false;
}
