// The OpenGL back end: context, render targets, clears, surface copies,
// locks of render targets, presentation, and the switch that installs it.
//
// A context is made on the device window's SDL window, or on a hidden 1 x 1
// window when the device window is virtual (tests, tools). A core 3.3
// context is asked for first, any context after.
//
// The back buffers are textures of their own, which Present blits into the
// window the right way up, or shows by clearing the window when one whole
// clear left the back buffer a single colour (the black first frame: no copy,
// and no blit for the driver to compile before the window shows anything).
// The device's own back buffer and depth surface may instead live in the
// window's framebuffer, which saves that copy every frame: a frame that
// begins with a whole clear of both (target, depth and stencil) needs nothing
// of their past and is drawn straight into the window, turned over there by
// glClipControl's upper-left origin (rows, viewports and scissors with it),
// and Present shows it by copying the window's back buffer to the screen,
// which keeps it as Direct3D's copy swap effect keeps the back buffer (GLX's
// copy-sub-buffer; SDL's offscreen windows are never swapped at all). That
// needs a window framebuffer the same in every way a draw can tell (size,
// 8-bit colour, 24-bit depth with 8-bit stencil, one sample), a windowed
// copy swap effect without waiting and the clip control. Whatever else
// touches either surface first (a lock, a copy, a draw with another depth
// surface or into another target with this one) moves both into their
// textures (Evict) and the frame goes on there, as before.
//
// Render targets and depth surfaces are held by OpenGL alone: locking one
// reads the locked rectangle back into the device's system memory first,
// and unlocking it after a write sends the rectangle up again. Surface copies
// choose by where each side's contents live: a blit between two render
// targets, a read-back then a memory copy out of one, a memory copy then an
// upload into one, and a plain memory copy (plus the texture's upload)
// otherwise. Multisampled back buffers are drawn single-sampled.
#include "d3d8_gl.h"
#include "d3d8_gl_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace d3d8 {
namespace glb {

int g_GLErrorCount = 0;
bool g_NoDirect = false;
bool g_RespecifyInput = false;

void NoteGLErrors(const char *where) {
    for (int i = 0; i < 16; ++i) {
        GLenum e = gl.GetError();
        if (e == GL_NO_ERROR) {
            return;
        }
        if (g_GLErrorCount++ < 8) {
            Win32Diagnostic("d3d8 OpenGL: error 0x%04X in %s\n", e, where);
        }
    }
}

namespace {

bool IsGPUSurface(const Surface &s) { return (s.Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0; }

Resource *TextureOf(const Surface &s) {
    Object *c = s.Container();
    if (c && (c->Kind() == ObjectKind::Texture || c->Kind() == ObjectKind::CubeTexture)) {
        return static_cast<Resource *>(c);
    }
    return nullptr;
}

// Once a context exists, adapter 0 names the OpenGL driver the frames really go
// through: its vendor as the driver and its renderer as the description.
void AdoptRendererName() {
    const char *vendor = reinterpret_cast<const char *>(gl.GetString(GL_VENDOR));
    const char *renderer = reinterpret_cast<const char *>(gl.GetString(GL_RENDERER));
    D3D8TestAdapter &adapter = D3D8TestAdapter0();
    if (vendor && vendor[0]) {
        adapter.driver = vendor;
    }
    if (renderer && renderer[0]) {
        adapter.description = renderer;
    }
}

} // namespace

GLBackend::GLBackend() {
    memset(&m_Raster, 0, sizeof(m_Raster));
    memset(&m_LastKey, 0, sizeof(m_LastKey));
    memset(m_SamplerKey, 0, sizeof(m_SamplerKey));
    memset(&m_Input, 0, sizeof(m_Input));
    memset(m_TransformData, 0, sizeof(m_TransformData));
    memset(m_TextureData, 0, sizeof(m_TextureData));
    memset(m_LightingData, 0, sizeof(m_LightingData));
    memset(m_MiscData, 0, sizeof(m_MiscData));
    memset(&m_TransformInputs, 0, sizeof(m_TransformInputs));
    memset(m_TextureInputs, 0, sizeof(m_TextureInputs));
}

GLBackend::~GLBackend() {
    if (m_Context) {
        SDL_GL_DeleteContext(m_Context);
    }
    if (m_OwnWindow && m_Window) {
        SDL_DestroyWindow(m_Window);
    }
    if (m_VideoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool GLBackend::Open(HWND window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Win32Diagnostic("d3d8 OpenGL: SDL video: %s\n", SDL_GetError());
        return false;
    }
    m_VideoInitialised = true;
    SDL_Window *w = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(window));
    if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL)) {
        w = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w) {
            Win32Diagnostic("d3d8 OpenGL: no window for a context: %s\n", SDL_GetError());
            return false;
        }
        m_OwnWindow = true;
    }
    m_Window = w;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    m_Context = SDL_GL_CreateContext(w);
    SDL_GL_ResetAttributes();
    if (!m_Context) {
        m_Context = SDL_GL_CreateContext(w); // whatever the driver gives; checked below
    }
    if (!m_Context) {
        Win32Diagnostic("d3d8 OpenGL: no context: %s\n", SDL_GetError());
        return false;
    }
    if (SDL_GL_MakeCurrent(w, m_Context) != 0 || !LoadGLApi()) {
        return false;
    }
    GLint major = 0, minor = 0, profile = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3)) {
        Win32Diagnostic("d3d8 OpenGL: version %d.%d is below 3.3\n", major, minor);
        return false;
    }
    gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    AdoptRendererName();
    m_HaveS3TC = HasGLExtension("GL_EXT_texture_compression_s3tc");
    m_HaveAnisotropy =
        HasGLExtension("GL_EXT_texture_filter_anisotropic") || HasGLExtension("GL_ARB_texture_filter_anisotropic");
    m_HaveMirrorOnce = major > 4 || (major == 4 && minor >= 4) || HasGLExtension("GL_ARB_texture_mirror_clamp_to_edge");

    gl.GenVertexArrays(1, &m_VertexArray);
    gl.BindVertexArray(m_VertexArray);
    gl.GenBuffers(1, &m_StreamVertices);
    gl.GenBuffers(1, &m_StreamIndices);
    gl.FrontFace(GL_CCW);
    gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // flat shading takes the first vertex's colour
    gl.Enable(GL_PROGRAM_POINT_SIZE);
    // Drawn upside down: OpenGL's lower left is Direct3D's upper left, where sprites start.
    gl.PointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    if (!(profile & GL_CONTEXT_CORE_PROFILE_BIT)) {
        gl.Enable(0x8861); // point sprites are switchable only in a compatibility context
    }
    gl.Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    if (major > 4 || (major == 4 && minor >= 5) || HasGLExtension("GL_ARB_clip_control")) {
        m_ClipControl = reinterpret_cast<void (*)(GLenum, GLenum)>(SDL_GL_GetProcAddress("glClipControl"));
    }
    LoadWindowCopy();
    NoteGLErrors("context set-up");
    return true;
}

