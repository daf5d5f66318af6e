// CMenuSpline: a named spline path of the frontend, read from
// "FRONTEND\SPLINES\<name>" when it is made. A file that cannot be read
// leaves the node without a spline (and a trace line); objects attached to
// it then have no path to follow.
#pragma once

#include "MenuNode.h"

struct RpSpline;

constexpr int MENU_SPLINE_PATH_SIZE = 256;

class CMenuSpline : public CMenuNode {
public:
    explicit CMenuSpline(const char *name);
    ~CMenuSpline() override;

    RpSpline *GetSpline() const { return m_Spline; }

private:
    RpSpline *m_Spline;  // owned; null when reading failed
};
