// MPEGMOVIE: opening by image name, the loop's event poll and drawing the
// frame raster as one quad (v runs from 1 at the top to 0 at the bottom,
// which turns the bottom-up frames the right way up).
#include "MenuMpegMovie.h"

#include "MenuOverlay.h"
#include "MenuScriptHandler.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kStateTextureAddress = 2;
constexpr int kAddressClamp = 3;
constexpr int kFilterNearest = 1;
constexpr int kFilterLinear = 2;
constexpr int kBlendSrcColour = 3;
constexpr int kBlendInvSrcAlpha = 6;

}  // namespace

CMenuMpegMovie::~CMenuMpegMovie()
{
    CloseMovie();
}

bool CMenuMpegMovie::PageLeaving()
{
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    return handler != nullptr && handler->GetLeavingPage() != nullptr;
}

void CMenuMpegMovie::SetImage(const char *name)
{
    if (name == nullptr || name[0] == '\0') {
        // Closed as a new component is: the name goes too, so that setting it
        // again (a page shown again) opens the movie anew.
        CloseMovie();
        CMenuComponent::SetImage("");
        return;
    }
    const char *current = GetImageName();
    if (current != nullptr && current[0] != '\0' && strcmp(current, name) == 0)
        return;
    CMenuComponent::SetImage(name);
    char file[MENU_MOVIE_NAME_SIZE];
    snprintf(file, sizeof file, "%s", name);
    OpenMovie(file);
}

void CMenuMpegMovie::FreeResources()
{
    // Only the name is forgotten: the movie plays on, and the same name
    // opens it again from the start.
    CMenuComponent::SetImage("");
}

void CMenuMpegMovie::SetVisible(bool visible)
{
    CMenuComponent::SetVisible(visible);
}

bool CMenuMpegMovie::Update(float seconds)
{
    if (!PageLeaving() && IsVisible() && m_VideoWidth != 0 && m_VideoHeight != 0)
        PollEvents();
    return CMenuComponent::Update(seconds);
}

void CMenuMpegMovie::Render()
{
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    IMenuOverlay *overlay = handler != nullptr ? handler->GetOverlay() : nullptr;
    if (overlay == nullptr || !IsVisible() || PageLeaving() || m_MPEGRaster == nullptr || m_VideoWidth == 0 ||
        m_VideoHeight == 0)
        return;
    IMenuOverlay &o = *overlay;
    o.SetRaster(m_MPEGRaster);
    if ((float)m_VideoWidth != GetWidth() || (float)m_VideoHeight != GetHeight())
        o.SetRenderState(MENU_RS_FILTER, kFilterLinear);
    o.SetRenderState(MENU_RS_SRCBLEND, kBlendSrcColour);
    o.SetRenderState(MENU_RS_DESTBLEND, kBlendInvSrcAlpha);
    o.SetRenderState(kStateTextureAddress, kAddressClamp);
    o.SetQuadColour(128, 128, 128, (int)((float)GetAlpha(0) * 0.01f));
    o.SetQuadUVs(0.0f, 1.0f, 1.0f, 0.0f);
    o.SetQuadRect((float)GetParentX() + GetRenderX(), (float)GetParentY() + GetRenderY(), GetWidth(), GetHeight());
    o.DrawTexturedQuad();
    o.Flush();
    o.SetRenderState(MENU_RS_FILTER, kFilterNearest);
}
