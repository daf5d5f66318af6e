// The Vellum engine core: include this one header in engine code.
//
// How engine modules are written. Every public function starts with
// RWAPIFUNCTION() (internal ones called across modules with RWFUNCTION()): it
// keeps the call-nesting depth and, with tracing on, traces "Enter"/"Exit" of
// the outermost call. Argument and state checks are RWASSERT(cond): the
// condition's text is reported through the debug handler and execution carries
// on; where carrying on would read or write out of bounds, follow null, loop
// forever or corrupt a structure, use RWASSERTRET(cond, failureValue), which
// reports and returns. Failures record and report an error with
// RWERROR(code, args...) (common E_RW_ codes or the core's; a plug-in uses
// RWPLUGINERROR with its own id and formatter); the arguments follow the
// message's format, "%d" taking an RwInt32, so cast sizes. Informational texts
// go through RWMESSAGE(format, args...). Memory comes only from RwMalloc,
// RwFree, RwRealloc and RwCalloc (the program's table), fixed-size records
// from free lists through RwFreeListAlloc/RwFreeListFree (never
// _rwFreeListAllocReal directly: the engine may run without free lists), and
// file and string routines from the tables (RwFopen..., rwstrcpy...). A module
// registers once, from RwEngineInit's table or a plug-in's attach, with
// RwEngineRegisterPlugin(sizeof(its data), id, open, close), keeps the offset
// and its open count in a static RwModuleInfo, and reaches its data with
// RWMODULEGLOBAL(type, info); the data is valid only between its open and
// close. Per-object-type extension uses an RwPluginRegistry (rwplugin.h).
// Device work goes through RWSRCGLOBAL(stdFunc)[slot] and
// _rwDeviceSystemRequest only.
#pragma once

#include "rwtypes.h"
#include "rwdebug.h"
#include "rwosintf.h"
#include "rwmemory.h"
#include "rwplugin.h"
#include "rwengine.h"
// Modules of later areas add their headers below.
#include "rwstream.h"
#include "rwresource.h"
#include "bavector.h"
#include "bamatrix.h"
#include "bacolor.h"
#include "babbox.h"
#include "baframe.h"
#include "baimage.h"
#include "baraster.h"
#include "batextur.h"
#include "bacamera.h"
#include "rxpipe.h"
#include "rwim3d.h"
