/* The device's reports to the debug handler: the system and processor texts
 * when the device opens, and the chosen device and its capabilities when it
 * starts. Each line goes straight to the installed handler as a MESSAGE,
 * without the file and function prefix of ordinary reports, so the log shows
 * them as a plain block. Nothing is written when no handler is installed. */
#include "d3d8device.h"

#include "cpuext.h"
#include "d3d8calls.h"

namespace
{

// Holds the longest line of the device report: the adapter's description takes at most 512
// characters, which leaves ample room for the label in front of it.
constexpr size_t kDeviceReportSize = 1024;

const RwChar kDashes[] = "------------------------------------------------------------------------------";
// sizeof counts the terminating null as well, so 78 dashes give 79.
static_assert(sizeof(kDashes) == 79, "the report's rule is 78 dashes");

const RwChar *Availability(RwBool available) { return available ? "Available" : "Not available"; }

/* Formats one line into buffer and hands it to the handler. */
void Line(RwDebugHandler handler, RwChar *buffer, size_t size, const RwChar *format, ...)
{
    // One buffer serves line after line: each call overwrites the text of the one before, so a
    // handler that wants to keep a line must copy it. A text longer than size is cut by the
    // bounded print.
    va_list args;
    va_start(args, format);
    rwvsnprintf(buffer, size, format, args);
    va_end(args);
    handler(rwDEBUGMESSAGE, buffer);
}

void ReportCapabilities(RwDebugHandler handler, RwChar *buffer, size_t size, const D3DCAPS8 &c)
{
// The # operator turns the field's name into the label, so CAPU(MaxStreams) prints "   MaxStreams:
// " and the value. CAPX is for bit masks and versions, CAPU for counts and sizes, CAPF for floats;
// the casts make each variadic argument match its format.
#define CAPX(field) Line(handler, buffer, size, "   " #field ": %X", static_cast<RwUInt32>(c.field))
#define CAPU(field) Line(handler, buffer, size, "   " #field ": %u", static_cast<RwUInt32>(c.field))
#define CAPF(field) Line(handler, buffer, size, "   " #field ": %f", static_cast<double>(c.field))
    CAPX(Caps);
    CAPX(Caps2);
    CAPX(Caps3);
    CAPX(PresentationIntervals);
    CAPX(CursorCaps);
    CAPX(DevCaps);
    CAPX(PrimitiveMiscCaps);
    CAPX(RasterCaps);
    CAPX(ZCmpCaps);
    CAPX(SrcBlendCaps);
    CAPX(DestBlendCaps);
    CAPX(AlphaCmpCaps);
    CAPX(ShadeCaps);
    CAPX(TextureCaps);
    CAPX(TextureFilterCaps);
    CAPX(CubeTextureFilterCaps);
    CAPX(VolumeTextureFilterCaps);
    CAPX(TextureAddressCaps);
    CAPX(VolumeTextureAddressCaps);
    CAPU(MaxTextureWidth);
    CAPU(MaxTextureHeight);
    CAPU(MaxVolumeExtent);
    CAPU(MaxTextureRepeat);
    CAPU(MaxTextureAspectRatio);
    CAPU(MaxAnisotropy);
    CAPF(MaxVertexW);
    CAPF(GuardBandLeft);
    CAPF(GuardBandTop);
    CAPF(GuardBandRight);
    CAPF(GuardBandBottom);
    CAPF(ExtentsAdjust);
    CAPX(StencilCaps);
    CAPX(FVFCaps);
    CAPX(TextureOpCaps);
    CAPU(MaxTextureBlendStages);
    CAPU(MaxSimultaneousTextures);
    CAPX(VertexProcessingCaps);
    CAPU(MaxActiveLights);
    CAPU(MaxUserClipPlanes);
    CAPU(MaxVertexBlendMatrices);
    CAPU(MaxVertexBlendMatrixIndex);
    CAPF(MaxPointSize);
    CAPU(MaxPrimitiveCount);
    CAPU(MaxVertexIndex);
    CAPU(MaxStreams);
    CAPU(MaxStreamStride);
    // Shader versions carry major and minor in their two low bytes, hence hexadecimal: vertex
    // shader 1.1 reads FFFE0101.
    CAPX(VertexShaderVersion);
    CAPU(MaxVertexShaderConst);
    CAPX(PixelShaderVersion);
    CAPF(MaxPixelShaderValue);
#undef CAPX
#undef CAPU
#undef CAPF
}

} // namespace