// Under X11 (GLX), GLX_MESA_copy_sub_buffer puts the window's back buffer on the screen and
// leaves it as it was, as Direct3D's copy swap effect does; a swap would leave it undefined.
void GLBackend::LoadWindowCopy() {
    const char *driver = SDL_GetCurrentVideoDriver();
    m_OffscreenWindows = driver && strcmp(driver, "offscreen") == 0; // EGL surfaces that nothing swaps
    if (!driver || strcmp(driver, "x11") != 0) {
        return;
    }
    auto display = reinterpret_cast<void *(*)()>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto list = reinterpret_cast<const char *(*)(void *, int)>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    void *current = display ? display() : nullptr;
    const char *extensions = current && list ? list(current, 0) : nullptr;
    const char *name = "GLX_MESA_copy_sub_buffer";
    const char *at = extensions ? strstr(extensions, name) : nullptr;
    if (!at || (at[strlen(name)] != ' ' && at[strlen(name)] != 0)) {
        return;
    }
    m_CopySubBuffer = reinterpret_cast<void (*)(void *, unsigned long, int, int, int, int)>(
        SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    m_CurrentDisplay = display;
    m_CurrentDrawable = reinterpret_cast<unsigned long (*)()>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    if (!m_CopySubBuffer || !m_CurrentDrawable) {
        m_CopySubBuffer = nullptr;
    }
}

bool GLBackend::MakeCurrent() {
    if (!m_Context) {
        return false;
    }
    if (SDL_GL_GetCurrentContext() != m_Context || SDL_GL_GetCurrentWindow() != m_Window) {
        if (SDL_GL_MakeCurrent(m_Window, m_Context) != 0) {
            return false;
        }
    }
    return true;
}

void GLBackend::ApplyPresentation(const D3DPRESENT_PARAMETERS &p) {
    SDL_Window *w = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(p.hDeviceWindow));
    if (w) {
        if (!p.Windowed) {
            SDL_DisplayMode want = {}, mode = {};
            want.w = (int)p.BackBufferWidth;
            want.h = (int)p.BackBufferHeight;
            want.refresh_rate = (int)p.FullScreen_RefreshRateInHz;
            int display = SDL_GetWindowDisplayIndex(w);
            if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &mode)) {
                SDL_SetWindowDisplayMode(w, &mode);
            }
            if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
                Win32Diagnostic("d3d8 OpenGL: full screen refused: %s\n", SDL_GetError());
            }
        } else if (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(w, 0);
        }
    }
    // The device's window covers the mode from the device's start, as the
    // engine sizes its camera rasters by its client area straight away; the
    // window system carries out the full-screen request later (a hidden
    // window's only once it is shown; without a window manager, never).
    if (p.Windowed) {
        Win32WindowSetFullScreenSize(p.hDeviceWindow, 0, 0);
    } else {
        Win32WindowSetFullScreenSize(p.hDeviceWindow, (int)p.BackBufferWidth, (int)p.BackBufferHeight);
    }
    // Windowed presents wait for the vertical blank only with the copy-and-wait swap effect.
    int interval = 0;
    if (p.Windowed) {
        interval = p.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ? 1 : 0;
    } else {
        switch (p.FullScreen_PresentationInterval) {
        case D3DPRESENT_INTERVAL_IMMEDIATE:
            interval = 0;
            break;
        case D3DPRESENT_INTERVAL_TWO:
            interval = 2;
            break;
        case D3DPRESENT_INTERVAL_THREE:
            interval = 3;
            break;
        case D3DPRESENT_INTERVAL_FOUR:
            interval = 4;
            break;
        default:
            interval = 1;
            break;
        }
    }
    if (interval != m_SwapInterval && SDL_GL_SetSwapInterval(interval) == 0) {
        m_SwapInterval = interval;
    }
}

