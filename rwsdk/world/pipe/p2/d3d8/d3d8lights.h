// The world's lights as Direct3D 8 device lights, object by object.
//
// Every light carries a device light index (given the first time it is
// enabled, from a pool that recycles the indices of destroyed lights, the last
// freed first) and three attenuation coefficients. Before an object is drawn
// its lighting callback gathers lights: global ones add to the ambient sum
// (AmbientColorSum, which the device's material setup reads), directional and
// local ones are programmed into their device slots; then _rwD3D8LightsEnable
// switches on exactly those slots, switching off only the previous object's
// slots that this one does not use. Lights beyond the device's limit are left
// out after a message.
#pragma once

#include "rwcore.h"
#include "rpworld.h"

// A light's attenuation: constant, per radius, per radius squared.
struct RpD3D8AttenuationParams
{
    RwReal constant;  // 1.0 by default
    RwReal linear;    // 0.0 by default
    RwReal quadratic; // 5.0 by default
};

// --- The light extension (registered between init and open) ---
// FALSE when the registration fails.
RwBool _rpD3D8LightPluginAttach(void);
void RpD3D8LightSetAttenuationParams(RpLight *light, const RpD3D8AttenuationParams *params);
void RpD3D8LightGetAttenuationParams(const RpLight *light, RpD3D8AttenuationParams *params);

// --- The module (open while the world's platform pipelines exist) ---
// Starts afresh and reads the device's light limit; TRUE.
RwBool _rwD3D8LightsOpen(void);
// Frees the index pool and the lists.
void _rwD3D8LightsClose(void);

// --- Gathering the lights of one object ---
// Ambient sum from the current world's global lights whose flags share a bit with the mask;
// their directional ones programmed. Sets the device's ambient state; TRUE when any light passed.
RwBool _rwD3D8LightsGlobalEnable(RwUInt32 flags);
// Programs a directional light; FALSE when the device refuses it or it cannot be listed.
RwBool _rwD3D8LightDirectionalEnable(RpLight *light);
// Programs a point or spot light; FALSE (nothing programmed) for radius 0 or another type, or when
// the device refuses it.
RwBool _rwD3D8LightLocalEnable(RpLight *light);
// With enable: switches on the gathered lights (objectType 1 an atomic, else a world sector, for
// the message when there are too many) and lighting; without, only switches lighting off.
void _rwD3D8LightsEnable(RwBool enable, RwUInt32 objectType);
