#pragma once
// The crew training ground: a hangar with weapon racks, shields on the floor, training dummies
// and a practice wall, and the yard outside where two sparring opponents wait; a lever at the
// yard gate. Reached from the main menu and by --start-scene Training.
namespace aisle {
class Engine;
}

namespace aisle::content {

void buildTraining(Engine& e);
// The same ground with `opponents` sparring partners: the first two as above, the others in rows
// across the yard (for measuring a crowded fight).
void buildCrowdedTraining(Engine& e, int opponents);

}  // namespace aisle::content
