#pragma once
// What a foot hands on when it lands: the foot that stepped and the name of what it stepped on
// (a material, a texture or a terrain layer's texture; may be empty). Made per step, kept by
// no one.
#include <string>
#include <utility>

#include "platform/handle.h"

namespace aisle {

struct FootStepObject {
    std::string name;
    ObjectRef sender;

    FootStepObject() = default;
    FootStepObject(ObjectRef sender_, std::string name_)
        : name(std::move(name_)), sender(sender_) {}
};

}  // namespace aisle
