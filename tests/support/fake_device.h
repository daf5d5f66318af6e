// A scriptable stand-in for the rendering device, linked into engine tests in
// place of the Direct3D 8 driver: it defines _rwDeviceGetHandle and
// _rwDeviceRegisterPlugin. Requests 0-19 answer as the test scripts them
// (by default TRUE with small plausible outputs); the 29 standard-function
// slots and the record's render-state and Im2D functions record what they
// are given (Im2D draws with copies of their vertices and indices, render
// states with their values) and draw nothing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

// One request the core sent through the device's system function.
struct DeviceRequest
{
    RwInt32 code;
    void *out;
    void *inOut;
    RwInt32 in;
};

// One indexed or plain Im2D draw, with copies of what it was given.
struct Im2DDraw
{
    RwPrimitiveType primType;
    std::vector<RwIm2DVertex> vertices;
    std::vector<RwImVertexIndex> indices;  // empty for a plain draw
};

// One call of a standard-function slot.
struct StandardCall
{
    RwInt32 slot;
    void *first;
    void *second;
    RwInt32 value;
};

class FakeDevice
{
  public:
    using Answer = std::function<RwBool(void *out, void *inOut, RwInt32 in)>;

    // The one device the test program links.
    static FakeDevice &Get();

    // Default script, empty records, device present.
    void Reset();
    // Request code answers result; integer-out requests also store outValue.
    void Script(RwInt32 code, RwBool result, RwInt32 outValue = 0);
    // Request code answers through fn.
    void Script(RwInt32 code, Answer fn);
    // Every request (0-19 and beyond) answers FALSE without writing anything.
    void RefuseAll();

    // Request codes received, in order.
    std::vector<RwInt32> RequestCodes() const;
    // Standard slots called, in order.
    std::vector<RwInt32> StandardSlots() const;

    std::vector<DeviceRequest> requests;       // every request received
    std::vector<StandardCall> standardCalls;   // every standard-slot call
    std::vector<std::string> recordCalls;      // render-state and Im2D calls by name
    std::vector<Im2DDraw> im2DDraws;           // every Im2D primitive draw, indexed or not
    std::vector<std::pair<RwRenderState, void *>> renderStateSets;  // every set, in order
    std::map<RwRenderState, void *> renderStates;  // last value set per state; a get of a set state answers it
    RwDeviceRecord record{};                   // what the register request copies
    bool present = true;                       // false: _rwDeviceGetHandle gives null
    RwBool registerPluginResult = TRUE;        // result of _rwDeviceRegisterPlugin
    RwInt32 registerPluginCalls = 0;
    RwBool standardResult = TRUE;              // what every standard slot returns

    // Used by the device's system function.
    RwBool Handle(RwInt32 code, void *out, void *inOut, RwInt32 in);

  private:
    Answer m_Answers[rwDEVICESYSTEMNUMREQUESTS];
    bool m_RefuseAll = false;
};

// The table of 29 recording standard functions the standards request copies.
const RwStandardFunc *FakeDeviceStandardFunctions();

} // namespace ostelin::test
