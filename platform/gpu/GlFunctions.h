// The OpenGL 4.5 core functions the platform layer calls, loaded once per
// context through SDL. Only platform .cpp files include this header: it pulls
// in the GL types and constants.
//
// Calls are spelled gl::Name(...) for glName(...). The pointers live in our
// own namespace so they never clash with the symbols libGL exports.
#pragma once

#include <GL/glcorearb.h>

// X(type, Name): one line per function; add a line here to use a new one.
#define TV_GL_FUNCTIONS(X)                                                     \
    X(PFNGLGETERRORPROC, GetError)                                             \
    X(PFNGLGETSTRINGPROC, GetString)                                           \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                       \
    X(PFNGLGETINTEGERI_VPROC, GetIntegeri_v)                                   \
    X(PFNGLGETBOOLEANVPROC, GetBooleanv)                                       \
    X(PFNGLGETBOOLEANI_VPROC, GetBooleani_v)                                   \
    X(PFNGLISENABLEDPROC, IsEnabled)                                           \
    X(PFNGLISENABLEDIPROC, IsEnabledi)                                         \
    X(PFNGLENABLEPROC, Enable)                                                 \
    X(PFNGLDISABLEPROC, Disable)                                               \
    X(PFNGLENABLEIPROC, Enablei)                                               \
    X(PFNGLDISABLEIPROC, Disablei)                                             \
    X(PFNGLVIEWPORTPROC, Viewport)                                             \
    X(PFNGLCLIPCONTROLPROC, ClipControl)                                       \
    X(PFNGLFRONTFACEPROC, FrontFace)                                           \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                                       \
    X(PFNGLCOLORMASKPROC, ColorMask)                                           \
    X(PFNGLCOLORMASKIPROC, ColorMaski)                                         \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                           \
    X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate)                       \
    X(PFNGLBLENDFUNCSEPARATEIPROC, BlendFuncSeparatei)                         \
    X(PFNGLBLENDEQUATIONSEPARATEIPROC, BlendEquationSeparatei)                 \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                       \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                         \
    X(PFNGLCREATETEXTURESPROC, CreateTextures)                                 \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                 \
    X(PFNGLTEXTURESTORAGE2DPROC, TextureStorage2D)                             \
    X(PFNGLTEXTURESUBIMAGE2DPROC, TextureSubImage2D)                           \
    X(PFNGLTEXTUREPARAMETERIPROC, TextureParameteri)                           \
    X(PFNGLGETTEXTUREIMAGEPROC, GetTextureImage)                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                       \
    X(PFNGLBINDTEXTUREUNITPROC, BindTextureUnit)                               \
    X(PFNGLCREATESAMPLERSPROC, CreateSamplers)                                 \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                 \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                           \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                       \
    X(PFNGLCREATEFRAMEBUFFERSPROC, CreateFramebuffers)                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                         \
    X(PFNGLNAMEDFRAMEBUFFERTEXTUREPROC, NamedFramebufferTexture)               \
    X(PFNGLCHECKNAMEDFRAMEBUFFERSTATUSPROC, CheckNamedFramebufferStatus)       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                               \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFVPROC, ClearNamedFramebufferfv)               \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFIPROC, ClearNamedFramebufferfi)               \
    X(PFNGLBLITNAMEDFRAMEBUFFERPROC, BlitNamedFramebuffer)                     \
    X(PFNGLCREATESHADERPROC, CreateShader)                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                   \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                       \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                   \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                     \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                     \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                       \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                           \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                         \
    X(PFNGLPROGRAMUNIFORM2FPROC, ProgramUniform2f)                             \
    X(PFNGLPROGRAMUNIFORM4FPROC, ProgramUniform4f)                             \
    X(PFNGLCREATEVERTEXARRAYSPROC, CreateVertexArrays)                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                         \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                               \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                         \
    X(PFNGLCREATEBUFFERSPROC, CreateBuffers)                                   \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                   \
    X(PFNGLNAMEDBUFFERDATAPROC, NamedBufferData)                               \
    X(PFNGLNAMEDBUFFERSUBDATAPROC, NamedBufferSubData)                         \
    X(PFNGLGETNAMEDBUFFERSUBDATAPROC, GetNamedBufferSubData)                   \
    X(PFNGLMAPNAMEDBUFFERRANGEPROC, MapNamedBufferRange)                       \
    X(PFNGLUNMAPNAMEDBUFFERPROC, UnmapNamedBuffer)                             \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                                 \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                       \
    X(PFNGLTEXTUREVIEWPROC, TextureView)                                       \
    X(PFNGLTEXTURESTORAGE1DPROC, TextureStorage1D)                             \
    X(PFNGLTEXTURESTORAGE3DPROC, TextureStorage3D)                             \
    X(PFNGLTEXTURESUBIMAGE1DPROC, TextureSubImage1D)                           \
    X(PFNGLTEXTURESUBIMAGE3DPROC, TextureSubImage3D)                           \
    X(PFNGLCOMPRESSEDTEXTURESUBIMAGE2DPROC, CompressedTextureSubImage2D)       \
    X(PFNGLCOMPRESSEDTEXTURESUBIMAGE3DPROC, CompressedTextureSubImage3D)       \
    X(PFNGLGETTEXTURESUBIMAGEPROC, GetTextureSubImage)                         \
    X(PFNGLGETCOMPRESSEDTEXTURESUBIMAGEPROC, GetCompressedTextureSubImage)     \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                           \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                         \
    X(PFNGLNAMEDFRAMEBUFFERTEXTURELAYERPROC, NamedFramebufferTextureLayer)     \
    X(PFNGLNAMEDFRAMEBUFFERDRAWBUFFERSPROC, NamedFramebufferDrawBuffers)       \
    X(PFNGLNAMEDFRAMEBUFFERREADBUFFERPROC, NamedFramebufferReadBuffer)         \
    X(PFNGLCLEARNAMEDFRAMEBUFFERIVPROC, ClearNamedFramebufferiv)               \
    X(PFNGLCREATESHADERPROGRAMVPROC, CreateShaderProgramv)                     \
    X(PFNGLPROGRAMPARAMETERIPROC, ProgramParameteri)                           \
    X(PFNGLGETPROGRAMBINARYPROC, GetProgramBinary)                             \
    X(PFNGLPROGRAMBINARYPROC, ProgramBinary)                                   \
    X(PFNGLCREATEPROGRAMPIPELINESPROC, CreateProgramPipelines)                 \
    X(PFNGLDELETEPROGRAMPIPELINESPROC, DeleteProgramPipelines)                 \
    X(PFNGLBINDPROGRAMPIPELINEPROC, BindProgramPipeline)                       \
    X(PFNGLUSEPROGRAMSTAGESPROC, UseProgramStages)                             \
    X(PFNGLGETPROGRAMINTERFACEIVPROC, GetProgramInterfaceiv)                   \
    X(PFNGLGETPROGRAMRESOURCEIVPROC, GetProgramResourceiv)                     \
    X(PFNGLGETUNIFORMIVPROC, GetUniformiv)                                     \
    X(PFNGLGENQUERIESPROC, GenQueries)                                         \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries)                                   \
    X(PFNGLBEGINQUERYPROC, BeginQuery)                                         \
    X(PFNGLENDQUERYPROC, EndQuery)                                             \
    X(PFNGLGETQUERYOBJECTUIVPROC, GetQueryObjectuiv)                           \
    X(PFNGLENABLEVERTEXARRAYATTRIBPROC, EnableVertexArrayAttrib)               \
    X(PFNGLVERTEXARRAYATTRIBFORMATPROC, VertexArrayAttribFormat)               \
    X(PFNGLVERTEXARRAYATTRIBIFORMATPROC, VertexArrayAttribIFormat)             \
    X(PFNGLVERTEXARRAYATTRIBBINDINGPROC, VertexArrayAttribBinding)             \
    X(PFNGLVERTEXARRAYBINDINGDIVISORPROC, VertexArrayBindingDivisor)           \
    X(PFNGLVERTEXARRAYVERTEXBUFFERPROC, VertexArrayVertexBuffer)               \
    X(PFNGLVERTEXARRAYELEMENTBUFFERPROC, VertexArrayElementBuffer)             \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                           \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate)                       \
    X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)                           \
    X(PFNGLCULLFACEPROC, CullFace)                                             \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                   \
    X(PFNGLVIEWPORTINDEXEDFPROC, ViewportIndexedf)                             \
    X(PFNGLDEPTHRANGEFPROC, DepthRangef)                                       \
    X(PFNGLSCISSORPROC, Scissor)                                               \
    X(PFNGLPATCHPARAMETERIPROC, PatchParameteri)                               \
    X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)                               \
    X(PFNGLDRAWARRAYSINSTANCEDBASEINSTANCEPROC, DrawArraysInstancedBaseInstance) \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXBASEINSTANCEPROC,                    \
      DrawElementsInstancedBaseVertexBaseInstance)

