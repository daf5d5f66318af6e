// CMenuTeletype: a text that types itself out letter by letter behind a
// blinking block cursor (object type 28). It counts and measures the letters
// of the object's text as GetText gives it (a bound variable's text when one
// is bound) and prints its own text buffer. A font index that names no font
// types nothing.
#pragma once

#include "MenuComponent.h"
#include "MenuWidgets.h"

#include <cstdint>

constexpr int MENU_KIND_TELETYPE = 28;

class CMenuTeletype : public CMenuComponent, public IMenuTeletypeWidget {
public:
    CMenuTeletype();

    void SetText(const char *text) override;
    void Render() override;
    bool Update(float seconds) override;
    void OnCall(int) override {}
    int ExecuteCommand(int token, const char *text, int &position) override;
    IMenuTeletypeWidget *AsTeletype() override { return this; }

    void Restart() override;
    bool HasEnded() override { return m_TextLength == 0 || m_LettersShown >= m_TextLength; }

    int GetLettersShown() const { return m_LettersShown; }
    bool IsCursorShown() const { return m_CursorShown != 0; }
    int GetCursorX() const { return m_CursorX; }
    int GetCursorY() const { return m_CursorY; }

private:
    class IMenuOverlay *Overlay();

    int16_t m_BlinkPeriod;
    int16_t m_BlinkCountdown;
    int16_t m_CursorShown;
    int16_t m_InitialDelay;
    int16_t m_LineFeedDelay;
    int16_t m_LetterDelay;
    int32_t m_LettersShown;
    int16_t m_LetterCountdown;
    int32_t m_CursorX;   // pixels of the font
    int32_t m_CursorY;
    int16_t m_Waiting;
    int32_t m_TextLength;
};
