#include "content/gameplay_scene.h"

#include <array>
#include <map>
#include <string>

#include "character/goal_arrow.h"
#include "character/player_body.h"
#include "character/third_person_camera.h"
#include "content/cabin_world.h"
#include "content/figures.h"
#include "content/props.h"
#include "content/step_surfaces.h"
#include "content/ui_kit.h"
#include "flow/count_down_timer.h"
#include "flow/hide_after.h"
#include "flow/ingamelevel.h"
#include "flow/keys.h"
#include "flow/pause_keys.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/image.h"
#include "platform/ui/move_stick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/trigger_area_2d.h"
#include "serving/check_order.h"
#include "serving/dragging.h"
#include "serving/level_roster.h"
#include "serving/score_pop.h"
#include "serving/take_order.h"

namespace aisle::content {

namespace {

using serving::Food;

// The cabin: the aisle runs along +Z from the galley at the front. Rows are a metre apart.
namespace cabin {
constexpr int kRows = 16;
constexpr float kFirstRowZ = 1.5f;
constexpr float kRowPitch = 1.0f;
constexpr float kSeatX[] = {0.9f, 1.5f};  // aisle seat, window seat (mirrored on the left)
constexpr float kWallX = 2.3f;
constexpr float kGalleyZ = -2.4f;
constexpr float kFrontZ = -3.3f;
constexpr float kBackZ = kFirstRowZ + kRowPitch * kRows + 0.8f;
constexpr float kPlayerStartZ = -0.8f;
constexpr float kGalleyFloorEnd = -1.5f;  // the galley's metal floor, from the front wall to here
constexpr float kCarpetWidth = 1.1f;
// A passenger's order area: from their seat across the aisle to the far aisle seat's edge, and
// a little more than a seat deep.
constexpr float kOrderAreaWidth = kSeatX[0] + 0.35f;
constexpr float kOrderAreaDepth = 0.6f;
float rowZ(int row) {
    return kFirstRowZ + kRowPitch * static_cast<float>(row);
}
constexpr CabinEnds kEnds{kWallX, kFrontZ, kBackZ, kGalleyZ};
}  // namespace cabin

namespace colour {
constexpr Color floor{0.36f, 0.38f, 0.46f, 1};
constexpr Color carpet{0.62f, 0.16f, 0.2f, 1};
constexpr Color wall{0.93f, 0.93f, 0.9f, 1};
constexpr Color window{0.55f, 0.78f, 0.95f, 1};
constexpr Color seat{0.16f, 0.3f, 0.58f, 1};
constexpr Color headrest{0.9f, 0.9f, 0.92f, 1};
constexpr Color galley{0.75f, 0.77f, 0.8f, 1};
constexpr Color galleyFloor{0.58f, 0.6f, 0.64f, 1};
constexpr Color counter{0.95f, 0.68f, 0.2f, 1};
constexpr Color trolley{0.82f, 0.84f, 0.88f, 1};
constexpr Color marker{1.0f, 0.55f, 0.05f, 1};
}  // namespace colour

// A seated person; decoration only unless the caller adds a contact box.
SceneObject& seatedFigure(Engine& e, std::string name, SceneObject* parent, Vec3 at,
                          const FigureKit& kit, std::uint64_t seed) {
    SceneObject& o = e.createObject(std::move(name), parent);
    o.setLocalPosition(at);
    seatPassenger(e, o, kit, seed);
    return o;
}

// Floor, walls, windows, rows of seats, the galley: the same for every level.
void buildShell(Engine& e, SceneObject& root, const FigureKit& kit) {
    SceneObject& shell = e.createObject("Aircraft", &root);
    const float length = cabin::kBackZ - cabin::kFrontZ;
    const float midZ = (cabin::kBackZ + cabin::kFrontZ) / 2;
    // The floor in pieces, so a foot can tell the galley's metal from the aisle's carpet: the
    // galley across the front, the carpet down the aisle, the floor under the seats either side.
    const float galleyDepth = cabin::kGalleyFloorEnd - cabin::kFrontZ;
    const float aisleLength = cabin::kBackZ - cabin::kGalleyFloorEnd;
    const float aisleZ = (cabin::kBackZ + cabin::kGalleyFloorEnd) / 2;
    madeOf(floorPiece(e, "GalleyFloor", &shell, {0, 0, cabin::kFrontZ + galleyDepth / 2},
                      {2 * cabin::kWallX, 0.1f, galleyDepth}, colour::galleyFloor, "metal"),
           "Metal_Galley", "metal_tread_plate");
    madeOf(floorPiece(e, "Carpet", &shell, {0, 0, aisleZ},
                      {cabin::kCarpetWidth, 0.01f, aisleLength}, colour::carpet, "carpet", 0.01f),
           "Carpet_Aisle", "carpet_aisle_red");
    const float sideWidth = cabin::kWallX - cabin::kCarpetWidth / 2;
    for (int side : {-1, 1})
        madeOf(floorPiece(e, "Floor", &shell,
                          {static_cast<float>(side) * (cabin::kWallX - sideWidth / 2), 0, aisleZ},
                          {sideWidth, 0.1f, aisleLength}, colour::floor, "floor"),
               "Vinyl_Cabin");
    for (int side : {-1, 1}) {
        float x = static_cast<float>(side) * (cabin::kWallX + 0.1f);
        solid(e, side < 0 ? "WallLeft" : "WallRight", &shell, {x, 1.2f, midZ}, {0.2f, 2.4f, length},
              colour::wall, "plastic");
        for (int row = 0; row < cabin::kRows; row += 2)
            solid(e, "Window", &shell,
                  {x - static_cast<float>(side) * 0.11f, 1.35f, cabin::rowZ(row)},
                  {0.02f, 0.35f, 0.3f}, colour::window, "glass", false);
    }
    buildCabinEnds(e, shell, cabin::kEnds);
    // The galley: cupboards along the front wall on both sides of the pick-up counter.
    for (int side : {-1, 1})
        solid(e, "GalleyCupboard", &shell,
              {static_cast<float>(side) * 1.55f, 1.0f, cabin::kGalleyZ - 0.3f}, {1.4f, 2.0f, 0.8f},
              colour::galley, "metal");

    int figure = 0;
    for (int row = 0; row < cabin::kRows; ++row) {
        SceneObject& r = e.createObject("Row" + std::to_string(row + 1), &shell);
        r.setLocalPosition({0, 0, cabin::rowZ(row)});
        for (int side : {-1, 1})
            for (float sx : cabin::kSeatX) {
                float x = static_cast<float>(side) * sx;
                SceneObject& seat = solid(e, "Seat", &r, {x, 0.25f, 0}, {0.55f, 0.5f, 0.55f},
                                          colour::seat, "fabric");
                solid(e, "Back", &seat, {0, 0.45f, 0.26f}, {0.55f, 0.9f, 0.12f}, colour::seat,
                      "fabric", false);
                solid(e, "Headrest", &seat, {0, 0.85f, 0.27f}, {0.4f, 0.15f, 0.13f},
                      colour::headrest, "fabric", false);
                // Window seats carry travellers who already have what they need.
                if (sx > 1.0f && (row + side + 3) % 3 != 0)
                    seatedFigure(e, "Traveller", &r, {x, 0, 0}, kit,
                                 static_cast<std::uint64_t>(figure++));
            }
    }
}

// Where order k of a level sits: rows spread down the aisle, sides alternating.
Vec3 passengerSeat(int level, int k) {
    int row = 1 + 2 * (k - 1) + (level % 2);
    float side = (k + level) % 2 == 0 ? 1.f : -1.f;
    return {side * cabin::kSeatX[0], 0, cabin::rowZ(row)};
}

// Items and pictures are named by their food tags ("Biscuits" ... "Pizza").
std::string foodPicture(Food f) {
    return std::string(serving::foodTag(f));
}

// A hint at the bottom of the screen that goes away by itself.
SceneObject& hint(SceneObject& canvasObject, std::string name, const std::string& text, Color c,
                  double seconds, bool shown = false) {
    SceneObject& box = panel(canvasObject, std::move(name), at::bottom, {0, 240}, {820, 76}, c);
    label(box, "Text", text, at::centre, {0, 0}, {800, 70}, 28);
    box.add<HideAfter>(seconds);
    box.setActive(shown);
    return box;
}

// Canvas layers: the HUD under the levels' screens, the countdown over their serve panels, the
// pause screen over all.
constexpr int kLevelLayer = 1;
constexpr int kCountdownLayer = 2;

struct Shared {
    SceneObject* player = nullptr;
    const FigureKit* kit = nullptr;
    std::vector<ObjectRef> uiButtons;
};

// Who sits in order k's seat of a level: the same person in the cabin and on the serve panel.
std::uint64_t passengerSeed(int level, int order) {
    return 1000 + static_cast<std::uint64_t>(level * 16 + order);
}

// The 2D serve panel of order k: the passenger with the drop area, six food items to drag, the
// signs and the score.
SceneObject& servePanel(SceneObject& canvasObject, const serving::OrderEntry& order,
                        SceneObject& plane, SceneObject& player, SceneObject* checkpoint) {
    SceneObject& p =
        cover(canvasObject,
              "ServePanel" + (order.order == 1 ? std::string() : std::to_string(order.order)),
              palette::cream);
    // The score on the left, the instruction between it and the countdown on the right.
    label(p, "Title", "Drag what the passenger asked for onto them", at::top, {-60, -60}, {660, 60},
          28, palette::navy);
    label(p, "ScoreCaption", "Score", at::topLeft, {110, -60}, {160, 44}, 28, palette::navy);
    Text& score =
        label(p, "ScoreText", "0", at::topLeft, {110, -105}, {160, 50}, 40, palette::navy);

    SceneObject& drop =
        panel(p, "Passenger", at::centre, {0, 90}, {300, 300}, {0.86f, 0.9f, 0.98f, 1});
    // The face of the passenger in the seat, as the cabin dressed them.
    SceneObject& face = picture(
        drop, "Face", passengerFace(passengerOutfit(passengerSeed(order.level, order.order))),
        at::centre, {0, 20}, {220, 220});
    face.get<Image>()->raycastTarget = false;
    label(drop, "Ask", "I'd like " + std::string(serving::foodWord(order.food)) + ", please",
          at::bottom, {0, 26}, {300, 44}, 28, palette::ink);
    drop.get<Image>()->raycastTarget = false;
    drop.add<TriggerArea2D>();
    CheckOrder& check = addCheckOrder(drop, order.level, order.order);
    if (order.panelCarriesLevel1) p.add<Level1>();

    // The six items in a tray along the bottom; each follows the finger while dragged.
    SceneObject& tray =
        panel(p, "Tray", at::bottom, {0, 115}, {1180, 180}, {0.93f, 0.88f, 0.78f, 1});
    tray.get<Image>()->raycastTarget = false;
    // The signs over the card and the tray; the items come after them, so an item being dragged
    // is always on top.
    SceneObject& wrong = panel(p, "WrongItem", at::centre, {0, 90}, {620, 120}, palette::bad);
    label(wrong, "Text", "Wrong item! That is not what they asked for.", at::centre, {0, 0},
          {600, 110}, 30);
    wrong.get<Image>()->raycastTarget = false;
    wrong.setActive(false);
    SceneObject& correct = panel(p, "CorrectItem", at::centre, {0, 90}, {620, 120}, palette::good);
    label(correct, "Text", "Well served!", at::centre, {0, 0}, {600, 110}, 40);
    correct.get<Image>()->raycastTarget = false;
    correct.setActive(false);
    SceneObject& other =
        panel(p, "ServeotherOrders", at::centre, {0, 90}, {620, 120}, palette::good);
    label(other, "Text", "Served! Walk on to the next trolley.", at::centre, {0, 0}, {600, 110},
          32);
    other.get<Image>()->raycastTarget = false;
    other.setActive(false);
    // A right serve sends a "+1" from the sign into the score.
    for (SceneObject* sign : {&correct, &other}) {
        Text& pop =
            label(*sign, "ScorePop", "+1", at::centre, {0, 80}, {120, 60}, 44, palette::accent);
        pop.object().get<RectTransform>()->setPivot({0.5f, 0.5f});
        pop.object().add<ScorePop>().target = score.object().ref();
    }

    auto& dragging = p.add<Dragging>();
    struct Item {
        Food food;
        ObjectRef* field;
        const char* op;
    };
    const std::array<Item, 6> items{{{Food::Biscuits, &dragging.biscuits, "dragBiscuits"},
                                     {Food::Pizza, &dragging.pizza, "dragPizza"},
                                     {Food::Wine, &dragging.Wine, "dragWine"},
                                     {Food::Icecream, &dragging.IceCream, "dragIceCream"},
                                     {Food::Chips, &dragging.Chips, "dragChips"},
                                     {Food::Juice, &dragging.Juice, "dragJuice"}}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        // Items sit directly on the panel so that a dragged one can go anywhere on the screen.
        // They are placed by their centre, which is what follows the finger: held by the
        // bottom edge, a touched item would jump half its height up, into the passenger.
        SceneObject& item = picture(p, foodPicture(it.food), foodPicture(it.food), at::bottom,
                                    {-500.f + 200.f * static_cast<float>(i), 205}, {150, 150});
        item.get<RectTransform>()->setPivot({0.5f, 0.5f});
        item.setTag(std::string(serving::foodTag(it.food)));
        item.add<Body2D>();
        item.add<DragEvents>().onDrag.add(dragging, it.op);
        *it.field = item.ref();
    }

    check.WrongItem = wrong.ref();
    check.CorrectItem = correct.ref();
    check.ScoreText = score.refAs<Text>();
    check.ServeotherOrders = other.ref();
    check.Plane = plane.ref();
    check.Player = player.ref();
    check.ServerPanel = p.ref();
    if (checkpoint) check.Checkpoint = checkpoint->ref();
    p.setActive(false);
    return p;
}

// One level: its cabin objects (the `plane` of its controller), its heads-up display and its
// serve panels, wired to its order controller on the player.
SceneObject& buildLevel(Engine& e, SceneObject& root, int number, Shared& shared) {
    const serving::LevelEntry roster = serving::levelEntry(number);
    const int n = roster.orderCount();
    SceneObject& level = e.createObject("Level" + std::to_string(number), &root);
    std::map<std::string, SceneObject*, std::less<>> fields;

    SceneObject& plane = e.createObject("Cabin", &level);
    fields["plane"] = &plane;
    std::vector<ObjectRef> goals;  // what the edge arrow points to, the first shown one
    for (int k = 1; k <= n; ++k) {
        const serving::OrderEntry& o = roster.order(k);
        Vec3 seat = passengerSeat(number, k);
        SceneObject& pax = seatedFigure(e, "Passenger" + std::to_string(k), &plane, seat,
                                        *shared.kit, passengerSeed(number, k));
        pax.setTag(o.passengerTag);
        // The contact box reaches a little into the aisle, so a step towards them touches them.
        const float towardAisle = seat.x > 0 ? -1.f : 1.f;
        pax.add<BoxCollider>(Vec3{0.7f, 1.4f, 0.5f}, Vec3{towardAisle * 0.1f, 0.7f, 0});
        // Their order area covers the aisle beside them, where the marker says to stand: walking
        // up the aisle to them takes the order.
        auto& orderArea =
            pax.add<BoxCollider>(Vec3{cabin::kOrderAreaWidth, 1.4f, cabin::kOrderAreaDepth},
                                 Vec3{towardAisle * cabin::kOrderAreaWidth / 2, 0.7f, 0});
        orderArea.isTrigger = true;
        // The marker: a glowing spot on the aisle floor beside them, where the player stands to
        // take the order, and a small light over their head, both plainly theirs.
        SceneObject& marker = e.createObject("Pointer", &pax);
        marker.setLocalPosition({-seat.x, 0.02f, 0});
        marker.add<MeshShape>(ShapeKind::Cylinder, Vec3{0.8f, 0.03f, 0.8f}, colour::marker, "glow");
        SceneObject& overHead = e.createObject("OverHead", &marker);
        overHead.setLocalPosition({seat.x, 1.6f, 0});
        overHead.add<MeshShape>(ShapeKind::Sphere, Vec3{0.18f, 0.18f, 0.18f}, colour::marker,
                                "glow");
        marker.add<Animator>();
        goals.push_back(marker.ref());
        fields[k == 1 ? "pointer" : "pointer" + std::to_string(k)] = &marker;
        if (k >= 2) {
            fields["Passanger" + std::to_string(k)] = &pax;
            pax.setActive(false);
        }
        // The serving trolley parked in the aisle beside them.
        SceneObject& trolley = e.createObject("Trolley" + std::to_string(k), &plane);
        trolley.setLocalPosition({0, 0, seat.z});
        trolley.setTag(o.servingTag);
        trolley.add<MeshShape>(ShapeKind::Box, Vec3{0.5f, 1.0f, 0.6f}, colour::trolley, "metal");
        trolley.add<BoxCollider>(Vec3{0.5f, 1.0f, 0.6f}, Vec3{0, 0.5f, 0});
        trolley.setActive(false);
        if (roster.namesServingPoint) {
            fields["serving"] = &trolley;
        } else {
            fields["ServingCheckpoint" + std::to_string(k)] = &trolley;
        }
    }
    SceneObject& pickup = e.createObject("PickFood", &plane);
    pickup.setLocalPosition({0, 0, cabin::kGalleyZ});
    pickup.setTag(std::string(serving::kPickFoodTag));
    pickup.add<MeshShape>(ShapeKind::Box, Vec3{1.4f, 1.0f, 0.6f}, colour::counter, "metal");
    pickup.add<BoxCollider>(Vec3{1.4f, 1.0f, 0.6f}, Vec3{0, 0.5f, 0});
    pickup.setActive(false);
    fields["PickFoodCheckpoint"] = &pickup;
    goals.push_back(pickup.ref());
    for (int k = 1; k <= n; ++k) goals.push_back(plane.child("Trolley" + std::to_string(k))->ref());

    // The level's own screen: the demand bubble, the countdown, hints, prompts, panels.
    SceneObject& ui = canvas(e, "Canvas", kLevelLayer, &level);
    // The bubble stays left of the countdown in the top-right corner, with room for its pulse.
    SceneObject& bubble = panel(ui, "BackGround", at::top, {-130, -90}, {820, 120}, palette::cream);
    bubble.setActive(false);
    fields["BackGround"] = &bubble;
    Text& demand = label(ui, "Demand", "", at::top, {-65, -90}, {650, 110}, 34, palette::navy,
                         TextAlign::Left);
    fields["Demand"] = &demand.object();
    constexpr std::array<Food, 6> pictureOrder{Food::Biscuits, Food::Chips, Food::Wine,
                                               Food::Icecream, Food::Juice, Food::Pizza};
    for (Food f : pictureOrder) {
        SceneObject& pic =
            picture(ui, foodPicture(f), foodPicture(f), at::top, {-460, -90}, {100, 100});
        pic.setActive(false);
        fields[std::string(serving::pictureField(f))] = &pic;
    }

    const std::string flight = "Flight " + std::to_string(number) + ": ";
    fields["Instruction1"] =
        &hint(ui, "Instruction1",
              flight + std::to_string(n) + (n == 1 ? " passenger" : " passengers") +
                  " to serve. Walk to the orange marker.",
              palette::navyGlass, 5, false);
    fields["Instructions2"] =
        &hint(ui, "Instructions2", "Orders taken! Fetch the food at the galley up front.",
              palette::navyGlass, 5);
    for (int i = 0; i < roster.promptCount; ++i)
        fields[i == 0 ? "TakeMoreOrders" : "TakeMoreOrders" + std::to_string(i + 1)] =
            &hint(ui, i == 0 ? "TakeMoreOrders" : "TakeMoreOrders" + std::to_string(i + 1),
                  "Next passenger! Follow the marker.", palette::navyGlass, 3);
    fields["gotfood"] =
        &hint(ui, "gotfood", "Food on board! Walk to the trolley beside the passenger.",
              palette::good, 5);
    // Points the way from the screen's edge while the next goal is out of sight.
    SceneObject& arrow = panel(ui, "GoalArrow", at::centre, {0, 0}, {84, 84}, colour::marker);
    arrow.get<RectTransform>()->setPivot({0.5f, 0.5f});
    arrow.get<Image>()->round = true;
    arrow.get<Image>()->raycastTarget = false;
    Text& arrowGlyph = label(arrow, "Arrow", "", at::centre, {0, 0}, {84, 84}, 52, palette::white);
    arrow.setActive(false);
    auto& goalArrow = ui.add<GoalArrow>();
    goalArrow.goals = goals;
    goalArrow.arrow = arrow.ref();
    goalArrow.glyph = arrowGlyph.refAs<Text>();
    SceneObject& bag = picture(ui, "Bag", "Bag", at::topLeft, {200, -60}, {80, 80});
    bag.setActive(false);
    fields["Bag"] = &bag;
    // Hidden at the first passenger's touch.
    label(ui, "Order", "Take the order of the passenger with the marker", at::bottom, {0, 40},
          {760, 44}, 28, palette::navy);

    for (int k = 1; k <= n; ++k) {
        // A check that puts its serving point away gets that trolley as its `Checkpoint`.
        const serving::OrderEntry& order = roster.order(k);
        SceneObject* checkpoint = order.complete == serving::CompleteStep::ClosePanelAndCheckpoint
                                      ? plane.child("Trolley" + std::to_string(k))
                                      : nullptr;
        SceneObject& p = servePanel(ui, order, plane, *shared.player, checkpoint);
        fields[k == 1 ? "ServePanel" : "ServePanel" + std::to_string(k)] = &p;
    }
    fields["Player"] = shared.player;

    // The countdown sits on a layer of its own above the serve panels: it keeps running while
    // one is open, so it stays in sight.
    SceneObject& timer = e.createObject("Timer", &ui);
    addRect(timer, at::topRight, {-130, -60}, {200, 70});
    timer.add<Canvas>(kCountdownLayer);
    timer.add<Image>(palette::navyGlass).raycastTarget = false;
    SceneObject& clock = e.createObject("Time", &timer);
    addStretchedRect(clock);
    Text& clockText = clock.add<Text>("");
    clockText.fontSize = 40;
    auto& countdown = timer.add<CountDownTimer>();
    countdown.timeRemaining = countdownSeconds(number);
    countdown.Time_Remaining = clockText.refAs<Text>();
    timer.setActive(false);
    fields["Timer"] = &timer;

    TakeOrder& controller = addTakeOrder(*shared.player, number);
    for (const std::string& name : serving::controllerFieldNames(number))
        if (auto it = fields.find(name); it != fields.end()) controller.setField(name, *it->second);
    controller.UIButtons = shared.uiButtons;
    controller.setEnabled(false);
    level.setActive(false);
    return level;
}

}  // namespace

float countdownSeconds(int level) {
    // Enough for someone who walks straight, with room for a wrong turn or two.
    const int orders = serving::levelEntry(level).orderCount();
    return 45.f + 15.f * static_cast<float>(orders);
}

void buildGamePlay(Engine& e) {
    SceneObject& root = e.createObject(std::string(scenes::GamePlay));
    auto& control = root.add<Ingamelevel>();
    auto& pauseKeys = root.add<PauseKeys>();
    pauseKeys.controller = control.ref();
    const FigureKit kit = makeFigureKit();
    buildShell(e, root, kit);

    SceneObject& sun = e.createObject("Light", &root);
    sun.add<Light>();

    Shared shared;
    SceneObject& player = e.createObject("Player", &root);
    player.setTag("Player");
    player.setLocalPosition({0, 0, cabin::kPlayerStartZ});
    auto& body = player.add<PlayerBody>();
    makeAttendant(player, kit);
    const StepSurfaces steps = cabinSteps(e);
    giveFeet(player, steps.fallback, steps.custom);
    shared.player = &player;
    shared.kit = &kit;

    SceneObject& camera = e.createObject("Camera", &root);
    camera.setLocalPosition({0, 2.2f, cabin::kPlayerStartZ - 3});
    // The seats right beside a camera over the aisle would fill the lower corners.
    camera.add<Camera>().clearRadius = 2.4f;
    auto& follow = camera.add<ThirdPersonCamera>();
    follow.target = player.ref();
    // High and a little further back, so the aisle ahead is in view over the attendant: aiming
    // 1 m above her feet from 3.4 m behind and 3.1 m up.
    constexpr float kAimHeight = 1.0f;
    followFromBehind(follow, kAimHeight, 3.4f, 3.1f - kAimHeight);
    // Up walks where the camera looks, Left to the screen's left, wherever the camera has swung.
    body.moveSpace = MoveSpace::Camera;
    body.camera = camera.ref();

    // Shared on-screen controls: element 0 the pause button, 1 and 2 the movement stick.
    // Under the levels' own screens, so an open serve panel covers the stick and the pause button.
    SceneObject& hud = canvas(e, "HUD", 0, &root);
    Button& pauseButton =
        button(hud, "Pause", "II", at::topLeft, {70, -60}, {96, 96}, palette::navy);
    pauseButton.onClick.add(control, "pause");
    auto [stick, knob] = movementStick(hud);
    shared.uiButtons = {pauseButton.object().ref(), stick.ref(), knob.ref()};

    for (int n = 1; n <= levels::kCount; ++n) {
        SceneObject& level = buildLevel(e, root, n, shared);
        control.levels.push_back(level.ref());
        control.Timers.push_back(level.find("Canvas/Timer")->ref());
    }

    SceneObject& top = canvas(e, "PauseCanvas", 10, &root);
    SceneObject& pause = cover(top, "PauseScreen", palette::shade);
    SceneObject& box = panel(pause, "Box", at::centre, {0, 0}, {520, 460}, palette::cream);
    label(box, "Title", "Paused", at::top, {0, -60}, {480, 70}, 48, palette::navy);
    button(box, "Resume", "Resume", at::centre, {0, 40}, {360, 88}, palette::good)
        .onClick.add(control, "resume");
    button(box, "Restart", "Restart", at::centre, {0, -65}, {360, 88})
        .onClick.add(control, "restart");
    button(box, "MainMenu", "Main menu", at::centre, {0, -170}, {360, 88}, palette::navy)
        .onClick.add(control, "MainScene");
    pause.setActive(false);
    SceneObject& loading = loadingOverlay(top);

    control.Player = player.ref();
    control.pausescreen = pause.ref();
    pauseKeys.pausescreen = pause.ref();
    control.Loading = loading.ref();
    placeCabinWorld(e, root, player, follow);
}

}  // namespace aisle::content