HRESULT GLBackend::DeviceOpened(Device &device) {
    m_Device = &device;
    if (!MakeCurrent()) {
        return D3DERR_NOTAVAILABLE;
    }
    ApplyPresentation(device.Parameters());
    CheckDirect(device);
    return D3D_OK;
}

HRESULT GLBackend::DeviceReset(Device &device) {
    m_Device = &device;
    if (!MakeCurrent()) {
        return D3DERR_NOTAVAILABLE;
    }
    ApplyPresentation(device.Parameters());
    CheckDirect(device); // a reset leaves the surfaces' contents undefined: nothing to move
    return D3D_OK;
}

// The window's framebuffer can stand for the back buffer and its depth surface only when it is
// the same in every way a draw can tell: same size, 8-bit colour channels, 24-bit depth with
// 8-bit stencil, one sample; a windowed copy swap effect without waiting (the copy to the
// screen does not wait for the vertical blank); and a way to show it that keeps it.
void GLBackend::CheckDirect(Device &device) {
    m_Direct = m_DirectAllowed = m_TargetIsWindow = false;
    m_DirectBack = m_DirectDepth = nullptr;
    const D3DPRESENT_PARAMETERS &p = device.Parameters();
    SDL_Window *w = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(p.hDeviceWindow));
    if (g_NoDirect || !m_ClipControl || m_OwnWindow || !w || w != m_Window || !(m_CopySubBuffer || m_OffscreenWindows) ||
        !p.Windowed || p.SwapEffect != D3DSWAPEFFECT_COPY || p.MultiSampleType != D3DMULTISAMPLE_NONE ||
        !p.EnableAutoDepthStencil || p.AutoDepthStencilFormat != D3DFMT_D24S8 ||
        (p.BackBufferFormat != D3DFMT_X8R8G8B8 && p.BackBufferFormat != D3DFMT_A8R8G8B8)) {
        return;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(w, &width, &height);
    if ((UINT)width != p.BackBufferWidth || (UINT)height != p.BackBufferHeight) {
        return;
    }
    BindDrawFramebuffer(0);
    BindReadFramebuffer(0);
    GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0, samples = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                           &green);
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE,
                                           &blue);
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                           &alpha);
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                           &stencil);
    gl.GetIntegerv(GL_SAMPLES, &samples);
    NoteGLErrors("window framebuffer");
    // An X8 back buffer's fourth byte means nothing; an A8 one needs the window to keep alpha.
    bool alphaOk = p.BackBufferFormat == D3DFMT_X8R8G8B8 || alpha == 8;
    if (red != 8 || green != 8 || blue != 8 || !alphaOk || depth != 24 || stencil != 8 || samples != 0) {
        return;
    }
    m_DirectBack = device.ImplicitSwapChain() ? device.ImplicitSwapChain()->BackBuffer(0) : nullptr;
    m_DirectDepth = device.AutoDepthStencil();
    m_DirectHeight = height;
    m_DirectAllowed = m_DirectBack && m_DirectDepth;
}

GLuint GLBackend::TargetFramebuffer(Surface *color, Surface *depth) {
    bool window = m_Direct && color == m_DirectBack && (!depth || depth == m_DirectDepth);
    if (!window && (TouchesDirect(color) || TouchesDirect(depth))) {
        Evict();
    }
    GLuint fbo = window ? 0 : Framebuffer(color, depth);
    if (m_ClipControl && window != m_ClipUpper) {
        // The window's rows run from the bottom: the picture is turned over there, so that it
        // shows the right way up, and the points' texture coordinates with it.
        m_ClipControl(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        gl.PointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, window ? GL_UPPER_LEFT : GL_LOWER_LEFT);
        m_ClipUpper = window;
    }
    if (window != m_TargetIsWindow) {
        m_TargetIsWindow = window;
        m_Viewport[0] = -1; // the same numbers mean other rows now
        m_Scissor[0] = -1;
    }
    return fbo;
}

void GLBackend::Evict() {
    if (!m_Direct) {
        return;
    }
    m_Direct = false;
    if (!EnsureSurfaceStorage(*m_DirectBack)) {
        return;
    }
    GLSurfaceRecord *r = static_cast<GLSurfaceRecord *>(m_DirectBack->backendData);
    r->uniform = false;
    r->pendingZero = false; // the copy below fills it all
    GLuint fbo = Framebuffer(m_DirectBack, m_DirectDepth);
    if (!fbo) {
        return;
    }
    BindReadFramebuffer(0);
    BindDrawFramebuffer(fbo);
    SetScissor(false, nullptr);
    SetMasksForClear();
    GLint w = (GLint)m_DirectBack->Width(), h = (GLint)m_DirectBack->Height();
    gl.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                       GL_NEAREST);
    NoteGLErrors("moving the back buffer out of the window");
}

