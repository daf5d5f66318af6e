// The game's tests take their temporary folders from the shared test support.
#pragma once

#include "../../support/TempFolder.h"
