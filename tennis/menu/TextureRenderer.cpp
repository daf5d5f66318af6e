// The menu movie's renderer filter: media type checks and the frame copy into
// the locked raster.
#include "TextureRenderer.h"

#include "MenuMovieFrame.h"
#include "rwcore.h"

#include <cstdlib>

const CLSID CLSID_TextureRenderer = {0x71771540, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

namespace {

CTextureRenderer::Observer s_Observer = nullptr;

constexpr RwInt32 kPixelFormatMask = 0x0F00;

}  // namespace

void CTextureRenderer::SetObserver(Observer observer) { s_Observer = observer; }

CTextureRenderer::CTextureRenderer(IUnknown *outer, HRESULT *result)
    : CBaseVideoRenderer(CLSID_TextureRenderer, nullptr, outer, result)
{
    if (result != nullptr)
        *result = S_OK;
    m_pRaster = nullptr;
}

HRESULT CTextureRenderer::CheckMediaType(const CMediaType *type)
{
    if (type == nullptr || !ComSameGuid(*type->FormatType(), FORMAT_VideoInfo))
        return E_INVALIDARG;
    if (ComSameGuid(*type->Type(), MEDIATYPE_Video) && ComSameGuid(*type->Subtype(), MEDIASUBTYPE_RGB24))
        return S_OK;
    return E_FAIL;
}

HRESULT CTextureRenderer::SetMediaType(const CMediaType *type)
{
    // A format block too short for its header is left unread.
    if (type == nullptr || type->Format() == nullptr || type->FormatLength() < sizeof(VIDEOINFOHEADER))
        return E_FAIL;
    const VIDEOINFOHEADER *info = reinterpret_cast<const VIDEOINFOHEADER *>(type->Format());
    m_Width = info->bmiHeader.biWidth;
    m_Height = (int)std::abs((long long)info->bmiHeader.biHeight);
    const int64_t pitch = MenuMoviePitch(m_Width);
    m_Pitch = pitch >= 0 && pitch <= 0x7FFFFFFF ? (int)pitch : 0;
    return S_OK;
}

HRESULT CTextureRenderer::DoRenderSample(IMediaSample *sample)
{
    HRESULT result = Render(sample);
    if (s_Observer != nullptr)
        s_Observer(this, result);
    return result;
}

HRESULT CTextureRenderer::Render(IMediaSample *sample)
{
    if (m_pRaster == nullptr || sample == nullptr)
        return E_FAIL;
    BYTE *bytes = nullptr;
    if (FAILED(sample->GetPointer(&bytes)) || bytes == nullptr)
        return E_FAIL;
    const LONG length = sample->GetActualDataLength();
    RwUInt8 *pixels = RwRasterLock(m_pRaster, 0, rwRASTERLOCKWRITE);
    if (pixels == nullptr)
        return E_FAIL;
    const int stride = RwRasterGetStride(m_pRaster);
    const int format = RwRasterGetFormat(m_pRaster) & kPixelFormatMask;
    const bool copied = MenuMovieCopyFrame(bytes, length > 0 ? (size_t)length : 0, m_Width, m_Height, pixels,
                                           stride, RwRasterGetWidth(m_pRaster), RwRasterGetHeight(m_pRaster), format);
    RwRasterUnlock(m_pRaster);
    return copied ? S_OK : E_FAIL;
}
