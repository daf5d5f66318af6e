// CCustomSettingsSetup: the pad settings page's component (object type
// CUSTOMSETTINGSSETUP): one pad's control configuration and vibration through
// the menu variables CONTROLCONFIG and CONTROLVIBRATE, with a backup and
// restore of all four pads.
#pragma once

#include "MenuComponent.h"

#include <cstdint>

constexpr int SETTINGS_SETUP_KIND = 24;

class CCustomSettingsSetup : public CMenuComponent {
public:
    CCustomSettingsSetup();

    void OnCall(int number) override;
    int GetCurrentPad() const { return m_CurrentPad; }

private:
    void ShowPad();

    int32_t m_CurrentPad;
    int16_t m_BackupConfig[4];
    int16_t m_BackupVibration[4];
};
