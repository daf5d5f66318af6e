// The base of a video renderer filter of the caller's own, in our own words:
// a filter with one input pin "In" that a graph built filter by filter
// connects to its source (dshow.h). The graph asks CheckMediaType and then
// SetMediaType while connecting, and hands frames to DoRenderSample from the
// thread that polls its events. A new renderer has no references: the graph
// takes the first (AddFilter) and the last Release deletes it.
#pragma once

#include "dshow.h"

#include <atomic>

class CBaseVideoRenderer : public IBaseFilter {
public:
    // An outer object is refused (CLASS_E_NOAGGREGATION in *result); otherwise
    // *result is S_OK. The name is not kept.
    CBaseVideoRenderer(const CLSID &clsid, const char16_t *name, IUnknown *outer, HRESULT *result);

    // ---- IUnknown ----
    HRESULT QueryInterface(const IID &iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ---- IBaseFilter ----
    HRESULT FindPin(const char16_t *id, IPin **pin) override;
    HRESULT GetClassID(CLSID *clsid) override;

    // ---- What a renderer decides ----
    // S_OK for a media type it takes; anything else refuses it.
    virtual HRESULT CheckMediaType(const CMediaType *type) = 0;
    virtual HRESULT SetMediaType(const CMediaType *type);
    virtual HRESULT DoRenderSample(IMediaSample *sample) = 0;

    // The input pin, for the graph.
    class InputPin final : public IPin {
    public:
        explicit InputPin(CBaseVideoRenderer &owner) : m_Owner(owner) {}
        HRESULT QueryInterface(const IID &iid, void **object) override;
        ULONG AddRef() override { return m_Owner.AddRef(); }
        ULONG Release() override { return m_Owner.Release(); }
        HRESULT QueryDirection(PIN_DIRECTION *direction) override;
        CBaseVideoRenderer &Owner() const { return m_Owner; }
        bool m_Connected = false;

    private:
        CBaseVideoRenderer &m_Owner;
    };

protected:
    ~CBaseVideoRenderer() override;

private:
    CLSID m_Class;
    std::atomic<ULONG> m_References{0};
    InputPin m_Pin{*this};
};
