// The intro movies through the DirectShow stand-in: a filter graph per movie,
// its video window a child over the owner's whole client area, then a loop
// that polls the positions and the message queue. Between polls the loop
// gives up the processor for 5 ms when no message is waiting, instead of
// spinning; the graph decodes on its own thread and its pictures are shown
// while this loop looks for messages.
//
// The paths are the game's own (wide, relative to the working directory);
// they reach the file system through MakeHostPath, so "avpc" is found in any
// letter case.
#include "SplashScreen.h"

#include "HostPath.h"
#include "ShellGlobals.h"
#include "dshow.h"
#include "trace.h"

#include <string>

const char16_t *const SPLASH_MOVIE_FIRST = u"./avpc/halvane-352.mpg";
const char16_t *const SPLASH_MOVIE_SECOND = u"./avpc/dremmick-352.mpg";

namespace {

constexpr DWORD kIdleWaitMs = 5;

// The movie paths are plain ASCII; anything else becomes '?', which no movie's name holds.
std::string Narrow(const char16_t *text)
{
    std::string out;
    for (const char16_t *p = text; *p != 0; ++p)
        out += *p < 0x80 ? (char)*p : '?';
    return out;
}

std::u16string Widen(const char *text)
{
    std::u16string out;
    for (const char *p = text; *p != 0; ++p)
        out += (char16_t)(unsigned char)*p;
    return out;
}

// The graph's interfaces, released together.
struct MovieGraph {
    IGraphBuilder *builder = nullptr;
    IMediaControl *control = nullptr;
    IVideoWindow *video = nullptr;

    ~MovieGraph()
    {
        if (video != nullptr)
            video->Release();
        if (control != nullptr)
            control->Release();
        if (builder != nullptr)
            builder->Release();
    }
};

// Where the movie is: false when the seeking interface or a position cannot be had.
bool ReadPositions(IGraphBuilder *builder, LONGLONG *stop, LONGLONG *current)
{
    IMediaSeeking *seeking = nullptr;
    if (FAILED(builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&seeking))))
        return false;
    bool read = SUCCEEDED(seeking->GetStopPosition(stop)) && SUCCEEDED(seeking->GetCurrentPosition(current));
    seeking->Release();
    return read;
}

} // namespace

bool PlayMovie(HWND owner, HDC, const char16_t *path, const RECT *)
{
    if (path == nullptr)
        return false;
    MovieGraph graph;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void **>(&graph.builder))))
        return false;
    graph.builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&graph.control));
    graph.builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&graph.video));
    if (graph.control == nullptr)
        return false;

    char hostPath[1024];
    if (MakeHostPath(Narrow(path).c_str(), hostPath, sizeof(hostPath)) == nullptr)
        return false;
    if (FAILED(graph.builder->RenderFile(Widen(hostPath).c_str(), nullptr)))
        return false;

    if (graph.video != nullptr) {
        RECT client = {};
        GetClientRect(owner, &client);
        graph.video->put_Owner(reinterpret_cast<OAHWND>(owner));
        graph.video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        graph.video->put_AutoShow(OATRUE);
        graph.video->SetWindowPosition(0, 0, client.right, client.bottom);
    }
    if (FAILED(graph.control->Run()))
        return false;

    bool skip = false;
    while (!skip) {
        LONGLONG stop = 0, current = 0;
        if (!ReadPositions(graph.builder, &stop, &current)) {
            graph.control->Stop();
            return false;
        }
        if (current == stop)
            break;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(kIdleWaitMs);
            continue;
        }
        if (msg.message == WM_QUIT) {
            graph.control->Stop();
            // The quit belongs to the main loop as well: closing the window during the intro ends the program.
            PostQuitMessage((int)msg.wParam);
            return false;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_LBUTTONDOWN) {
            skip = true;
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    graph.control->Stop();
    return true;
}

void psDisplaySplashScreen()
{
    HDC dc = GetDC(GmainWindow);
    if (dc == nullptr)
        return;
    RECT size = {};
    GetClientRect(GmainWindow, &size);
    HRESULT com = CoInitialize(nullptr);
    for (const char16_t *movie : {SPLASH_MOVIE_FIRST, SPLASH_MOVIE_SECOND}) {
        if (!PlayMovie(GmainWindow, dc, movie, &size))
            Trace(-1, TRACE_PLATFORM, "VIDEO PLAYER: Failed to play movie %s.\n", Narrow(movie).c_str());
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    ReleaseDC(GmainWindow, dc);
}
