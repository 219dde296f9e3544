#pragma once
// 2D trigger areas in screen space. While both are switched on and shown, an element with a
// Body2D whose screen rectangle starts overlapping a TriggerArea2D's rectangle reports
// onTriggerEnter2D(entering object) to the components of the area's object that take
// Trigger2DReports (platform/reports.h), once per entry, and onTriggerExit2D when it stops
// overlapping. Reports reach them switched off or not: to stop an area judging, switch off its
// TriggerArea2D. The UI checks after
// each pointer event (so a drag that crosses an area on its way elsewhere is seen) and once more
// after the per-frame components (things moved by game code). A pair that ends because one side was
// switched off, hidden or destroyed ends quietly.
#include <string_view>

#include "platform/component.h"

namespace aisle {

class SceneObject;

class Trigger2DReports {
  public:
    static constexpr std::string_view kReports = "trigger2d";

    virtual void onTriggerEnter2D(SceneObject&) {}
    virtual void onTriggerExit2D(SceneObject&) {}

  protected:
    ~Trigger2DReports() = default;
};

class TriggerArea2D : public Component {
  protected:
    void onEnable() override;
};

class Body2D : public Component {
  protected:
    void onEnable() override;
};

}  // namespace aisle
