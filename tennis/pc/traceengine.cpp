// The trace's side of the engine's debug reports: the handlers with the
// engine's signature, and their installation.
#include "traceengine.h"

#include "trace.h"

#include "rwcore.h"

static void StartupHandler(RwDebugType type, const RwChar *debugText)
{
    TraceStartupDebugHandler((int)type, debugText);
}

static void EngineHandler(RwDebugType type, const RwChar *debugText)
{
    TraceEngineDebugHandler((int)type, debugText);
}

RwDebugHandler TraceGetStartupRwDebugHandler()
{
    return StartupHandler;
}

void InstallRwDebugHandler()
{
    RwDebugSetHandler(EngineHandler);
}
