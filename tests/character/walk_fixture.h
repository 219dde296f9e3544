#pragma once
// A small cabin to walk in: an engine with input and physics, a floor, walls, seat rows and
// tagged objects, shared by the walking body's tests and the walk-to step's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "character/player_body.h"
#include "platform/contact_probe.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render.h"

namespace aisle::test {

using testing::ContactProbe;

inline constexpr double kFrame = 1.0 / 60;

// An engine with input and physics, a root "Cabin" with a 40 m floor (top at y = 0) and the
// player standing at the origin, facing +Z.
class Walk : public ::testing::Test {
  protected:
    Engine e;
    Input& input = e.addSubsystem<Input>();
    Physics& physics = e.addSubsystem<Physics>(e);
    std::ostringstream trace;
    SceneObject& cabin = e.createObject("Cabin");
    SceneObject& player = e.createObject("Player", &cabin);
    PlayerBody& body = player.add<PlayerBody>();
    ContactProbe& heard = player.add<ContactProbe>();  // stands in for the order controller

    Walk() {
        e.trace().setOutput(&trace);
        box("Floor", {0, -0.5f, 10}, {8, 1, 40});
    }

    SceneObject& box(const std::string& name, Vec3 at, Vec3 size, const std::string& tag = {}) {
        SceneObject& o = e.createObject(name, &cabin);
        o.setPosition(at);
        o.setTag(tag);
        o.add<BoxCollider>(size);
        return o;
    }
    // Walls at x = +-1.9, seat rows every 3 m on both sides of a 1 m aisle, a passenger beside
    // the aisle between two rows and the galley counter across the far end.
    void buildCabin() {
        box("WallL", {-1.9f, 1.2f, 10}, {0.2f, 2.4f, 40});
        box("WallR", {1.9f, 1.2f, 10}, {0.2f, 2.4f, 40});
        for (int row = 1; row <= 4; ++row)
            for (float side : {-1.f, 1.f})
                box("Seat", {side * 1.15f, 0.5f, 3.f * static_cast<float>(row)}, {1.3f, 1, 0.5f});
        box("Passenger", {-0.75f, 0.6f, 7.5f}, {0.5f, 1.2f, 0.5f}, "Passanger");
        box("Galley", {0, 0.5f, 14}, {3.6f, 1, 0.6f}, "pickfood");
    }
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            e.frame(kFrame);
    }
    std::vector<std::string> contactsWith(const std::string& b) const {
        std::vector<std::string> out;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"ev\":\"contact\"") != std::string::npos &&
                line.find("\"b\":\"" + b + "\"") != std::string::npos)
                out.push_back(line);
        return out;
    }
    int enters(const std::string& name) const {
        return static_cast<int>(std::count(heard.log.begin(), heard.log.end(), "enter " + name));
    }
};

}  // namespace aisle::test
