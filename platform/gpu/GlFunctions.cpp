/*
 * Resolves the OpenGL entry points through SDL into namespace-level pointers and drains GL's error
 * queue into the log. The function lists in the header are expanded here three ways: to define the
 * pointers, to fill them and to null them again. LoadFunctions has to succeed before any required
 * pointer is called; one missing required function makes it clear the whole set, so the required
 * pointers are either all usable or all null. g_loaded records which of the two holds, and
 * CheckErrors consults it before touching GL.
 */
#include "platform/gpu/GlFunctions.h"

#include "platform/Log.h"

#include <SDL.h>

namespace plat::gl {

// Each pointer starts out null, so a call made before LoadFunctions goes through a null pointer
// rather than to a GL symbol of the same purpose.
#define TV_GL_DEFINE(type, name) type name = nullptr;
TV_GL_FUNCTIONS(TV_GL_DEFINE)
TV_GL_OPTIONAL_FUNCTIONS(TV_GL_DEFINE)
#undef TV_GL_DEFINE

namespace {

// True only between a LoadFunctions that found every required function and the next ClearFunctions
// or failed load. Missing optional functions don't affect it.
bool g_loaded = false;

// Returns string literals, so the caller can keep the pointer and has nothing to free. A code
// outside the list still gets a name, and CheckErrors prints the number beside it.
const char* ErrorName(GLenum error)
{
    // These are the codes glGetError can report that have a name here; the default case keeps the
    // log line valid for the rest.
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    default: return "unknown GL error";
    }
}

} // namespace

bool LoadFunctions()
{
    bool complete = true;
// The name is both the variable and, with "gl" put in front, the string looked up: GetError is
// filled from "glGetError". Testing `complete` as well as the pointer means that once one function
// is missing, later missing ones are not logged.
#define TV_GL_LOAD(type, name)                                                    \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));            \
    if (!name && complete) {                                                       \
        PlatformLog("OpenGL function gl" #name " is not available");              \
        complete = false;                                                          \
    }
    // The loop of lookups runs to the end of the list even after a miss, so on failure some
    // pointers are set and others null until ClearFunctions evens them out.
    TV_GL_FUNCTIONS(TV_GL_LOAD)
#undef TV_GL_LOAD
#define TV_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
    TV_GL_OPTIONAL_FUNCTIONS(TV_GL_LOAD_OPTIONAL)
#undef TV_GL_LOAD_OPTIONAL
    if (!complete)
        ClearFunctions();
    // ClearFunctions has already set this to false on the failure path; on success this is the
    // line that opens CheckErrors for use.
    g_loaded = complete;
    return complete;
}

// Also called by LoadFunctions after an incomplete load. It makes no GL call, so it works when the
// context no longer exists, and calling it twice does no harm.
void ClearFunctions()
{
// Both lists are cleared, so a test such as `if (gl::PolygonOffsetClamp)` can't find a pointer
// left over from an earlier context.
#define TV_GL_CLEAR(type, name) name = nullptr;
    TV_GL_FUNCTIONS(TV_GL_CLEAR)
    TV_GL_OPTIONAL_FUNCTIONS(TV_GL_CLEAR)
#undef TV_GL_CLEAR
    g_loaded = false;
}

// Says nothing about the optional functions: those have to be tested for null one by one.
bool FunctionsLoaded()
{
    return g_loaded;
}

// `what`, `file` and `line` are only passed on to the log; TV_GL_CHECK fills in the last two from
// the place where it is used.
bool CheckErrors(const char* what, const char* file, int line)
{
    // GetError itself is one of the loaded pointers and is null here. False therefore also means
    // that nothing could be checked, not just that an error was found.
    if (!g_loaded)
        return false;
    // Stays true only when the very first GetError reports GL_NO_ERROR.
    bool clean = true;
    // A lost context can report errors forever; a handful is enough to log.
    for (int i = 0; i < 16; ++i) {
        // glGetError hands back one recorded error and clears it, so several may be waiting and
        // one call is not enough. With two pending, the loop logs twice and stops on the third
        // call.
        const GLenum error = GetError();
        if (error == GL_NO_ERROR)
            break;
        // Errors stay recorded until they are read, so the failing call may be any GL call since
        // the previous check, not necessarily the one named by `what`.
        PlatformLog("%s (0x%04X) after %s at %s:%d", ErrorName(error), error, what, file, line);
        clean = false;
    }
    return clean;
}

} // namespace plat::gl
