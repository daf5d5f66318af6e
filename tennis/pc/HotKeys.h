// CHotKeys: while one exists, Alt+Tab is held as the thread's hot key so that
// it does not switch tasks. Linux has no such hot key: only the lines remain.
#pragma once

class CHotKeys {
public:
    static constexpr int HOTKEY_ID = 100;

    CHotKeys();
    ~CHotKeys();
    CHotKeys(const CHotKeys &) = delete;
    CHotKeys &operator=(const CHotKeys &) = delete;
};
