// Events, threads and waits. One lock and one condition guard every kernel
// record: the objects are few (a sound channel's event and stream thread) and
// the waits short, so a single condition that wakes every waiter on any change
// is simpler than per-object ones and cannot lose a wake-up. Message posts
// wake the same condition (Win32KernelWake), which is what lets a thread wait
// for its event or a message at once.
#include "win32.h"
#include "win32_internal.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace {

enum class Kind { Event, Thread };

struct KernelObject {
    Kind kind;
    bool signalled = false;
    bool manualReset = false; // events
    DWORD exitCode = STILL_ACTIVE; // threads
};

struct Kernel {
    std::mutex lock;
    std::condition_variable changed;
    std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> live;
};

Kernel &TheKernel() {
    static Kernel *kernel = new Kernel; // detached threads may still finish at exit
    return *kernel;
}

// The live record of a handle, or null; the kernel lock is held.
KernelObject *Find(Kernel &k, HANDLE handle) {
    auto found = k.live.find(handle);
    return found == k.live.end() ? nullptr : found->second.get();
}

HANDLE Register(Kernel &k, std::shared_ptr<KernelObject> object) {
    HANDLE handle = object.get();
    k.live[handle] = std::move(object);
    return handle;
}

// Takes the signal of a signalled object (auto-reset events clear); the lock is held.
bool TakeSignal(KernelObject *object) {
    if (!object->signalled) {
        return false;
    }
    if (object->kind == Kind::Event && !object->manualReset) {
        object->signalled = false;
    }
    return true;
}

BOOL SetSignal(HANDLE event, bool on) {
    Kernel &k = TheKernel();
    {
        std::lock_guard<std::mutex> lock(k.lock);
        KernelObject *object = Find(k, event);
        if (!object || object->kind != Kind::Event) {
            return FALSE;
        }
        object->signalled = on;
    }
    k.changed.notify_all();
    return TRUE;
}

} // namespace

void Win32KernelWake() {
    Kernel &k = TheKernel();
    // Taking the lock orders this wake after any waiter's check of its queue.
    { std::lock_guard<std::mutex> lock(k.lock); }
    k.changed.notify_all();
}

HANDLE CreateEventA(void *security, BOOL manualReset, BOOL initialState, const char *name) {
    if (name) {
        return nullptr;
    }
    auto object = std::make_shared<KernelObject>();
    object->kind = Kind::Event;
    object->manualReset = manualReset != FALSE;
    object->signalled = initialState != FALSE;
    Kernel &k = TheKernel();
    std::lock_guard<std::mutex> lock(k.lock);
    return Register(k, std::move(object));
}

BOOL SetEvent(HANDLE event) { return SetSignal(event, true); }

BOOL ResetEvent(HANDLE event) { return SetSignal(event, false); }

HANDLE CreateThread(void *security, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, void *parameter,
                    DWORD flags, DWORD *threadId) {
    if (!routine || stackSize != 0 || flags != 0) {
        return nullptr;
    }
    auto object = std::make_shared<KernelObject>();
    object->kind = Kind::Thread;
    Kernel &k = TheKernel();
    HANDLE handle;
    {
        std::lock_guard<std::mutex> lock(k.lock);
        handle = Register(k, object);
    }
    // The new thread reports its id once its queue exists. The hand-over
    // state is shared, so the thread may finish with it after we returned.
    struct Start {
        std::mutex lock;
        std::condition_variable ready;
        DWORD id = 0;
    };
    auto start = std::make_shared<Start>();
    try {
        std::thread([object, routine, parameter, start] {
            MSG peek;
            PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE); // makes this thread's queue
            {
                std::lock_guard<std::mutex> lock(start->lock);
                start->id = GetCurrentThreadId();
            }
            start->ready.notify_all();
            DWORD code = routine(parameter);
            Kernel &kk = TheKernel();
            {
                std::lock_guard<std::mutex> lock(kk.lock);
                object->exitCode = code;
                object->signalled = true;
            }
            kk.changed.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        std::lock_guard<std::mutex> lock(k.lock);
        k.live.erase(handle);
        return nullptr;
    }
    DWORD id;
    {
        std::unique_lock<std::mutex> lock(start->lock);
        start->ready.wait(lock, [&start] { return start->id != 0; });
        id = start->id;
    }
    if (threadId) {
        *threadId = id;
    }
    return handle;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode) {
    Kernel &k = TheKernel();
    std::lock_guard<std::mutex> lock(k.lock);
    KernelObject *object = Find(k, thread);
    if (!object || object->kind != Kind::Thread || !exitCode) {
        return FALSE;
    }
    *exitCode = object->exitCode;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    Kernel &k = TheKernel();
    std::lock_guard<std::mutex> lock(k.lock);
    return k.live.erase(handle) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds, 0);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    if (waitAll || count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    bool pumps = wakeMask != 0 && Win32IsPumpThread();
    Kernel &k = TheKernel();
    std::unique_lock<std::mutex> lock(k.lock);
    for (;;) {
        for (DWORD i = 0; i < count; i++) {
            KernelObject *object = Find(k, handles[i]);
            if (!object) {
                return WAIT_FAILED;
            }
            if (TakeSignal(object)) {
                return WAIT_OBJECT_0 + i;
            }
        }
        if (wakeMask != 0 && Win32OwnQueueHasMessages()) {
            return WAIT_OBJECT_0 + count;
        }
        if (milliseconds != INFINITE && Clock::now() >= deadline) {
            return WAIT_TIMEOUT;
        }
        if (pumps) {
            // SDL's events become messages only when pumped: look again every 10 ms.
            lock.unlock();
            Win32PumpEvents();
            lock.lock();
            k.changed.wait_for(lock, std::chrono::milliseconds(10));
        } else if (milliseconds == INFINITE) {
            k.changed.wait(lock);
        } else {
            k.changed.wait_until(lock, deadline);
        }
    }
}
