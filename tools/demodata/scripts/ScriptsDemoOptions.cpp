// The options, controls and pad settings pages. Options change the game's
// own variables (the sound manager and the match rules read them back), and
// "Save" writes them to settings.cfg. The controls page captures a key for
// one control of a binding set through GETKEY; the program keeps the
// bindings in Bindings.DAT when it ends. The pad settings page edits a pad's
// vibration through the game's controller-settings screen.
#include "ScriptsDemoModes.h"
#include "ScriptsDemoPages.h"

#include "SettingRanges.h"

using namespace DemoPages;

namespace {

// One row of a settings column: a button whose left and right step a
// variable through its values, shown in a label to its right.
struct SDemoSetting {
    const char *m_Button;
    const char *m_Text;           // define of the button's text
    const SSettingRange *m_Range; // the variable and the values it steps through
    bool m_OnOff;                 // shown as "On" and "Off" instead of a number
};

// The Options page's rows take their values from the settings' own table,
// which the settings readers hold the files to.
const SDemoSetting kOptions[] = {
    {"SFX", "OPTSFX", FindSettingRange("SFXVOLUME"), false},
    {"MUSIC", "OPTMUSIC", FindSettingRange("MUSICVOLUME"), false},
    {"SPEECH", "OPTSPEECH", FindSettingRange("SPEECHVOLUME"), false},
    {"CROWD", "OPTCROWD", FindSettingRange("CROWDVOLUME"), false},
    {"COMMENTARY", "OPTCOMMENTARY", FindSettingRange("COMMENTARYVOLUME"), false},
    {"SETS", "OPTSETS", FindSettingRange("SETSPERMATCH"), false},
    {"GAMES", "OPTGAMES", FindSettingRange("GAMESPERSET"), false},
    {"LEVEL", "DIFFICULTY", FindSettingRange("DIFFICULTYLEVEL"), false},
    {"TIEBREAKS", "OPTTIEBREAK", FindSettingRange("TIEBREAK"), true},
    {"SPEED", "OPTSPEED", FindSettingRange("GAMESPEED"), false},
};


// The value label's name of a row.
std::string ValueName(const SDemoSetting &row) { return std::string(row.m_Button) + "VALUE"; }

// Lines that show a row's value in its label.
std::vector<std::string> ShowValue(const SDemoSetting &row)
{
    const std::string label = ValueName(row), variable = row.m_Range->m_Variable;
    if (!row.m_OnOff)
        return {"SETTEXT " + label + " " + variable};
    return {"IF " + variable + " == 0", " SETTEXT " + label + " OPTOFF", "ENDIF", "IF " + variable + " != 0",
            " SETTEXT " + label + " OPTON", "ENDIF"};
}

// A column of setting rows from y, 28 apart, then the given last buttons.
void SettingRows(std::vector<std::string> &lines, const SDemoSetting *rows, int count, int y, const std::string &up,
                 const std::string &after)
{
    for (int i = 0; i < count; i++) {
        const SDemoSetting &row = rows[i];
        const std::string down = i + 1 < count ? rows[i + 1].m_Button : after;
        ButtonAt(lines, row.m_Button, row.m_Text, 120, y + 28 * i, 260, 24, i > 0 ? rows[i - 1].m_Button : up, down,
                 {"ACTIVATE " + down}, true);
        const SSettingRange &range = *row.m_Range;
        Stepper(lines, range.m_Variable, range.m_Step, range.m_Low, range.m_High, row.m_OnOff, ShowValue(row));
        lines.push_back(" END");
        Label(lines, ValueName(row), 400, y + 28 * i);
    }
}

void OptionsPage(std::vector<std::string> &lines)
{
    const int count = (int)(sizeof kOptions / sizeof kOptions[0]);
    const int y = 84, last = y + 28 * count;
    lines.push_back("MENU OPTIONSMENU");
    Heading(lines, "OPTIONS");
    SettingRows(lines, kOptions, count, y, "", "SAVE");
    ButtonAt(lines, "SAVE", "SAVESETTINGS", 120, last, 260, 24, kOptions[count - 1].m_Button, "BACK",
             {"SAVEGAMESETTINGS 0 SAVERESULT", "SET SAVEDWHAT 3", "GOTOMENU MAINMENU"});
    ButtonAt(lines, "BACK", "BACK", 120, last + 28, 260, 24, "SAVE", "", {"GOTOMENU MAINMENU"});
    lines.push_back(" ONMENUENTER");
    for (const SDemoSetting &row : kOptions)
        for (const std::string &line : ShowValue(row))
            lines.push_back("  " + line);
    lines.insert(lines.end(), {"  ACTIVATE SFX", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END", "END"});
}

// The controls page: the binding set chosen with left and right on the
// player button, then one row per control; select on a row waits for the
// next key (GETKEY set stops the menus' own keys), which the page's every
// frame hands to the capture until it has taken one. The labels are the ones
// GETKEY fills by control number; in play control 6 slices and control 7
// plays topspin, so those two rows are named for what they do. The pause key
// is not one the page binds: its row only shows the set's key, and a note
// names Space, the first person's key that starts the next point. A key two
// controls share (pause among them) is named in a note: after a capture, the
// other control; for a set that came so, the row and the other control.
void ControlsPage(std::vector<std::string> &lines)
{
    const struct {
        const char *m_Button, *m_Text, *m_Label;
    } controls[] = {
        {"MOVELEFT", "KEYLEFT", "MoveLeftBind"},    {"MOVERIGHT", "KEYRIGHT", "MoveRightBind"},
        {"MOVEUP", "KEYUP", "MoveUpBind"},          {"MOVEDOWN", "KEYDOWN", "MoveDownBind"},
        {"NORMALSHOT", "KEYSHOT", "NormalShotBind"}, {"LOBSHOT", "KEYLOB", "LobShotBind"},
        {"SLICE", "KEYSLICE", "TopSpinBind"},       {"TOPSPIN", "KEYTOPSPIN", "SliceBind"},
        {"CAMERA", "KEYCAMERA", "CameraBind"},
    };
    const int count = (int)(sizeof controls / sizeof controls[0]);
    const int y = 112, step = 25;
    // A shared key: KEYCLASH the other control's number + 1 (10 pause),
    // KEYCLASHROW the row's (0: the row just bound).
    std::vector<std::string> clash = {"SETNOTVISIBLE ClashNote", "SETNOTVISIBLE ClashPair", "IF KEYCLASHROW == 0"};
    for (int i = 0; i <= count; i++)
        clash.insert(clash.end(), {Format(" IF KEYCLASH == %d", i + 1),
                                   std::string("  SETTEXT ClashNote KEYCLASH") + (i < count ? controls[i].m_Text : "KEYPAUSE"),
                                   "  SETVISIBLE ClashNote", " ENDIF"});
    clash.push_back("ELSE");
    for (int row = 0; row < count; row++) {
        clash.push_back(Format(" IF KEYCLASHROW == %d", row + 1));
        for (int other = 0; other <= count; other++)
            if (other < row || other == count)
                clash.insert(clash.end(), {Format("  IF KEYCLASH == %d", other + 1),
                                           Format("   SETTEXT ClashPair KEYPAIR%d_", row) + std::to_string(other),
                                           "   SETVISIBLE ClashPair", "  ENDIF"});
        clash.push_back(" ENDIF");
    }
    clash.push_back("ENDIF");
    // The set's keys as the bindings hold them (the pause key's too), and a key two share.
    std::vector<std::string> showSet = {"GETKEY BINDSET", "GETKEY -1"};
    showSet.insert(showSet.end(), clash.begin(), clash.end());
    lines.push_back("MENU CONTROLSMENU");
    Heading(lines, "CONTROLS");
    ButtonAt(lines, "PlayerSelect", "\"Player 1\"", 120, 84, 260, 24, "", controls[0].m_Button,
             {std::string("ACTIVATE ") + controls[0].m_Button}, true);
    Stepper(lines, "BINDSET", 1, 256, 259, true, showSet);
    lines.push_back(" END");
    for (int i = 0; i < count; i++) {
        const std::string up = i > 0 ? controls[i - 1].m_Button : "PlayerSelect";
        const std::string down = i + 1 < count ? controls[i + 1].m_Button : "PADSETUP";
        ButtonAt(lines, controls[i].m_Button, controls[i].m_Text, 120, y + step * i, 260, 22, up, down,
                 {Format("SET BINDCONTROL %d", i), "SET HITENTER 0",
                  std::string("SETTEXT ") + controls[i].m_Label + " PRESSKEY", "SET GETKEY 1"});
        Label(lines, controls[i].m_Label, 400, y + step * i);
    }
    Label(lines, "PauseRow", 126, y + step * count, "KEYPAUSE");
    Label(lines, "PauseBind", 400, y + step * count);
    ButtonAt(lines, "PADSETUP", "PADSETTINGS", 120, y + step * (count + 1), 260, 22, controls[count - 1].m_Button,
             "BACK", {LeftFrom(1), "GOTOMENU PADSETTINGSMENU"});
    ButtonAt(lines, "BACK", "BACK", 120, y + step * (count + 2), 260, 22, "PADSETUP", "", {"GOTOMENU MAINMENU"});
    // The keys that skip a replay or a close-up: every menu key of the keyboard but Enter and Escape.
    Label(lines, "SkipNote", 120, y + step * (count + 3) + 4, "SKIPNOTE", 500);
    // A key that another control of the set has too: the note names that
    // control beside the set's name; the note of a set that came so names the
    // row as well, on two lines above it.
    lines.insert(lines.end(), {" OBJECT NOTE ClashNote", "  POSWH 388 84 246 24", "  COLOR 255 120 80 255",
                               "  FONT 2 0", "  NOTVISIBLE", " END", " OBJECT NOTE ClashPair", "  POSWH 388 58 246 50",
                               "  COLOR 255 120 80 255", "  FONT 2 0", "  NOTVISIBLE", " END"});
    lines.insert(lines.end(), {" ONMENUENTER", "  SET GETKEY 0"});
    for (const std::string &line : showSet)
        lines.push_back("  " + line);
    for (const std::string &line : FocusAgain("PlayerSelect", {"PADSETUP"}))
        lines.push_back("  " + line);
    lines.insert(lines.end(), {" END",
                               " // Every frame while a key is awaited: the capture, until it took one",
                               " ONPROCESS", "  IF GETKEY == 1", "   GETKEY BINDCONTROL", "  ENDIF",
                               "  IF HITENTER == -1", "   SET HITENTER 0", "   SET GETKEY 0"});
    for (const std::string &line : clash)
        lines.push_back("   " + line);
    lines.insert(lines.end(), {"  ENDIF", " END",
                               " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END", "END"});
}

// The pad settings: the game's controller-settings screen keeps a copy of
// every pad's settings on entry, shows the menus' pad in CONTROLVIBRATE,
// applies it on "Keep" (saved with the settings) and puts the copy back
// otherwise. A Keep whose save could not be written stays on the page and
// says so beside it; Back or Escape then still put the copy back.
void PadSettingsPage(std::vector<std::string> &lines)
{
    const SDemoSetting vibration = {"VIBRATE", "VIBRATION", FindSettingRange("CONTROLVIBRATE"), true};
    lines.push_back("MENU PADSETTINGSMENU");
    Heading(lines, "PADSETTINGS");
    lines.insert(lines.end(), {" OBJECT CUSTOMSETTINGSSETUP PADSETUP", " END"});
    Label(lines, "CONTNAME", 120, 100);
    SettingRows(lines, &vibration, 1, 140, "", "KEEP");
    ButtonAt(lines, "KEEP", "KEEP", 120, 168, 260, 24, "VIBRATE", "BACK",
             {"CALL PADSETUP 14", "SAVEGAMESETTINGS 0 SAVERESULT", "IF SAVERESULT == 1", " GOTOMENU CONTROLSMENU",
              "ELSE", " SETTEXT KEEPNOTE SAVEFAILED", " SETVISIBLE KEEPNOTE", "ENDIF"});
    ButtonAt(lines, "BACK", "BACK", 120, 196, 260, 24, "KEEP", "", {"CALL PADSETUP 11", "GOTOMENU CONTROLSMENU"});
    lines.insert(lines.end(), {" OBJECT LABEL KEEPNOTE", "  POSWH 400 168 180 44", "  COLOR 255 255 255 255",
                               "  FONT 2 0", "  NOTVISIBLE", " END"});
    lines.insert(lines.end(), {" ONMENUENTER", "  SETNOTVISIBLE KEEPNOTE", "  CALL PADSETUP 10", "  CALL PADSETUP 12"});
    for (const std::string &line : ShowValue(vibration))
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  ACTIVATE VIBRATE", " END", " ONMENUCNTRLCANCEL", "  CALL PADSETUP 11",
                               "  GOTOMENU CONTROLSMENU", " END", "END"});
}

} // namespace

std::vector<std::string> DemoOptionsScript()
{
    std::vector<std::string> lines;
    OptionsPage(lines);
    ControlsPage(lines);
    PadSettingsPage(lines);
    return lines;
}
