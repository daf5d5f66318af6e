// pakpack: packs a folder into a PAK archive for the game.
//   pakpack <folder> <archive>
// Every file below the folder goes in under its relative path, upper-cased.
#include "PakWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: pakpack <folder> <archive>\n");
        return 2;
    }
    std::string error;
    if (!PakPackFolder(argv[1], argv[2], &error)) {
        fprintf(stderr, "pakpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