void GLBackend::DropDirectStorage() {
    Surface *surfaces[2] = {m_DirectBack, m_DirectDepth};
    for (Surface *s : surfaces) {
        if (GLSurfaceRecord *r = static_cast<GLSurfaceRecord *>(s->backendData)) {
            ForgetFramebuffers(s);
            if (r->texture) {
                DeleteTexture(r->texture);
            }
            if (r->renderbuffer) {
                gl.DeleteRenderbuffers(1, &r->renderbuffer);
            }
            delete r;
            s->backendData = nullptr;
        }
        s->DiscardMemory();
    }
}

void GLBackend::DeviceClosed(Device &) {
    if (!MakeCurrent()) {
        return;
    }
    for (auto &p : m_Programs) {
        if (p.second.name) {
            gl.DeleteProgram(p.second.name);
        }
    }
    m_Programs.clear();
    m_LastProgram = nullptr;
    for (auto &s : m_Samplers) {
        gl.DeleteSamplers(1, &s.second);
    }
    m_Samplers.clear();
    for (auto &f : m_Framebuffers) {
        gl.DeleteFramebuffers(1, &f.second);
    }
    m_Framebuffers.clear();
    gl.DeleteBuffers(1, &m_StreamVertices);
    gl.DeleteBuffers(1, &m_StreamIndices);
    for (auto &a : m_VertexArrays) {
        gl.DeleteVertexArrays(1, &a.second.name);
    }
    m_VertexArrays.clear();
    m_Array = nullptr;
    m_SharedArray = VertexArray();
    gl.DeleteVertexArrays(1, &m_VertexArray);
    NoteGLErrors("device close");
    SDL_GL_MakeCurrent(m_Window, nullptr);
    SDL_GL_DeleteContext(m_Context);
    m_Context = nullptr;
}

void GLBackend::ObjectDestroyed(Object &object) {
    if (!object.backendData && object.Kind() != ObjectKind::Surface) {
        return;
    }
    bool current = MakeCurrent();
    switch (object.Kind()) {
    case ObjectKind::Texture:
    case ObjectKind::CubeTexture: {
        GLTextureRecord *r = static_cast<GLTextureRecord *>(object.backendData);
        if (r->queued) {
            m_TexelReleases.erase(std::find(m_TexelReleases.begin(), m_TexelReleases.end(), &object));
        }
        if (current) {
            DeleteTexture(r->name);
        }
        delete r;
        break;
    }
    case ObjectKind::Surface: {
        Surface &s = static_cast<Surface &>(static_cast<Resource &>(object));
        if (&s == m_DirectBack || &s == m_DirectDepth) {
            m_Direct = m_DirectAllowed = false;
            m_DirectBack = m_DirectDepth = nullptr;
        }
        if (current) {
            ForgetFramebuffers(&s);
        }
        GLSurfaceRecord *r = static_cast<GLSurfaceRecord *>(object.backendData);
        if (r && current) {
            if (r->texture) {
                DeleteTexture(r->texture);
            }
            if (r->renderbuffer) {
                gl.DeleteRenderbuffers(1, &r->renderbuffer);
            }
        }
        delete r;
        break;
    }
    case ObjectKind::VertexBuffer:
    case ObjectKind::IndexBuffer: {
        GLBufferRecord *r = static_cast<GLBufferRecord *>(object.backendData);
        if (current) {
            if (m_ArrayBuffer == r->name) {
                m_ArrayBuffer = ~0u;
            }
            ForgetVertexArrays(r->name);
            gl.DeleteBuffers(1, &r->name);
        }
        delete r;
        break;
    }
    default:
        break;
    }
    object.backendData = nullptr;
}

// ---- Targets ----

void GLBackend::BindDrawFramebuffer(GLuint fbo) {
    if (m_DrawFbo != fbo) {
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        m_DrawFbo = fbo;
    }
}

void GLBackend::BindReadFramebuffer(GLuint fbo) {
    if (m_ReadFbo != fbo) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        m_ReadFbo = fbo;
    }
}

