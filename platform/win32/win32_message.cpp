// Window classes, window creation and destruction, and the per-thread message
// queues.
//
// A queue belongs to a thread and lives while the thread does; the map from
// thread id to queue lets PostThreadMessageA and window posts reach it from
// any thread. The window procedure is never called with a lock held, so a
// procedure may post, send, destroy windows or quit freely.
#include "win32.h"
#include "win32_internal.h"
#include "win32_testctl.h"

#include <SDL.h>

#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Posted messages a queue holds before PostMessageA refuses more, as on Windows.
constexpr size_t kQueueLimit = 10000;

// One thread's mailbox. The lock guards every field here, and changed is notified after each post
// or quit so that WaitMessage can sleep on it.
struct Queue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<MSG> messages;
    // Quit is a flag beside the deque, not an entry in it, so it takes no room under kQueueLimit
    // and PeekMessageA can hold it back until no queued message matches.
    bool quit = false;
    int quitCode = 0;
};

struct Queues {
    std::mutex lock;
    // Shared ownership lets a poster go on using a queue it has just looked up even if the owning
    // thread ends and drops the map's entry meanwhile.
    std::unordered_map<DWORD, std::shared_ptr<Queue>> byThread;
};

Queues &AllQueues() {
    static Queues *queues = new Queues; // outlives every thread's clean-up at exit
    return *queues;
}

// Looks up and, if asked, inserts under a single hold of the map lock, so two threads asking for
// the same missing queue end up with the same one. Without create, an unknown thread gives null.
std::shared_ptr<Queue> FindQueue(DWORD thread, bool create) {
    Queues &all = AllQueues();
    std::lock_guard<std::mutex> lock(all.lock);
    auto found = all.byThread.find(thread);
    if (found != all.byThread.end()) {
        return found->second;
    }
    if (!create) {
        return nullptr;
    }
    auto queue = std::make_shared<Queue>();
    all.byThread[thread] = queue;
    return queue;
}

// The calling thread's queue, made on first use and dropped when the thread ends.
struct OwnQueueHolder {
    std::shared_ptr<Queue> queue;
    DWORD thread = 0;
    // Takes the queue out of the map as the thread ends. The entry goes only if it is still this
    // very queue, so a different queue filed under the same id is left alone.
    ~OwnQueueHolder() {
        if (!queue) {
            return;
        }
        Queues &all = AllQueues();
        std::lock_guard<std::mutex> lock(all.lock);
        auto found = all.byThread.find(thread);
        if (found != all.byThread.end() && found->second == queue) {
            all.byThread.erase(found);
        }
    }
};

// The holder keeps its own share, so the returned reference stays good for the life of the thread,
// and later calls skip the map. The first call may adopt a queue that PostMessageA already made
// for this thread, messages included.
Queue &OwnQueue() {
    thread_local OwnQueueHolder holder;
    if (!holder.queue) {
        holder.thread = GetCurrentThreadId();
        holder.queue = FindQueue(holder.thread, true);
    }
    return *holder.queue;
}

// Stamps the message and appends it. The 10,000th waiting message is still accepted; the next is
// refused with false and nobody is woken.
bool Post(Queue &queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    {
        // Held only for the size check and the push, so a woken reader does not run straight into
        // a lock the poster still holds.
        std::lock_guard<std::mutex> lock(queue.lock);
        if (queue.messages.size() >= kQueueLimit) {
            return false;
        }
        queue.messages.push_back(msg);
    }
    queue.changed.notify_all();
    Win32KernelWake();
    return true;
}

// ---- Classes ----

struct WindowClass {
    ATOM atom;
    WNDCLASSEXA record;
    std::string name;
};

struct Classes {
    std::mutex lock;
    std::vector<WindowClass> list;
    // Counts up from 0xC000 and is not wound back when a class is forgotten, so a new class does
    // not take over the atom of one just removed.
    ATOM next = 0xC000;
};

Classes &AllClasses() {
    static Classes classes;
    return classes;
}

