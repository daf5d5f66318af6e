// Loading of the OpenGL entry points through SDL.
//
// The pointers are process-wide: on Linux every context of one process
// shares the same dispatch, so they are fetched once and kept.
#include "d3d8_gl_api.h"
#include "win32.h"

#include <SDL.h>

#include <stdio.h>
#include <string.h>

namespace d3d8 {

GLApi gl;

bool LoadGLApi() {
    static bool loaded = false;
    if (loaded) {
        return true;
    }
    bool ok = true;
#define D3D8_GL_LOAD(type, name)                                                        \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                \
    if (!gl.name) {                                                                     \
        Win32Diagnostic("d3d8 OpenGL: the entry point gl%s is missing\n", #name);       \
        ok = false;                                                                     \
    }
    D3D8_GL_FUNCTIONS(D3D8_GL_LOAD)
#undef D3D8_GL_LOAD
    loaded = ok;
    return ok;
}

bool HasGLExtension(const char *name) {
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char *e = reinterpret_cast<const char *>(gl.GetStringi(GL_EXTENSIONS, (GLuint)i));
        if (e && strcmp(e, name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace d3d8
