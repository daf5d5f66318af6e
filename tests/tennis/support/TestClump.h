// The tests' stand-in for an engine clump: the court object only asks a clump
// for its frame, so a test clump is just a frame, handed out through the court
// object's clump query.
#pragma once

#include "CourtObject.h"

struct TestClump {
    RwFrame *frame;
};

inline RpClump *AsClump(TestClump *clump) { return reinterpret_cast<RpClump *>(clump); }
inline RwFrame *TestClumpFrame(RpClump *clump) { return reinterpret_cast<TestClump *>(clump)->frame; }
