#pragma once
// A seated person's head following someone who passes: while `target` is within `noticeDistance`
// and no further round than `noticeAngle` from where the body faces, the head turns towards
// them, at most `maxTurn` either way; once they are gone it turns back to the front. The head
// bone carries a LookAt whose Target is `gaze`, a point this moves round the head at the eased
// heading, so the turn is smooth and by heading alone. The LookAt is on only while the head is
// turned: facing the front, the figure's own animation has the head again.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ops.h"

namespace aisle {

class LookAt;

class HeadTurn : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<HeadTurn>& ops);

    ObjectRef target;             // whom the head follows
    Ref<LookAt> head;             // on the head bone, its Target `gaze`
    ObjectRef gaze;               // moved by this round the head
    float noticeDistance = 2.2f;  // metres over the floor, head to target
    float noticeAngle = 110;      // degrees from the body's front, either way
    float maxTurn = 70;           // degrees the head turns at most
    float turnRate = 5;           // 1/s: how quickly the head eases round

    float turn() const { return turn_; }  // degrees from the front now, signed like a heading

  protected:
    void update() override;

  private:
    float turn_ = 0;
};

}  // namespace aisle
