// Kernel objects: events, threads and the waits on them, including the wait
// for an event or a message that a streaming sound's thread runs on.
// Included by win32.h; callers include win32.h.
//
// A HANDLE names one of our kernel records, listed in a registry so that a
// closed or made-up handle is refused (WAIT_FAILED, FALSE) instead of being
// dereferenced. A thread made by CreateThread has its message queue before
// its routine starts, so a message posted to it right after CreateThread
// returns is never lost. Timeouts run on the machine's monotonic clock (the
// fake clock of the tests does not move them).
#pragma once

typedef void *HANDLE;
typedef DWORD (*LPTHREAD_START_ROUTINE)(void *parameter);

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF
#define STILL_ACTIVE 0x00000103L
#define MAXIMUM_WAIT_OBJECTS 64

// Wake masks of MsgWaitForMultipleObjects: any posted message wakes the waiter
// for either of these (the stand-in's queues hold no other kinds).
#define QS_POSTMESSAGE 0x0008
#define QS_ALLINPUT 0x04FF

// An event, auto-reset unless manualReset, signalled from the start when
// initialState. Names are not supported (null only); null for a name.
HANDLE CreateEventA(void *security, BOOL manualReset, BOOL initialState, const char *name);
// Signals or clears an event; FALSE for a handle that is not a live event.
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Creation flag: the thread waits at its start until ResumeThread.
#define CREATE_SUSPENDED 0x00000004
// Thread priorities (recorded for GetThreadPriority; the scheduler is not asked).
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// Runs routine(parameter) on a new thread (stack size other than 0 and flags
// other than 0 or CREATE_SUSPENDED are not supported: null). The thread's id
// (for PostThreadMessageA) goes to threadId when given. The handle is
// signalled when the routine returns.
HANDLE CreateThread(void *security, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, void *parameter,
                    DWORD flags, DWORD *threadId);
// Lowers the thread's suspend count; at 0 a suspended thread starts its
// routine. The count before the call, or 0xFFFFFFFF for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);
// Records the priority; FALSE for a handle that is not a thread or a value
// outside -15..15. GetThreadPriority gives it back (THREAD_PRIORITY_ERROR_RETURN on failure).
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// Ends the thread with the exit code: one still waiting at its start never
// runs its routine; a running one has its handle signalled with the code at
// once, its routine left to finish unreported. FALSE for a handle that is not a thread.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// Ends the calling thread, which must be one made by CreateThread, with the code.
[[noreturn]] void ExitThread(DWORD exitCode);
// The pseudo handle that stands for the calling thread in the calls above.
HANDLE GetCurrentThread(void);
// The routine's result, or STILL_ACTIVE while it runs; FALSE for a handle that is not a thread.
BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode);

// Forgets the handle (a running thread runs on); FALSE when it was not live.
BOOL CloseHandle(HANDLE handle);

// Waits until the event or thread is signalled (an auto-reset event is then
// cleared): WAIT_OBJECT_0, WAIT_TIMEOUT after the milliseconds (INFINITE:
// never), WAIT_FAILED for a handle that is not live.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits until any one of the handles is signalled (WAIT_OBJECT_0 + its index,
// the lowest when several are) or, with a wake mask, until the calling
// thread's queue holds a message (WAIT_OBJECT_0 + count). waitAll is not
// supported (WAIT_FAILED), nor are more than MAXIMUM_WAIT_OBJECTS handles.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
