// The demo data of the broadcast cameras: every arena's CAMERA.INF (singles
// and doubles forms) and the spline files it names. The text is written from
// one table of cameras, so tests can check the names the game looks up
// against the file the arenas get.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One camera of the demo file.
struct CDemoCamera {
    const char *m_Name;
    const char *m_Mode;  // MODE word: PLAYER, INTRO, REPLAY or POINTOVER
    const char *m_Body;  // the block's other lines
    bool m_Doubles;      // only in the doubles form
    bool m_Singles;      // in the singles form
};

// The table the files are written from.
const std::vector<CDemoCamera> &DemoCameraTable();

// The CAMERA.INF text (the same in every arena).
std::string DemoCameraInf(bool doubles);

// The spline files, by file name ("CAMPAN.SPL"), each a spline chunk.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoCameraSplines();

// Every file of the cameras' demo data for the given arena names: per arena
// "ARENAS\<name>\CAMERA.INF" (singles) and "ARENAS\<name>.DBL\CAMERA.INF"
// (doubles), each folder with the spline files beside its CAMERA.INF, whose
// spline directory is its own folder. The bytes are the same in every arena.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoCameraArenaFiles(const std::vector<std::string> &arenas);

// A spline chunk of an open spline through the points, written field by field.
std::vector<uint8_t> DemoSplineChunk(const std::string &name, const std::vector<float> &xyz);
