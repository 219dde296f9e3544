#pragma once
// The crew training ground: a hangar with weapon racks, shields on the floor, training dummies
// and a practice wall, and the yard outside where two sparring opponents wait; a lever at the
// yard gate. Reached from the main menu and by --start-scene Training.
namespace aisle {
class Engine;
}

namespace aisle::content {

void buildTraining(Engine& e);

}  // namespace aisle::content
