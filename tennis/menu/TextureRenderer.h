// CTextureRenderer: the menu movie's video renderer filter. It accepts only
// 24-bit RGB video and copies every frame it is handed into the engine raster
// the movie component gave it (8888 or 1555), clipped to the raster and
// refusing a sample shorter than its rows. Our DirectShow stand-in hands it
// frames from the graph's event poll, which the menu update runs on the main
// thread, so the raster is never written from another thread.
#pragma once

#include "dshow_renderer.h"

struct RwRaster;

// {71771540-2017-11CF-AE26-0020AFD79767}
extern const CLSID CLSID_TextureRenderer;

class CTextureRenderer : public CBaseVideoRenderer {
public:
    // *result is S_OK whatever the base reported.
    CTextureRenderer(IUnknown *outer, HRESULT *result);

    // FORMAT_VideoInfo, MEDIATYPE_Video and MEDIASUBTYPE_RGB24: S_OK; another
    // format E_INVALIDARG, anything else E_FAIL.
    HRESULT CheckMediaType(const CMediaType *type) override;
    // Takes the size from the VIDEOINFOHEADER (height without its sign).
    HRESULT SetMediaType(const CMediaType *type) override;
    // E_FAIL without a raster, when the raster will not lock or the sample is
    // short; otherwise S_OK.
    HRESULT DoRenderSample(IMediaSample *sample) override;

    void SetRaster(RwRaster *raster) { m_pRaster = raster; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetPitch() const { return m_Pitch; }

    // Tests watch every DoRenderSample (its result) through this; null: none.
    using Observer = void (*)(CTextureRenderer *renderer, HRESULT result);
    static void SetObserver(Observer observer);

protected:
    ~CTextureRenderer() override = default;

private:
    HRESULT Render(IMediaSample *sample);

    int m_Width = 0;
    int m_Height = 0;
    int m_Pitch = 0;
    RwRaster *m_pRaster = nullptr;  // not owned
};
