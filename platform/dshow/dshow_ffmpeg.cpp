// Opens FFmpeg's libraries by the names of the major versions this program was
// built against, and fetches the movie source's functions from them.
#include "dshow_ffmpeg.h"

#include <dlfcn.h>
#include <stdio.h>

#include <mutex>

namespace dshow {

namespace {

#define DSHOW_TEXT(x) #x
#define DSHOW_SONAME(lib, major) "lib" lib ".so." DSHOW_TEXT(major)

bool Load(FFmpegApi *api) {
    // Each library finds the ones it needs itself; the table needs all five.
    static const char *const kLibraries[] = {
        DSHOW_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),       DSHOW_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        DSHOW_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),     DSHOW_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
        DSHOW_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
    void *handles[5] = {};
    for (int i = 0; i < 5; ++i) {
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            fprintf(stderr, "dshow: %s\n", dlerror());
            return false;
        }
    }
    // A function is looked for in every library (each name lives in one of them).
    auto find = [&handles](const char *name) -> void * {
        for (void *h : handles) {
            if (void *f = dlsym(h, name)) {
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
    return complete;
}

} // namespace

const FFmpegApi *FFmpeg() {
    static FFmpegApi api;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = Load(&api); });
    return loaded ? &api : nullptr;
}

} // namespace dshow