void GLBackend::ForgetFramebuffers(const Surface *surface) {
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();) {
        if (it->first.color == surface || it->first.depth == surface) {
            if (m_DrawFbo == it->second) {
                m_DrawFbo = ~0u;
            }
            if (m_ReadFbo == it->second) {
                m_ReadFbo = ~0u;
            }
            gl.DeleteFramebuffers(1, &it->second);
            it = m_Framebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

bool GLBackend::EnsureSurfaceStorage(Surface &surface) {
    if (Resource *t = TextureOf(surface)) {
        return EnsureTexture(*t) != nullptr;
    }
    if (surface.backendData) {
        return true;
    }
    GLSurfaceRecord *record = new GLSurfaceRecord;
    if (IsDepthFormat(surface.Format())) {
        gl.GenRenderbuffers(1, &record->renderbuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, record->renderbuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, DepthStorage(surface.Format()), (GLsizei)surface.Width(),
                               (GLsizei)surface.Height());
    } else {
        const GLFormatInfo *f = FindGLFormat(surface.Format(), false);
        if (!f || f->expand || f->compressed) {
            delete record;
            return false;
        }
        gl.GenTextures(1, &record->texture);
        BindTexture(0, GL_TEXTURE_2D, record->texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Starts as the system copy holds it, not as whatever OpenGL had. A copy of zeros (every
        // new surface's) is not sent: zero bits are colour (0, 0, 0, 0) in every format here, so a
        // clear to it makes the same texels, and a whole clear as the first use makes it needless.
        const BYTE *bits = surface.Bits();
        bool zero = std::all_of(bits, bits + surface.Size(), [](BYTE b) { return b == 0; });
        gl.TexImage2D(GL_TEXTURE_2D, 0, (GLint)f->internalFormat, (GLsizei)surface.Width(),
                      (GLsizei)surface.Height(), 0, f->format, f->type, zero ? nullptr : bits);
        record->pendingZero = zero;
        record->uniform = zero;
        record->uniformColor = 0;
    }
    surface.backendData = record;
    return true;
}

GLuint GLBackend::Framebuffer(Surface *color, Surface *depth) {
    FramebufferKey key{color, depth};
    auto it = m_Framebuffers.find(key);
    if (it != m_Framebuffers.end()) {
        if (color) {
            SettleZero(*color, it->second);
        }
        return it->second;
    }
    if ((color && !EnsureSurfaceStorage(*color)) || (depth && !EnsureSurfaceStorage(*depth))) {
        return 0;
    }
    GLuint fbo = 0;
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    m_DrawFbo = m_ReadFbo = fbo;
    if (color) {
        if (Resource *t = TextureOf(*color)) {
            GLTextureRecord *r = static_cast<GLTextureRecord *>(t->backendData);
            GLenum target = r->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)color->Face()
                                                             : GL_TEXTURE_2D;
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, r->name, (GLint)color->Level());
        } else {
            GLuint name = static_cast<GLSurfaceRecord *>(color->backendData)->texture;
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        }
        gl.DrawBuffer(GL_COLOR_ATTACHMENT0);
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        gl.DrawBuffer(GL_NONE);
        gl.ReadBuffer(GL_NONE);
    }
    if (depth) {
        const FormatInfo *f = FindFormat(depth->Format());
        GLenum attachment = f->stencilBits ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER,
                                   static_cast<GLSurfaceRecord *>(depth->backendData)->renderbuffer);
    }
    GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Win32Diagnostic("d3d8 OpenGL: framebuffer incomplete (0x%04X)\n", status);
        gl.DeleteFramebuffers(1, &fbo);
        m_DrawFbo = m_ReadFbo = ~0u;
        return 0;
    }
    m_Framebuffers[key] = fbo;
    if (color) {
        SettleZero(*color, fbo);
    }
    return fbo;
}

void GLBackend::SettleZero(Surface &surface, GLuint fbo) {
    GLSurfaceRecord *r = TextureOf(surface) ? nullptr : static_cast<GLSurfaceRecord *>(surface.backendData);
    if (!r || !r->pendingZero) {
        return;
    }
    r->pendingZero = false;
    BindDrawFramebuffer(fbo);
    SetScissor(false, nullptr);
    SetMasksForClear();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

void GLBackend::SetScissor(bool on, const RECT *rect) {
    if (on != m_ScissorOn) {
        SetCap(GL_SCISSOR_TEST, on);
        m_ScissorOn = on;
    }
    if (on && rect) {
        GLint box[4] = {rect->left, RowOf(rect->top, rect->bottom - rect->top), rect->right - rect->left,
                        rect->bottom - rect->top};
        if (memcmp(box, m_Scissor, sizeof(box)) != 0) {
            gl.Scissor(box[0], box[1], box[2], box[3]);
            memcpy(m_Scissor, box, sizeof(box));
        }
    }
}

void GLBackend::ColorWritten(Surface *surface) {
    if (GLSurfaceRecord *r = surface ? static_cast<GLSurfaceRecord *>(surface->backendData) : nullptr) {
        if (!TextureOf(*surface)) {
            r->uniform = false;
        }
    }
}

// A clear writes whatever its masks allow: all of them are opened, and only the masks that
// differ from what the last draw left are sent (the rest of that draw's state stays known).
void GLBackend::SetMasksForClear() {
    static const GLboolean kAll[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    RasterState &o = m_Raster;
    bool all = !m_RasterValid;
    if (all || memcmp(o.colorMask, kAll, sizeof(kAll)) != 0) {
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        memcpy(o.colorMask, kAll, sizeof(kAll));
    }
    if (all || o.depthWrite != GL_TRUE) {
        gl.DepthMask(GL_TRUE);
        o.depthWrite = GL_TRUE;
    }
    if (all || o.stencilWriteMask != 0xFFFFFFFFu) {
        gl.StencilMask(0xFFFFFFFFu);
        o.stencilWriteMask = 0xFFFFFFFFu;
    }
}

void GLBackend::ReadBack(Surface &surface, const RECT &rect) {
    if (!EnsureSurfaceStorage(surface)) {
        return;
    }
    GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
    BYTE *at = surface.Bits() + surface.Offset((UINT)rect.left, (UINT)rect.top);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, (GLint)surface.Width());
    if (IsDepthFormat(surface.Format())) {
        if (surface.Format() == D3DFMT_D16_LOCKABLE) {
            BindReadFramebuffer(Framebuffer(nullptr, &surface));
            gl.ReadPixels(rect.left, rect.top, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, at);
        }
    } else {
        const GLFormatInfo *f = FindGLFormat(surface.Format(), false);
        GLuint fbo = Framebuffer(&surface, nullptr);
        if (f && fbo) {
            BindReadFramebuffer(fbo);
            gl.ReadPixels(rect.left, rect.top, w, h, f->format, f->type, at);
        }
    }
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    NoteGLErrors("read-back");
}

void GLBackend::Upload(Surface &surface, const RECT &rect) {
    if (Resource *t = TextureOf(surface)) {
        if (!t->backendData) {
            EnsureTexture(*t); // uploads every level, this one included
            return;
        }
        UploadLevel(*static_cast<GLTextureRecord *>(t->backendData), surface, &rect);
        return;
    }
    if (IsDepthFormat(surface.Format()) || !EnsureSurfaceStorage(surface)) {
        return; // depth written through a lock stays in system memory
    }
    if (static_cast<GLSurfaceRecord *>(surface.backendData)->pendingZero) {
        Framebuffer(&surface, nullptr); // the rest of the surface must be zero, not undefined
    }
    ColorWritten(&surface);
    const GLFormatInfo *f = FindGLFormat(surface.Format(), false);
    BindTexture(0, GL_TEXTURE_2D, static_cast<GLSurfaceRecord *>(surface.backendData)->texture);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)surface.Width());
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, f->format,
                     f->type, surface.Bits() + surface.Offset((UINT)rect.left, (UINT)rect.top));
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// ---- Locks, palettes ----

