/*
 * Fills the Gl table with the driver's functions or with stubs that do nothing. Both expand
 * AISLE_GL_FUNCTIONS, so an entry added there reaches both.
 */
#include "platform/sdl/gl_api.h"

#include <SDL.h>

#include <type_traits>

namespace aisle::sdl {

// Needs a current GL context. It stops at the first missing name, with the entries before it
// already set.
bool Gl::load(std::string& missing) {
#define AISLE_GL_LOAD(type, name)                                     \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        missing = "gl" #name;                                         \
        return false;                                                 \
    }
    AISLE_GL_FUNCTIONS(AISLE_GL_LOAD)
#undef AISLE_GL_LOAD
    return true;
}

namespace {

template <class F>
struct Inert;
// Takes the signature from the pointer type, so each stub fits its entry and returns zero or null.
template <class R, class... A>
struct Inert<R (*)(A...)> {
    static R call(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// Every object is "1": enough for code that checks it got one, and no state to share.
void genNames(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) names[i] = 1;
}
void allIsWell(GLuint, GLenum, GLint* out) {
    *out = GL_TRUE;
}

}  // namespace

Gl Gl::inert() {
    Gl gl;
#define AISLE_GL_INERT(type, name) gl.name = &Inert<type>::call;
    AISLE_GL_FUNCTIONS(AISLE_GL_INERT)
#undef AISLE_GL_INERT
    gl.GenBuffers = genNames;
    // Replaces the blanket stubs, which would leave the caller's output unwritten.
    gl.GenTextures = genNames;
    gl.GenVertexArrays = genNames;
    gl.GetShaderiv = allIsWell;
    gl.GetProgramiv = allIsWell;
    return gl;
}

}  // namespace aisle::sdl
