// The arena's view of the model cache in the game: every call goes to
// gc_Clumps. CCourt uses it unless a test installs its own.
#pragma once

#include "CourtModels.h"

ICourtModels *ClumpsCourtModels();
