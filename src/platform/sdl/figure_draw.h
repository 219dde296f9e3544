#pragma once
// Adds a figure's pieces to the frame's shapes, placed on its skeleton's bones as they are now.
#include <vector>

#include "platform/anim/figure_look.h"
#include "platform/sdl/draw_list.h"

namespace aisle::sdl {

void appendFigure(const FigureLook& look, std::vector<ShapeDraw>& out);

}  // namespace aisle::sdl
