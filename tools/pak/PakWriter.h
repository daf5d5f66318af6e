// Building PAK archives for the game's reader (CPakFile).
//
// Names are upper-cased and hold at most 31 characters per component; "\" and
// "/" both separate components. The writer lays out the header, the directory
// table (entry 0 the root, then every directory in depth-first order, children
// and files in name order), the file table (each directory's files together)
// and the data area, in that order; the header words the reader ignores and
// each file's further word are written as 0. Files whose contents are equal
// byte for byte share one range of the data area. Every offset and length must fit
// a signed 32-bit word.
#pragma once

#include <string>
#include <vector>

// One file to pack: its name in the archive, and either a host file to copy or
// the bytes themselves (used when hostPath is empty).
struct PakSource {
    std::string name;
    std::string hostPath;
    std::vector<unsigned char> data;
};

// Writes the archive. False with a message in *error (when given) for an
// empty or over-long name component, two files of one name, a file that
// cannot be read, an archive beyond 2 GB or a failed write; no archive is
// left behind then.
bool PakWriteArchive(const std::string &archivePath, const std::vector<PakSource> &files, std::string *error);

// Packs every regular file below folder, named by its path relative to folder.
bool PakPackFolder(const std::string &folder, const std::string &archivePath, std::string *error);