// Hands back a copy rather than a pointer, because the list may grow or shrink as soon as the lock
// is released.
bool FindClass(const char *name, WindowClass *out) {
    Classes &c = AllClasses();
    std::lock_guard<std::mutex> lock(c.lock);
    for (const WindowClass &k : c.list) {
        if (strcasecmp(k.name.c_str(), name) == 0) {
            *out = k;
            return true;
        }
    }
    return false;
}

// ---- Windows made by CreateWindowExA, oldest first (SDL_QUIT closes the first) ----

struct AppWindows {
    std::mutex lock;
    std::vector<HWND> list;
    bool makeVirtual = false; // tests: CreateWindowExA makes virtual windows
};

AppWindows &Apps() {
    static AppWindows apps;
    return apps;
}

// Harmless for a window that is not in the list: nothing matches and the erased range is empty.
void ForgetAppWindow(HWND window) {
    AppWindows &a = Apps();
    std::lock_guard<std::mutex> lock(a.lock);
    a.list.erase(std::remove(a.list.begin(), a.list.end(), window), a.list.end());
}

// The client size for an outer size of that style (CW_USEDEFAULT: 640 x 480).
void ClientFromOuter(DWORD style, int width, int height, int *clientWidth, int *clientHeight) {
    // One default dimension is enough to make both default: a width of 800 with a height of
    // CW_USEDEFAULT still gives 640 x 480.
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        *clientWidth = 640;
        *clientHeight = 480;
        return;
    }
    // Takes the borders off the outer size and stops at zero. With borders of 8 on the left and
    // right, an outer width of 656 gives 640, and an outer width of 10 gives 0 rather than -6.
    Win32Frame f = Win32FrameOf(style, false);
    *clientWidth = std::max(0, width - f.left - f.right);
    *clientHeight = std::max(0, height - f.top - f.bottom);
}

HWND MakeRecord(const char *title, DWORD style, DWORD exStyle, int x, int y, int clientWidth, int clientHeight) {
    // The flag is copied out under the lock, so opening the display and making the window happen
    // with the lock released.
    bool makeVirtual;
    {
        AppWindows &a = Apps();
        std::lock_guard<std::mutex> lock(a.lock);
        makeVirtual = a.makeVirtual;
    }
    HWND window;
    if (makeVirtual) {
        window = Win32WindowCreateVirtual(clientWidth, clientHeight, style, exStyle);
    } else {
        char why[160];
        if (!Win32OpenDisplay(why, sizeof why)) {
            Win32Diagnostic("CreateWindowExA: no video: %s\n", why);
            return nullptr;
        }
        window = Win32WindowCreate(title, clientWidth, clientHeight, style, exStyle);
        if (!window) {
            return nullptr;
        }
    }
    // x and y place the outer corner, while the frame's left and top lead to the client corner: x
    // 100 with a left border of 8 passes 108. If either is CW_USEDEFAULT, both are ignored and the
    // window stays where it was made.
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) {
        Win32Frame f = Win32FrameOf(style, false);
        Win32WindowSetPosition(window, x + f.left, y + f.top);
    }
    return window;
}

} // namespace

// Asks the kernel once per thread and keeps the answer. The id is the key of the queue map and is
// stored in each window made by CreateWindowExA, so it must not change during the thread's life.
DWORD GetCurrentThreadId(void) {
    thread_local DWORD id = (DWORD)syscall(SYS_gettid);
    return id;
}

ATOM RegisterClassExA(const WNDCLASSEXA *windowClass) {
    // A record with the wrong cbSize is refused before its other fields are read, as its layout
    // cannot be relied on.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || !windowClass->lpszClassName[0]) {
        return 0;
    }
    WindowClass existing;
    if (FindClass(windowClass->lpszClassName, &existing)) {
        return 0;
    }
    Classes &c = AllClasses();
    std::lock_guard<std::mutex> lock(c.lock);
    // The name is copied into the std::string here, before the record's own pointer to it is
    // cleared.
    WindowClass k{c.next++, *windowClass, windowClass->lpszClassName};
    k.record.lpszClassName = nullptr; // the caller's text need not outlive the call
    k.record.lpszMenuName = nullptr;
    c.list.push_back(k);
    Win32RecordCall("RegisterClassEx", nullptr, k.atom, windowClass->style, 0, 0, 0, windowClass->lpszClassName);
    return k.atom;
}

