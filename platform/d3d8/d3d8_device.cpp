// The device: creation, presentation parameters, reset and loss, scenes,
// targets, clears, surface copies and resource creation.
//
// Reset follows the platform's rule that every default-pool resource must be
// gone first (a missed release shows up as D3DERR_INVALIDCALL), and that the
// device's own back buffers and depth surface may not be held by the caller.
// A windowed back buffer must have the desktop's format, and a full-screen
// one must be one of the adapter's modes, so a desktop format change while
// the game is away makes the next Reset fail as it would on a PC.
#include "d3d8_device.h"

#include <string.h>

namespace d3d8 {

namespace {

// Null means no factory was set; GetBackendFactory then falls back to DefaultFactory.
BackendFactory g_Factory = nullptr;

// Ignores the window and parameters, because the null back end draws nothing.
std::unique_ptr<Backend> DefaultFactory(HWND, const D3DPRESENT_PARAMETERS &) { return CreateNullBackend(); }

// Largest resource the stand-in will hold in memory.
constexpr uint64_t kMaxResourceBytes = 256u << 20;

// A power of two shares no bits with the number below it: 64 & 63 is 0, while 96 & 95 leaves 64.
// Zero would pass that test too, so it is excluded first.
bool IsPowerOfTwo(UINT v) { return v && !(v & (v - 1)); }

} // namespace

// Affects just the devices initialised afterwards, since each device keeps the back end it was
// given in Initialise. Passing null brings the null back end back.
void SetBackendFactory(BackendFactory factory) { g_Factory = factory; }

BackendFactory GetBackendFactory() { return g_Factory ? g_Factory : DefaultFactory; }

// Sets up only what cannot fail. The back end, swap chain and state come from Initialise, so a
// device must not be used before that has succeeded. The parent is held by an internal reference
// until the destructor's last line.
Device::Device(Direct3D *parent, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour)
    : Object(ObjectKind::Device), m_Parent(parent), m_Adapter(adapter), m_Type(type), m_Focus(focus),
      m_Behaviour(behaviour) {
    m_Parent->InternalAddRef();
    AdapterCaps(adapter, type, &m_Caps);
    DeviceListAdd(this);
}

// The order matters. Bindings are dropped before the surfaces they may point at are deleted, and
// the back end is told it is closing only after the swap chain and shaders are gone, so it is
// still there while they are destroyed. It can be null here when Initialise failed early.
Device::~Device() {
    DeviceListRemove(this);
    UnbindAll();
    ReleaseSwapChain();
    m_VertexShaders.clear();
    m_PixelShaders.clear();
    if (m_Backend) {
        m_Backend->DeviceClosed(*this);
        m_Backend->ObjectDestroyed(*this);
    }
    m_Parent->InternalRelease();
}

void Device::OnExternalZero() {
    // Bindings hold resources and resources hold the device: drop the bindings so both can go.
    UnbindAll();
}

// Works on a copy of the parameters and writes it back only on success, so the caller sees the
// filled-in window, size and buffer count, or its own values untouched after a failure.
HRESULT Device::Initialise(D3DPRESENT_PARAMETERS *requested) {
    D3DPRESENT_PARAMETERS parameters = *requested;
    HRESULT hr = CheckPresentParameters(&parameters);
    if (FAILED(hr)) {
        return hr;
    }
    m_Backend = GetBackendFactory()(parameters.hDeviceWindow, parameters);
    if (!m_Backend) {
        return D3DERR_NOTAVAILABLE;
    }
    // The swap chain and default state must be in place before DeviceOpened, which is promised a
    // device whose own surfaces exist.
    BuildSwapChain(parameters);
    ResetState();
    hr = m_Backend->DeviceOpened(*this);
    if (FAILED(hr)) {
        return hr;
    }
    *requested = parameters;
    return D3D_OK;
}

// Checks the parameters and fills in defaults in place, so callers pass a copy. Device creation,
// Reset and additional swap chains all go through here and so follow the same rules. It changes
// nothing in the device.
HRESULT Device::CheckPresentParameters(D3DPRESENT_PARAMETERS *p) const {
    const D3D8TestAdapter *adapter = FindAdapter(m_Adapter);
    if (!adapter) {
        return D3DERR_INVALIDCALL;
    }
    if (!p->hDeviceWindow) {
        p->hDeviceWindow = m_Focus;
    }
    if (!p->hDeviceWindow) {
        return D3DERR_INVALIDCALL;
    }
    // A count of 0 asks for the default of one back buffer; 1 to 3 are accepted as given.
    if (p->BackBufferCount == 0) {
        p->BackBufferCount = 1;
    }
    if (p->BackBufferCount > 3) {
        return D3DERR_INVALIDCALL;
    }
    // The range test relies on the order of the enum, from DISCARD to COPY_VSYNC. A zeroed
    // structure fails here, because 0 is not a swap effect.
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) {
        return D3DERR_INVALIDCALL;
    }
    // The copying effects work from a single back buffer, so a count of 2 or 3 is refused for
    // them.
    bool copy = p->SwapEffect == D3DSWAPEFFECT_COPY || p->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
    if (copy && p->BackBufferCount != 1) {
        return D3DERR_INVALIDCALL;
    }
    if (p->MultiSampleType != D3DMULTISAMPLE_NONE) {
        if (p->SwapEffect != D3DSWAPEFFECT_DISCARD) {
            return D3DERR_INVALIDCALL;
        }
        bool listed = false;
        // The enum value of a multisample type is its sample count, so D3DMULTISAMPLE_4_SAMPLES
        // matches a listed 4.
        for (UINT n : adapter->multiSampleCounts) {
            listed |= n == (UINT)p->MultiSampleType;
        }
        if (!listed) {
            return D3DERR_INVALIDCALL;
        }
    }
    const FormatInfo *format = FindFormat(p->BackBufferFormat);
    if (!format || !format->display) {
        return D3DERR_INVALIDCALL;
    }
    if (p->Windowed) {
        if (p->BackBufferFormat != adapter->desktop.Format || p->FullScreen_RefreshRateInHz != 0 ||
            p->FullScreen_PresentationInterval != 0) {
            return D3DERR_INVALIDCALL;
        }
        // A width or height of 0 takes that side of the window's client area. A client area that
        // is itself empty leaves 0, which the size check further down refuses.
        RECT client;
        if (!GetClientRect(p->hDeviceWindow, &client)) {
            return D3DERR_INVALIDCALL;
        }
        if (p->BackBufferWidth == 0) {
            p->BackBufferWidth = (UINT)client.right;
        }
        if (p->BackBufferHeight == 0) {
            p->BackBufferHeight = (UINT)client.bottom;
        }
    } else {
        // Full screen has no size defaults: width, height and format must match one listed mode
        // together. A refresh rate of 0 accepts a mode at whatever rate.
        bool listed = false;
        for (const D3DDISPLAYMODE &m : adapter->modes) {
            listed |= m.Width == p->BackBufferWidth && m.Height == p->BackBufferHeight &&
                      m.Format == p->BackBufferFormat &&
                      (p->FullScreen_RefreshRateInHz == 0 || m.RefreshRate == p->FullScreen_RefreshRateInHz);
        }
        if (!listed) {
            return D3DERR_INVALIDCALL;
        }
        DWORD interval = p->FullScreen_PresentationInterval;
        // An interval must be a single bit. 2 & 1 is 0 and passes, while 3 & 2 leaves 2 and is
        // refused. The next check asks whether the adapter offers that bit.
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && (interval & (interval - 1)) != 0) {
            return D3DERR_INVALIDCALL;
        }
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && !(m_Caps.PresentationIntervals & interval)) {
            return D3DERR_INVALIDCALL;
        }
    }
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0 || p->BackBufferWidth > 16384 ||
        p->BackBufferHeight > 16384) {
        return D3DERR_INVALIDCALL;
    }
    if (p->EnableAutoDepthStencil) {
        if (!IsDepthFormat(p->AutoDepthStencilFormat) ||
            !AdapterAcceptsFormat(*adapter, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, p->AutoDepthStencilFormat)) {
            return D3DERR_INVALIDCALL;
        }
        // On such adapters a 16-bit target needs a 16-bit depth buffer: D3DFMT_R5G6B5 has 2 bytes
        // a texel, so D3DFMT_D24S8 with 4 is refused. FindFormat is used unchecked because the
        // format has just passed IsDepthFormat.
        if (adapter->depthMustMatchTargetBits &&
            FindFormat(p->AutoDepthStencilFormat)->bytesPerTexel != format->bytesPerTexel) {
            return D3DERR_INVALIDCALL;
        }
    }
    if (p->Flags & ~(DWORD)D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Overwrites m_SwapChain and m_AutoDepth without freeing them, so on a reset ReleaseSwapChain must
// run first. The depth surface takes the size and multisample type of the back buffers, which
// SetRenderTarget requires of a pair.
void Device::BuildSwapChain(const D3DPRESENT_PARAMETERS &parameters) {
    m_Parameters = parameters;
    m_SwapChain = new SwapChain(this, parameters, true);
    if (parameters.EnableAutoDepthStencil) {
        m_AutoDepth = new Surface(this, nullptr, true, parameters.AutoDepthStencilFormat, parameters.BackBufferWidth,
                                  parameters.BackBufferHeight, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        m_AutoDepth->SetMultiSample(parameters.MultiSampleType);
    }
}

// Deletes the objects outright, whatever their reference counts. Callers must therefore have
// dropped the bindings, and ResetImpl also checks first that the application holds none of these
// surfaces.
void Device::ReleaseSwapChain() {
    delete m_SwapChain;
    m_SwapChain = nullptr;
    delete m_AutoDepth;
    m_AutoDepth = nullptr;
}

// References are counted on RefTarget(), which need not be the object passed in. Hold and Drop
// must both go through it, or the counts would not balance. Null is accepted, so empty slots need
// no test.
void Device::Hold(Object *object) {
    if (object) {
        object->RefTarget()->InternalAddRef();
    }
}

void Device::Drop(Object *object) {
    if (object) {
        object->RefTarget()->InternalRelease();
    }
}

// Drops each reference the state record holds and clears its slot, so a second call finds nothing
// left to release. Viewport and other plain state are left alone. Afterwards there is no render
// target until one is bound again.
void Device::UnbindAll() {
    for (Resource *&t : m_State.texture) {
        Drop(t);
        t = nullptr;
    }
    for (StreamBinding &s : m_State.stream) {
        Drop(s.buffer);
        s = StreamBinding();
    }
    Drop(m_State.indices);
    m_State.indices = nullptr;
    m_State.baseVertex = 0;
    Drop(m_State.renderTarget);
    m_State.renderTarget = nullptr;
    Drop(m_State.depthStencil);
    m_State.depthStencil = nullptr;
}

// After Lose(2) two calls answer D3DERR_DEVICELOST, and later ones D3DERR_DEVICENOTRESET until a
// Reset succeeds. Each call uses up one answer. Reset does not, so a caller has to poll here
// before a Reset can get through.
HRESULT Device::TestCooperativeLevel() {
    if (m_LostAnswers > 0) {
        --m_LostAnswers;
        return D3DERR_DEVICELOST;
    }
    return m_NotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// The figure is the adapter's fixed one; it does not fall as resources are created.
UINT Device::GetAvailableTextureMem() {
    const D3D8TestAdapter *a = FindAdapter(m_Adapter);
    return a ? a->availableTextureMem : 0;
}

HRESULT Device::ResourceManagerDiscardBytes(DWORD bytes) { return D3D_OK; }

HRESULT Device::GetDeviceCaps(D3DCAPS8 *caps) {
    if (!caps) {
        return D3DERR_INVALIDCALL;
    }
    *caps = m_Caps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE *mode) {
    const D3D8TestAdapter *a = FindAdapter(m_Adapter);
    if (!mode || !a) {
        return D3DERR_INVALIDCALL;
    }
    // A windowed device shares the desktop's mode, while a full-screen one reports the mode it was
    // set to. A refresh rate requested as 0 is reported as 0.
    if (m_Parameters.Windowed) {
        *mode = a->desktop;
    } else {
        *mode = D3DDISPLAYMODE{m_Parameters.BackBufferWidth, m_Parameters.BackBufferHeight,
                               m_Parameters.FullScreen_RefreshRateInHz, m_Parameters.BackBufferFormat};
    }
    return D3D_OK;
}

// Sets both stages at once: the count of lost answers still to give, and the need for a reset that
// remains when they run out. With 0 the device goes straight to wanting a reset.
void Device::Lose(int lostAnswers) {
    m_LostAnswers = lostAnswers;
    m_NotReset = true;
}

// The call is recorded after the attempt, so a successful reset logs the filled-in size and a
// failed one logs what the caller passed.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS *parameters) {
    HRESULT hr = ResetImpl(parameters);
    D3D8TestCall call = MakeCall(D3D8CALL_RESET, hr);
    if (parameters) {
        call.a[0] = parameters->BackBufferWidth;
        call.a[1] = parameters->BackBufferHeight;
        call.a[2] = parameters->BackBufferFormat;
        call.a[3] = (DWORD)parameters->Windowed;
    }
    RecordCall(call);
    return hr;
}

// Everything that can refuse the call is checked before anything is torn down, so a refused reset
// leaves the old swap chain and bindings in place. Once the chain has been rebuilt, only the back
// end can still fail it.
HRESULT Device::ResetImpl(D3DPRESENT_PARAMETERS *parameters) {
    if (!parameters) {
        return D3DERR_INVALIDCALL;
    }
    if (m_LostAnswers > 0) {
        return D3DERR_DEVICELOST;
    }
    D3DPRESENT_PARAMETERS p = *parameters;
    HRESULT hr = CheckPresentParameters(&p);
    if (FAILED(hr)) {
        return hr;
    }
    // Counted before UnbindAll, so a default-pool resource that only a binding keeps alive still
    // blocks the reset.
    if (LiveResources(D3DPOOL_DEFAULT) > 0) {
        return D3DERR_INVALIDCALL;
    }
    // The device's own surfaces are left out of LiveResources, so they are checked here by the
    // references the caller holds. The loop ends at the first index with no back buffer.
    for (UINT i = 0; m_SwapChain && m_SwapChain->BackBuffer(i); ++i) {
        if (m_SwapChain->BackBuffer(i)->ExternalCount() > 0) {
            return D3DERR_INVALIDCALL;
        }
    }
    if (m_AutoDepth && m_AutoDepth->ExternalCount() > 0) {
        return D3DERR_INVALIDCALL;
    }
    hr = TakeInjectedFailure(D3D8TEST_FAIL_RESET);
    if (FAILED(hr)) {
        // A reset that fails at this point leaves the device waiting for another one, even if it
        // was working before the call.
        m_NotReset = true;
        return hr;
    }
    m_InScene = false;
    // The bound target and depth surface may be the very ones ReleaseSwapChain deletes, so the
    // bindings go first. The back end is told last, when the new chain and the default state are
    // there to read.
    UnbindAll();
    ReleaseSwapChain();
    m_Palettes.clear();
    BuildSwapChain(p);
    ResetState();
    hr = m_Backend->DeviceReset(*this);
    if (FAILED(hr)) {
        m_NotReset = true;
        return hr;
    }
    *parameters = p;
    m_NotReset = false;
    return D3D_OK;
}

// A negative answer means no loss is waiting; 0 is a real loss with no lost answers to give. The
// loss is applied before IsLost is asked, so it shows in this same call. The back end is not
// reached when the device is lost or a failure is injected, and only successful presents are
// counted.
HRESULT Device::PresentChain(SwapChain *chain) {
    HRESULT hr;
    int loss = TakePendingLoss();
    if (loss >= 0) {
        Lose(loss);
    }
    if (IsLost()) {
        hr = D3DERR_DEVICELOST;
    } else {
        hr = TakeInjectedFailure(D3D8TEST_FAIL_PRESENT);
        if (SUCCEEDED(hr)) {
            hr = m_Backend->Present(*this, *chain);
        }
        if (SUCCEEDED(hr)) {
            ++m_PresentCount;
        }
    }
    D3D8TestCall call = MakeCall(D3D8CALL_PRESENT, hr);
    // An implicit chain is logged with a null object, which tells its presents apart from those of
    // additional chains.
    call.object = chain->Implicit() ? nullptr : static_cast<IDirect3DSwapChain8 *>(chain);
    RecordCall(call);
    return hr;
}

HRESULT Device::Present(const RECT *source, const RECT *dest, HWND destWindow, const RGNDATA *dirty) {
    return m_SwapChain->Present(source, dest, destWindow, dirty);
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *parameters, IDirect3DSwapChain8 **chain) {
    if (!parameters || !chain) {
        return D3DERR_INVALIDCALL;
    }
    *chain = nullptr;
    // Both the device and the new chain must be windowed.
    if (!m_Parameters.Windowed || !parameters->Windowed) {
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS p = *parameters;
    // Additional chains get no depth surface, so the flag is cleared before the check, and a bad
    // depth format cannot fail the call. The caller's structure comes back with the flag cleared
    // too.
    p.EnableAutoDepthStencil = FALSE;
    HRESULT hr = CheckPresentParameters(&p);
    if (FAILED(hr)) {
        return hr;
    }
    hr = TakeInjectedFailure(D3D8TEST_FAIL_CREATE_RESOURCE);
    if (FAILED(hr)) {
        return hr;
    }
    SwapChain *c = new SwapChain(this, p, false);
    *parameters = p;
    *chain = c;
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8 **surface) {
    return m_SwapChain->GetBackBuffer(index, type, surface);
}

// A null target keeps the current one, while a null depth unbinds the depth surface. Nothing
// changes unless both pass, and the call is recorded either way.
HRESULT Device::SetRenderTarget(IDirect3DSurface8 *target, IDirect3DSurface8 *depth) {
    Surface *t = target ? static_cast<Surface *>(target) : m_State.renderTarget;
    Surface *d = static_cast<Surface *>(depth);
    HRESULT hr = D3D_OK;
    if (!t || t->GetDeviceImpl() != this || !(t->Usage() & D3DUSAGE_RENDERTARGET) || t->IsLocked()) {
        // A depth surface may be larger than the target but not smaller on either side, and the
        // multisample types must be equal.
        hr = D3DERR_INVALIDCALL;
    } else if (d && (d->GetDeviceImpl() != this || !(d->Usage() & D3DUSAGE_DEPTHSTENCIL) ||
                     d->Width() < t->Width() || d->Height() < t->Height() ||
                     d->MultiSample() != t->MultiSample())) {
        hr = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(hr)) {
        bool changed = t != m_State.renderTarget;
        // The new surface is held before the old one is dropped. When both are the same surface,
        // the other order could free it in between.
        Hold(t);
        Drop(m_State.renderTarget);
        m_State.renderTarget = t;
        Hold(d);
        Drop(m_State.depthStencil);
        m_State.depthStencil = d;
        // A new target resets the viewport to cover it: a 256 by 256 texture gives 0, 0, 256, 256
        // with depth 0 to 1. Changing only the depth surface keeps the viewport the caller set.
        if (changed) {
            m_State.viewport = D3DVIEWPORT8{0, 0, t->Width(), t->Height(), 0.0f, 1.0f};
        }
    }
    D3D8TestCall call = MakeCall(D3D8CALL_SETRENDERTARGET, hr);
    call.object = target;
    call.object2 = depth;
    RecordCall(call);
    return hr;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8 **target) {
    if (!target || !m_State.renderTarget) {
        return D3DERR_INVALIDCALL;
    }
    // The caller gets a reference of its own and must release it; a back buffer still held this
    // way makes Reset fail.
    m_State.renderTarget->AddRef();
    *target = m_State.renderTarget;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8 **depth) {
    if (!depth) {
        return D3DERR_INVALIDCALL;
    }
    *depth = nullptr;
    // Having no depth surface is a normal state, so it has its own result, D3DERR_NOTFOUND, and
    // the output is null.
    if (!m_State.depthStencil) {
        return D3DERR_NOTFOUND;
    }
    m_State.depthStencil->AddRef();
    *depth = m_State.depthStencil;
    return D3D_OK;
}

// A nested call fails but leaves the scene open, so one EndScene still closes it.
HRESULT Device::BeginScene() {
    HRESULT hr = m_InScene ? D3DERR_INVALIDCALL : D3D_OK;
    m_InScene = true;
    RecordCall(MakeCall(D3D8CALL_BEGINSCENE, hr));
    return hr;
}

HRESULT Device::EndScene() {
    HRESULT hr = m_InScene ? D3D_OK : D3DERR_INVALIDCALL;
    m_InScene = false;
    RecordCall(MakeCall(D3D8CALL_ENDSCENE, hr));
    return hr;
}

HRESULT Device::Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    HRESULT hr = ClearImpl(count, rects, flags, color, z, stencil);
    RecordCall(MakeCall(D3D8CALL_CLEAR, hr, count, flags, color, stencil));
    return hr;
}

// Turns the caller's rectangles into non-empty ones inside the viewport, as the back end is
// promised. The arguments are all checked before the back end is called, so a refused clear draws
// nothing.
HRESULT Device::ClearImpl(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) {
    if ((count > 0 && !rects) || flags == 0 || (flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
        return D3DERR_INVALIDCALL;
    }
    Surface *depth = m_State.depthStencil;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & D3DCLEAR_STENCIL) && FindFormat(depth->Format())->stencilBits == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Written as a negated range so that a NaN depth is refused as well; testing for z below 0 or
    // above 1 would let it through.
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    const D3DVIEWPORT8 &v = m_State.viewport;
    RECT view{(LONG)v.X, (LONG)v.Y, (LONG)(v.X + v.Width), (LONG)(v.Y + v.Height)};
    // The vector is a member so that its storage is reused from clear to clear. The next Clear
    // overwrites it, so a back end must not keep the reference.
    std::vector<RECT> &clipped = m_ClearRects;
    clipped.clear();
    if (count == 0) {
        clipped.push_back(view);
    }
    for (DWORD i = 0; i < count; ++i) {
        const D3DRECT &r = rects[i];
        // One inverted rectangle refuses the whole call. A rectangle of zero width or height is
        // allowed and simply drops out below.
        if (r.x1 > r.x2 || r.y1 > r.y2) {
            return D3DERR_INVALIDCALL;
        }
        // Takes the overlap with the viewport. With a 640 by 480 viewport, 600, 400 to 700, 500
        // becomes 600, 400 to 640, 480.
        RECT c{r.x1 > view.left ? r.x1 : view.left, r.y1 > view.top ? r.y1 : view.top,
               r.x2 < view.right ? r.x2 : view.right, r.y2 < view.bottom ? r.y2 : view.bottom};
        if (c.left < c.right && c.top < c.bottom) {
            clipped.push_back(c);
        }
    }
    // Rectangles that all miss the viewport make a successful clear that touches nothing.
    if (clipped.empty()) {
        return D3D_OK;
    }
    return m_Backend->Clear(*this, m_State, clipped, flags, color, z, stencil);
}

HRESULT Device::CopyRects(IDirect3DSurface8 *source, const RECT *sourceRects, UINT count, IDirect3DSurface8 *dest,
                          const POINT *destPoints) {
    HRESULT hr = CopyRectsImpl(source, sourceRects, count, dest, destPoints);
    D3D8TestCall call = MakeCall(D3D8CALL_COPYRECTS, hr, count);
    call.object = source;
    call.object2 = dest;
    RecordCall(call);
    return hr;
}

// Builds matching lists of rectangles and points, then checks every pair before the back end is
// called, so one bad pair means nothing is copied.
HRESULT Device::CopyRectsImpl(IDirect3DSurface8 *source, const RECT *sourceRects, UINT count,
                              IDirect3DSurface8 *dest, const POINT *destPoints) {
    Surface *s = static_cast<Surface *>(source);
    Surface *d = static_cast<Surface *>(dest);
    if (!s || !d || s == d || s->GetDeviceImpl() != this || d->GetDeviceImpl() != this) {
        return D3DERR_INVALIDCALL;
    }
    if (s->Format() != d->Format() || IsDepthFormat(s->Format()) || s->IsLocked() || d->IsLocked() ||
        s->MultiSample() != D3DMULTISAMPLE_NONE || d->MultiSample() != D3DMULTISAMPLE_NONE) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<RECT> rects;
    std::vector<POINT> points;
    // No rectangles means the whole source, and count must then be 0. A destination point is still
    // honoured, but just the first.
    if (!sourceRects) {
        if (count != 0) {
            return D3DERR_INVALIDCALL;
        }
        rects.push_back(RECT{0, 0, (LONG)s->Width(), (LONG)s->Height()});
        points.push_back(destPoints ? destPoints[0] : POINT{0, 0});
    } else {
        if (count == 0) {
            return D3DERR_INVALIDCALL;
        }
        for (UINT i = 0; i < count; ++i) {
            rects.push_back(sourceRects[i]);
            // Without destination points each rectangle lands at the position it had in the
            // source.
            points.push_back(destPoints ? destPoints[i] : POINT{sourceRects[i].left, sourceRects[i].top});
        }
    }
    bool blocks = IsBlockFormat(s->Format());
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT &r = rects[i];
        const POINT &p = points[i];
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || (UINT)r.right > s->Width() ||
            (UINT)r.bottom > s->Height()) {
            return D3DERR_INVALIDCALL;
        }
        // Summed in 64 bits, because a destination point near the top of the LONG range would
        // overflow once the width is added.
        int64_t right = (int64_t)p.x + (r.right - r.left), bottom = (int64_t)p.y + (r.bottom - r.top);
        if (p.x < 0 || p.y < 0 || right > (int64_t)d->Width() || bottom > (int64_t)d->Height()) {
            return D3DERR_INVALIDCALL;
        }
        // Combining the four values tests them at once: 4 | 8 | 12 | 2 is 14, which is not a
        // multiple of 4. Right and bottom edges may be unaligned only at the source's own edge, so
        // in a surface 10 wide a right edge of 10 passes and 6 does not.
        if (blocks && ((r.left | r.top | p.x | p.y) % 4 != 0 ||
                       ((r.right % 4) != 0 && (UINT)r.right != s->Width()) ||
                       ((r.bottom % 4) != 0 && (UINT)r.bottom != s->Height()))) {
            return D3DERR_INVALIDCALL;
        }
    }
    return m_Backend->CopyRects(*this, *s, rects.data(), points.data(), (UINT)rects.size(), *d);
}

