// The working directory and new directories, on POSIX calls.
#include "win32.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Each call maps a POSIX result to a Windows-style return, and a null path fails without reaching
// the system.
BOOL SetCurrentDirectoryA(const char *path) { return path && chdir(path) == 0 ? TRUE : FALSE; }

DWORD GetCurrentDirectoryA(DWORD bufferSize, char *buffer) {
    char here[4096];
    if (!getcwd(here, sizeof(here))) {
        return 0;
    }
    DWORD length = (DWORD)strlen(here);
    // The terminating zero needs room too: for "/tmp", size 4 returns 5 and copies nothing, size 5
    // copies and returns 4.
    if (!buffer || bufferSize <= length) {
        return length + 1;
    }
    memcpy(buffer, here, length + 1);
    return length;
}

BOOL CreateDirectoryA(const char *path, void *security) {
    (void)security;
    // The process umask still clears bits from 0777.
    return path && mkdir(path, 0777) == 0 ? TRUE : FALSE;
}
