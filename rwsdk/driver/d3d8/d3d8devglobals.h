/* Device facts that the raster, render-state and conversion code reads from
 * the device system: the Direct3D object and device, the adapter in use, its
 * capabilities and display mode, the present parameters, the depth buffer's
 * depth, the main window and the surfaces of the device's own back buffer and
 * depth buffer (held without a reference). The device system declares them;
 * this header gathers what these parts use of it. */
#pragma once

#include "d3d8calls.h"
#include "d3d8device.h"
#include "d3d8standards.h"
