// The video renderer base: reference counting, the one input pin and the
// defaults a renderer need not override.
#include "dshow_renderer.h"

// Filter and pin share one lifetime: the pin is a member of the renderer and forwards its AddRef
// and Release to it, so a held pin keeps the whole renderer alive. Each successful QueryInterface
// or FindPin adds a reference that the caller must give back with Release. Neither object's
// QueryInterface hands out the other's interface; FindPin leads from filter to pin.
const IID IID_IBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

namespace {

bool SameText(const char16_t *a, const char16_t *b) {
    // Testing a alone is enough: when b ends first, its zero differs from *a and stops the loop.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // True only when both ended together: "In" against "Input" stops at zero and 'p', so they
    // differ.
    return *a == *b;
}

} // namespace

CBaseVideoRenderer::CBaseVideoRenderer(const CLSID &clsid, const char16_t *, IUnknown *outer, HRESULT *result)
    : m_Class(clsid) {
    if (result) {
        *result = outer ? CLASS_E_NOAGGREGATION : S_OK;
    }
}

CBaseVideoRenderer::~CBaseVideoRenderer() = default;

HRESULT CBaseVideoRenderer::QueryInterface(const IID &iid, void **object) {
    if (!object) {
        return E_POINTER;
    }
    if (ComSameGuid(iid, IID_IUnknown) || ComSameGuid(iid, IID_IBaseFilter)) {
        *object = static_cast<IBaseFilter *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CBaseVideoRenderer::AddRef() { return ++m_References; }

ULONG CBaseVideoRenderer::Release() {
    // Kept in a local because m_References is gone once the object is deleted.
    ULONG left = --m_References;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CBaseVideoRenderer::FindPin(const char16_t *id, IPin **pin) {
    if (!id || !pin) {
        return E_POINTER;
    }
    // The match is exact, case included: "in" is not found.
    if (!SameText(id, u"In")) {
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
    }
    *pin = &m_Pin;
    AddRef();
    return S_OK;
}

HRESULT CBaseVideoRenderer::GetClassID(CLSID *clsid) {
    if (!clsid) {
        return E_POINTER;
    }
    *clsid = m_Class;
    return S_OK;
}

HRESULT CBaseVideoRenderer::SetMediaType(const CMediaType *) { return S_OK; }

HRESULT CBaseVideoRenderer::InputPin::QueryInterface(const IID &iid, void **object) {
    if (!object) {
        return E_POINTER;
    }
    if (ComSameGuid(iid, IID_IUnknown) || ComSameGuid(iid, IID_IPin)) {
        *object = static_cast<IPin *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CBaseVideoRenderer::InputPin::QueryDirection(PIN_DIRECTION *direction) {
    if (!direction) {
        return E_POINTER;
    }
    *direction = PINDIR_INPUT;
    return S_OK;
}
