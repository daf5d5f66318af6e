// Display selection: the dialog's resolution list and the choice among the
// command line, "display.cfg" and the preselection.
//
// The list keeps the dialog's own rule (exclusive 640 x 480 modes only) and
// its lines, because the logs of the released game read that way; an 800 x
// 600 mode is named the default in the log yet the first 640 x 480 entry is
// chosen, as there. An empty list selects nothing: the engine's windowed mode
// is taken instead of an undefined entry.
#include "DisplayDialog.h"

#include "trace.h"

#include <cstdio>
#include <cstring>

namespace {

CDisplayDialogState g_State;

const char *const kNoModesText =
    "Your video adapter or driver reports that is not capable of running the game.\nThe application will now exit.\n";

bool ModeInfo(int mode, RwVideoModeRecord *info) {
    memset(info, 0, sizeof(*info));
    return RwEngineGetVideoModeInfo(info, mode) != nullptr;
}

// Logs one mode and, for an exclusive 640 x 480 one, adds it to the list. Returns the
// mode's list position for the log (0 for modes that were not added), or -1 when skipped.
int ConsiderMode(int mode, const RwVideoModeRecord &info) {
    bool exclusive = (info.flags & rwVIDEOMODEEXCLUSIVE) != 0;
    Trace(-1, TRACE_PLATFORM, "Mode #%d: %d x %d x %d, exclusive: %s\n", mode, info.width, info.height, info.depth,
          exclusive ? "YES" : "NO");
    if (!exclusive) {
        Trace(-1, TRACE_PLATFORM, "Mode #%d is windowed mode - skipping it.\n", mode);
        return -1;
    }
    if (info.width < 640 || info.height < 480) {
        Trace(-1, TRACE_PLATFORM, "Mode #%d is too small - skipping it.\n", mode);
        return -1;
    }
    int position = 0;
    if (info.width == 640 && info.height == 480) {
        CDisplayModeItem item;
        snprintf(item.m_Text, sizeof(item.m_Text), "%lu x %lu x %lu", (unsigned long)info.width,
                 (unsigned long)info.height, (unsigned long)info.depth);
        item.m_Mode = mode;
        position = (int)g_State.m_ModeItems.size();
        g_State.m_ModeItems.push_back(item);
    }
    Trace(-1, TRACE_PLATFORM, "RW mode %d has been given dlg index %d.\n", mode, position);
    return position;
}

// The source's sub-system, when it names one the engine has; switches to it.
// False when the switch was refused or left no modes.
bool ApplySubSystem(HWND owner, const char *source, const CDisplayChoice &choice, bool *decided) {
    if (!choice.m_HasSubSystem)
        return true;
    if (choice.m_SubSystem < 0 || choice.m_SubSystem >= g_State.m_NumSubSystems) {
        Trace(-1, TRACE_PLATFORM, "Display: %s names sub-system %d, but there are %d - ignored.\n", source,
              choice.m_SubSystem, g_State.m_NumSubSystems);
        return true;
    }
    *decided = true;
    return OnDisplayDriverChange(owner, choice.m_SubSystem);
}

// The source's video mode, when it names one the current sub-system has; -1 otherwise.
int SourceVideoMode(const char *source, const CDisplayChoice &choice, bool *decided) {
    if (choice.m_Windowed) {
        int windowed = FindWindowedVideoMode();
        if (windowed >= 0) {
            *decided = true;
            return windowed;
        }
        Trace(-1, TRACE_PLATFORM, "Display: %s asks for a window, but the driver has no windowed mode - ignored.\n",
              source);
    }
    if (!choice.m_HasVideoMode)
        return -1;
    int count = RwEngineGetNumVideoModes();
    if (choice.m_VideoMode < 0 || choice.m_VideoMode >= count) {
        Trace(-1, TRACE_PLATFORM, "Display: %s names video mode %d, but there are %d - ignored.\n", source,
              choice.m_VideoMode, count < 0 ? 0 : count);
        return -1;
    }
    *decided = true;
    return choice.m_VideoMode;
}

// The preselection, or the windowed mode when the list is empty; -1 when neither exists.
int DefaultVideoMode() {
    if (g_State.GcurSelVM >= 0)
        return g_State.GcurSelVM;
    int windowed = FindWindowedVideoMode();
    if (windowed >= 0)
        Trace(-1, TRACE_PLATFORM,
              "Display: no full-screen 640x480 mode to preselect - taking the windowed mode (RW mode %d).\n",
              windowed);
    return windowed;
}

} // namespace

CDisplayDialogState &GetDisplayDialogState() { return g_State; }

int FindWindowedVideoMode() {
    int count = RwEngineGetNumVideoModes();
    for (int mode = 0; mode < count; mode++) {
        RwVideoModeRecord info;
        if (ModeInfo(mode, &info) && !(info.flags & rwVIDEOMODEEXCLUSIVE))
            return mode;
    }
    return -1;
}

