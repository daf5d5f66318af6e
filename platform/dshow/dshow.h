// Our DirectShow stand-in: the filter graph the intro movies play through, in
// our own words, over FFmpeg's libraries. Identifiers and result codes keep the
// platform's numbers; strings are 16-bit wide strings (char16_t).
//
// One object of class CLSID_FilterGraph (made with CoCreateInstance, see
// com.h) answers all four interfaces. RenderFile opens the file with
// libavformat and needs a video stream it can decode; Run starts decoding on
// the graph's own thread, which keeps a few frames ahead of the clock. The
// thread that called Run shows the newest frame that is due in the video
// window's rectangle of the owner window whenever it looks for messages
// (PeekMessageA), through the Direct3D 8 stand-in's device on that window:
// only that thread may draw. A sound stream, if any, plays through the
// DirectSound stand-in as 16-bit PCM, on a device of the graph's own.
//
// Positions are in 100-nanosecond units on the Windows stand-in's clock
// (QueryPerformanceCounter), counted from Run. The current position equals
// the stop position exactly when the movie has ended; before that it stays
// below it. A graph plays its file once.
#pragma once

#include "com.h"

typedef int64_t LONGLONG;
typedef intptr_t OAHWND; // a window handle as the video window takes it
#define OAFALSE 0
#define OATRUE (-1)

// ---- Result codes ----
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227)        // not built yet, or already built
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265) // not a movie, or no video stream we can decode
#define VFW_E_FILE_NOT_FOUND ((HRESULT)0x80070002)     // the file system's "file not found"

// ---- Class and interface identifiers ----
extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IVideoWindow;
extern const IID IID_IMediaSeeking;

// Builds the graph for a file.
class IGraphBuilder : public IUnknown {
public:
    // Opens the file (a host path) and makes it ready to play; playList must be null.
    // VFW_E_FILE_NOT_FOUND, VFW_E_UNSUPPORTED_STREAM, E_POINTER for a null file,
    // VFW_E_WRONG_STATE when the graph already has a file.
    virtual HRESULT RenderFile(const char16_t *file, const char16_t *playList) = 0;
};

// Starts and stops the graph.
class IMediaControl : public IUnknown {
public:
    // Starts playing (S_OK, also when already playing); VFW_E_WRONG_STATE without a file
    // or after Stop.
    virtual HRESULT Run() = 0;
    // Stops decoding, presentation and sound; the position stays where it was. S_OK.
    virtual HRESULT Stop() = 0;
};

// Where the pictures go: a child of an owner window.
class IVideoWindow : public IUnknown {
public:
    // The window the pictures are shown in (0: none, nothing is shown).
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    // The video window's style (WS_CHILD and WS_CLIPSIBLINGS for one inside the owner).
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    // OATRUE: pictures are shown once the graph runs; OAFALSE: never. E_INVALIDARG for other values.
    virtual HRESULT put_AutoShow(LONG autoShow) = 0;
    // The rectangle in the owner's client area; E_INVALIDARG for a negative size.
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
};

// Where the movie is.
class IMediaSeeking : public IUnknown {
public:
    // Where playing stops: the movie's length. VFW_E_WRONG_STATE without a file.
    virtual HRESULT GetStopPosition(LONGLONG *stop) = 0;
    // How far playing has come; equal to the stop position once the movie has ended.
    virtual HRESULT GetCurrentPosition(LONGLONG *current) = 0;
};
