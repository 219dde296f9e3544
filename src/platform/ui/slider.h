#pragma once
// A slider: a value kept between a minimum and a maximum (optionally whole numbers), filled from
// left to right. A loading bar is a slider nobody can drag; an interactable one follows the
// pointer along its width.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace aisle {

class Slider : public Component {
  public:
    static void bind(Ops<Slider>& ops) { ops.add("setValue", &Slider::setValue); }

    Slider() = default;
    Slider(float min, float max, float value = 0) {
        setRange(min, max);
        setValueWithoutNotify(value);
    }

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // min must not exceed max (std::invalid_argument); the value is brought into the new range.
    void setRange(float min, float max);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);

    float value() const { return value_; }
    // Clamped into the range (and rounded for whole numbers); onValueChanged runs with the new
    // value when it changed. NaN is a programming error (std::invalid_argument).
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at the minimum, 1 at the maximum (0 when the range is a single value).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    bool interactable = true;
    UiEvent onValueChanged;
    // The fill's rectangle, stretched from the left edge to the value when set.
    Ref<RectTransform> fillRect;
    void setFillRect(RectTransform& fill);

  private:
    float conform(float v) const;
    void updateFill();

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

}  // namespace aisle