// ---- Resource creation ----

HRESULT Device::CheckTextureSize(UINT width, UINT height, UINT *levels, bool cube) const {
    if (width == 0 || height == 0 || width > m_Caps.MaxTextureWidth || height > m_Caps.MaxTextureHeight) {
        return D3DERR_INVALIDCALL;
    }
    // A level count of 0 asks for the full chain. Too many levels are refused even on an adapter
    // without mipmaps, because this comes before the count is cut to 1.
    UINT full = FullLevelCount(width, height);
    if (*levels == 0) {
        *levels = full;
    }
    if (*levels > full) {
        return D3DERR_INVALIDCALL;
    }
    DWORD tc = m_Caps.TextureCaps;
    if (*levels > 1 && !(tc & (cube ? D3DPTEXTURECAPS_MIPCUBEMAP : D3DPTEXTURECAPS_MIPMAP))) {
        *levels = 1;
    }
    bool pow2 = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    if (cube) {
        if (!(tc & D3DPTEXTURECAPS_CUBEMAP) || ((tc & D3DPTEXTURECAPS_CUBEMAP_POW2) && !pow2)) {
            return D3DERR_INVALIDCALL;
        }
        return D3D_OK;
    }
    if ((tc & D3DPTEXTURECAPS_SQUAREONLY) && width != height) {
        return D3DERR_INVALIDCALL;
    }
    // Conditional support allows other sizes with one level only, and sees the count as adjusted
    // above. Asking for 0 levels at 640 by 480 is therefore refused where mipmaps exist, but
    // passes where the count was cut to 1.
    if ((tc & D3DPTEXTURECAPS_POW2) && !pow2 && !((tc & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && *levels == 1)) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Holds the rules shared by textures and buffers. The format is checked here for textures only;
// the buffer methods check their own format or FVF.
HRESULT Device::CheckResourceCreate(D3DRESOURCETYPE type, DWORD usage, DWORD allowedUsage, D3DPOOL pool,
                                    D3DFORMAT format) const {
    // The cast turns a negative pool into a large number, so one comparison refuses values on both
    // sides of the range.
    if ((usage & ~allowedUsage) || (DWORD)pool > D3DPOOL_SYSTEMMEM) {
        return D3DERR_INVALIDCALL;
    }
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) {
        return D3DERR_INVALIDCALL;
    }
    if (type == D3DRTYPE_TEXTURE || type == D3DRTYPE_CUBETEXTURE) {
        const D3D8TestAdapter *a = FindAdapter(m_Adapter);
        if (!a || !AdapterAcceptsFormat(*a, type, usage, format)) {
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

// Writes the final level count back through levels, which the caller then builds with. The size
// limit covers the whole resource: at 4 bytes a texel a 4096 by 4096 texture counts as 128 MiB and
// passes, while a cube of that edge counts as 768 MiB and is refused.
HRESULT Device::CheckTextureCreate(D3DRESOURCETYPE type, UINT width, UINT height, UINT *levels, DWORD usage,
                                   D3DFORMAT format, D3DPOOL pool) const {
    bool cube = type == D3DRTYPE_CUBETEXTURE;
    HRESULT hr = CheckResourceCreate(type, usage, D3DUSAGE_RENDERTARGET, pool, format);
    if (SUCCEEDED(hr)) {
        hr = CheckTextureSize(width, height, levels, cube);
    }
    // A whole chain takes less than twice its first level, on each face.
    if (SUCCEEDED(hr) && (uint64_t)LevelSize(format, width, height) * (cube ? 12 : 2) > kMaxResourceBytes) {
        hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    if (SUCCEEDED(hr)) {
        // Asked last, so a call that is invalid anyway reports its own error and does not take the
        // injected one.
        hr = TakeInjectedFailure(D3D8TEST_FAIL_CREATE_RESOURCE);
    }
    return hr;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8 **texture) {
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    HRESULT hr = CheckTextureCreate(D3DRTYPE_TEXTURE, width, height, &levels, usage, format, pool);
    if (FAILED(hr)) {
        return hr;
    }
    *texture = new Texture(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture8 **texture) {
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    HRESULT hr = CheckTextureCreate(D3DRTYPE_CUBETEXTURE, edge, edge, &levels, usage, format, pool);
    if (FAILED(hr)) {
        return hr;
    }
    *texture = new CubeTexture(this, edge, levels, usage, format, pool);
    return D3D_OK;
}

namespace {
// Usage bits outside this set fail the call, which rules out render target and depth-stencil usage
// for buffers.
constexpr DWORD kBufferUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP |
                               D3DUSAGE_POINTS | 0x80 /* RT patches */ | 0x100 /* N patches */ | D3DUSAGE_DYNAMIC;
} // namespace

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8 **buffer) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    HRESULT hr = CheckResourceCreate(D3DRTYPE_VERTEXBUFFER, usage, kBufferUsage, pool, D3DFMT_UNKNOWN);
    // An FVF of 0 leaves the layout open and skips the vertex checks. Otherwise the buffer must
    // hold at least one vertex: position plus diffuse colour takes 16 bytes, so a length of 12 is
    // refused.
    if (SUCCEEDED(hr) && (length == 0 || (fvf != 0 && (!FvfIsValid(fvf) || length < FvfVertexSize(fvf))))) {
        hr = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(hr) && length > kMaxResourceBytes) {
        hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    if (SUCCEEDED(hr)) {
        hr = TakeInjectedFailure(D3D8TEST_FAIL_CREATE_RESOURCE);
    }
    if (FAILED(hr)) {
        return hr;
    }
    *buffer = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8 **buffer) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    HRESULT hr = CheckResourceCreate(D3DRTYPE_INDEXBUFFER, usage, kBufferUsage, pool, format);
    // 32-bit indices need an adapter that can address vertices beyond 65535.
    if (SUCCEEDED(hr) && (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
                          (format == D3DFMT_INDEX32 && m_Caps.MaxVertexIndex <= 0xFFFF))) {
        hr = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(hr) && length > kMaxResourceBytes) {
        hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    if (SUCCEEDED(hr)) {
        hr = TakeInjectedFailure(D3D8TEST_FAIL_CREATE_RESOURCE);
    }
    if (FAILED(hr)) {
        return hr;
    }
    *buffer = new IndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8 **surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    const D3D8TestAdapter *a = FindAdapter(m_Adapter);
    HRESULT hr = D3D_OK;
    // The null test on the adapter must stay ahead of AdapterAcceptsFormat, which dereferences it,
    // and it covers the sample count loop below as well.
    if (!a || width == 0 || height == 0 || width > 16384 || height > 16384 || !IsDepthFormat(format) ||
        !AdapterAcceptsFormat(*a, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, format)) {
        hr = D3DERR_INVALIDCALL;
    } else if (multiSample != D3DMULTISAMPLE_NONE) {
        bool listed = false;
        for (UINT n : a->multiSampleCounts) {
            listed |= n == (UINT)multiSample;
        }
        hr = listed ? D3D_OK : D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(hr) && (uint64_t)LevelSize(format, width, height) > kMaxResourceBytes) {
        hr = D3DERR_OUTOFVIDEOMEMORY;
    }
    if (SUCCEEDED(hr)) {
        hr = TakeInjectedFailure(D3D8TEST_FAIL_CREATE_RESOURCE);
    }
    if (FAILED(hr)) {
        return hr;
    }
    Surface *s = new Surface(this, nullptr, false, format, width, height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    s->SetMultiSample(multiSample);
    *surface = s;
    return D3D_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8 **surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    HRESULT hr = D3D_OK;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || !FindFormat(format) ||
        IsDepthFormat(format)) {
        hr = D3DERR_INVALIDCALL;
    } else if ((uint64_t)LevelSize(format, width, height) > kMaxResourceBytes) {
        // These surfaces live in system memory, so running over the limit gives E_OUTOFMEMORY and
        // not the video memory error. For the same reason they do not stop a Reset.
        hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) {
        hr = TakeInjectedFailure(D3D8TEST_FAIL_CREATE_RESOURCE);
    }
    if (FAILED(hr)) {
        return hr;
    }
    *surface = new Surface(this, nullptr, false, format, width, height, 0, D3DPOOL_SYSTEMMEM);
    return D3D_OK;
}

// ---- Book-keeping ----

void Device::ResourceCreated(Resource *resource) { m_Resources.insert(resource); }

// The set holds plain pointers without references, so a resource must be taken out before its
// memory goes, or LiveResources would read freed memory.
void Device::ResourceDestroyed(Resource *resource) { m_Resources.erase(resource); }

// Owned resources are skipped, so the count covers only what the application has to release
// itself.
int Device::LiveResources(D3DPOOL pool) const {
    int n = 0;
    for (const Resource *r : m_Resources) {
        if (!r->Owned() && r->Pool() == pool) {
            ++n;
        }
    }
    return n;
}

// Null means that no entries are stored for this palette number, as for all of them right after a
// Reset. The pointer leads into the device's own table and does not outlive the next Reset.
const std::array<PALETTEENTRY, 256> *Device::Palette(UINT palette) const {
    auto it = m_Palettes.find(palette);
    return it == m_Palettes.end() ? nullptr : &it->second;
}

} // namespace d3d8
