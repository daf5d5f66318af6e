// The demo data's manifest: one table of every file the builder writes, by
// its name in the archive, its kind and what makes it. Later data adds rows
// here, never programs. Makers need the engine started with the world
// plug-in (meshes and images go through the engine's writers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DemoMesh.h"

enum class DemoKind {
    World,  // a world chunk (RpWorldStreamRead)
    Clump,  // a clump chunk (RpClumpStreamRead)
    Image,  // a picture on an image path (RwImageRead)
    Text,   // a script the game parses
    Data,   // other bytes (spline chunks, phrase tables)
};

struct CDemoEntry {
    std::string m_Name;  // in the archive, "\" between folders
    DemoKind m_Kind;
    // Writes the file at the host path; false with a message in *error.
    std::function<bool(const std::string &hostPath, std::string *error)> m_Make;
};

// Every row of the demo data.
const std::vector<CDemoEntry> &DemoManifest();

// "default.cfg": the settings record of the values the game starts with.
std::vector<uint8_t> DemoDefaultSettingsFile();

// Writes every row below folder (names' "\" become "/", folders made as
// needed). Stops at the first row that fails, or after which fault() gives a
// text (the engine's reported asserts and errors), with the row's name and
// the reason in *error.
bool DemoBuild(const std::string &folder, const std::function<std::string()> &fault, std::string *error);

// The arena's name and its two folders.
inline constexpr const char *kDemoArena = "DEMO";
inline constexpr const char *kDemoArenaFolder = "ARENAS\\DEMO";
inline constexpr const char *kDemoArenaDoublesFolder = "ARENAS\\DEMO.DBL";
// Sectors of the world: at most this many triangles, at least this deep.
// Every sector draws once per material it holds, and each draw costs the
// main thread far more than the triangles saved by leaving a small sector
// out of view (the match camera sees nearly the whole arena): the arena is
// one sector. (No camera of ours clips the world by sector boxes with
// CLIPBSP or CLIPBSPFS; one that did would need the sectors cut again.)
inline constexpr size_t kDemoSectorTriangles = 4096;
inline constexpr int kDemoSectorDepth = 0;

// A model of the manifest with the meshes of its atomics.
struct CDemoModel {
    std::string m_Name;          // archive name
    std::string m_ImageFolder;   // where the game reads its textures from
    std::vector<CDemoMesh> m_Atomics;
};
std::vector<CDemoModel> DemoModels();
