// Whether an arena came whole from the archive: its world, its lights and one
// model for every DFF and CLONEDFF line of its COURT.INF. The load benchmarks
// check their arena with it, and the demo arenas' test checks every court
// with it, so a change to the built arenas cannot leave a benchmark failing
// unseen.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Court.h"
#include "PakFile.h"

// The number of model lines (DFF, CLONEDFF) in the arena's COURT.INF in the
// main archive; -1 when the file cannot be read.
inline int CountArenaModelLines(const char *name, bool singles)
{
    const std::string path = std::string("ARENAS\\") + name + (singles ? "" : ".DBL") + "\\COURT.INF";
    const int handle = gc_DataPak.OpenFile(path.c_str());
    if (handle < 0)
        return -1;
    std::vector<char> text(static_cast<size_t>(gc_DataPak.GetFileLength(handle)));
    const int read = gc_DataPak.ReadFile(text.data(), text.size(), handle);
    gc_DataPak.CloseFile(handle);
    if (read != static_cast<int>(text.size()))
        return -1;
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string line, word;
    int count = 0;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        if (words >> word && (word == "DFF" || word == "CLONEDFF"))
            count++;
    }
    return count;
}

// True when the court loaded the arena with its world, the given number of
// lights and every model its COURT.INF names.
inline bool ArenaCameWhole(CCourt &court, const char *name, bool singles, int lights)
{
    const int models = CountArenaModelLines(name, singles);
    return models > 0 && court.GetWorld() && court.GetDffCount() == models && court.GetNumLights() == lights;
}
