/*
 * Turns a figure's pieces into ShapeDraw entries by combining each piece's offset, rotation and
 * size with the transform of its bone; a figure without a skeleton adds nothing.
 */
#include "platform/sdl/figure_draw.h"

#include "platform/engine.h"

namespace aisle::sdl {

void appendFigure(const FigureLook& look, Vec3 eye, std::vector<ShapeDraw>& out) {
    const Skeleton* skeleton = look.object().get<Skeleton>();
    if (!skeleton) return;
    const Vec3 away = look.object().position() - eye;
    const float distance2 = away.dot(away);
    for (const FigurePiece& p : look.pieces) {
        // Squares are compared to spare a root: a limit of 10 drops the piece once distance2
        // passes 100, and 0 means no limit.
        if (p.within > 0 && distance2 > p.within * p.within) continue;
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
        d.lowPoly = true;
        out.push_back(d);
    }
}

}  // namespace aisle::sdl
