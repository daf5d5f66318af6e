/*
 * Creating and destroying the object each write one trace line.
 */
#include "HotKeys.h"

#include "trace.h"

CHotKeys::CHotKeys() { Trace(0, TRACE_ALL, "Creating CHotKeys...\n"); }

CHotKeys::~CHotKeys() { Trace(0, TRACE_ALL, "Destroying CHotKeys...\n"); }
