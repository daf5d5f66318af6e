// The OpenGL entry points the stand-in's OpenGL back end calls.
//
// Nothing links against libGL: every function is fetched once through SDL
// (SDL_GL_GetProcAddress) after the first context exists, which works the
// same for GLX, EGL and the offscreen driver. The back end needs OpenGL 3.3
// (core or compatibility): vertex array objects, sampler objects, base-vertex
// draws, texture swizzles, framebuffer objects and first-vertex provoking.
// Constants of extensions we use when present (S3TC, anisotropy) are
// declared here in our own words since the core header does not carry them.
#pragma once

#include <GL/glcorearb.h>

namespace d3d8 {

// One list drives both the declarations and the loading, so the two can't drift apart: GLApi turns
// each row into a pointer member, and LoadGLApi turns it into a fetch of "gl" plus the name, so
// the row for Clear looks up glClear. A row added here makes its function mandatory, because one
// null result makes LoadGLApi fail and GLBackend::Open with it. Functions the back end can do
// without, such as glClipControl, are therefore fetched separately in the back end. The type must
// match the function exactly, since the loader's reinterpret_cast accepts any pointer type. Every
// row but the last needs its trailing backslash.
#define D3D8_GL_FUNCTIONS(X)                                          \
    X(PFNGLGETSTRINGPROC, GetString)                                  \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                              \
    X(PFNGLGETFLOATVPROC, GetFloatv)                                  \
    X(PFNGLGETERRORPROC, GetError)                                    \
    X(PFNGLENABLEPROC, Enable)                                        \
    X(PFNGLDISABLEPROC, Disable)                                      \
    X(PFNGLVIEWPORTPROC, Viewport)                                    \
    X(PFNGLSCISSORPROC, Scissor)                                      \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                            \
    X(PFNGLCLEARPROC, Clear)                                          \
    X(PFNGLCOLORMASKPROC, ColorMask)                                  \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                  \
    X(PFNGLSTENCILMASKPROC, StencilMask)                              \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                  \
    X(PFNGLSTENCILFUNCPROC, StencilFunc)                              \
    X(PFNGLSTENCILOPPROC, StencilOp)                                  \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                  \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                          \
    X(PFNGLCULLFACEPROC, CullFace)                                    \
    X(PFNGLFRONTFACEPROC, FrontFace)                                  \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                              \
    X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)                      \
    X(PFNGLPOINTPARAMETERIPROC, PointParameteri)                      \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                              \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                              \
    X(PFNGLFINISHPROC, Finish)                                        \
    X(PFNGLFLUSHPROC, Flush)                                          \
    X(PFNGLGENTEXTURESPROC, GenTextures)                              \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                        \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                              \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                          \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                          \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)            \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D)      \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                          \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                              \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                        \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                              \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                  \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                  \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                      \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                      \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)            \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)      \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)        \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                      \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                    \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)              \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                    \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)              \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                          \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                \
    X(PFNGLBUFFERDATAPROC, BufferData)                                \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                          \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                      \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                      \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)              \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)      \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)    \
    X(PFNGLCREATESHADERPROC, CreateShader)                            \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                            \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                          \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                              \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                    \
    X(PFNGLDELETESHADERPROC, DeleteShader)                            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                          \
    X(PFNGLATTACHSHADERPROC, AttachShader)                            \
    X(PFNGLRELEASESHADERCOMPILERPROC, ReleaseShaderCompiler)          \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)            \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                              \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                            \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                          \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                  \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                    \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                            \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)        \
    X(PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC, DrawRangeElementsBaseVertex) \
    X(PFNGLGENQUERIESPROC, GenQueries)                                \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries)                          \
    X(PFNGLBEGINQUERYPROC, BeginQuery)                                \
    X(PFNGLENDQUERYPROC, EndQuery)                                    \
    X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)

// Loaded entry points; gl.Clear(...) and so on. Valid after LoadGLApi succeeded.
struct GLApi {
// Turns a row into one member declaration: X(PFNGLCLEARPROC, Clear) becomes "PFNGLCLEARPROC
// Clear;". The semicolon comes from here because the rows carry none, and the name has no gl
// prefix, which is why calls read gl.Clear(...).
#define D3D8_GL_DECLARE(type, name) type name;
    // The members have no initialisers, but the one shared object has static storage, so each
    // pointer is null until LoadGLApi fills it, and a call made earlier goes through a null
    // pointer. After a failed load the functions that were found are set and the missing ones stay
    // null. The loader then doesn't mark itself as loaded, so the next attempt fetches the whole
    // list again.
    D3D8_GL_FUNCTIONS(D3D8_GL_DECLARE)
#undef D3D8_GL_DECLARE
};
// Defined in d3d8_gl_api.cpp and shared by all devices. It holds function pointers only, no
// context: a call acts on whichever context is current on the calling thread. With two devices
// open, the same gl.Clear clears for one or the other depending on the last switch, so GLBackend's
// methods go through MakeCurrent before they issue OpenGL calls.
extern GLApi gl;

// Fetches every entry point through SDL with a context current; FALSE when one is missing.
bool LoadGLApi();
// TRUE when the current context lists the extension.
bool HasGLExtension(const char *name);

// Extension constants.
constexpr GLenum kGLCompressedRGBA_DXT1 = 0x83F1;
// Stores 4 x 4 texel blocks of 16 bytes, twice DXT1's 8, with four bits of explicit alpha a texel.
// A 64 x 64 level is 16 x 16 blocks, so 4096 bytes. OpenGL accepts these S3TC formats only where
// the context offers the extension, which Open records in m_HaveS3TC.
constexpr GLenum kGLCompressedRGBA_DXT3 = 0x83F2;
// Has the same 16-byte blocks as DXT3 but interpolates alpha between two endpoints. A 6 x 6 level
// rounds up to 2 x 2 blocks, 64 bytes in either format, so a size check can't catch the two being
// mixed up; the picture's alpha would simply be wrong.
constexpr GLenum kGLCompressedRGBA_DXT5 = 0x83F3;
// A texture or sampler parameter whose value 1 means ordinary isotropic filtering. The EXT and ARB
// extensions share this number, so Open accepts either name for m_HaveAnisotropy. On a context
// with neither, setting it raises an OpenGL error, which NoteGLErrors would count.
constexpr GLenum kGLTextureMaxAnisotropy = 0x84FE;
// Queried, not set: it gives the largest degree of anisotropy the context supports, as a
// floating-point value. It depends on the same extensions as the parameter above.
constexpr GLenum kGLMaxTextureMaxAnisotropy = 0x84FF;

} // namespace d3d8
