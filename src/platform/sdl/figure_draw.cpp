#include "platform/sdl/figure_draw.h"

#include "platform/engine.h"

namespace aisle::sdl {

void appendFigure(const FigureLook& look, std::vector<ShapeDraw>& out) {
    const Skeleton* skeleton = look.object().get<Skeleton>();
    if (!skeleton) return;
    for (const FigurePiece& p : look.pieces) {
        const SceneObject* bone = skeleton->bone(p.bone);
        if (!bone || !bone->activeInHierarchy()) continue;
        ShapeDraw d;
        d.kind = p.kind;
        d.position = bone->transformPoint(p.offset);
        d.rotation = bone->rotation() * p.rotation;
        d.extents = p.size.scaled(bone->lossyScale());
        d.color = p.color;
        d.shading = shadingFor(p.material);
        d.object = bone->ref();
        out.push_back(d);
    }
}

}  // namespace aisle::sdl
