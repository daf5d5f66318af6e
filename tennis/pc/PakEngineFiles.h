// The engine's file functions on the main archive.
//
// Once installed, every file the engine opens by name (models, worlds,
// textures, animations) is read from gc_DataPak, the patch archive first. The
// archive handle serves as the engine's file pointer. Archives are read-only:
// a write is refused with a trace line. The platform installs these right
// after RwEngineInit and restores the engine's own functions around writing a
// screenshot to disk.
#pragma once

// Saves the engine's file-function table and replaces its entries; false when
// the engine has no table (before RwEngineInit).
bool PakInstallEngineFileFunctions();
// Copies the saved table back; false when the engine has no table or nothing
// was saved.
bool PakRestoreEngineFileFunctions();
