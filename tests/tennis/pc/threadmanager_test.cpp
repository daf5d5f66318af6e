/*
 * Checks the bookkeeping of a thread table against real threads, and with it the trace lines of
 * the hot keys object and the DirectX version probe. Threads are created suspended, found again by
 * id to be prioritized or resumed, and judged by waiting on their handles and reading their exit
 * codes. The probe is run with one component at a time marked as missing. All tests share the
 * trace capture, and the thread tests also share a run counter that each of them resets first.
 */
#include "DirectXVersion.h"
#include "HotKeys.h"
#include "ThreadManager.h"
#include "TraceCapture.h"
#include "win32.h"
#include "win32_testctl.h"

#include <atomic>

namespace {

// Atomic because the created threads increment it while the test thread reads it.
std::atomic<int> g_Runs{0};

DWORD CountRun(void *parameter)
{
    // The parameter comes back as the exit code, so a test can tell that the right pointer reached
    // the thread.
    g_Runs++;
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}

class ThreadManagerTest : public TraceCapture {};

} // namespace

TEST_F(ThreadManagerTest, CreatesSuspendedThreadsAndResumesThemById)
{
    g_Runs = 0;
    CThreadManager manager;
    DWORD id = manager.Create(CountRun, reinterpret_cast<void *>(uintptr_t{7}));
    ASSERT_NE(0u, id);
    ASSERT_EQ(1, manager.Count());
    HANDLE handle = manager.Record(0).m_Handle;
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(handle, 50)); // suspended
    EXPECT_EQ(0, g_Runs.load());

    EXPECT_EQ(id, manager.SetPriority(id, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, manager.Record(0).m_Priority);
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, GetThreadPriority(handle));
    // An unknown id is reported differently by the two calls: SetPriority returns 0, while Resume
    // returns -1 as a DWORD.
    EXPECT_EQ(0u, manager.SetPriority(id + 1000, 1));
    EXPECT_EQ(static_cast<DWORD>(-1), manager.Resume(id + 1000));

    EXPECT_EQ(id, manager.Resume(id));
    EXPECT_EQ(1, manager.Record(0).m_Active);
    // The wait has to come before the exit code is read, because a thread that is still running
    // reports STILL_ACTIVE instead.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, 5000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(7u, code);
    EXPECT_EQ(1, g_Runs.load());
}

TEST_F(ThreadManagerTest, RefusesANinthRecord)
{
    g_Runs = 0;
    CThreadManager manager;
    // Seven created threads leave one record free for the running thread, which is added as number
    // eight and counts as active without a Resume.
    for (int i = 0; i < CThreadManager::MAX_THREADS - 1; i++)
        EXPECT_NE(0u, manager.Create(CountRun, nullptr));
    EXPECT_EQ(8, manager.Add(GetCurrentThread(), GetCurrentThreadId()));
    EXPECT_EQ(1, manager.Record(7).m_Active);

    // On a full table Add still returns the count, 8, just as the successful call did, so only the
    // count and the trace line tell them apart. Create returns 0.
    EXPECT_EQ(8, manager.Add(GetCurrentThread(), 12345));
    EXPECT_EQ(0u, manager.Create(CountRun, nullptr));
    EXPECT_EQ(8, manager.Count());
    EXPECT_TRUE(Contains("CThreadManager: no room for a ninth thread\n"));
    // A suspended thread that is terminated never runs and ends with the code.
    manager.Terminate(0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manager.Record(0).m_Handle, 5000));
    DWORD code = 0;
    GetExitCodeThread(manager.Record(0).m_Handle, &code);
    EXPECT_EQ(1u, code);
    EXPECT_EQ(0, g_Runs.load());
    // Ends the threads that are still suspended. The loop must stop before record 7: it holds the
    // GetCurrentThread pseudo handle, and terminating that would end the test's own thread.
    for (int i = 1; i < 7; i++)
        TerminateThread(manager.Record(i).m_Handle, 0);
}

TEST_F(ThreadManagerTest, HotKeysKeepTheirLines)
{
    gc_TraceSettings.m_Verbosity = 0; // the lines are written at level 0
    {
        // The inner scope makes the destructor run before the second check, which sees both lines
        // because the output accumulates.
        CHotKeys keys;
        EXPECT_EQ("Creating CHotKeys...\n", Output());
    }
    EXPECT_EQ("Creating CHotKeys...\nDestroying CHotKeys...\n", Output());
}

TEST_F(ThreadManagerTest, DirectXProbeStopsAtTheFirstMissingStep)
{
    // The version has the major number in the high byte, so 0x801 is 8.1. A missing component
    // gives the last version whose steps all succeeded. Where line is null but something is
    // missing, one trace line is still required and only its text is left unchecked.
    struct Case {
        const char *missing;
        unsigned int version;
        const char *line;
    } cases[] = {
        {nullptr, 0x801, nullptr},
        {"D3D8.DLL", 0x700, "Couldn't LoadLibrary D3D8.DLL\r\n"},
        {"ddraw.dll", 0, "Couldn't LoadLibrary DDRAW.DLL\r\n"},
        {"IDirectDraw2", 0x100, nullptr},
        {"DirectInputCreateA", 0x200, "Couldn't GetProcAddress DirectInputCreateA\r\n"},
        {"IDirectDrawSurface3", 0x300, nullptr},
        {"IDirectDrawSurface4", 0x500, nullptr},
        {"DirectMusic", 0x600, nullptr},
        {"DirectDrawCreateEx", 0x601, nullptr},
        {"DPNHPAST.DLL", 0x800, "Couldn't LoadLibrary dpnhpast.dll\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing ? c.missing : "none missing");
        Lines().clear();
        if (c.missing)
            Win32TestSetComponentMissing(c.missing, TRUE);
        EXPECT_EQ(c.version, ProbeDirectXVersion());
        // Restored before the next case, so that exactly one component is missing at a time.
        if (c.missing)
            Win32TestSetComponentMissing(c.missing, FALSE);
        EXPECT_EQ(c.missing ? 1u : 0u, Lines().size());
        if (c.line) {
            EXPECT_EQ(c.line, Output());
        }
        // Wherever the probe stops, it must have released the libraries it loaded up to that
        // point.
        EXPECT_EQ(0, Win32TestOpenLibraries());
    }
}