// Windows already made from the class keep working, since CreateWindowExA copied the procedure and
// class name into them. The instance is not looked at.
BOOL UnregisterClassA(const char *className, HINSTANCE instance) {
    if (!className) {
        return FALSE;
    }
    Classes &c = AllClasses();
    std::lock_guard<std::mutex> lock(c.lock);
    for (auto k = c.list.begin(); k != c.list.end(); ++k) {
        if (strcasecmp(k->name.c_str(), className) == 0) {
            c.list.erase(k);
            return TRUE;
        }
    }
    return FALSE;
}

// Parent, menu, instance and param play no part, and WM_CREATE arrives with an lParam of 0 instead
// of a creation record, so a procedure must not read one from it.
HWND CreateWindowExA(DWORD exStyle, const char *className, const char *windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void *param) {
    WindowClass k;
    if (!className || !FindClass(className, &k)) {
        return nullptr;
    }
    int clientWidth, clientHeight;
    ClientFromOuter(style, width, height, &clientWidth, &clientHeight);
    HWND window = MakeRecord(windowName, style, exStyle, x, y, clientWidth, clientHeight);
    if (!window) {
        return nullptr;
    }
    // Set before the first message is sent: without a procedure SendMessageA would fall back to
    // DefWindowProcA, and PostMessageA picks the queue by the window's thread.
    window->procedure = k.record.lpfnWndProc;
    window->thread = GetCurrentThreadId();
    window->className = k.name;
    // Called only for its effect: the creating thread now has a queue with an owner that removes
    // it when the thread ends.
    OwnQueue();
    {
        AppWindows &a = Apps();
        std::lock_guard<std::mutex> lock(a.lock);
        a.list.push_back(window);
    }
    Win32RecordCall("CreateWindowEx", window, style, exStyle, clientWidth, clientHeight, 0,
                    windowName ? windowName : "");
    Win32ApplySizeLimits(window);
    // A refused window goes through the normal DestroyWindow, so its procedure also receives
    // WM_DESTROY after answering -1.
    if (SendMessageA(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (!Win32IsLive(window) || window->destroying) {
        return FALSE;
    }
    Win32RecordCall("DestroyWindow", window);
    // Raised before WM_DESTROY is sent, so a procedure that calls DestroyWindow again from its
    // handler gets FALSE instead of recursing.
    window->destroying = true;
    SendMessageA(window, WM_DESTROY, 0, 0);
    ForgetAppWindow(window);
    if (!Win32UnregisterWindow(window)) {
        return TRUE; // the procedure freed it with Win32WindowDestroy
    }
    // Queued messages carry the bare handle. They must go before the memory is freed, or they
    // could later reach a new window that happens to get the same address.
    Win32PurgeWindowMessages(window);
    Win32FreeWindow(window);
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (!Win32IsLive(window)) {
        return FALSE;
    }
    Win32RecordCall("UpdateWindow", window);
    return TRUE;
}

BOOL AdjustWindowRect(RECT *rect, DWORD style, BOOL hasMenu) { return AdjustWindowRectEx(rect, style, hasMenu, 0); }

// Collects the queues under the map lock, then locks them one at a time, so a queue lock is never
// taken while the map is held. Thread messages have a null hwnd and stay queued.
void Win32PurgeWindowMessages(HWND window) {
    std::vector<std::shared_ptr<Queue>> queues;
    {
        Queues &all = AllQueues();
        std::lock_guard<std::mutex> lock(all.lock);
        for (auto &entry : all.byThread) {
            queues.push_back(entry.second);
        }
    }
    for (auto &queue : queues) {
        std::lock_guard<std::mutex> lock(queue->lock);
        auto &m = queue->messages;
        m.erase(std::remove_if(m.begin(), m.end(), [window](const MSG &msg) { return msg.hwnd == window; }),
                m.end());
    }
}

// ---- Messages ----

BOOL PeekMessageA(MSG *msg, HWND window, UINT first, UINT last, UINT remove) {
    // (HWND)-1 is not a window but the filter for thread messages, so it skips the liveness check.
    if (!msg || (window && window != (HWND)-1 && !Win32IsLive(window))) {
        return FALSE;
    }
    // Both calls come before the queue lock is taken. They may post to this same queue, and
    // std::mutex is not recursive, so running them under the lock would deadlock.
    Win32PumpEvents();
    Win32RunMessageHooks();
    Queue &queue = OwnQueue();
    bool anyNumber = first == 0 && last == 0;
    std::lock_guard<std::mutex> lock(queue.lock);
    for (auto m = queue.messages.begin(); m != queue.messages.end(); ++m) {
        bool windowMatches = !window || (window == (HWND)-1 ? m->hwnd == nullptr : m->hwnd == window);
        // The range includes both ends: 0x0100 to 0x0105 accepts WM_KEYDOWN through WM_SYSKEYUP.
        // Only 0, 0 means every number.
        bool numberMatches = anyNumber || (m->message >= first && m->message <= last);
        if (windowMatches && numberMatches) {
            *msg = *m;
            if (remove & PM_REMOVE) {
                queue.messages.erase(m);
            }
            return TRUE;
        }
    }
    // Reached only when no queued message passed the filter. A window filter, (HWND)-1 included,
    // never sees the quit, and a number range must contain WM_QUIT.
    if (queue.quit && !window && (anyNumber || (WM_QUIT >= first && WM_QUIT <= last))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        // Going through intptr_t keeps the sign, so an exit code of -1 reads back as -1 when
        // wParam is cast to int.
        msg->wParam = (WPARAM)(intptr_t)queue.quitCode;
        msg->time = timeGetTime();
        if (remove & PM_REMOVE) {
            // Taking WM_QUIT lowers the flag, so each quit is delivered once; a look without
            // PM_REMOVE leaves it standing.
            queue.quit = false;
        }
        return TRUE;
    }
    return FALSE;
}

// PeekMessageA does the filtering and WaitMessage wakes for whatever arrives, hence the loop. The
// result has three values: -1 is also non-zero, so a plain truth test takes an error for a
// message.
BOOL GetMessageA(MSG *msg, HWND window, UINT first, UINT last) {
    if (!msg) {
        return -1;
    }
    for (;;) {
        // Checked again on every turn, because the window can be destroyed while this thread
        // pumps, runs hooks or waits.
        if (window && window != (HWND)-1 && !Win32IsLive(window)) {
            return -1;
        }
        if (PeekMessageA(msg, window, first, last, PM_REMOVE)) {
            return msg->message == WM_QUIT ? 0 : 1;
        }
        WaitMessage();
    }
}

BOOL WaitMessage(void) {
    Queue &queue = OwnQueue();
    // The thread that pumps SDL cannot simply sleep on the condition variable: input turns into
    // messages only when this thread pumps, so nothing would wake it for a key or a click.
    bool pumpThread = Win32IsPumpThread() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
    for (;;) {
        // Pumped before the lock is taken, since the pump posts into queues and may need this one.
        Win32PumpEvents();
        std::unique_lock<std::mutex> lock(queue.lock);
        if (!queue.messages.empty() || queue.quit) {
            return TRUE;
        }
        if (!pumpThread) {
            // The condition is tested under the lock before sleeping and after each wake, so a
            // post that came just earlier is not missed and a spurious wake does not return.
            queue.changed.wait(lock, [&queue] { return !queue.messages.empty() || queue.quit; });
            return TRUE;
        }
        // Released so that other threads can post during the wait. The null event pointer leaves
        // SDL's event in its queue, where the pump at the top of the loop picks it up.
        lock.unlock();
        // SDL wakes us for its own events; posts from other threads are seen within 10 ms.
        SDL_WaitEventTimeout(nullptr, 10);
    }
}

BOOL TranslateMessage(const MSG *msg) {
    return msg && msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG *msg) {
    if (!msg || !msg->hwnd) {
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Bypasses the queues and runs on the caller's thread, even for a window that another thread made.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Win32IsLive(window)) {
        return 0;
    }
    // The procedure may destroy and free the window, so nothing here touches it after the call.
    WNDPROC procedure = window->procedure ? window->procedure : DefWindowProcA;
    return procedure(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Win32IsLive(window)) {
        return FALSE;
    }
    // Makes the queue if the window's thread has not used a message function yet; OwnQueue on that
    // thread finds it later.
    std::shared_ptr<Queue> queue = FindQueue(window->thread, true);
    return Post(*queue, window, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> queue = FindQueue(threadId, false);
    if (!queue) {
        return FALSE;
    }
    return Post(*queue, nullptr, message, wParam, lParam) ? TRUE : FALSE;
}

// Leaves waiting messages in place. A second call before WM_QUIT is taken only replaces the exit
// code; it does not produce a second WM_QUIT.
void PostQuitMessage(int exitCode) {
    Queue &queue = OwnQueue();
    {
        std::lock_guard<std::mutex> lock(queue.lock);
        queue.quit = true;
        queue.quitCode = exitCode;
    }
    queue.changed.notify_all();
    Win32KernelWake();
}

// The same test that ends WaitMessage, but without pumping, so SDL events not yet translated do
// not count.
bool Win32OwnQueueHasMessages() {
    Queue &queue = OwnQueue();
    std::lock_guard<std::mutex> lock(queue.lock);
    return !queue.messages.empty() || queue.quit;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

// Windows are appended as they are made, so the front is the oldest one not yet destroyed; null
// when there are none.
HWND Win32OldestAppWindow() {
    AppWindows &a = Apps();
    std::lock_guard<std::mutex> lock(a.lock);
    return a.list.empty() ? nullptr : a.list.front();
}

// ---- Test controls ----

void Win32TestCreateVirtualWindows(BOOL on) {
    // MakeRecord reads the flag at each creation, so windows that already exist keep their kind.
    AppWindows &a = Apps();
    std::lock_guard<std::mutex> lock(a.lock);
    a.makeVirtual = on != FALSE;
}

BOOL Win32TestInjectMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Win32IsLive(window)) {
        return FALSE;
    }
    // What the user's action does to a virtual window before the message tells of it.
    if (!window->sdl) {
        if (message == WM_SIZE) {
            if (wParam == SIZE_MINIMIZED) {
                // Minimising leaves the maximised flag and the client size as they were; only a
                // later restore or maximise rewrites them.
                window->iconic = true;
            } else {
                window->iconic = false;
                window->maximised = wParam == SIZE_MAXIMIZED;
                // The width is in the low word and the height in the high word: an lParam of
                // 0x01E00280 gives 640 x 480.
                Win32WindowSetClientSize(window, LOWORD(lParam), HIWORD(lParam));
            }
        }
    }
    return PostMessageA(window, message, wParam, lParam);
}

// Clears the calling thread's queue only; those of other threads keep their messages. The next
// atom is not reset either, so classes registered afterwards get fresh atoms.
void Win32ResetQueueAndClasses() {
    {
        Queue &queue = OwnQueue();
        std::lock_guard<std::mutex> lock(queue.lock);
        queue.messages.clear();
        queue.quit = false;
        queue.quitCode = 0;
    }
    {
        Classes &c = AllClasses();
        std::lock_guard<std::mutex> lock(c.lock);
        c.list.clear();
    }
    Win32TestCreateVirtualWindows(FALSE);
}
