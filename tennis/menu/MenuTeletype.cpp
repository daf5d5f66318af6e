// The teletype: typing one letter at a time on its updates, the blinking
// cursor, and drawing the letters typed so far.
#include "MenuTeletype.h"

#include "MenuArgs.h"
#include "MenuKeywords.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"

#include <cstring>

// Update counts down in calls, not seconds, and moves a letter count and a cursor offset along the
// text; Render draws that many letters and then the cursor. SetText measures the text and restarts
// the typing, so the length stays as it was at that call. m_Waiting is set before the first
// letter, after a line feed and at the end: the cursor blinks then and stays solid while letters
// come.
CMenuTeletype::CMenuTeletype()
    : CMenuComponent(MENU_KIND_TELETYPE), m_BlinkPeriod(5), m_BlinkCountdown(5), m_CursorShown(1),
      m_InitialDelay(30), m_LineFeedDelay(12), m_LetterDelay(4), m_LettersShown(0), m_LetterCountdown(30),
      m_CursorX(0), m_CursorY(0), m_Waiting(1), m_TextLength(0)
{
}

// Null when the root is not a script handler, so Update and Render both test it.
IMenuOverlay *CMenuTeletype::Overlay()
{
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    return handler != nullptr ? handler->GetOverlay() : nullptr;
}

// The four delays are taken only outside a recorded block.
int CMenuTeletype::ExecuteCommand(int token, const char *text, int &position)
{
    if (GetOpenHandler() != nullptr || GetOpenLocalEffect() != nullptr)
        return CMenuComponent::ExecuteCommand(token, text, position);
    switch (token) {
    case TOKEN_TTCURSORFLASHSPEED:
        // The running countdown is replaced too, so the new value counts at once; the line feed
        // and letter delays below are picked up when the next letter is typed.
        m_BlinkPeriod = m_BlinkCountdown = (int16_t)MenuTruncate(ReadArgNumber(text, position));
        return 1;
    case TOKEN_TTINITIALDELAY:
        m_InitialDelay = m_LetterCountdown = (int16_t)MenuTruncate(ReadArgNumber(text, position));
        return 1;
    case TOKEN_TTNEWLINEDELAY: m_LineFeedDelay = (int16_t)MenuTruncate(ReadArgNumber(text, position)); return 1;
    case TOKEN_TTLETTERDELAY: m_LetterDelay = (int16_t)MenuTruncate(ReadArgNumber(text, position)); return 1;
    default: return CMenuComponent::ExecuteCommand(token, text, position);
    }
}

void CMenuTeletype::SetText(const char *text)
{
    CMenuComponent::SetText(text);
    // Read back after the base has taken the text, since GetText may give a bound variable's text
    // instead of the argument.
    const char *own = GetText();
    m_TextLength = own != nullptr ? (int32_t)strlen(own) : 0;
    Restart();
}

void CMenuTeletype::Restart()
{
    m_LettersShown = 0;
    m_LetterCountdown = m_InitialDelay;
    m_CursorX = 0;
    m_CursorY = 0;
}

bool CMenuTeletype::Update(float seconds)
{
    if (m_Waiting) {
        if (--m_BlinkCountdown < 0) {
            // A hidden cursor gets half the period. A count of n lasts n + 1 updates, so a period
            // of 5 shows the cursor for 6 updates and hides it for 3.
            m_BlinkCountdown = m_CursorShown ? (int16_t)(m_BlinkPeriod / 2) : m_BlinkPeriod;
            m_CursorShown = !m_CursorShown;
        }
    } else {
        m_CursorShown = 1;
    }
    IMenuOverlay *overlay = Overlay();
    const char *text = GetText();
    // The countdown comes last in the condition, so it stands still while there is no overlay, no
    // font or no letter left. A delay of 4 types a letter on every fifth update.
    if (m_TextLength != 0 && overlay != nullptr && overlay->HasFont(GetFont()) && m_LettersShown < m_TextLength &&
        --m_LetterCountdown < 0) {
        m_Waiting = 0;
        m_LetterCountdown = m_LetterDelay;
        // The text may have changed under a bound variable: past its end
        // there is no letter to measure.
        char letter = text != nullptr && m_LettersShown < (int32_t)strlen(text) ? text[m_LettersShown] : '\0';
        int advance = overlay->GetCharAdvance(GetFont(), letter);
        if (advance > 0) {
            m_CursorX += advance;
        } else if (advance == -1) {
            // An advance of -1 marks a line feed: the cursor goes to the start of the next line,
            // and the longer pause replaces the letter delay set above. An advance of 0 leaves the
            // cursor in place, yet the letter still counts as typed.
            m_CursorX = 0;
            m_CursorY += overlay->GetLineHeight(GetFont());
            m_LetterCountdown = m_LineFeedDelay;
            m_Waiting = 1;
        }
        if (++m_LettersShown >= m_TextLength) {
            m_LettersShown = m_TextLength;
            m_Waiting = 1;
        }
    }
    return CMenuComponent::Update(seconds);
}

void CMenuTeletype::Render()
{
    if (!IsVisible())
        return;
    IMenuOverlay *overlay = Overlay();
    if (overlay == nullptr)
        return;
    const float x = GetRenderX() + (float)GetParentX();
    const float y = GetRenderY() + (float)GetParentY();
    overlay->SetQuadRect(x, y, GetWidth(), GetHeight());
    overlay->SetQuadColour(GetRed(0), GetGreen(0), GetBlue(0), GetAlpha(0));
    overlay->SetFont(GetFont());
    overlay->SetFontStyle(GetFontStyle());
    // The overlay is given the whole text and the number of letters to show.
    overlay->DrawQuadText(GetOwnText() != nullptr ? GetOwnText() : "", m_LettersShown);
    if (!m_CursorShown)
        return;
    // Clearing the texture flushes the letters, and the overlay opens the
    // next quad in opaque white: the cursor is given the text's colour again.
    overlay->ClearTexture();
    overlay->SetQuadColour(GetRed(0), GetGreen(0), GetBlue(0), GetAlpha(0));
    overlay->SetQuadRect(x + (float)m_CursorX, y + (float)m_CursorY, (float)(overlay->GetMaxGlyphWidth(GetFont()) + 1),
                         (float)overlay->GetLineHeight(GetFont()));
    overlay->DrawQuad();
}
