// CMenuMovieComponent: a menu object that owns one looping movie: a filter
// graph whose renderer (CTextureRenderer) copies each frame into an engine
// raster the object draws. The graph is stopped before the raster it writes
// into is destroyed.
//
// The file is a data name from a script, opened on the host file system
// through the game's name mapping: absolute names, drive letters and ".."
// are refused.
#pragma once

#include "MenuComponent.h"

#include <cstdint>

class CTextureRenderer;
class IGraphBuilder;
class IMediaControl;
class IMediaPosition;
class IMediaEvent;
struct RwRaster;

constexpr int MENU_KIND_MOVIE = 23;
constexpr int MENU_MOVIE_NAME_SIZE = 256;

class CMenuMovieComponent : public CMenuComponent {
public:
    CMenuMovieComponent();
    // Closes the movie and releases what is still held.
    ~CMenuMovieComponent() override;

    // ConnectSource, CreateRaster and RunGraph, stopping at the first failure.
    bool OpenMovie(const char *file);
    bool BuildGraph();
    bool ConnectSource(const char *file);
    // Always true; a raster that cannot be made stays null.
    bool CreateRaster();
    bool RunGraph();
    void ReleaseGraph();
    void CloseMovie();
    // One event per call: the end of the stream rewinds it.
    void PollEvents();

    RwRaster *GetRaster() const { return m_MPEGRaster; }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    IGraphBuilder *GetGraph() const { return m_pGraph; }
    bool IsRunning() const { return m_pMediaControl != nullptr && m_Running; }

protected:
    RwRaster *m_MPEGRaster;  // owned
    int32_t m_RasterWidth, m_RasterHeight;
    int16_t m_VideoWidth, m_VideoHeight;
    CTextureRenderer *m_pRenderer;  // the graph holds its only reference
    IGraphBuilder *m_pGraph;
    IMediaControl *m_pMediaControl;
    IMediaPosition *m_pMediaPosition;
    IMediaEvent *m_pMediaEvent;
    bool m_Running;
};
