// Reference counting of every stand-in object, and the Direct3D object: the
// adapters, their modes, capabilities and accepted formats, and device
// creation.
//
// The adapters are the test configuration's (d3d8_testctl.h); without a test
// touching it, that is one adapter of the full profile.
#include "d3d8_device.h"
#include "win32.h"

#include <stdio.h>
#include <string.h>

namespace d3d8 {

// ---- Object ----

Object::Object(ObjectKind kind) : m_Kind(kind) { CountObject(+1); }

// Balances the +1 of the constructor, so the running count covers live objects of every kind,
// owned surfaces included.
Object::~Object() { CountObject(-1); }

// Clears the constructor's one caller reference without running OnExternalZero or MaybeFree. Call
// it before any reference is handed out, since those counted so far are forgotten. From then on
// the counts never free the object; its owner must delete it.
void Object::SetOwned() {
    m_Owned = true;
    m_External = 0;
}

// May raise the count from 0 again, as when a caller is given back an object that only a binding
// kept alive.
ULONG Object::ExternalAddRef() { return ++m_External; }

// Returns the caller's count alone, so 0 does not mean the object is gone. A bound texture with
// one caller reference goes from 1 external and 1 internal to 0 and 1, and lives until it is
// unbound.
ULONG Object::ExternalRelease() {
    if (m_External == 0) {
        // A release the caller does not own: refused rather than freeing what others hold.
        Win32Diagnostic("d3d8: Release of an object without references\n");
        return 0;
    }
    // Kept in a local because InternalRelease below may delete this object, after which no member
    // can be read.
    ULONG count = --m_External;
    if (count == 0) {
        // Held while the hook runs: what it lets go of may release this object's last other reference.
        ++m_Internal;
        OnExternalZero();
        // Drops the temporary hold and, through MaybeFree, does the actual freeing.
        InternalRelease();
    }
    return count;
}

void Object::InternalAddRef() { ++m_Internal; }

// May delete the object, so the caller must not touch it afterwards unless it holds another
// reference.
void Object::InternalRelease() {
    // Going below zero would wrap the unsigned count to its maximum, and the object would never be
    // freed.
    if (m_Internal == 0) {
        Win32Diagnostic("d3d8: internal release without a reference\n");
        return;
    }
    --m_Internal;
    MaybeFree();
}

// Reached through InternalRelease only. Since it deletes this, counted objects must come from new,
// and nothing may use a member after the call.
void Object::MaybeFree() {
    if (m_External == 0 && m_Internal == 0 && !m_Owned) {
        delete this;
    }
}

// ---- Resource ----

Resource::Resource(ObjectKind kind, Device *device, D3DPOOL pool, DWORD usage, bool holdsDevice)
    : Object(kind), m_Device(device), m_Pool(pool), m_Usage(usage), m_HoldsDevice(holdsDevice) {
    // Keeps the device alive as long as the resource, even after the caller has released the
    // device. The device's own objects must not do this, or each would keep the other alive for
    // good.
    if (m_HoldsDevice) {
        m_Device->InternalAddRef();
    }
    // Runs while only the base part exists: the derived class's fields are not set yet and virtual
    // calls do not reach it.
    m_Device->ResourceCreated(this);
}

// The derived part is already destroyed here, so the back end and the device can rely only on what
// Resource and Object hold, such as Kind() and backendData.
Resource::~Resource() {
    m_Device->GetBackend().ObjectDestroyed(*this);
    m_Device->ResourceDestroyed(this);
    if (m_HoldsDevice) {
        // Must stay last: it may free the device, which both calls above still use.
        m_Device->InternalRelease();
    }
}

// ---- Direct3D ----

namespace {

// A format without a record counts as not displayable.
bool IsDisplayFormat(D3DFORMAT format) {
    const FormatInfo *f = FindFormat(format);
    return f && f->display;
}

// The adapter format must be one the adapter can show: its desktop's or one of its modes'.
bool AdapterShowsFormat(const D3D8TestAdapter &a, D3DFORMAT format) {
    if (a.desktop.Format == format) {
        return true;
    }
    for (const D3DDISPLAYMODE &m : a.modes) {
        if (m.Format == format) {
            return true;
        }
    }
    return false;
}

} // namespace

Direct3D::Direct3D() : Object(ObjectKind::Direct3D) {}

UINT Direct3D::GetAdapterCount() { return (UINT)D3D8TestGetConfig().adapters.size(); }

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8 *identifier) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    if (!a || !identifier || (flags & ~D3DENUM_NO_WHQL_LEVEL)) {
        return D3DERR_INVALIDCALL;
    }
    // Clears the fields not filled in below, so they read as zero instead of whatever the caller
    // had there.
    memset(identifier, 0, sizeof(*identifier));
    // snprintf cuts a name too long for the field and still ends it with a zero.
    snprintf(identifier->Driver, sizeof(identifier->Driver), "%s", a->driver.c_str());
    snprintf(identifier->Description, sizeof(identifier->Description), "%s", a->description.c_str());
    identifier->DriverVersion = a->driverVersion;
    identifier->VendorId = a->vendorId;
    identifier->DeviceId = a->deviceId;
    // Adding the adapter number gives each adapter its own identifier.
    identifier->DeviceIdentifier.Data1 = 0x4F535445u + adapter;
    identifier->WHQLLevel = (flags & D3DENUM_NO_WHQL_LEVEL) ? 0 : 1;
    return D3D_OK;
}

