// Paths the game hands to the real file system (archives, log files, "Saves",
// movies) are written the game's way, with "\" between components and in any
// letter case. This is the one place where they become host paths: every "\"
// turns into "/", and a path that does not exist as written takes the host's
// spelling of each component that exists in another case.
#pragma once

#include <cstddef>
#include <cstdio>

// Copies path into out (size bytes) with "\" turned into "/" and letter case
// resolved against the host. Returns out, or null when the path does not fit
// (out then holds an empty string).
char *MakeHostPath(const char *path, char *out, size_t size);

// fopen of the host form of path; null when it cannot be opened or is too long.
FILE *HostFileOpen(const char *path, const char *mode);
