// The game's arenas: the sixteen courts the menus can ask for, each the demo
// arena under its own name, in singles and doubles folders, with its own
// COURT.INF and a court surface of its group's colour. The four courts of a
// surface group share the surface: group 0 grass, 1 clay, 2 hard, 3 carpet.
#pragma once

#include <string>
#include <vector>

#include "DemoMesh.h"

struct CDemoCourt {
    std::string m_Name;     // as the court-name table has it
    const char *m_Surface;  // the COURTSURFACE word
};

// The sixteen courts in court-index order.
const std::vector<CDemoCourt> &DemoCourts();
// The court's COURT.INF, for its singles or doubles folder.
std::string DemoCourtInf(const CDemoCourt &court);
// The demo court's surface picture in the colour of a surface word.
CDemoImage DemoCourtSurface(const CDemoImage &demo, const char *surface);
