/*
 * Keeps a fixed table of thread records, filled from the front and counted by m_Count. Threads
 * enter it either through Create, which starts them suspended until Resume is called with their
 * id, or through Add, which adopts a thread that already exists and marks it active. Resume and
 * SetPriority look a record up by thread id, while Terminate takes its index in the table.
 */
#include "ThreadManager.h"
#include "GlobalOrder.h"

#include "trace.h"

GLOBAL_OBJECT(GLOBAL_SLOT_THREAD_MANAGER) CThreadManager gc_ThreadManager;
GLOBAL_WITNESS(GLOBAL_SLOT_THREAD_MANAGER, gc_ThreadManager);

CThreadManager::CThreadManager() : m_Threads{}, m_Count(0) {}

CThreadManager::~CThreadManager()
{
    // Record 0 is left open as it always was: it is the main thread when the
    // game adopts it, and that handle is not ours to close.
    for (int i = m_Count - 1; i >= 1; i--)
        CloseHandle(m_Threads[i].m_Handle);
}

// Returns the new thread's id, or 0 on failure. As the thread starts suspended, SetPriority can be
// called before its routine runs.
DWORD CThreadManager::Create(LPTHREAD_START_ROUTINE routine, void *parameter)
{
    if (m_Count >= MAX_THREADS) {
        Trace(-1, TRACE_PLATFORM, "CThreadManager: no room for a ninth thread\n");
        return 0;
    }
    DWORD id = 0;
    HANDLE handle = CreateThread(nullptr, 0, routine, parameter, CREATE_SUSPENDED, &id);
    if (handle == nullptr)
        return 0;
    ThreadRecord &record = m_Threads[m_Count++];
    record.m_Id = id;
    record.m_Handle = handle;
    record.m_Priority = 0;
    record.m_Active = 0;
    return id;
}

// Returns the number of records, not an id.
int CThreadManager::Add(HANDLE handle, DWORD id)
{
    if (m_Count >= MAX_THREADS) {
        Trace(-1, TRACE_PLATFORM, "CThreadManager: no room for a ninth thread\n");
        return m_Count;
    }
    ThreadRecord &record = m_Threads[m_Count++];
    record.m_Id = id;
    record.m_Handle = handle;
    record.m_Priority = 0;
    record.m_Active = 1;
    return m_Count;
}

CThreadManager::ThreadRecord *CThreadManager::Find(DWORD id)
{
    for (int i = 0; i < m_Count; i++) {
        if (m_Threads[i].m_Id == id)
            return &m_Threads[i];
    }
    return nullptr;
}

// An unknown id gives -1 here but 0 from SetPriority, so callers cannot test both alike.
DWORD CThreadManager::Resume(DWORD id)
{
    ThreadRecord *record = Find(id);
    if (record == nullptr)
        return static_cast<DWORD>(-1);
    record->m_Active = 1;
    ResumeThread(record->m_Handle);
    return id;
}

DWORD CThreadManager::SetPriority(DWORD id, int priority)
{
    ThreadRecord *record = Find(id);
    if (record == nullptr)
        return 0;
    SetThreadPriority(record->m_Handle, priority);
    record->m_Priority = priority;
    return id;
}

// The thread ends at once with exit code 1 and no cleanup of its own, so a lock it holds stays
// held. Its record and handle stay in the table, which keeps the other indexes unchanged.
void CThreadManager::Terminate(int index)
{
    if (index < 0 || index >= m_Count) {
        TRACE_ASSERT(index >= 0 && index < m_Count);
        return;
    }
    TerminateThread(m_Threads[index].m_Handle, 1);
}

void CThreadManager::Exit(DWORD code) { ExitThread(code); }

DWORD CThreadManager::CurrentId() { return GetCurrentThreadId(); }

// This is a pseudo handle that means whichever thread uses it, so it cannot name this thread to
// another one.
HANDLE CThreadManager::CurrentThread() { return GetCurrentThread(); }
