/*
 * Looks up the character interface from an object upwards through its parents, so a child such as
 * a limb leads to its character; the alive test looks at the given object alone.
 */
#include "character/character_interface.h"

#include "platform/engine.h"

namespace aisle {

ICharacter* findCharacter(const SceneObject& o) {
    return o.getInParent<ICharacter>();
}

SceneObject* findCharacterObject(SceneObject& o) {
    for (SceneObject* p = &o; p; p = p->parent())
        if (p->get<ICharacter>()) return p;
    return nullptr;
}

bool isAliveCharacter(const SceneObject* o) {
    if (!o) return false;
    const ICharacter* c = o->get<ICharacter>();
    return c && !c->ragdolled() && c->currentHealth() > 0;
}

}  // namespace aisle