void GLBackend::SurfaceLocked(Surface &surface, const RECT &rect, DWORD) {
    RestoreLevelMemory(surface);
    if (IsGPUSurface(surface) && MakeCurrent()) {
        if (TouchesDirect(&surface)) {
            Evict();
        }
        ReadBack(surface, rect);
    }
}

void GLBackend::SurfaceUnlocked(Surface &surface, const RECT &rect, DWORD flags) {
    if (flags & D3DLOCK_READONLY) {
        return;
    }
    if (!MakeCurrent()) {
        return;
    }
    if (TextureOf(surface) || IsGPUSurface(surface)) {
        Upload(surface, rect);
        NoteGLErrors("upload");
    }
}

void GLBackend::PaletteChanged(Device &, UINT palette, const PALETTEENTRY *) {
    m_PaletteVersions[palette] = m_NextPaletteVersion++;
}

// ---- Clear, copies, present ----

HRESULT GLBackend::Clear(Device &, const DeviceState &state, const std::vector<RECT> &rects, DWORD flags,
                         D3DCOLOR color, float z, DWORD stencil) {
    if (!MakeCurrent()) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    // A texture whose draws are left out keeps its last picture, not a bare clear.
    if (g_DrawNoPixels && g_DrawNoTexturePixels && TextureOf(*state.renderTarget)) {
        NoteTextureDrawLeftOut(*TextureOf(*state.renderTarget));
        return D3D_OK;
    }
    const bool whole = rects.size() == 1 && rects[0].left == 0 && rects[0].top == 0 &&
                       (UINT)rects[0].right == state.renderTarget->Width() &&
                       (UINT)rects[0].bottom == state.renderTarget->Height();
    // A frame that begins by clearing the whole back buffer and depth surface needs nothing of
    // their past: it is drawn in the window, and what they held apart from it goes.
    const DWORD everything = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // (A window resized since the device was made no longer fits: such a frame stays in the
    // textures, which the clear fills just as well.)
    if (m_DirectAllowed && whole && (flags & everything) == everything && state.renderTarget == m_DirectBack &&
        state.depthStencil == m_DirectDepth) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m_Window, &width, &height);
        const bool wasDirect = m_Direct;
        m_Direct = (UINT)width == m_DirectBack->Width() && (UINT)height == m_DirectBack->Height();
        if (m_Direct && !wasDirect) {
            DropDirectStorage();
        }
    }
    if ((flags & D3DCLEAR_TARGET) && whole && !TextureOf(*state.renderTarget) && !TouchesDirect(state.renderTarget) &&
        EnsureSurfaceStorage(*state.renderTarget)) {
        static_cast<GLSurfaceRecord *>(state.renderTarget->backendData)->pendingZero = false; // overwritten
    }
    GLuint fbo = TargetFramebuffer(state.renderTarget, state.depthStencil);
    if (!fbo && !m_TargetIsWindow) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    BindDrawFramebuffer(fbo);
    SetMasksForClear();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ColorOf(color, c);
        gl.ClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        gl.ClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        gl.ClearStencil((GLint)stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    const bool stats = StatsActive();
    if (stats) {
        char what[64];
        snprintf(what, sizeof(what), " | clear %s%s%s", (flags & D3DCLEAR_TARGET) ? "colour " : "",
                 (flags & D3DCLEAR_ZBUFFER) ? "depth " : "", (flags & D3DCLEAR_STENCIL) ? "stencil" : "");
        StatsBegin(DescribeTarget(state) + what);
    }
    for (const RECT &r : rects) {
        SetScissor(true, &r);
        gl.Clear(mask);
    }
    if (stats) {
        StatsEnd();
    }
    // A texture cleared whole holds nothing from before: what is drawn into it from now on is its picture.
    if (Resource *texture = TextureOf(*state.renderTarget); texture && (flags & D3DCLEAR_TARGET) && whole &&
                                                            texture->backendData) {
        static_cast<GLTextureRecord *>(texture->backendData)->missedDraw = false;
    }
    GLSurfaceRecord *record = static_cast<GLSurfaceRecord *>(state.renderTarget->backendData);
    if ((flags & D3DCLEAR_TARGET) && !TextureOf(*state.renderTarget) && record) {
        record->uniform = whole;
        record->uniformColor = color;
    }
    return D3D_OK;
}

