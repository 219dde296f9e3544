/*
 * Routes pointer events to interface elements, lists what is to be drawn and reports 2D overlaps.
 * Drawing and hit testing share one walk over the canvases, so what is drawn last is tried first.
 * A pointer's down stores a press under its id; its moves and its up work through that press,
 * whatever has come to lie under the pointer since. Each pointer event ends with a check of areas
 * against bodies. Handlers run game code that may change the scene or the presses, so the code
 * looks things up again after calling them.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui/button.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/trigger_area_2d.h"

namespace aisle {

namespace {

// Tests the component's own switch only, not whether its object is shown; the walks that lead here
// leave hidden objects out.
template <class T>
T* enabledOn(const SceneObject& o) {
    for (T* c : o.getAll<T>())
        if (c->enabled()) return c;
    return nullptr;
}

// An enabled button or slider catches the pointer by itself, even when its picture is off or lets
// presses through.
bool catchesPointer(const SceneObject& o) {
    for (Graphic* g : o.getAll<Graphic>())
        if (g->enabled() && g->raycastTarget) return true;
    return enabledOn<Button>(o) || enabledOn<Slider>(o);
}

// A component that is still there and takes part: switched on, on a shown object.
Component* live(const Ref<Component>& r) {
    Component* c = r.get();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

nlohmann::json point(Vec2 p) {
    return nlohmann::json::array({p.x, p.y});
}

}  // namespace

Ui::Ui(Engine& engine) : engine_(engine), triggers_(engine.ops()) {
    engine.registerType<Canvas>("Canvas");
    engine.registerType<RectTransform>("RectTransform");
    engine.registerType<Image>("Image");
    engine.registerType<Text>("Text");
    engine.registerType<Button>("Button");
    engine.registerType<TouchButton>("TouchButton");
    engine.registerType<Slider>("Slider");
    engine.registerType<DragEvents>("DragEvents");
    engine.registerType<TriggerArea2D>("TriggerArea2D");
    engine.registerType<Body2D>("Body2D");
    // Input is added first; it hands over each pointer event as it handles it.
    if (Input* input = engine.subsystem<Input>())
        input->addPointerListener([this](const PointerEvent& e) { handlePointer(e); });
}

void Ui::setScreen(Screen screen) {
    if (screen.width <= 0 || screen.height <= 0)
        throw std::invalid_argument("screen size must be positive, got " +
                                    std::to_string(screen.width) + "x" +
                                    std::to_string(screen.height));
    if (screen == screen_) return;
    // Sizes follow the new screen; anchored positions stay what the scene asked for.
    std::vector<std::pair<Ref<RectTransform>, Vec2>> keep;
    // Anchored positions are derived from the parent's size, so they are all read before the
    // canvases are refitted and written back afterwards. An element 20 units in from the right
    // edge is then still 20 units in from the new one.
    engine_.forEachObject([&](SceneObject& o) {
        for (RectTransform* r : o.getAll<RectTransform>())
            keep.push_back({r->refAs<RectTransform>(), r->anchoredPosition()});
    });
    screen_ = screen;
    engine_.forEachObject([](SceneObject& o) {
        for (Canvas* c : o.getAll<Canvas>())
            if (c->enabled()) c->fit();
    });
    for (auto& [ref, at] : keep)
        if (RectTransform* r = ref.get()) r->setAnchoredPosition(at);
}

// --- draw order ------------------------------------------------------------------------------

void Ui::forEachInDrawOrder(const std::function<void(SceneObject&, const Canvas&)>& fn) const {
    std::vector<Canvas*> canvases;
    std::function<void(SceneObject&)> findCanvases = [&](SceneObject& o) {
        // A hidden object ends the descent, so canvases below it are not found either.
        if (!o.activeInHierarchy()) return;
        if (Canvas* c = enabledOn<Canvas>(o); c && c->onScreen()) canvases.push_back(c);
        for (SceneObject* child : o.children()) findCanvases(*child);
    };
    engine_.forEachRoot(findCanvases);
    // The stable sort leaves canvases with equal sortOrder in the order of the hierarchy.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });

    std::function<void(SceneObject&, const Canvas&)> walk = [&](SceneObject& o, const Canvas& c) {
        fn(o, c);
        // Children follow their parent and so lie over it. A child with an enabled canvas of its
        // own is left out: if on screen it is in the list above, and walking it here too would
        // visit its elements twice.
        for (SceneObject* child : o.children())
            if (child->activeInHierarchy() && !enabledOn<Canvas>(*child)) walk(*child, c);
    };
    for (Canvas* c : canvases) walk(c->object(), *c);
}

// The items hold plain pointers into the scene, so the list must be used before any of those
// objects or components is destroyed.
std::vector<UiDrawItem> Ui::drawList() const {
    std::vector<UiDrawItem> out;
    forEachInDrawOrder([&](SceneObject& o, const Canvas& c) {
        auto rect = screenRectOf(o);
        if (!rect) return;
        UiDrawItem item;
        item.object = &o;
        item.canvas = &c;
        item.rect = *rect;
        item.scale = o.lossyScale().x;
        item.image = enabledOn<Image>(o);
        item.text = enabledOn<Text>(o);
        // Unlike the picture and the text, the button and slider are taken without looking at
        // their switch.
        item.button = o.get<Button>();
        item.slider = o.get<Slider>();
        out.push_back(item);
    });
    return out;
}

UiHit Ui::hitTest(Vec2 point) const {
    std::vector<SceneObject*> order;
    forEachInDrawOrder([&](SceneObject& o, const Canvas&) { order.push_back(&o); });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject& o = **it;
        if (!catchesPointer(o)) continue;
        auto rect = screenRectOf(o);
        if (!rect || !rect->contains(point)) continue;
        UiHit hit{&o, nullptr, nullptr};
        bool selectableSeen = false, passThrough = false;
        // Climbs from the element to the root, taking the nearest button and the nearest drag
        // target separately: a label in a button on a draggable panel yields that button and the
        // panel's drag. Only the nearest control can make the press fall through to what lies
        // beneath.
        for (SceneObject* p = &o; p && !passThrough; p = p->parent()) {
            Button* b = enabledOn<Button>(*p);
            Slider* s = enabledOn<Slider>(*p);
            if (!selectableSeen && (b || s)) {
                selectableSeen = true;
                // A switched-off control is not there for the pointer: look beneath it.
                if ((b && !b->interactable) || (s && !s->interactable)) passThrough = true;
            }
            if (passThrough) break;
            if (b && !hit.button) hit.button = b;
            if (!hit.drag) {
                // On an object with both, DragEvents goes before the slider.
                if (DragEvents* d = enabledOn<DragEvents>(*p)) {
                    hit.drag = d;
                } else if (s) {
                    hit.drag = s;
                }
            }
        }
        // An element that catches the pointer but leads to no control is still a hit, with null
        // button and drag, and so covers what is below it.
        if (!passThrough) return hit;
    }
    return {};
}

// --- pointer ---------------------------------------------------------------------------------

void Ui::handlePointer(const PointerEvent& e) {
    switch (e.phase) {
        case PointerPhase::Down:
            pointerDown(e);
            break;
        case PointerPhase::Move:
            pointerMove(e);
            break;
        case PointerPhase::Up:
            pointerUp(e);
            break;
    }
    // Every step of a drag is judged, so an item passing over an area on its way is seen.
    checkTriggers();
}

bool Ui::dragTaken(const Component& target, int byOtherThan) const {
    return std::any_of(presses_.begin(), presses_.end(), [&](const auto& p) {
        return p.first != byOtherThan && p.second.drag.get() == &target;
    });
}

// Recomputes the state from presses_, so a caller must have updated or erased its press before
// calling.
void Ui::refreshHeld(Button* b) {
    if (!b) return;
    // Pressed while any finger that went down on it is over it: one lifting leaves it to the rest.
    b->held_ = std::any_of(presses_.begin(), presses_.end(), [&](const auto& p) {
        return p.second.over && p.second.button.get() == b;
    });
}

void Ui::pointerDown(const PointerEvent& e) {
    if (auto old = presses_.find(e.id); old != presses_.end()) {
        // A down without its up (a lost release): forget the old press, click nothing.
        const Press lost = old->second;
        // Erased before refreshHeld, which would otherwise still count the lost press.
        presses_.erase(old);
        refreshHeld(lost.button.get());
        if (auto* d = dynamic_cast<DragEvents*>(lost.drag.get())) d->dragging_ = false;
        if (TouchButton* t = lost.hold.get()) t->pointerUp(e.id);
    }
    UiHit hit = hitTest(e.position);
    Press p;
    p.from = e.position;
    // What another finger is dragging stays its own: this press reaches nothing.
    if (hit.drag && dragTaken(*hit.drag, e.id)) hit = {};
    if (hit.button) {
        p.button = hit.button->refAs<Button>();
        p.over = true;
        if (TouchButton* t = hit.button->object().get<TouchButton>();
            t && t->isActiveAndEnabled()) {
            p.hold = t->refAs<TouchButton>();
            t->pointerDown(e.id);
        }
    }
    if (hit.drag) {
        p.drag = hit.drag->ref();
        // A slider jumps to the pointer on the press itself, while DragEvents waits for the first
        // move. The press is not marked as dragging here, so that move sends phase 0 again, which
        // just sets the slider's value once more.
        if (auto* s = dynamic_cast<Slider*>(hit.drag)) dragTo(*s, e.position, 0);
    }
    presses_[e.id] = p;  // a press on a plain picture is kept too, so it reaches nothing else
    refreshHeld(hit.button);
}

// The phase is 0 for the begin, 1 for a move and 2 for the end. dragging_ changes before the
// handlers run, so dragging() is already true in onBeginDrag and already false in onEndDrag. A
// slider ignores the end and keeps its value.
void Ui::dragTo(Component& target, Vec2 at, int phase) {
    if (auto* s = dynamic_cast<Slider*>(&target)) {
        if (!s->interactable || phase == 2) return;
        // On a track from x = 100 to 300, a pointer at 150 gives 0.25; beyond the ends
        // setNormalizedValue clamps. A track without width is skipped, as it would divide by zero.
        if (auto rect = screenRectOf(s->object()); rect && rect->width() > 0)
            s->setNormalizedValue((at.x - rect->min.x) / rect->width());
        return;
    }
    auto* d = dynamic_cast<DragEvents*>(&target);
    if (!d) return;
    Arg where(at);
    if (phase == 0) {
        d->dragging_ = true;
        d->onBeginDrag.invoke(where);
    } else if (phase == 1) {
        d->onDrag.invoke(where);
    } else {
        d->dragging_ = false;
        d->onEndDrag.invoke(where);
    }
}

void Ui::pointerMove(const PointerEvent& e) {
    auto it = presses_.find(e.id);
    if (it == presses_.end()) return;
    // A copy, because handlers may erase the press and leave the iterator invalid.
    Ref<Component> dragRef = it->second.drag;
    if (Component* target = live(dragRef)) {
        // The first move sends the begin here and then a move with the same position below.
        if (!it->second.dragging) {
            it->second.dragging = true;
            // Dragging a panel by a button on it gives up the button's click. A button that is
            // itself the drag target keeps it, if the release lands on it.
            if (Button* b = it->second.button.get(); b && &b->object() != &target->object())
                it->second.clickable = false;
            dragTo(*target, e.position, 0);
        }
        // The begin handler may have hidden or destroyed it.
        if (Component* still = live(dragRef)) dragTo(*still, e.position, 1);
    }
    // Handlers may have released or replaced this pointer's press.
    it = presses_.find(e.id);
    if (it == presses_.end()) return;
    if (Button* b = it->second.button.get()) {
        // Sliding off the button lifts it and sliding back presses it again, as the press itself
        // is kept.
        it->second.over = hitTest(e.position).button == b;
        refreshHeld(b);
    }
}

// The name is checked before it replaces the old one; an empty name skips the check and makes
// clicks silent.
void Ui::setClickSound(std::string name) {
    if (!name.empty()) engine_.assets().sounds.require(name, "sound");
    clickSound_ = std::move(name);
}

void Ui::pointerUp(const PointerEvent& e) {
    auto it = presses_.find(e.id);
    if (it == presses_.end()) return;
    Press p = it->second;
    // Erased before anything else runs, so refreshHeld no longer counts this finger and handlers
    // find the press gone; the rest works from the copy.
    presses_.erase(it);
    // The named button is let go wherever the pointer is released, whether or not a click follows.
    if (TouchButton* t = p.hold.get()) t->pointerUp(e.id);
    if (Button* b = p.button.get()) {
        refreshHeld(b);
        // A click is a press and a release on the same button, which must still take it.
        if (p.clickable && b->interactable && b->isActiveAndEnabled() &&
            hitTest(e.position).button == b) {
            engine_.trace().event("press", {{"path", b->object().path()}});
            if (!clickSound_.empty()) playSound(engine_, clickSound_);
            b->onClick.invoke();
        }
    }
    if (p.dragging) {
        // The click handler may have destroyed the target. One that is merely hidden or switched
        // off still gets its end here, whereas moves need a live target.
        if (Component* target = p.drag.get(); target && !target->destroyed()) {
            // Read before the end handlers run, since they may destroy the target.
            std::string path = target->object().path();
            dragTo(*target, e.position, 2);
            engine_.trace().event(
                "drag", {{"path", path}, {"from", point(p.from)}, {"to", point(e.position)}});
        }
    }
}

void Ui::sceneLoaded(std::string_view) {
    // What the old scene was pressing or touching is gone with it.
    presses_.clear();
    // Pairs are dropped without exit reports. The lists of areas, bodies and canvases can stay, as
    // gone entries are swept out when those lists are next checked.
    touching_.clear();
}

// --- 2D trigger areas ------------------------------------------------------------------------

// --- world canvases --------------------------------------------------------------------------

void Ui::addCanvas(Canvas& canvas) {
    Ref<Canvas> r = canvas.refAs<Canvas>();
    if (std::find(canvases_.begin(), canvases_.end(), r) == canvases_.end()) canvases_.push_back(r);
}

void Ui::placeWorldCanvases() {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r.get(); });
    const Camera* camera = nullptr;
    // Kept apart from the camera pointer: a search that finds no camera also leaves null, and must
    // not be repeated for each further canvas.
    bool looked = false;
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        if (c->space != Canvas::Space::World || !c->isActiveAndEnabled()) continue;
        if (!looked) {
            // Looked up only when a world canvas is there to place: it walks every object.
            looked = true;
            Camera* kept = camera_.get();
            // The camera from an earlier call is reused while it is on and shown; otherwise a new
            // one is sought. If there is none, place gets null.
            if (!kept || !kept->isActiveAndEnabled()) {
                kept = mainCamera(engine_);
                camera_ = kept ? kept->refAs<Camera>() : Ref<Camera>{};
            }
            camera = kept;
        }
        c->place(camera);
    }
}

void Ui::addArea(Component& area) {
    Ref<Component> r = area.ref();
    // onEnable runs again when an area is switched back on, and the search keeps it from being
    // listed twice.
    if (std::find(areas_.begin(), areas_.end(), r) == areas_.end()) areas_.push_back(r);
}

void Ui::addBody(Component& body) {
    Ref<Component> r = body.ref();
    if (std::find(bodies_.begin(), bodies_.end(), r) == bodies_.end()) bodies_.push_back(r);
}

// Compares the present overlaps with the pairs in touching_ and reports only the differences. An
// item that moves onto an area is added and reported once; later checks find it both over and
// listed and stay quiet until it leaves.
void Ui::checkTriggers() {
    auto gone = [](const Ref<Component>& r) {
        Component* c = r.get();
        return !c || c->destroyed();
    };
    // Only destroyed components leave the lists. Switched-off or hidden ones stay and are passed
    // over, ready for when they are shown again.
    areas_.erase(std::remove_if(areas_.begin(), areas_.end(), gone), areas_.end());
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), gone), bodies_.end());
    // Pairs whose area or body was switched off, hidden or destroyed end without a report.
    touching_.erase(std::remove_if(touching_.begin(), touching_.end(),
                                   [](const Touch& t) { return !live(t.area) || !live(t.body); }),
                    touching_.end());
    if (areas_.empty() || bodies_.empty()) return;

    struct Placed {
        Ref<Component> ref;
        Rect rect;
    };
    auto place = [](const std::vector<Ref<Component>>& list) {
        std::vector<Placed> out;
        for (const auto& r : list)
            if (Component* c = live(r))
                if (auto rect = screenRectOf(c->object())) out.push_back({r, *rect});
        return out;
    };
    // Measured once before any report, so all pairs are judged on the same layout; what a handler
    // moves counts from the next check. These copies also let handlers add areas or bodies without
    // disturbing the loops.
    const std::vector<Placed> areas = place(areas_), bodies = place(bodies_);
    for (const Placed& a : areas) {
        for (const Placed& b : bodies) {
            // Reports run game code: check both are still there before each pair.
            Component* area = live(a.ref);
            Component* body = live(b.ref);
            // An object that is both area and body does not enter itself.
            if (!area || !body || &area->object() == &body->object()) continue;
            // Searched afresh for each pair, as a handler may have changed touching_.
            auto t = std::find_if(touching_.begin(), touching_.end(), [&](const Touch& x) {
                return x.area == a.ref && x.body == b.ref;
            });
            const bool over = a.rect.overlaps(b.rect);
            // Over and listed, or apart and not listed: nothing has changed.
            if (over == (t != touching_.end())) continue;
            SceneObject& areaObject = area->object();
            ObjectRef item = body->object().ref();
            if (over) {
                // Recorded before the report, so a check started from inside a handler does not
                // report the same entry again. The exit below erases its pair first for the same
                // reason.
                touching_.push_back({a.ref, b.ref});
                engine_.trace().event("trigger2d",
                                      {{"area", areaObject.path()}, {"item", item->path()}});
                // The item is looked up for each receiver, since the one before may have destroyed
                // it.
                triggers_.deliver(areaObject, [&](Trigger2DReports& r) {
                    if (SceneObject* i = item.get()) r.onTriggerEnter2D(*i);
                });
            } else {
                touching_.erase(t);
                triggers_.deliver(areaObject, [&](Trigger2DReports& r) {
                    if (SceneObject* i = item.get()) r.onTriggerExit2D(*i);
                });
            }
        }
    }
}

// Without a Ui in the engine the area is simply not registered. Switching off needs no
// counterpart, because checkTriggers tests each entry itself.
void TriggerArea2D::onEnable() {
    if (Ui* ui = engine().subsystem<Ui>()) ui->addArea(*this);
}

void Body2D::onEnable() {
    if (Ui* ui = engine().subsystem<Ui>()) ui->addBody(*this);
}

}  // namespace aisle
