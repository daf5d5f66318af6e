// CCustomPauseHandler: the in-match pause page's own component (object type
// CUSTOMPAUSEHANDLER). In panel mode it fills the page's titles (venue, match
// type, difficulty) and draws the score box of the match over a green band;
// in controller-check mode it lists the human players with their pads and
// marks the first one whose pad is not ready, pulsing its caption until a
// free pad is taken for it.
#pragma once

#include "GameScreenHost.h"
#include "MenuComponent.h"

constexpr int PAUSE_HANDLER_KIND = 13;

class CCustomPauseHandler : public CMenuComponent {
public:
    CCustomPauseHandler();

    void Render() override;
    bool Update(float seconds) override;
    // A button on some pad: that pad for the missing player, when free.
    void OnExtra4() override;
    void OnCall(int number) override;

    bool IsCheckMode() const { return m_CheckMode != 0; }
    int GetMissingPosition() const { return m_MissingPosition; }
    int GetMissingPad() const { return m_MissingPad; }

private:
    CMenuComponent *Find(const char *name);
    CMenuComponent *FindNumbered(const char *format, int n);
    void Show(const char *name, bool on);
    void ShowNumbered(const char *format, int n, bool on);
    void SetTextOf(const char *name, const char *text);
    void StartMode(int number);
    void PanelMode();
    void CheckControllers();
    void DrawScoreBox();

    uint8_t m_CheckMode;
    int16_t m_MissingPosition;
    int16_t m_MissingPad;
    IMenuMatchPlayer *m_MissingPlayer;  // not owned
};
