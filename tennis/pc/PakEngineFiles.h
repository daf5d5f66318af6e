// The engine's file functions on the main archive.
//
// Once installed, every file the engine opens by name (models, worlds,
// textures, animations) is read from gc_DataPak, the patch archive first. The
// archive handle serves as the engine's file pointer. Archives are read-only:
// a write is refused with a trace line. The platform installs these right
// after RwEngineInit and restores the engine's own functions around writing a
// screenshot to disk.
//
// The engine reads its streams a few bytes at a time, and every archive read
// is a positioned read of the archive file; so each open handle reads ahead
// through a buffer of its own. Seeks within what the buffer holds move in it;
// others put the archive at the engine's position first and pass through, so
// errors and traces are the archive's own. A handle opened here is read only
// through these functions while it is open.
#pragma once

#include <cstddef>

// Bytes each open handle reads ahead; reads of this size or more go straight
// to the archive once the buffer's bytes are used.
constexpr size_t PAK_ENGINE_READ_BUFFER_SIZE = 32768;

// Saves the engine's file-function table and replaces its entries; false when
// the engine has no table (before RwEngineInit).
bool PakInstallEngineFileFunctions();
// Copies the saved table back; false when the engine has no table or nothing
// was saved.
bool PakRestoreEngineFileFunctions();
