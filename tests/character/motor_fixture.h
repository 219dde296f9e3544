#pragma once
// A yard to fight in: an engine with input and physics, a floor (top at y = 0), and fighters
// with a CharacterMotor, each with a listener that writes down the messages the motor sends.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "character/character_motor.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"

namespace aisle::test {

// Writes down the messages a character sends itself or gets from its foe.
class MessageLog : public Component {
  public:
    static void bind(Ops<MessageLog>& ops) {
        ops.add("DropWeapon", &MessageLog::dropWeapon);
        ops.add("DropShield", &MessageLog::dropShield);
        ops.add("ActivateRagdoll", &MessageLog::activateRagdoll);
        ops.add("TriggerRecoil", &MessageLog::triggerRecoil);
    }
    std::vector<std::string> heard;
    void dropWeapon() { heard.push_back("DropWeapon"); }
    void dropShield() { heard.push_back("DropShield"); }
    void activateRagdoll() { heard.push_back("ActivateRagdoll"); }
    void triggerRecoil(int level) { heard.push_back("TriggerRecoil " + std::to_string(level)); }
};

class Yard : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;
    Engine e;
    Input& input = e.addSubsystem<Input>();
    Physics& physics = e.addSubsystem<Physics>(e);
    std::ostringstream trace;
    SceneObject& yard = e.createObject("Yard");

    Yard() {
        e.registerType<CharacterMotor>("CharacterMotor");
        e.registerType<MessageLog>("MessageLog");
        e.trace().setOutput(&trace);
        SceneObject& floor = e.createObject("Floor", &yard);
        floor.setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>(Vec3{40, 1, 40});
    }

    struct Fighter {
        SceneObject& object;
        CharacterMotor& motor;
        MessageLog& log;
    };
    Fighter fighter(const std::string& name, Vec3 at, float facingDegrees = 0) {
        SceneObject& o = e.createObject(name, &yard);
        o.setPosition(at);
        o.setRotation(Quat::euler(0, facingDegrees, 0));
        auto& m = o.add<CharacterMotor>();
        auto& l = o.add<MessageLog>();
        return {o, m, l};
    }
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            e.frame(kFrame);
    }
    // The trace's lines of one event.
    std::vector<std::string> events(const std::string& ev) const {
        std::vector<std::string> out;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(line);
        return out;
    }
};

}  // namespace aisle::test
