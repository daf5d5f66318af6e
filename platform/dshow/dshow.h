// Our DirectShow stand-in: the filter graph the intro movies play through, in
// our own words. Identifiers and result codes keep the platform's numbers;
// strings are 16-bit wide strings (char16_t).
//
// One object of class CLSID_FilterGraph (made with CoCreateInstance, see
// com.h) answers all four interfaces. Movies are decoded by the program
// movie_decoder beside the running program, in a process of its own per
// movie (FFmpeg's libraries are never loaded here): RenderFile starts it and
// needs a video stream it can decode; Run starts taking its pictures on the
// graph's own thread, a few frames ahead of the clock. The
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
//
// A graph can instead be built filter by filter for a video renderer of the
// caller's own (CBaseVideoRenderer, dshow_renderer.h): AddFilter the renderer,
// AddSourceFilter the file, FindPin "Output" and "In", Connect them. Such a
// graph offers the renderer only 24-bit RGB frames with bottom-up rows, plays
// no sound and shows nothing in a window. The decoding thread still decodes
// ahead; the newest frame that is due is handed to the renderer's
// DoRenderSample from GetEvent only, on the thread that polls the events, so a
// renderer never sees another thread. put_CurrentPosition rewinds (the file
// is opened again) and the graph goes on running.
//
// A decoder that cannot start, or stops, stalls or talks nonsense before the
// movie's end, is killed with a trace line: the call that opened the file
// fails with E_FAIL, or later the positions fail with E_FAIL and the events
// give EC_ERRORABORT once (instead of EC_COMPLETE). Nothing waits on the
// decoder for longer than ten seconds.
#pragma once

#include "com.h"

typedef int64_t LONGLONG;
typedef int64_t REFERENCE_TIME; // 100 ns
typedef double REFTIME;         // seconds
typedef intptr_t LONG_PTR;
typedef intptr_t OAHWND; // a window handle as the video window takes it
#define OAFALSE 0
#define OATRUE (-1)

// ---- Result codes ----
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227)        // not built yet, or already built
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265) // not a movie, or no video stream we can decode
#define VFW_E_FILE_NOT_FOUND ((HRESULT)0x80070002)     // the file system's "file not found"
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216)          // no pin of that name
#define VFW_E_CANNOT_CONNECT ((HRESULT)0x80040217)     // the pins agree on no media type
#define VFW_E_ALREADY_CONNECTED ((HRESULT)0x80040204)
#define VFW_E_NOT_IN_GRAPH ((HRESULT)0x8004025F)       // a pin of a filter the graph does not hold
#define E_ABORT ((HRESULT)0x80004004)                  // GetEvent: no event waiting

// ---- Event codes ----
#define EC_COMPLETE 0x01   // the stream has played to its end
#define EC_ERRORABORT 0x03 // the movie cannot play on; param1 is the reason (an HRESULT)

// ---- Class and interface identifiers ----
extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IVideoWindow;
extern const IID IID_IMediaSeeking;
extern const IID IID_IMediaPosition;
extern const IID IID_IMediaEvent;
extern const IID IID_IBaseFilter;
extern const IID IID_IPin;
extern const IID IID_IMediaSample;
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID FORMAT_VideoInfo;

// ---- Media types ----
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown *pUnk;
    ULONG cbFormat;
    BYTE *pbFormat; // cbFormat bytes, a VIDEOINFOHEADER for FORMAT_VideoInfo
};

// A media type with the accessors renderers use.
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType() : AM_MEDIA_TYPE{} {}
    const GUID *Type() const { return &majortype; }
    const GUID *Subtype() const { return &subtype; }
    const GUID *FormatType() const { return &formattype; }
    BYTE *Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// A filter's connection point.
class IPin : public IUnknown {
public:
    virtual HRESULT QueryDirection(PIN_DIRECTION *direction) = 0;
};

// A filter of a graph.
class IBaseFilter : public IUnknown {
public:
    // The pin of that id (with a reference); VFW_E_NOT_FOUND for none.
    virtual HRESULT FindPin(const char16_t *id, IPin **pin) = 0;
    virtual HRESULT GetClassID(CLSID *clsid) = 0;
};

// One frame's buffer as a renderer receives it.
class IMediaSample : public IUnknown {
public:
    virtual HRESULT GetPointer(BYTE **buffer) = 0;
    // Bytes the buffer holds.
    virtual LONG GetSize() = 0;
    virtual LONG GetActualDataLength() = 0;
};

// Builds the graph for a file.
class IGraphBuilder : public IUnknown {
public:
    // Opens the file (a host path) and makes it ready to play; playList must be null.
    // VFW_E_FILE_NOT_FOUND, VFW_E_UNSUPPORTED_STREAM, E_FAIL when the decoder fails,
    // E_POINTER for a null file, VFW_E_WRONG_STATE when the graph already has a file.
    virtual HRESULT RenderFile(const char16_t *file, const char16_t *playList) = 0;
    // Adds a filter under a name (the graph takes a reference). E_POINTER for
    // null, VFW_E_WRONG_STATE once the graph has a file.
    virtual HRESULT AddFilter(IBaseFilter *filter, const char16_t *name) = 0;
    // Opens a file (a host path) as a source filter with one pin "Output",
    // added to the graph; the errors of RenderFile.
    virtual HRESULT AddSourceFilter(const char16_t *file, const char16_t *name, IBaseFilter **filter) = 0;
    // Connects a source's "Output" to a renderer's "In", both in this graph:
    // the renderer is offered RGB24 video of the movie's size (CheckMediaType,
    // then SetMediaType). VFW_E_NOT_IN_GRAPH, VFW_E_ALREADY_CONNECTED,
    // VFW_E_CANNOT_CONNECT when the renderer refuses the type.
    virtual HRESULT Connect(IPin *output, IPin *input) = 0;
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
    // Where playing stops: the movie's length. VFW_E_WRONG_STATE without a file, E_FAIL once
    // the decoder failed.
    virtual HRESULT GetStopPosition(LONGLONG *stop) = 0;
    // How far playing has come; equal to the stop position once the movie has ended. The
    // errors of GetStopPosition.
    virtual HRESULT GetCurrentPosition(LONGLONG *current) = 0;
};

// Where the movie is, in seconds.
class IMediaPosition : public IUnknown {
public:
    // Plays on from that time (0 rewinds); the graph keeps its run state.
    // VFW_E_WRONG_STATE without a file.
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
};

// The graph's events.
class IMediaEvent : public IUnknown {
public:
    // Hands the newest due frame to a connected renderer, then takes one
    // event: EC_COMPLETE once each time the movie reaches its end (for a
    // renderer's graph the end of its last picture, whatever length the
    // container gives), EC_ERRORABORT once when its decoder failed. E_ABORT
    // when none is waiting (the stand-in never waits, whatever timeoutMs).
    virtual HRESULT GetEvent(LONG *code, LONG_PTR *param1, LONG_PTR *param2, LONG timeoutMs) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};
