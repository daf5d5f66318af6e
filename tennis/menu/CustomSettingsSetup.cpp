// Pad settings: backup and restore of every pad, and the current pad's
// configuration and vibration through the menu variables.
#include "CustomSettingsSetup.h"

#include "GameScreenHost.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuScriptHandler.h"
#include "Pad.h"
#include "SettingRanges.h"
#include "trace.h"

namespace {

constexpr int kPads = 4;

} // namespace

// The backups start as configuration 0 with vibration off, and that is what a restore writes if no
// backup was taken before it.
CCustomSettingsSetup::CCustomSettingsSetup()
    : CMenuComponent(SETTINGS_SETUP_KIND), m_CurrentPad(0), m_BackupConfig{}, m_BackupVibration{}
{
}

// Copies the current pad's settings into the menu variables, which the page edits in place of the
// pad. Nothing reaches the pad until call 14. Without a pad the variables keep their earlier
// values.
void CCustomSettingsSetup::ShowPad()
{
    CPad *pad = GetGameScreenHost().GetPad(m_CurrentPad);
    if (pad == nullptr) {
        Trace(0, TRACE_MENUS, "CCustomSettingsSetup: no pad %d\n", m_CurrentPad);
        return;
    }
    // The variable holds the configuration shifted by this offset; call 14 subtracts the same
    // amount, so the two must change together.
    gc_MenuScriptHandler.SetVariable("CONTROLCONFIG", pad->GetControlConfig() + CONTROL_CONFIG_VARIABLE_OFFSET);
    gc_MenuScriptHandler.SetVariable("CONTROLVIBRATE", pad->IsVibrationEnabled() ? 1 : 0);
    CMenuComponent *name = GetParent() != nullptr ? GetParent()->FindObject("CONTNAME") : nullptr;
    if (name != nullptr) {
        CMenuDefine *define = GetDefine("PAD1");
        name->SetText(define != nullptr ? define->GetText() : "");
    }
}

// Calls 10 and 11 back up and restore the four pads, 12 selects the pad that raised the event, 13
// reloads the variables, 14 applies them, and 15 and 16 step to the previous or next ready pad.
void CCustomSettingsSetup::OnCall(int number)
{
    IGameScreenHost &host = GetGameScreenHost();
    switch (number) {
    case 10:
        for (int p = 0; p < kPads; ++p) {
            CPad *pad = host.GetPad(p);
            // An absent pad is saved as configuration 0 without vibration, so each entry holds a
            // defined value for the restore.
            m_BackupConfig[p] = (int16_t)(pad != nullptr ? pad->GetControlConfig() : 0);
            m_BackupVibration[p] = (int16_t)(pad != nullptr && pad->IsVibrationEnabled() ? 1 : 0);
        }
        break;
    case 11:
        for (int p = 0; p < kPads; ++p) {
            host.SetPadControlConfig(p, m_BackupConfig[p]);
            if (CPad *pad = host.GetPad(p))
                pad->SetVibrationEnabled(m_BackupVibration[p] != 0);
        }
        break;
    case 12: {
        const int pad = gc_MenuScriptHandler.GetEventPad();
        // Checked before it is stored, which keeps the current pad within 0 to 3.
        if (pad < 0 || pad >= kPads) {
            Trace(0, TRACE_MENUS, "CCustomSettingsSetup: the menus read pad %d, not one of the four\n", pad);
            return;
        }
        m_CurrentPad = pad;
        ShowPad();
        break;
    }
    case 13:
        ShowPad();
        break;
    case 14: {
        CPad *pad = host.GetPad(m_CurrentPad);
        if (pad == nullptr)
            return;
        pad->SetVibrationEnabled(gc_MenuScriptHandler.GetVariableIntValue("CONTROLVIBRATE") != 0);
        host.SetPadControlConfig(m_CurrentPad, gc_MenuScriptHandler.GetVariableIntValue("CONTROLCONFIG") - CONTROL_CONFIG_VARIABLE_OFFSET);
        break;
    }
    case 15:
        // Skips pads that are not ready and does not wrap: from pad 2 with pad 1 unready it goes
        // to 0. If none is found, the current pad and the variables stay as they are.
        for (int p = m_CurrentPad - 1; p >= 0; --p) {
            if (host.IsPadReady(p)) {
                m_CurrentPad = p;
                ShowPad();
                return;
            }
        }
        break;
    case 16:
        for (int p = m_CurrentPad + 1; p < kPads; ++p) {
            if (host.IsPadReady(p)) {
                m_CurrentPad = p;
                ShowPad();
                return;
            }
        }
        break;
    default:
        break;
    }
}
