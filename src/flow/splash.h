#pragma once
#include "platform/component.h"

namespace aisle {

// The first screen: moves on to the main menu after 5 s.
class Splash : public Component {
  public:
    static void bind(Ops<Splash>& ops) { ops.add("play", &Splash::play); }
    void play();

  protected:
    void start() override;
};

}  // namespace aisle
