#pragma once
// What the page around the browser build may ask the running game: where an element is on the
// screen, and which way to push the stick to walk to something. The browser test plays by
// these, through touch, as a player would; a desktop build has no page and gets nothing.
namespace aisle {
class Engine;
}

namespace aisle::app {

// The page's questions go to this engine from now on (one game per page).
void exposeToPage(Engine& engine);

}  // namespace aisle::app
