// The main window: its class, the window itself, its procedure and its size limits.
//
// Activation by a click (WA_CLICKACTIVE) counts as activation: treating only
// WA_ACTIVE so would leave the game frozen in background mode after the user
// clicked back into its window.
#include "Shell.h"

#include "PcPlatform.h"
#include "ShellApp.h"
#include "ShellGlobals.h"
#include "trace.h"

namespace {

const char kClassName[] = "RwAppClass";
const char kWindowTitle[] = "Valdrix (PC)";

// The outer size of an overlapped window whose client is the application's size.
RECT OuterRectangle()
{
    RECT rect = {0, 0, 640, 448};
    if (App != nullptr) {
        rect.right = App->GetWidth();
        rect.bottom = App->GetHeight();
    }
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    return rect;
}

// System commands the game refuses: resizing, moving, maximising, the window
// menu from the keyboard, the screen saver and monitor power-down.
bool IsRefusedSystemCommand(WPARAM command)
{
    switch (command) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MAXIMIZE:
    case SC_KEYMENU:
    case SC_SCREENSAVE:
    case SC_MONITORPOWER:
        return true;
    default:
        return false;
    }
}

} // namespace

ATOM RegisterMainWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = AppWindowProc;
    windowClass.hInstance = instance;
    // The program carries no icon resources on this platform: no icon, no cursor, no brush, no menu.
    windowClass.lpszClassName = kClassName;
    return RegisterClassExA(&windowClass);
}

bool UnregisterMainWindowClass(HINSTANCE instance) { return UnregisterClassA(kClassName, instance) != FALSE; }

HWND CreateMainWindow(HINSTANCE instance)
{
    RECT rect = OuterRectangle();
    return CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
}

void LimitWindowSize(MINMAXINFO *info)
{
    if (info == nullptr)
        return;
    RECT rect = OuterRectangle();
    POINT size = {rect.right - rect.left, rect.bottom - rect.top};
    info->ptMaxSize = size;
    info->ptMaxTrackSize = size;
    if (gc_Platform.IsFullScreen())
        info->ptMinTrackSize = size;
}

LRESULT AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        if (GengineUp && App != nullptr) {
            RwRect rect = {0, 0, LOWORD(lParam), HIWORD(lParam)};
            App->CameraSize(&rect);
        }
        return 0;
    case WM_ACTIVATE:
        switch (LOWORD(wParam)) {
        case WA_INACTIVE:
            Gforeground = 0;
            break;
        case WA_ACTIVE:
        case WA_CLICKACTIVE:
            if (GaltPressed == 1) {
                GaltPressed = 0;
                Trace(0, TRACE_PLATFORM, "WM_ACTIVATE Set Foreground to true!\n");
            }
            Gforeground = 1;
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        PostQuitMessage(0);
        return 0;
    case WM_GETMINMAXINFO:
        LimitWindowSize(reinterpret_cast<MINMAXINFO *>(lParam));
        return 0;
    case WM_SYSKEYDOWN:
        // Swallowed: the window menu and Alt+F4 never act.
        GaltPressed = 1;
        Trace(0, TRACE_PLATFORM, "PEEK: Foreground = %d\n", Gforeground);
        return 0;
    case WM_SYSCOMMAND:
        if (IsRefusedSystemCommand(wParam))
            return 1;
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
