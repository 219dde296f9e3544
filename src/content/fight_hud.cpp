#include "content/fight_hud.h"

#include <string>

#include "character/character_hud.h"
#include "character/sprite_health.h"
#include "content/ui_kit.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_button.h"

namespace aisle::content {

namespace {

constexpr Color kHealth{0.86f, 0.23f, 0.22f, 1};
constexpr Color kStamina{0.98f, 0.78f, 0.2f, 1};
constexpr Color kBarBack{0.09f, 0.16f, 0.33f, 0.7f};
constexpr Color kDelayed{0.98f, 0.9f, 0.75f, 1};
constexpr Color kClear{0, 0, 0, 0};

struct Place {
    Vec2 anchor, position, size;
    Color color;
};

struct Entry {
    FightButton what;
    Place where;
};

// Round the right thumb: the big attack button in the corner, block and roll beside it, jump,
// use and crouch a reach further, lock-on above; dropping (rare) along the top edge. Every
// button is at least 90 units (45 px on the smallest screen) and none overlaps another.
const Entry kButtons[] = {
    {{"RB", "Attack"}, {at::bottomRight, {-40, 40}, {170, 170}, palette::bad}},
    {{"LB", "Block"}, {at::bottomRight, {-230, 40}, {130, 130}, palette::navy}},
    {{"B", "Roll"}, {at::bottomRight, {-40, 230}, {130, 130}, palette::good}},
    {{"X", "Jump"}, {at::bottomRight, {-220, 215}, {110, 110}, palette::accent}},
    {{"A", "Use"}, {at::bottomRight, {-380, 190}, {110, 110}, palette::accent}},
    {{"Y", "Crouch"}, {at::bottomRight, {-40, 380}, {130, 90}, palette::locked}},
    {{"RightStickClick", "Lock"}, {at::bottomRight, {-40, 490}, {130, 90}, palette::navy}},
    {{"RT", "Drop weapon"}, {at::topRight, {-40, -40}, {230, 90}, palette::locked}},
    {{"LT", "Drop shield"}, {at::topRight, {-290, -40}, {230, 90}, palette::locked}},
};

Slider& bar(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size, Color fill) {
    return fillBar(parent, name, at::topLeft, position, size, fill, kBarBack);
}

}  // namespace

Slider& fillBar(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                Color fill, Color back) {
    SceneObject& b = panel(parent, name, anchor, position, size, back);
    b.get<Image>()->raycastTarget = false;
    SceneObject& f = panel(b, "Fill", {0, 0.5f}, {0, 0}, {0, size.y}, fill);
    f.get<Image>()->raycastTarget = false;
    Slider& s = b.add<Slider>(0.f, 1.f, 1.f);
    s.interactable = false;
    s.setFillRect(*f.get<RectTransform>());
    return s;
}

SpriteHealth& floatingHealthBar(Engine& engine, SceneObject& figure, float height) {
    SceneObject& bar = engine.createObject("HealthBar", &figure);
    bar.setLocalPosition({0, height, 0});
    SceneObject& c = engine.createObject("Canvas", &bar);
    auto& canvas = c.add<Canvas>();
    canvas.space = Canvas::Space::World;
    canvas.referenceResolution = {100, 40};
    canvas.unitSize = 0.008f;  // 0.8 m wide, a shoulder's breadth
    // The delayed bar shows through where the health bar has already dropped.
    Slider& delayed = fillBar(c, "DamageDelay", at::bottom, {0, 2}, {96, 12}, kDelayed, kBarBack);
    Slider& health = fillBar(c, "Health", at::bottom, {0, 2}, {96, 12}, kHealth, kClear);
    Text& counter = label(c, "DamageCounter", "", at::top, {0, 0}, {100, 26}, 24, palette::white);
    counter.raycastTarget = false;
    auto& sprite = bar.add<SpriteHealth>();
    sprite.healthSlider = health.refAs<Slider>();
    sprite.damageDelay = delayed.refAs<Slider>();
    sprite.damageCounter = counter.refAs<Text>();
    sprite.smoothDamageDelay = 1;  // 60 health a second
    return sprite;
}

const std::vector<FightButton>& fightButtons() {
    static const std::vector<FightButton> kList = [] {
        std::vector<FightButton> out;
        for (const Entry& e : kButtons) out.push_back(e.what);
        return out;
    }();
    return kList;
}

FightHud buildFightHud(Engine& engine, SceneObject* parent) {
    FightHud out;
    // The marker under the buttons, so a press on a button near it still reaches the button.
    SceneObject& aimCanvas = canvas(engine, "AimCanvas", 1, parent);
    out.aimCanvas = aimCanvas.get<Canvas>();
    SceneObject& aim = panel(aimCanvas, "Aim", at::centre, {0, 0}, {72, 72}, palette::accent);
    Image& ring = *aim.get<Image>();
    ring.round = true;
    ring.ring = 7;
    ring.raycastTarget = false;
    out.aim = aim.get<RectTransform>();
    aim.setActive(false);

    SceneObject& c = canvas(engine, "FightHud", 2, parent);
    out.canvas = &c;
    // Top left, beside where a pause button sits, clear of the drop buttons on the right.
    out.health = &bar(c, "Health", {200, -30}, {460, 30}, kHealth);
    out.stamina = &bar(c, "Stamina", {200, -70}, {460, 18}, kStamina);
    auto& hud = c.add<CharacterHud>();
    hud.healthBar = out.health->refAs<Slider>();
    hud.staminaBar = out.stamina->refAs<Slider>();
    out.hud = &hud;

    // Above the thumbs' reach, between the stick and the buttons.
    Text& prompt = label(c, "Prompt", "", at::bottom, {0, 330}, {520, 64}, 32);
    prompt.object().add<Image>(palette::navyGlass).raycastTarget = false;
    prompt.raycastTarget = false;
    prompt.object().setActive(false);
    out.prompt = &prompt;

    for (const Entry& e : kButtons) {
        const Place& p = e.where;
        Button& b = button(c, std::string(e.what.button), std::string(e.what.caption), p.anchor,
                           p.position, p.size, p.color);
        b.object().get<Image>()->round = p.size.x == p.size.y;
        // Held like a pad's button while the finger stays down on it.
        b.object().add<TouchButton>().button = std::string(e.what.button);
        out.buttons.push_back(&b.object());
    }
    return out;
}

}  // namespace aisle::content
