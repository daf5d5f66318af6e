// Menu splines: read through the engine's file functions (and so the archive).
#include "MenuSpline.h"

#include "rpspline.h"
#include "trace.h"

#include <cstdio>

// Builds the file path from the name, reads the spline and keeps it until the destructor. The node
// gets its name even when the read fails.
CMenuSpline::CMenuSpline(const char *name) : CMenuNode(MENU_KIND_SPLINE), m_Spline(nullptr)
{
    const char *shown = name != nullptr ? name : "";
    SetName(shown);
    char path[MENU_SPLINE_PATH_SIZE];
    // The prefix takes 17 characters, so a name of up to 238 fits; a longer one is not opened in
    // cut form.
    if (snprintf(path, sizeof path, "FRONTEND\\SPLINES\\%s", shown) < (int)sizeof path)
        m_Spline = RpSplineRead(path);
    if (m_Spline == nullptr)
        DebugPrint("FAILED TO LOAD SPLINE %s\n", shown);
    Trace(0, TRACE_MENUS, "Spline %s\n", shown);
}

CMenuSpline::~CMenuSpline()
{
    if (m_Spline != nullptr)
        RpSplineDestroy(m_Spline);
}
