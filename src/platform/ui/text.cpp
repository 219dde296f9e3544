/*
 * Stores the new text, then sends it with the object's path to the trace.
 */
#include "platform/ui/text.h"

#include "platform/engine.h"

namespace aisle {

void Text::setText(std::string_view text) {
    text_ = std::string(text);
    engine().trace().event("text", {{"path", object().path()}, {"text", text_}});
}

}  // namespace aisle
