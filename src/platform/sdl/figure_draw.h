#pragma once
// Adds a figure's pieces to the frame's shapes, placed on its skeleton's bones as they are now;
// a piece further from the eye than it is drawn within is left out.
#include <vector>

#include "platform/anim/figure_look.h"
#include "platform/sdl/draw_list.h"

namespace aisle::sdl {

void appendFigure(const FigureLook& look, Vec3 eye, std::vector<ShapeDraw>& out);

}  // namespace aisle::sdl
