// Game paths to host paths: "\" becomes "/", and letter case is settled the
// way the game's own platform settled it, ignoring it: a path that exists as
// written is kept, otherwise each component that exists in another case takes
// the host's spelling ("AVPC\filelistpc.txt" finds "avpc/filelistpc.txt").
// Components that do not exist (a file about to be written) keep the game's
// spelling, so the host path always has the game path's length.
#include "HostPath.h"

#include <climits>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool Exists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

// Replaces out[start, start + length) with the name of an entry of the
// directory out[0, start) that equals it ignoring case; false when none does.
bool MatchComponent(char *out, size_t start, size_t length)
{
    char saved = out[start];
    out[start] = '\0';
    DIR *directory = opendir(start == 0 ? "." : out);
    out[start] = saved;
    if (directory == nullptr)
        return false;
    bool found = false;
    while (struct dirent *entry = readdir(directory)) {
        if (strlen(entry->d_name) == length && strncasecmp(entry->d_name, out + start, length) == 0) {
            memcpy(out + start, entry->d_name, length);
            found = true;
            break;
        }
    }
    closedir(directory);
    return found;
}

// Settles the case of each component of out, from the first, while they exist.
void ResolveCase(char *out)
{
    size_t length = strlen(out);
    size_t start = out[0] == '/' ? 1 : 0;
    while (start < length) {
        size_t end = start;
        while (end < length && out[end] != '/')
            end++;
        if (end > start) {
            char saved = out[end];
            out[end] = '\0';
            bool exists = Exists(out);
            out[end] = saved;
            if (!exists && !MatchComponent(out, start, end - start))
                return;
        }
        start = end + 1;
    }
}

} // namespace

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
    if (length > 0 && !Exists(out))
        ResolveCase(out);
    return out;
}

FILE *HostFileOpen(const char *path, const char *mode)
{
    char host[PATH_MAX];
    if (MakeHostPath(path, host, sizeof(host)) == nullptr)
        return nullptr;
    return fopen(host, mode);
}
