// Test controls of the Windows stand-in: records that tests put in place of
// the machine's own answers, so that the start-up report's processor and
// Windows-version texts can be checked for every machine the game names.
// Only tests call these; the game never does.
#pragma once

#include "win32.h"

// One CPUID answer: the four registers a leaf gives.
struct Win32TestCpuidLeaf {
    DWORD leaf;
    DWORD eax, ebx, ecx, edx;
};

// From now on Win32Cpuid answers from this table (a leaf not listed gives zeros) and
// Win32HasCpuid gives hasCpuid. count 0 with hasCpuid FALSE: a processor without CPUID.
void Win32TestSetCpuid(BOOL hasCpuid, const Win32TestCpuidLeaf *leaves, int count);

// From now on GetVersionExA answers with this record. When extendedAvailable is FALSE,
// a request for the extended record (156 bytes) fails as on systems that lack it.
void Win32TestSetVersion(const OSVERSIONINFOEXA *record, BOOL extendedAvailable);

// From now on GetVersionExA fails for every record size.
void Win32TestSetVersionUnavailable(void);

// Back to the machine's own processor and system answers.
void Win32TestRestore(void);
