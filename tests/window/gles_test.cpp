// The renderer's shaders in an OpenGL ES 3.0 context, as a phone would give: the same code
// must compile, link and draw there, so the phone build stays a small step.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/log.h"
#include "platform/sdl/gl_renderer.h"

namespace aisle::sdl {
namespace {

TEST(Gles, TheShadersCompileAndAFrameDrawsInAnEs3Context) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display: install the Debian package xvfb";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("gles", 0, 0, 320, 180, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_Quit();
        GTEST_SKIP() << "this driver offers no OpenGL ES 3 context";
    }
    {
        Log log;
        GlRenderer renderer(log, FontPaths{}, GlFlavour::Es30);  // throws if a shader fails
        DrawList list;
        list.width = 320;
        list.height = 180;
        list.view.hasCamera = true;
        ShapeDraw box;
        box.position = {0, 0, 3};
        box.color = {1, 0, 0, 1};
        list.shapes.push_back(box);
        UiDraw panel;
        panel.rect = {10, 10, 100, 40};
        panel.radius = 8;
        list.ui.push_back(panel);
        renderer.submit(list);
        std::vector<std::uint8_t> rgb;
        renderer.readPixels(320, 180, rgb);
        // The red box in the middle of the picture: it was really drawn.
        const std::size_t centre = (90 * 320 + 160) * 3;
        EXPECT_GT(rgb[centre], 100);
        EXPECT_LT(rgb[centre + 1], 60);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
}  // namespace aisle::sdl
