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
#include <pthread.h>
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
    DWORD suspendCount = 0;        // threads: the routine starts when it is 0
    int priority = THREAD_PRIORITY_NORMAL;
    bool terminated = false;       // TerminateThread: exitCode holds its code
    bool running = false;          // the routine has started and not returned
    pthread_t native{};            // valid while running
};

// ExitThread unwinds to the thread's start with this.
struct ThreadExit {
    DWORD code;
};

// The calling thread's own handle (GetCurrentThread), for threads made by CreateThread.
thread_local HANDLE tls_SelfHandle = nullptr;
constexpr uintptr_t CURRENT_THREAD_PSEUDO = static_cast<uintptr_t>(-2);

// The stand-in's waits are never cancellation points: a condition wait is
// noexcept, so cancelling there would end the program.
class NoCancel {
public:
    NoCancel() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_Old); }
    ~NoCancel() { pthread_setcancelstate(m_Old, nullptr); }
    NoCancel(const NoCancel &) = delete;
    NoCancel &operator=(const NoCancel &) = delete;

private:
    int m_Old = PTHREAD_CANCEL_ENABLE;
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
    if (reinterpret_cast<uintptr_t>(handle) == CURRENT_THREAD_PSEUDO) {
        handle = tls_SelfHandle;
    }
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
    if (!routine || stackSize != 0 || (flags & ~static_cast<DWORD>(CREATE_SUSPENDED)) != 0) {
        return nullptr;
    }
    auto object = std::make_shared<KernelObject>();
    object->kind = Kind::Thread;
    object->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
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
        std::thread([object, routine, parameter, start, handle] {
            tls_SelfHandle = handle;
            MSG peek;
            PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE); // makes this thread's queue
            {
                std::lock_guard<std::mutex> lock(start->lock);
                start->id = GetCurrentThreadId();
            }
            start->ready.notify_all();
            Kernel &kk = TheKernel();
            {
                // The start gate: a suspended thread waits for ResumeThread or TerminateThread.
                NoCancel noCancel;
                std::unique_lock<std::mutex> lock(kk.lock);
                kk.changed.wait(lock, [&object] { return object->suspendCount == 0 || object->terminated; });
                if (object->terminated) {
                    return;
                }
                object->native = pthread_self();
                object->running = true;
            }
            // Runs on every way out of the routine, cancellation included.
            struct Finish {
                KernelObject *object;
                DWORD code = 1;
                ~Finish() {
                    Kernel &kf = TheKernel();
                    {
                        std::lock_guard<std::mutex> lock(kf.lock);
                        object->running = false;
                        if (!object->terminated) {
                            object->exitCode = code;
                        }
                        object->signalled = true;
                    }
                    kf.changed.notify_all();
                }
            } finish{object.get()};
            try {
                finish.code = routine(parameter);
            } catch (const ThreadExit &exit) {
                finish.code = exit.code;
            }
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

DWORD ResumeThread(HANDLE thread) {
    Kernel &k = TheKernel();
    DWORD before;
    {
        std::lock_guard<std::mutex> lock(k.lock);
        KernelObject *object = Find(k, thread);
        if (!object || object->kind != Kind::Thread) {
            return 0xFFFFFFFF;
        }
        before = object->suspendCount;
        if (before > 0) {
            object->suspendCount--;
        }
    }
    k.changed.notify_all();
    return before;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (priority < THREAD_PRIORITY_IDLE || priority > THREAD_PRIORITY_TIME_CRITICAL) {
        return FALSE;
    }
    Kernel &k = TheKernel();
    std::lock_guard<std::mutex> lock(k.lock);
    KernelObject *object = Find(k, thread);
    if (!object || object->kind != Kind::Thread) {
        return FALSE;
    }
    object->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    Kernel &k = TheKernel();
    std::lock_guard<std::mutex> lock(k.lock);
    KernelObject *object = Find(k, thread);
    if (!object || object->kind != Kind::Thread) {
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return object->priority;
}

BOOL TerminateThread(HANDLE thread, DWORD exitCode) {
    Kernel &k = TheKernel();
    {
        std::lock_guard<std::mutex> lock(k.lock);
        KernelObject *object = Find(k, thread);
        if (!object || object->kind != Kind::Thread) {
            return FALSE;
        }
        if (object->signalled || object->terminated) {
            return TRUE; // already over
        }
        object->terminated = true;
        object->exitCode = exitCode;
        // One that never started leaves at its gate. A running one is not
        // cancelled under it (unwinding a cancelled thread is not safe under
        // the sanitizers): its handle ends now with the code and whatever the
        // routine still does is no longer reported.
        object->signalled = true;
    }
    k.changed.notify_all();
    return TRUE;
}

void ExitThread(DWORD exitCode) {
    if (tls_SelfHandle) {
        throw ThreadExit{exitCode};
    }
    pthread_exit(nullptr);
}

HANDLE GetCurrentThread(void) { return reinterpret_cast<HANDLE>(CURRENT_THREAD_PSEUDO); }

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
    NoCancel noCancel;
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
