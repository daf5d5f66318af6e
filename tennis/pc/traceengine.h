// The engine's debug reports into the trace. While the engine starts, the
// platform hands RwDebugSetHandler the start-up handler, which writes every
// report; once it runs, InstallRwDebugHandler puts in the game's handler,
// which keeps only asserts and errors (trace.h describes both).
#pragma once

#include "rwdebug.h"

// The platform's start-up handler.
RwDebugHandler TraceGetStartupRwDebugHandler();
// Installs the game's handler.
void InstallRwDebugHandler();
