// The engine started for fuzz targets and benchmarks: on the fake device with
// the default memory functions and a debug handler that drops every message,
// since they probe or time the readers rather than their reports. It needs no
// GoogleTest, so programs that link only the fake device can use it.
#pragma once

#include "fake_device.h"
#include "rwcore.h"

namespace ostelin::test
{

inline void DropMessage(RwDebugType, const RwChar *) {}

// RwEngineInit, the silent handler, then beforeOpen (plug-in registration; false stops the
// start-up), RwEngineOpen and RwEngineStart. False when any step fails.
inline bool StartQuietEngine(bool (*beforeOpen)() = nullptr)
{
    static int openParams = 0;  // the fake device reads nothing from them
    FakeDevice::Get().Reset();
    if (!RwEngineInit(nullptr, 0, 0))
        return false;
    RwDebugSetHandler(DropMessage);
    if (beforeOpen && !beforeOpen())
        return false;
    return RwEngineOpen(&openParams) && RwEngineStart();
}

// Takes the last recorded error, so one run's failure is not seen by the next.
inline void ClearEngineError()
{
    RwError error;
    RwErrorGet(&error);
}

} // namespace ostelin::test
