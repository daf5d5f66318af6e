/* Device reset and stop of the Direct3D 8 driver (private part): the one
 * procedure that releases everything in Direct3D's default pool, resets the
 * device and rebuilds what it released, and the checks that call it (a lost
 * device at scene start, a resized main window). */
#pragma once

#include "rwcore.h"
#include "d3d8.h"

/* Request 3: closes the driver's parts and releases the device; TRUE. */
RwBool D3D8DeviceSystemStop(void *pOut, void *pInOut, RwInt32 nIn);
/* Releases every default-pool object and forgets the caches; TRUE. */
RwBool D3D8DeviceReleaseVideoMemory(void);
/* Rebuilds them after a reset; FALSE at the first step that fails. */
RwBool D3D8DeviceRestoreVideoMemory(void);
/* Rebuilds them after a successful Reset; a failed restore releases them again, so that a
 * half-restored device never stays. TRUE when the device is usable. */
RwBool D3D8DeviceRestoreOrRelease(void);
/* TRUE while default-pool objects are released and not yet restored. */
RwBool D3D8DeviceVideoMemoryReleased(void);
/* Successful restores since the process started: a change means the device was reset and
 * draws into its own back buffer with a whole-buffer viewport again. */
RwUInt32 D3D8DeviceRestoreCount(void);
/* Release, Reset(Present), restore. A failed restore is followed by another release, so a
 * half-restored device never stays. TRUE when the device is usable again. */
RwBool D3D8DeviceReset(void);
/* Scene start found a device that can be reset: "DEVICE LOST", release, reset (again with the
 * desktop's new format when a windowed reset is refused), restore. The result to go on with. */
HRESULT D3D8DeviceRecoverLost(void);
/* Before drawing into the main window: FALSE when it is minimised or has no area; a changed
 * client size resets the device to it (or back to the old size). caller names the reports. */
RwBool D3D8DeviceCheckMainWindow(const RwChar *caller);
/* Takes the device's back buffer and depth surface, held without a reference. */
void _rwD3D8FetchDeviceSurfaces(void);
