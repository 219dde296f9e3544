#pragma once
// Fades its object's drawn shape out over the last `fadeTime` of `lifeTime` seconds (scaled time,
// so a pause holds it), from the colour it had at start. Removing the object is someone else's
// business (a step mark is removed by whoever laid it).
#include "platform/component.h"
#include "platform/ui/graphic.h"

namespace aisle {

class FadeAway : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    float lifeTime = 5;  // seconds
    float fadeTime = 2;  // seconds, at the end of its life

    static void bind(Ops<FadeAway>& ops);

  protected:
    void start() override;
    void update() override;

  private:
    float age_ = 0;
    float alpha_ = 1;  // the shape's own at start
};

}  // namespace aisle
