#pragma once
// How a humanoid figure looks: rounded low-poly pieces, each riding on one bone of the figure's
// Skeleton (a piece whose bone the figure lacks is not drawn). The renderer draws them with the
// scene's other shapes, instanced; headless they are plain data.
#include <string>
#include <vector>

#include "platform/anim/skeleton.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/render.h"

namespace aisle {

struct FigurePiece {
    HumanBone bone = HumanBone::Hips;
    ShapeKind kind = ShapeKind::Capsule;
    Vec3 offset;  // the piece's centre in the bone's space
    Vec3 size{0.1f, 0.1f, 0.1f};
    Color color;
    std::string material;  // "skin", "fabric" ... as for MeshShape
    Quat rotation;         // in the bone's space
    float within = 0;      // drawn only this close to the eye (metres; 0: at any distance)
};

enum class HairStyle { Short, Long, Bun, Bald };

// Colours and cut of one person.
struct Outfit {
    Color skin{0.96f, 0.8f, 0.66f, 1};
    Color hair{0.25f, 0.16f, 0.1f, 1};
    Color top{0.8f, 0.3f, 0.3f, 1};  // shirt or jacket, and the sleeves
    Color bottom{0.2f, 0.22f, 0.3f, 1};
    Color shoes{0.12f, 0.1f, 0.1f, 1};
    HairStyle hairStyle = HairStyle::Short;
    bool shortSleeves = false;  // forearms bare
    bool skirt = false;         // shins bare below a skirt
    bool cap = false;           // a small uniform cap in the top's colour
    Color accent{0, 0, 0, 0};   // a scarf or tie at the collar when alpha > 0
    float build = 1;            // width of the body, 1 for average
};

// How near the eye the smaller pieces still show: beyond these a piece is a pixel or two.
inline constexpr float kDetailDistance = 6.5f;  // hands, feet, nose, neck, scarf
inline constexpr float kSecondDistance = 11;    // forearms, shins, waist, shoulders

class FigureLook : public Component {
  public:
    std::vector<FigurePiece> pieces;
    // Head, hair, torso, arms, hands, legs and feet for the standard skeleton.
    void dress(const Outfit& outfit, float scale = 1);
};

}  // namespace aisle
