#pragma once
// On ground a foot may land on: says which of the object's materials names the step, and
// whether by the material's own name or by its main texture's.
#include <algorithm>
#include <cstdint>

#include "platform/component.h"

namespace aisle {

enum class StepHandleType : std::int32_t { materialName = 0, textureName = 1 };

class FootStepHandler : public Component {
  public:
    FootStepHandler() = default;
    explicit FootStepHandler(std::int32_t material,
                             StepHandleType type = StepHandleType::materialName)
        : stepHandleType(type), materialIndex(material) {}

    StepHandleType stepHandleType = StepHandleType::materialName;

    // Negative numbers count as the first material.
    std::int32_t material_ID() const { return std::max(materialIndex, std::int32_t{0}); }
    void setMaterialIndex(std::int32_t index) { materialIndex = index; }

    static void bind(Ops<FootStepHandler>& ops);

  private:
    std::int32_t materialIndex = 0;
};

}  // namespace aisle