HRESULT GLBackend::CopyRects(Device &, Surface &source, const RECT *rects, const POINT *points, UINT count,
                             Surface &dest) {
    if (!MakeCurrent()) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    if (TouchesDirect(&source) || TouchesDirect(&dest)) {
        Evict();
    }
    bool fromGPU = IsGPUSurface(source), toGPU = IsGPUSurface(dest);
    if (fromGPU && toGPU) {
        GLuint read = Framebuffer(&source, nullptr);
        GLuint draw = Framebuffer(&dest, nullptr);
        if (!read || !draw) {
            return D3DERR_DRIVERINTERNALERROR;
        }
        BindReadFramebuffer(read);
        BindDrawFramebuffer(draw);
        SetScissor(false, nullptr);
        SetMasksForClear();
        ColorWritten(&dest);
        for (UINT i = 0; i < count; ++i) {
            const RECT &r = rects[i];
            GLint w = r.right - r.left, h = r.bottom - r.top;
            gl.BlitFramebuffer(r.left, r.top, r.right, r.bottom, points[i].x, points[i].y, points[i].x + w,
                               points[i].y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    } else {
        RestoreLevelMemory(source);
        RestoreLevelMemory(dest);
        for (UINT i = 0; i < count; ++i) {
            if (fromGPU) {
                ReadBack(source, rects[i]);
            }
            CopyRect(source, rects[i], dest, points[i]);
            RECT to{points[i].x, points[i].y, points[i].x + (rects[i].right - rects[i].left),
                    points[i].y + (rects[i].bottom - rects[i].top)};
            if (toGPU || (TextureOf(dest) && TextureOf(dest)->backendData)) {
                Upload(dest, to);
            }
        }
    }
    NoteGLErrors("CopyRects");
    return D3D_OK;
}

HRESULT GLBackend::Present(Device &, SwapChain &chain) {
    ReleaseQueuedTexels();
    if (!MakeCurrent()) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    if (StatsActive()) {
        StatsFrame();
    }
    SDL_Window *w = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(chain.Window()));
    Surface *back = chain.BackBuffer(0);
    if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL) || !back) {
        gl.Flush(); // no display: the frame is complete once OpenGL has it
        NoteGLErrors("Present");
        return D3D_OK;
    }
    if (m_Direct && back == m_DirectBack) {
        // The frame is in the window's back buffer already: shown by a copy that keeps it there
        // (offscreen windows are never swapped: the frame is complete once OpenGL has it).
        if (m_CopySubBuffer) {
            int width = 0, height = 0;
            SDL_GL_GetDrawableSize(w, &width, &height);
            m_CopySubBuffer(m_CurrentDisplay(), m_CurrentDrawable(), 0, 0, width, height);
        } else {
            gl.Flush();
        }
        NoteGLErrors("Present");
        return D3D_OK;
    }
    const GLSurfaceRecord *record = static_cast<const GLSurfaceRecord *>(back->backendData);
    const bool uniform = record && record->uniform;
    GLuint read = uniform ? 0 : Framebuffer(back, nullptr);
    if (!uniform && !read) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    if (w != m_Window) {
        SDL_GL_MakeCurrent(w, m_Context); // another swap chain's window, same context
    }
    BindDrawFramebuffer(0);
    SetScissor(false, nullptr);
    SetMasksForClear();
    if (uniform) {
        // One colour all over (the black frame at start-up, a faded-out screen): the window is
        // cleared to it, the same picture as the copy without reading the back buffer.
        float c[4];
        ColorOf(record->uniformColor, c);
        gl.ClearColor(c[0], c[1], c[2], c[3]);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    } else {
        BindReadFramebuffer(read);
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(w, &width, &height);
        GLint bw = (GLint)back->Width(), bh = (GLint)back->Height();
        gl.BlitFramebuffer(0, 0, bw, bh, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                           bw == width && bh == height ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(w);
    if (w != m_Window) {
        SDL_GL_MakeCurrent(m_Window, m_Context);
    }
    NoteGLErrors("Present");
    return D3D_OK;
}

D3DCOLOR GLBackend::WindowPixel(HWND window, int x, int y) {
    SDL_Window *w = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(window));
    if (!MakeCurrent() || !w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL)) {
        return 0;
    }
    if (w != m_Window) {
        SDL_GL_MakeCurrent(w, m_Context);
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(w, &width, &height);
    BYTE bgra[4] = {};
    if (x >= 0 && y >= 0 && x < width && y < height) {
        BindReadFramebuffer(0);
        gl.ReadBuffer(GL_BACK);
        gl.ReadPixels(x, height - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    }
    if (w != m_Window) {
        SDL_GL_MakeCurrent(m_Window, m_Context);
    }
    NoteGLErrors("WindowPixel");
    return (D3DCOLOR)bgra[3] << 24 | (D3DCOLOR)bgra[2] << 16 | (D3DCOLOR)bgra[1] << 8 | bgra[0];
}

} // namespace glb

