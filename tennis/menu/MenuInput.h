// IMenuInput: what the menus read of the keyboard. The PC input layer
// installs the real one; tests feed masks frame by frame.
#pragma once

// Fixed menu keys, newly pressed this frame.
enum : int {
    MENU_KEY_LEFT = 0x1,
    MENU_KEY_RIGHT = 0x2,
    MENU_KEY_UP = 0x4,
    MENU_KEY_DOWN = 0x8,
    MENU_KEY_ENTER = 0x10,
    MENU_KEY_ESCAPE = 0x20,
    MENU_KEY_TAB = 0x40,
    MENU_KEY_SPACE = 0x80,
    MENU_KEY_F1 = 0x100,
};

class IMenuInput {
public:
    virtual ~IMenuInput() = default;
    // The mask of fixed menu keys newly pressed this frame; 0 while the window
    // is in the background or a binding is being captured.
    virtual int GetKeyboardButtons() = 0;
};

// Key bindings and pads as the menus' GETKEY and GETTOTALPADS use them.
class IMenuBindings {
public:
    virtual ~IMenuBindings() = default;
    // 256 to 259 select binding set 1 to 4 and give "UNDEFINED"; 0 to 8 poll
    // once and give the display name of what was bound, "UNDEFINED" when
    // nothing was pressed.
    virtual const char *CaptureBinding(int control) = 0;
    // The display name of control 0 to 8 in the selected set, and of 9, the pause control.
    virtual const char *GetBindingName(int control) = 0;
    // The lowest other control (0 to 9, 9 the pause control) of the selected set
    // bound to the same input as control 0 to 9; -1 when none is, or when the
    // control binds nothing.
    virtual int GetSharingControl(int control) = 0;
    // The joysticks found at start-up that are plugged in now, plus 2 (the keyboard's two players).
    virtual int GetPadCount() = 0;
};
