// The machine the program runs on: its name, its processor as a system
// record, free disk space, the working directory and new directories. The
// shell's start-up report and its saves folder use them. Included by win32.h;
// callers include win32.h.
#pragma once

// 64-bit unsigned value with its two halves (disk byte counts).
typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    uint64_t QuadPart;
} ULARGE_INTEGER;

// Longest computer name GetComputerNameA gives, without its terminating zero.
#define MAX_COMPUTERNAME_LENGTH 15

// The host name cut to MAX_COMPUTERNAME_LENGTH characters. size holds the
// buffer's size on entry and the name's length on success; FALSE (size set to
// the size needed) when the buffer is too small.
BOOL GetComputerNameA(char *buffer, DWORD *size);

// The processor as the system describes it.
typedef struct _SYSTEM_INFO {
    WORD wProcessorArchitecture; // 9 for x86-64
    WORD wReserved;
    DWORD dwPageSize;
    void *lpMinimumApplicationAddress;
    void *lpMaximumApplicationAddress;
    uintptr_t dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;    // the CPUID family (extended family added for family 15)
    WORD wProcessorRevision; // model in the high byte, stepping in the low byte
} SYSTEM_INFO;

#define PROCESSOR_ARCHITECTURE_AMD64 9

// Fills the record; the processor fields come from Win32Cpuid, so tests that inject CPUID tables see them.
void GetSystemInfo(SYSTEM_INFO *info);

// A loaded library's handle by name (any case), without loading anything; null
// when the library is missing. Only "KERNEL32.DLL" is loaded from the start.
HMODULE GetModuleHandleA(const char *moduleName);

// GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA") gives a
// function of this type (cast through void (*)(void)): bytes free to the caller, bytes free and total bytes of
// the file system holding the directory (null: the working directory); each
// output may be null; FALSE when the file system cannot be asked.
typedef BOOL (*GetDiskFreeSpaceExAFunc)(const char *directory, ULARGE_INTEGER *freeToCaller, ULARGE_INTEGER *total,
                                        ULARGE_INTEGER *totalFree);

// The working directory: changes it (FALSE when the directory cannot be entered);
// gives it (its length; the size needed when the buffer is too small; 0 on failure).
BOOL SetCurrentDirectoryA(const char *path);
DWORD GetCurrentDirectoryA(DWORD bufferSize, char *buffer);
// Makes a directory (security is ignored); FALSE when it exists or cannot be made.
BOOL CreateDirectoryA(const char *path, void *security);
