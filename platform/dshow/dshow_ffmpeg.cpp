// Opens FFmpeg's libraries by the names of the major versions this program was
// built against, fetches the movie source's functions from them, and closes
// them again when the last hold ends.
#include "dshow_ffmpeg.h"

#include <dlfcn.h>
#include <stdio.h>

#include <mutex>

namespace dshow {

namespace {

#define DSHOW_TEXT(x) #x
#define DSHOW_SONAME(lib, major) "lib" lib ".so." DSHOW_TEXT(major)

constexpr int kLibraryCount = 5;

std::mutex g_Lock;                     // guards everything below
void *g_Handles[kLibraryCount] = {};   // while loaded
FFmpegApi g_Api;                       // valid while loaded
int g_Holds = 0;                       // holds alive, failed ones included
bool g_Failed = false;                 // a load failed: never tried again

void Unload(void **handles) {
    // The last opened first: each library may still reference the ones opened before it.
    for (int i = kLibraryCount - 1; i >= 0; --i) {
        if (handles[i]) {
            dlclose(handles[i]);
            handles[i] = nullptr;
        }
    }
}

bool Load(FFmpegApi *api, void **handles) {
    // Each library finds the ones it needs itself; the table needs all five.
    static const char *const kLibraries[] = {
        DSHOW_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),       DSHOW_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        DSHOW_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),     DSHOW_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
        DSHOW_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
    for (int i = 0; i < kLibraryCount; ++i) {
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            fprintf(stderr, "dshow: %s\n", dlerror());
            Unload(handles);
            return false;
        }
    }
    // A function is looked for in every library (each name lives in one of them).
    auto find = [handles](const char *name) -> void * {
        for (int i = 0; i < kLibraryCount; ++i) {
            if (void *f = dlsym(handles[i], name)) {
                return f;
            }
        }
        fprintf(stderr, "dshow: FFmpeg has no %s\n", name);
        return nullptr;
    };
    bool complete = true;
#define DSHOW_FFMPEG_FETCH(name)                                                                                      \
    api->name = reinterpret_cast<decltype(api->name)>(find(#name));                                                   \
    complete = complete && api->name != nullptr;
    DSHOW_FFMPEG_FUNCTIONS(DSHOW_FFMPEG_FETCH)
#undef DSHOW_FFMPEG_FETCH
    if (!complete) {
        Unload(handles);
        return false;
    }
    // FFmpeg's log level lives in the library and starts anew with every load.
    api->av_log_set_level(AV_LOG_QUIET);
    return true;
}

} // namespace

FFmpegHold::FFmpegHold() {
    std::lock_guard<std::mutex> lock(g_Lock);
    ++g_Holds;
    if (!g_Handles[0] && !g_Failed) {
        g_Failed = !Load(&g_Api, g_Handles);
    }
    m_Api = g_Handles[0] ? &g_Api : nullptr;
}

FFmpegHold::~FFmpegHold() {
    std::lock_guard<std::mutex> lock(g_Lock);
    if (--g_Holds == 0 && g_Handles[0]) {
        Unload(g_Handles);
        g_Api = FFmpegApi{};
    }
}

bool FFmpegLoaded() {
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Handles[0] != nullptr;
}

} // namespace dshow
