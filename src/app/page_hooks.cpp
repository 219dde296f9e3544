#include "app/page_hooks.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/selector.h"
#include "app/walk_steps.h"
#include "character/player_body.h"
#include "platform/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace aisle::app {
namespace {

// The page calls in through plain C functions, which can carry no engine of their own.
Engine* pageEngine = nullptr;
std::string answer;

template <class... Numbers>
const char* json(const char* format, Numbers... n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, static_cast<double>(n)...);
    answer = buf;
    return answer.c_str();
}

}  // namespace

void exposeToPage(Engine& engine) {
    pageEngine = &engine;
}

}  // namespace aisle::app

using aisle::app::pageEngine;

// A shown element's screen rectangle in the UI's pixels (from the bottom left) and the
// screen's size, as JSON; "null" when it is not shown or not on a canvas.
extern "C" EMSCRIPTEN_KEEPALIVE const char* aisle_rect(const char* selector) {
    if (!pageEngine || !selector) return "null";
    aisle::SceneObject* o = aisle::app::resolveSelector(*pageEngine, selector, false);
    if (!o) return "null";
    auto r = aisle::screenRectOf(*o);
    if (!r || r->empty()) return "null";
    const aisle::Screen s = aisle::screenOf(*pageEngine);
    return aisle::app::json(
        R"({"x":%.1f,"y":%.1f,"w":%.1f,"h":%.1f,"screenWidth":%.0f,"screenHeight":%.0f})", r->min.x,
        r->min.y, r->width(), r->height(), s.width, s.height);
}

// The stick push, each component -1 to 1, that walks the player on toward a shown object, and
// how far away it is (m); "null" without a player or such an object.
extern "C" EMSCRIPTEN_KEEPALIVE const char* aisle_steer(const char* selector) {
    if (!pageEngine || !selector) return "null";
    aisle::PlayerBody* p = aisle::app::findPlayer(*pageEngine);
    aisle::SceneObject* t = aisle::app::resolveSelector(*pageEngine, selector, false);
    if (!p || !t) return "null";
    const aisle::Vec3 goal = aisle::app::targetPoint(*t);
    const char* leg = "";
    const aisle::Vec2 axis = aisle::app::stickToward(*p, goal, leg);
    const float distance = (goal - p->object().position()).length();
    return aisle::app::json(R"({"x":%.3f,"y":%.3f,"distance":%.3f})", axis.x, axis.y, distance);
}
#else

namespace aisle::app {
void exposeToPage(Engine&) {}
}  // namespace aisle::app

#endif