// The result is a count with no room for an error, so an unknown adapter has 0 modes and a
// caller's loop over them ends at once.
UINT Direct3D::GetAdapterModeCount(UINT adapter) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    return a ? (UINT)a->modes.size() : 0;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE *displayMode) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    if (!a || !displayMode || mode >= a->modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = a->modes[mode];
    return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *displayMode) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    if (!a || !displayMode) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = a->desktop;
    return D3D_OK;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8 *caps) {
    if (!caps || !FindAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    // A device type the adapter lacks is reported as not available, apart from a bad argument; the
    // Check methods below answer D3DERR_INVALIDCALL for it instead.
    return AdapterCaps(adapter, type, caps) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Separates a question that makes no sense (D3DERR_INVALIDCALL) from a format the adapter turns
// down (D3DERR_NOTAVAILABLE). The caps are fetched only to learn whether the device type exists.
HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT format) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    D3DCAPS8 caps;
    if (!a || !AdapterCaps(adapter, type, &caps) || !IsDisplayFormat(adapterFormat) ||
        !AdapterShowsFormat(*a, adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    return AdapterAcceptsFormat(*a, resourceType, usage, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT targetFormat, D3DFORMAT depthFormat) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    D3DCAPS8 caps;
    if (!a || !AdapterCaps(adapter, type, &caps) || !IsDisplayFormat(adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    const FormatInfo *target = FindFormat(targetFormat);
    const FormatInfo *depth = FindFormat(depthFormat);
    // The pair must be one colour and one depth format; swapped arguments end here.
    if (!target || !depth || depth->depthBits == 0 || target->depthBits != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (!AdapterAcceptsFormat(*a, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, depthFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    // Compares whole texel sizes, not depth bits: on such an adapter a 32-bit target refuses a
    // 16-bit depth format, while a 32-bit one holding 24 bits of depth passes.
    if (a->depthMustMatchTargetBits) {
        UINT targetBits = target->bytesPerTexel * 8;
        UINT depthBits = FindFormat(depthFormat)->bytesPerTexel * 8;
        if (targetBits != depthBits) {
            return D3DERR_NOTAVAILABLE;
        }
    }
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                             D3DMULTISAMPLE_TYPE samples) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    D3DCAPS8 caps;
    // Sample types are 0 for none and 2 to 16; 1 is not a type.
    if (!a || !AdapterCaps(adapter, type, &caps) || !FindFormat(surfaceFormat) || (DWORD)samples > 16 ||
        (DWORD)samples == 1) {
        return D3DERR_INVALIDCALL;
    }
    // Answered before the adapter's list, which therefore need not contain 0.
    if (samples == D3DMULTISAMPLE_NONE) {
        return D3D_OK;
    }
    for (UINT n : a->multiSampleCounts) {
        if (n == (UINT)samples) {
            return D3D_OK;
        }
    }
    return D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                               D3DPRESENT_PARAMETERS *parameters, IDirect3DDevice8 **device) {
    // Past this test the result pointer is nulled, so every later failure leaves the caller with
    // null and not a stale device.
    if (!device || !parameters) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (!FindAdapter(adapter)) {
        return D3DERR_INVALIDCALL;
    }
    D3DCAPS8 caps;
    if (!AdapterCaps(adapter, type, &caps)) {
        return D3DERR_NOTAVAILABLE;
    }
    DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one processing flag must be set: none, or two together, equals no single flag and is
    // refused.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
        return D3DERR_INVALIDCALL;
    }
    // Mixed processing needs hardware transform as much as hardware processing does; software
    // alone works without it.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
        return D3DERR_INVALIDCALL;
    }
    // A pure device goes with hardware processing only, so mixed is refused even where the caps
    // offer pure devices.
    if ((behaviour & D3DCREATE_PUREDEVICE) &&
        (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING || !(caps.DevCaps & D3DDEVCAPS_PUREDEVICE))) {
        return D3DERR_INVALIDCALL;
    }
    // Asked for after the argument checks, so a call they refuse reports its own error whatever
    // failure a test has set up.
    HRESULT injected = TakeInjectedFailure(D3D8TEST_FAIL_CREATE_DEVICE);
    if (FAILED(injected)) {
        return injected;
    }
    Device *d = new Device(this, adapter, type, focusWindow, behaviour);
    // Setting up can fail and a constructor returns no result, so it is a separate step. On
    // failure, Release gives up the reference the device was made with, and the caller's pointer
    // stays null.
    HRESULT hr = d->Initialise(parameters);
    if (FAILED(hr)) {
        d->Release();
        return hr;
    }
    *device = d;
    return D3D_OK;
}

} // namespace d3d8

// There is no error code to return, so a wrong SDK version and an injected failure both come back
// as null.
IDirect3D8 *Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    if (FAILED(d3d8::TakeInjectedFailure(D3D8TEST_FAIL_CREATE_OBJECT))) {
        return nullptr;
    }
    // The new object starts with one caller reference, which passes to whoever called.
    return new d3d8::Direct3D();
}
