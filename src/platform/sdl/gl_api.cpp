#include "platform/sdl/gl_api.h"

#include <SDL.h>

namespace aisle::sdl {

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

}  // namespace aisle::sdl