namespace {

std::unique_ptr<Backend> OpenGLFactory(HWND window, const D3DPRESENT_PARAMETERS &) {
    std::unique_ptr<glb::GLBackend> backend(new glb::GLBackend);
    if (!backend->Open(window)) {
        return nullptr;
    }
    return backend;
}

D3DFORMAT FormatOfSDL(Uint32 format) {
    return SDL_BITSPERPIXEL(format) == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
}

// Adapter 0 reports the display's own modes and desktop when SDL lists usable ones.
void AdoptDisplayModes() {
    D3D8TestAdapter &adapter = D3D8TestAdapter0();
    std::vector<D3DDISPLAYMODE> modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0) {
            modes.push_back(D3DDISPLAYMODE{(UINT)m.w, (UINT)m.h, (UINT)m.refresh_rate, FormatOfSDL(m.format)});
        }
    }
    if (!modes.empty()) {
        adapter.modes = modes;
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        adapter.desktop = D3DDISPLAYMODE{(UINT)desktop.w, (UINT)desktop.h, (UINT)desktop.refresh_rate,
                                         FormatOfSDL(desktop.format)};
    }
}

} // namespace
} // namespace d3d8

BOOL D3D8UseOpenGL(BOOL enable) {
    if (!enable) {
        d3d8::SetBackendFactory(nullptr);
        return TRUE;
    }
    // Mesa's drivers take a context's OpenGL calls on a thread of their own (mesa_glthread): the
    // thread that draws only records them, and the driver's state checks, vertex shading and
    // triangle binning run beside it; a call that returns something (an error, pixels, the copy
    // to the screen at a present) waits for what was recorded before it. Read when the driver
    // starts, so set before SDL's video; a value set by the user stays.
    setenv("mesa_glthread", "true", 0);
    // Mesa says on standard error that the environment set that option ("ATTENTION: default
    // value of option mesa_glthread overridden by environment."), a line for nobody at the
    // player's terminal; its messages stay off unless the user sets MESA_DEBUG.
    setenv("MESA_DEBUG", "silent", 0);
    // llvmpipe rasterises on threads of its own, one per processor, woken and waited for at
    // every flush of its scene: a change of render target (a shadow raster), a read, a present.
    // With the game's frames (a dozen flushes each, small targets among them) that hand-over
    // costs more than it shares out: with no threads of its own (the thread above rasterises as
    // it goes) a match frame on 2 processors takes about 11 ms of processor time over all
    // threads instead of about 15, at the same frame rate (bench_court_frame's
    // BM_MatchFrameRasterThreads compares the counts). A value set by the user stays.
    setenv("LP_NUM_THREADS", "0", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return FALSE;
    }
    d3d8::AdoptDisplayModes();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    d3d8::SetBackendFactory(d3d8::OpenGLFactory);
    return TRUE;
}

int D3D8GLErrorCount(void) { return d3d8::glb::g_GLErrorCount; }

D3DCOLOR D3D8GLWindowPixel(IDirect3DDevice8 *device, HWND window, int x, int y) {
    if (!device) {
        return 0;
    }
    d3d8::Backend &backend = static_cast<d3d8::Device *>(device)->GetBackend();
    if (strcmp(backend.Name(), "opengl") != 0) {
        return 0;
    }
    return static_cast<d3d8::glb::GLBackend &>(backend).WindowPixel(window, x, y);
}

void D3D8GLDrawIntoWindow(BOOL allow) { d3d8::glb::g_NoDirect = allow == FALSE; }

void D3D8GLRespecifyVertexInput(BOOL respecify) { d3d8::glb::g_RespecifyInput = respecify != FALSE; }

void D3D8GLWriteBuffersWhole(BOOL whole) { d3d8::glb::g_WholeBufferWrites = whole != FALSE; }

BOOL D3D8GLBackBufferHasStorage(IDirect3DDevice8 *device) {
    if (!device) {
        return FALSE;
    }
    d3d8::Device *d = static_cast<d3d8::Device *>(device);
    if (strcmp(d->GetBackend().Name(), "opengl") != 0) {
        return FALSE;
    }
    const d3d8::Surface *back = d->ImplicitSwapChain() ? d->ImplicitSwapChain()->BackBuffer(0) : nullptr;
    const d3d8::Surface *depth = d->AutoDepthStencil();
    return (back && back->backendData) || (depth && depth->backendData);
}

BOOL D3D8GLBackBufferInWindow(IDirect3DDevice8 *device) {
    if (!device) {
        return FALSE;
    }
    d3d8::Backend &backend = static_cast<d3d8::Device *>(device)->GetBackend();
    return strcmp(backend.Name(), "opengl") == 0 && static_cast<d3d8::glb::GLBackend &>(backend).BackBufferInWindow();
}