// Functions beyond GL 4.5 core that the layer uses when the driver has them,
// and the timer queries (core, but only the pass timing needs them): null when
// missing, which is not a failure.
#define TV_GL_OPTIONAL_FUNCTIONS(X)                                            \
    X(PFNGLPOLYGONOFFSETCLAMPPROC, PolygonOffsetClamp)                         \
    X(PFNGLCREATEQUERIESPROC, CreateQueries)                                   \
    X(PFNGLQUERYCOUNTERPROC, QueryCounter)                                     \
    X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)                       \
    X(PFNGLFINISHPROC, Finish)                                                 \
    X(PFNGLFLUSHPROC, Flush)

namespace plat::gl {

// Declares the pointers that GlFunctions.cpp defines from the same two lists. Because declaration,
// definition, loading and clearing all expand those lists, an entry added there gets all four
// without further edits. The type has to be the one that glcorearb.h gives for that function,
// since the loader casts the looked-up address to it unchecked.
#define TV_GL_DECLARE(type, name) extern type name;
// Required and optional functions end up looking alike to a caller. After a successful load the
// ones from this list can be called directly, while those from the optional list must be tested
// for null first, as GlApplyRaster does with PolygonOffsetClamp before falling back to
// PolygonOffset.
TV_GL_FUNCTIONS(TV_GL_DECLARE)
TV_GL_OPTIONAL_FUNCTIONS(TV_GL_DECLARE)
#undef TV_GL_DECLARE

// Loads every function of the list from the current context. Logs the first
// missing one and returns false when any is missing.
bool LoadFunctions();
// Forgets the pointers (the context they belong to is gone).
void ClearFunctions();
// True after a LoadFunctions that found the whole required list, and false again after
// ClearFunctions or a load that failed. CheckErrors returns false without calling GL while this is
// false.
bool FunctionsLoaded();

// Drains the GL error queue, logging each error with the call site. Returns
// true when there was none.
bool CheckErrors(const char* what, const char* file, int line);

} // namespace plat::gl

// Checks and logs GL errors at this point of the source.
#define TV_GL_CHECK(what) ::plat::gl::CheckErrors((what), __FILE__, __LINE__)
