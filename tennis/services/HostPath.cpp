// Game paths to host paths: "\" becomes "/", nothing else changes (letter case
// is kept, so data on the host must be named as the game spells it).
#include "HostPath.h"

#include <climits>
#include <cstring>

char *MakeHostPath(const char *path, char *out, size_t size)
{
    if (out == nullptr || size == 0)
        return nullptr;
    out[0] = '\0';
    if (path == nullptr)
        return nullptr;
    size_t length = strlen(path);
    if (length >= size)
        return nullptr;
    for (size_t i = 0; i < length; i++)
        out[i] = path[i] == '\\' ? '/' : path[i];
    out[length] = '\0';
    return out;
}

FILE *HostFileOpen(const char *path, const char *mode)
{
    char host[PATH_MAX];
    if (MakeHostPath(path, host, sizeof(host)) == nullptr)
        return nullptr;
    return fopen(host, mode);
}