// Sends the system block, then the processor block. It touches no Direct3D object, so it can run
// before a device exists.
void D3D8ReportSystem(void)
{
    const RwDebugHandler handler = RWSRCGLOBAL(debugFunction);
    if (!handler)
        return;

    // Both queries below write into this array in turn, so it takes the larger of their two
    // lengths.
    RwChar text[rwWINDOWSVERSIONLENGTH > rwCPUNAMELENGTH ? rwWINDOWSVERSIONLENGTH : rwCPUNAMELENGTH];
    RwChar buffer[256];

    _rwCPUGetWindowsVersion(text);
    Line(handler, buffer, sizeof(buffer), "\nOS Info: %s", text);
    handler(rwDEBUGMESSAGE, kDashes);

    MEMORYSTATUS memory{};
    // The structure's size is set before the call, as the Windows interface asks.
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatus(&memory);
    // Whole megabytes rounded up to an even number, as the system may report slightly less than is
    // fitted: 511 gives 512, while 512 becomes 513 and drops back to 512.
    const RwInt32 megabytes = static_cast<RwInt32>(((memory.dwTotalPhys >> 20) + 1) & ~static_cast<SIZE_T>(1));
    Line(handler, buffer, sizeof(buffer), "   RAM:    %d MB", megabytes);

    _rwCPUGetCPUName(text);
    Line(handler, buffer, sizeof(buffer), "\nCPU Info: %s", text);
    handler(rwDEBUGMESSAGE, kDashes);
    Line(handler, buffer, sizeof(buffer), "   MMX:    %s", Availability(CpuFlags.MMX));
    Line(handler, buffer, sizeof(buffer), "   SSE:    %s", Availability(CpuFlags.SSE));
    Line(handler, buffer, sizeof(buffer), "   SSE2:   %s", Availability(CpuFlags.SSE2));
    Line(handler, buffer, sizeof(buffer), "   3DNow!: %s\n", Availability(CpuFlags._3DNow));
}

// Reads the adapter index, the capabilities, the display mode and the present parameters, so it
// must run after these are chosen.
void D3D8ReportDevice(void)
{
    const RwDebugHandler handler = RWSRCGLOBAL(debugFunction);
    if (!handler)
        return;
    // Without memory for the buffer the report is left out and the device start is not affected,
    // since nothing is returned.
    RwChar *buffer = static_cast<RwChar *>(RwMalloc(kDeviceReportSize));
    if (!buffer)
        return;

    // Zeroed first, so a failed query prints an empty name and driver version 0.0.0.0.
    D3DADAPTER_IDENTIFIER8 identifier{};
    // The flag skips the lookup of the driver's certification level, which can take a second or
    // more.
    DXCHECK(IDirect3D8_GetAdapterIdentifier(_RwDirect3DObject, _RwD3DAdapterIndex, D3DENUM_NO_WHQL_LEVEL, &identifier));
    identifier.Description[MAX_DEVICE_IDENTIFIER_STRING - 1] = '\0';

    const D3DCAPS8 &caps = _RwD3D8DeviceCaps;
    const D3DDISPLAYMODE &mode = _RwD3D8AdapterInformation.mode;
    // HighPart is signed; the cast keeps the shift below from spreading a sign bit.
    const RwUInt32 high = static_cast<RwUInt32>(identifier.DriverVersion.u.HighPart);
    const RwUInt32 low = identifier.DriverVersion.u.LowPart;

    Line(handler, buffer, kDeviceReportSize, "\nDevice Selected Info: %s", identifier.Description);
    handler(rwDEBUGMESSAGE, kDashes);
    Line(handler, buffer, kDeviceReportSize, "   Windowed: %u", static_cast<RwUInt32>(Present.Windowed));
    // The refresh rate comes from the present parameters, where Direct3D wants 0 for a windowed
    // device, so a window shows 0Hz.
    Line(handler, buffer, kDeviceReportSize, "   Resolution: %ux%ux%u %uHz", mode.Width, mode.Height,
         D3D8FindDepth(mode.Format), Present.FullScreen_RefreshRateInHz);
    Line(handler, buffer, kDeviceReportSize, "   ZBuffer format: %u (%u bits)",
         static_cast<RwUInt32>(Present.AutoDepthStencilFormat), ZBufferDepth);
    // Tells what the device is capable of, not which kind of vertex processing it was created
    // with.
    Line(handler, buffer, kDeviceReportSize, "   Hardware T&L: %u",
         (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? 1u : 0u);
    Line(handler, buffer, kDeviceReportSize, "   Pure Device: %u", (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) ? 1u : 0u);
    Line(handler, buffer, kDeviceReportSize, "   DeviceType: %u", static_cast<RwUInt32>(caps.DeviceType));
    Line(handler, buffer, kDeviceReportSize, "   AdapterOrdinal: %u", caps.AdapterOrdinal);
    // Four 16-bit parts, highest first: high 0x0006000E and low 0x000A1234 print as 6.14.10.4660.
    Line(handler, buffer, kDeviceReportSize, "   Driver version: %u.%u.%u.%u", high >> 16, high & 0xFFFF, low >> 16,
         low & 0xFFFF);
    ReportCapabilities(handler, buffer, kDeviceReportSize, caps);
    handler(rwDEBUGMESSAGE, "\n");

    RwFree(buffer);
}
