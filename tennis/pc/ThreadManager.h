// CThreadManager: the records of the threads the game makes or adopts (at
// most eight), by id. One instance, gc_ThreadManager, lives for the run.
#pragma once

#include "win32.h"

class CThreadManager {
public:
    static constexpr int MAX_THREADS = 8;

    struct ThreadRecord {
        DWORD m_Id;
        HANDLE m_Handle;
        int m_Priority;
        int m_Active;
    };

    CThreadManager();
    // Closes the handles of records count - 1 down to 1; record 0 keeps its handle.
    virtual ~CThreadManager();
    CThreadManager(const CThreadManager &) = delete;
    CThreadManager &operator=(const CThreadManager &) = delete;

    // A suspended thread running routine(parameter); its id, or 0 when it
    // could not be made or every record is taken.
    DWORD Create(LPTHREAD_START_ROUTINE routine, void *parameter);
    // Records an existing thread as active with priority 0: the new count,
    // or the unchanged count when every record is taken.
    int Add(HANDLE handle, DWORD id);
    // Marks the thread active and resumes it: the id, or -1 when no record has it.
    DWORD Resume(DWORD id);
    // Sets and records the priority: the id, or 0 when no record has it.
    DWORD SetPriority(DWORD id, int priority);
    // Terminates the thread of that record with exit code 1.
    void Terminate(int index);
    // Ends the calling thread.
    [[noreturn]] static void Exit(DWORD code);
    static DWORD CurrentId();
    static HANDLE CurrentThread();

    int Count() const { return m_Count; }
    const ThreadRecord &Record(int index) const { return m_Threads[index]; }

private:
    ThreadRecord *Find(DWORD id);

    ThreadRecord m_Threads[MAX_THREADS];
    int m_Count;
};

extern CThreadManager gc_ThreadManager;