bool dialogAddModes(HWND owner) {
    g_State.m_ModeItems.clear();
    g_State.GcurSelVM = -1;
    g_State.default_mode = -1;
    Trace(-1, TRACE_PLATFORM, "dialogAddModes...\n");
    int count = RwEngineGetNumVideoModes();
    if (count < 0)
        count = 0;
    Trace(-1, TRACE_PLATFORM, "Found %d video modes.\n", count);
    if (count == 0) {
        Trace(-1, TRACE_PLATFORM, "Error! No video modes found! Must be a really old graphics card, or something. "
                                  "Bye bye.\n");
        MessageBoxA(owner, kNoModesText, "Sorry...", MB_ICONINFORMATION);
        return false;
    }
    RwVideoModeRecord info;
    int desktop = RwEngineGetCurrentVideoMode();
    if (desktop >= 0 && ModeInfo(desktop, &info))
        Trace(-1, TRACE_PLATFORM, "Desktop mode (RW mode %d) info: width %d height %d depth %d flags 0x%0x.\n",
              desktop, info.width, info.height, info.depth, (unsigned)info.flags);

    int default640 = -1, default800 = -1;
    for (int mode = 0; mode < count; mode++) {
        if (!ModeInfo(mode, &info))
            continue;
        int position = ConsiderMode(mode, info);
        if (position < 0)
            continue;
        if (info.width == 640 && info.height == 480 && default640 < 0) {
            Trace(-1, TRACE_PLATFORM, "Setting this mode as default 640x480 mode.\n");
            default640 = position;
        }
        if (info.width == 800 && info.height == 600 && default800 < 0) {
            Trace(-1, TRACE_PLATFORM, "Setting this mode as default 800x600 mode.\n");
            default800 = position;
        }
    }
    int selected = default800 >= 0 ? default800 : default640;
    if (selected < 0) {
        // An empty list (a display whose one mode is a window, say) is no error: the windowed mode
        // is taken then, and said where it is taken.
        if (!g_State.m_ModeItems.empty())
            Trace(-1, TRACE_PLATFORM, "Error - severe lack of available screen resolutions. Picking the first mode "
                                      "in the list and hoping for the best.\n");
        selected = 0;
    }
    // An empty list has no entry 0: nothing is preselected.
    if (selected < (int)g_State.m_ModeItems.size()) {
        g_State.default_mode = g_State.m_ModeItems[selected].m_Mode;
        g_State.GcurSelVM = g_State.default_mode;
    }
    return true;
}

bool InitDisplayDialog(HWND owner) {
    int count = RwEngineGetNumSubSystems();
    if (count <= 0) {
        Trace(-1, TRACE_PLATFORM, "Display: the engine reports no display driver.\n");
        return false;
    }
    g_State.m_NumSubSystems = count < kMaxDisplaySubSystems ? count : kMaxDisplaySubSystems;
    for (int i = 0; i < g_State.m_NumSubSystems; i++) {
        memset(&g_State.m_SubSystems[i], 0, sizeof(RwSubSystemInfo));
        RwEngineGetSubSystemInfo(&g_State.m_SubSystems[i], i);
        g_State.m_SubSystems[i].name[sizeof(g_State.m_SubSystems[i].name) - 1] = '\0';
    }
    int current = RwEngineGetCurrentSubSystem();
    g_State.m_ChosenSubSystem = current >= 0 && current < g_State.m_NumSubSystems ? current : 0;
    return dialogAddModes(owner);
}

bool OnDisplayDriverChange(HWND owner, int subSystem) {
    if (subSystem == g_State.m_ChosenSubSystem)
        return true;
    g_State.m_ChosenSubSystem = subSystem;
    if (!RwEngineSetSubSystem(subSystem)) {
        Trace(-1, TRACE_PLATFORM, "Display: the engine refused sub-system %d.\n", subSystem);
        return false;
    }
    return dialogAddModes(owner);
}

bool RunDisplayDialog(HWND owner, int wordCount, const char *const *words, const char *configPath) {
    if (!InitDisplayDialog(owner))
        return false;
    struct Source {
        const char *name;
        CDisplayChoice choice;
    };
    const Source sources[] = {
        {"the command line", ParseDisplayCommandLine(wordCount, words)},
        {"display.cfg", ReadDisplayConfig(configPath)},
    };
    for (const Source &source : sources) {
        bool decided = false;
        if (!ApplySubSystem(owner, source.name, source.choice, &decided))
            return false;
        int mode = SourceVideoMode(source.name, source.choice, &decided);
        if (!decided)
            continue;
        g_State.GcurSelVM = mode >= 0 ? mode : DefaultVideoMode();
        Trace(-1, TRACE_PLATFORM, "Display: %s decided: sub-system %d, RW mode %d.\n", source.name,
              g_State.m_ChosenSubSystem, g_State.GcurSelVM);
        return g_State.GcurSelVM >= 0;
    }
    g_State.GcurSelVM = DefaultVideoMode();
    Trace(-1, TRACE_PLATFORM, "Display: the default selection decided: sub-system %d, RW mode %d.\n",
          g_State.m_ChosenSubSystem, g_State.GcurSelVM);
    return g_State.GcurSelVM >= 0;
}
