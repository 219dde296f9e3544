/*
 * Brings each new value into the range through conform, then stretches the fill to match.
 * Listeners run last, and only when the stored value differs from the old one, so they find value
 * and fill already in step.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine.h"
#include "platform/ui/rect_transform.h"

namespace aisle {

void Slider::setRange(float min, float max) {
    // Written as a negation so that a NaN limit is refused as well.
    if (!(min <= max))
        throw std::invalid_argument("slider range needs min <= max, got " + std::to_string(min) +
                                    " .. " + std::to_string(max));
    min_ = min;
    max_ = max;
    float old = value_;
    value_ = conform(value_);
    updateFill();
    if (value_ != old) onValueChanged.invoke(value_);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    setValue(value_);
}

float Slider::conform(float v) const {
    if (std::isnan(v)) throw std::invalid_argument("slider value is not a number");
    if (whole_) {
        // Round inside the range; a range holding no whole number (0.2 .. 0.8) only clamps.
        float lo = std::ceil(min_), hi = std::floor(max_);
        // In 0.5 .. 3.7 the whole values are 1 to 3: 3.6 rounds to 4, outside the range, and is
        // brought back to 3.
        if (lo <= hi) v = std::clamp(std::round(v), lo, hi);
    }
    return std::clamp(v, min_, max_);
}

void Slider::setValue(float v) {
    float old = value_;
    setValueWithoutNotify(v);
    if (value_ != old) onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = conform(v);
    updateFill();
}

float Slider::normalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.f;
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) throw std::invalid_argument("slider value is not a number");
    setValue(min_ + (max_ - min_) * std::clamp(t, 0.f, 1.f));
}

void Slider::setFillRect(RectTransform& fill) {
    fillRect = fill.refAs<RectTransform>();
    updateFill();
}

void Slider::updateFill() {
    if (RectTransform* f = fillRect.get()) {
        // The right anchor carries the value: 25 in 0 .. 100 fills a quarter of the parent's width
        // at full height. Zero delta and position then leave no offset from the anchors.
        f->setAnchors({0, 0}, {normalizedValue(), 1});
        f->setSizeDelta({0, 0});
        f->setAnchoredPosition({0, 0});
    }
}

}  // namespace aisle
