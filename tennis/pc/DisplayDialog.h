// Display selection: what the display dialog did, without the dialog.
//
// The sub-systems are read (at most 16) and the resolution list is filled by
// dialogAddModes exactly as the dialog filled it, trace lines and all: only
// exclusive 640 x 480 modes are offered, one per colour depth, the first of
// them preselected. Then the first source that gives a choice wins: the
// command line, then "display.cfg", then the preselection. When the list is
// empty (no exclusive 640 x 480 mode, as on many Linux desktops and always
// under SDL's offscreen driver) the default is the engine's windowed mode.
// Every index used comes from the list or lies within the engine's counts;
// an option naming another is refused with a trace line.
#pragma once

#include "DisplayOptions.h"
#include "rwcore.h"
#include "win32.h"

#include <vector>

// Sub-systems the selection considers.
constexpr int kMaxDisplaySubSystems = 16;

// One entry of the resolution list: its text and the engine mode it stands for.
struct CDisplayModeItem {
    char m_Text[64];
    int m_Mode;
};

struct CDisplayDialogState {
    RwSubSystemInfo m_SubSystems[kMaxDisplaySubSystems];
    int m_NumSubSystems = 0;
    int m_ChosenSubSystem = 0;
    std::vector<CDisplayModeItem> m_ModeItems; // the resolution list
    int GcurSelVM = -1;                        // the chosen video mode; -1: none
    int default_mode = -1;                     // the mode dialogAddModes preselected; -1: none
};

// The selection's state, for the platform and for tests.
CDisplayDialogState &GetDisplayDialogState();

// Reads the sub-systems and the current one and fills the resolution list;
// false when the engine reports no sub-system or no video mode.
bool InitDisplayDialog(HWND owner);
// Fills the resolution list for the current sub-system and preselects; false
// (after the error line and a message box on the owner) when there are no modes.
bool dialogAddModes(HWND owner);
// Switches to another sub-system and refills the list; false when the engine
// refuses the switch or the new sub-system has no modes.
bool OnDisplayDriverChange(HWND owner, int subSystem);
// The first windowed (non-exclusive) video mode, or -1.
int FindWindowedVideoMode();

// Runs the whole selection: fills the state, then takes the command line's
// choice, else the file's (configPath), else the preselection, and leaves
// the chosen sub-system and mode in the state. False when no sub-system, no
// mode or no usable choice exists.
bool RunDisplayDialog(HWND owner, int wordCount, const char *const *words, const char *configPath);
