// Presses: the top-most element that catches the pointer takes a press (later in scene order and
// higher canvas sort order are on top); a control that is not interactable, a hidden object and
// a switched-off picture catch nothing; a click is a press and a release on the same button.
#include "platform/audio.h"
#include "ui_fixture.h"

namespace aisle {
namespace {

using uitest::UiTest;
using Strings = std::vector<std::string>;

constexpr Vec2 kMiddle{640, 360};

TEST_F(UiTest, TheLaterOfTwoOverlappingButtonsTakesTheClick) {
    button("Below", kMiddle, {200, 100});
    button("Above", kMiddle + Vec2{50, 0}, {200, 100});
    click(kMiddle);
    EXPECT_EQ(journal, (Strings{"Above: ping"}));
    auto presses = events("press");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0]["path"], "Canvas/Above");

    click(kMiddle - Vec2{90, 0});  // only the lower one is there
    EXPECT_EQ(journal, (Strings{"Above: ping", "Below: ping"}));
}

struct SortCase {
    const char* name;
    int overlayOrder;
    const char* winner;
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasOrder : public UiTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(CanvasOrder, HigherSortOrderIsOnTopThenSceneOrder) {
    button("Base", kMiddle, {200, 100});
    SceneObject& overlay = e.createObject("Overlay");
    overlay.add<Canvas>(GetParam().overlayOrder);
    button("Top", kMiddle, {200, 100}, &overlay);
    click(kMiddle);
    EXPECT_EQ(journal, (Strings{std::string(GetParam().winner) + ": ping"}));
    // The renderer walks the same order, bottom first.
    auto list = ui->drawList();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().object->name(), GetParam().winner);
}

INSTANTIATE_TEST_SUITE_P(Ui, CanvasOrder,
                         ::testing::Values(SortCase{"OverlayHigher", 1, "Top"},
                                           SortCase{"OverlayLower", -1, "Base"},
                                           SortCase{"SameOrderLaterWins", 0, "Top"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(UiTest, ACoveredButtonIsNotPressed) {
    button("Play", kMiddle, {200, 100});
    SceneObject& panel = picture("Panel", kMiddle, {400, 300});
    click(kMiddle);
    EXPECT_TRUE(journal.empty());  // the panel took the press and does nothing with it
    EXPECT_TRUE(events("press").empty());

    // A panel that lets presses through, or whose picture is switched off, covers nothing.
    panel.get<Image>()->raycastTarget = false;
    click(kMiddle);
    panel.get<Image>()->raycastTarget = true;
    panel.get<Image>()->setEnabled(false);
    click(kMiddle);
    EXPECT_EQ(journal, (Strings{"Play: ping", "Play: ping"}));
    EXPECT_EQ(e.subsystem<Audio>()->playCount(kClick), 2u);
}

TEST_F(UiTest, AButtonThatIsNotInteractableNeitherClicksNorSwallows) {
    button("Below", kMiddle, {200, 100});
    Button& off = button("Off", kMiddle, {200, 100});
    off.interactable = false;
    // Its caption (catching presses itself) lets them through too.
    SceneObject& caption = element("Caption", {100, 50}, {200, 100}, &off.object());
    caption.add<Text>("Off").raycastTarget = true;
    click(kMiddle);
    EXPECT_EQ(journal, (Strings{"Below: ping"}));
    EXPECT_EQ(off.state(), ButtonState::Disabled);

    off.interactable = true;  // clickable again, and its caption's press reaches it
    click(kMiddle);
    EXPECT_EQ(journal, (Strings{"Below: ping", "Off: ping"}));
}

TEST_F(UiTest, HiddenObjectsTakeNothing) {
    button("Below", kMiddle, {200, 100});
    SceneObject& group = e.createObject("Group", canvas);
    button("Inside", kMiddle, {200, 100}, &group);
    group.setActive(false);
    click(kMiddle);
    EXPECT_EQ(journal, (Strings{"Below: ping"}));
    for (const UiDrawItem& item : ui->drawList()) EXPECT_NE(item.object->name(), "Inside");
}

TEST_F(UiTest, AClickIsAPressAndAReleaseOnTheSameButton) {
    Button& a = button("A", {300, 360}, {200, 100});
    button("B", {900, 360}, {200, 100});

    input->pointerDown({300, 360});
    e.frame(1.0 / 60);
    EXPECT_EQ(a.state(), ButtonState::Pressed);
    input->pointerMove({900, 360});
    e.frame(1.0 / 60);
    EXPECT_EQ(a.state(), ButtonState::Normal);  // held, but no longer over it
    input->pointerUp({900, 360});
    e.frame(1.0 / 60);
    EXPECT_TRUE(journal.empty());  // pressed on A, released on B: neither clicks

    // Sliding off and back on before the release still clicks.
    input->pointerDown({300, 360});
    input->pointerMove({600, 360});
    input->pointerMove({310, 350});
    input->pointerUp({310, 350});
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"A: ping"}));

    // Made unclickable while held: the release clicks nothing.
    input->pointerDown({300, 360});
    e.frame(1.0 / 60);
    a.interactable = false;
    input->pointerUp({300, 360});
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"A: ping"}));
    // Only the click makes the button's sound, not a press that came to nothing.
    EXPECT_EQ(e.subsystem<Audio>()->playCount(kClick), 1u);
}

TEST_F(UiTest, EachFingerPressesOnItsOwn) {
    button("A", {300, 360}, {200, 100});
    button("B", {900, 360}, {200, 100});
    input->pointerDown({300, 360}, 1);
    input->pointerDown({900, 360}, 2);
    input->pointerUp({900, 360}, 2);
    input->pointerUp({300, 360}, 1);
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"B: ping", "A: ping"}));
}

// Two fingers on one button: it looks pressed until the last lets go, and each release on it
// is its own click.
TEST_F(UiTest, AButtonHeldByTwoFingersIsPressedUntilBothLetGo) {
    Button& a = button("A", {300, 360}, {200, 100});
    input->pointerDown({280, 360}, 1);
    input->pointerDown({320, 360}, 2);
    e.frame(1.0 / 60);
    input->pointerUp({320, 360}, 2);
    e.frame(1.0 / 60);
    EXPECT_EQ(a.state(), ButtonState::Pressed) << "one finger lifting let go of the other's";
    input->pointerMove({900, 360}, 1);  // slid off: no longer pressed
    e.frame(1.0 / 60);
    EXPECT_EQ(a.state(), ButtonState::Normal);
    input->pointerUp({900, 360}, 1);
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"A: ping"}));
}

TEST_F(UiTest, AButtonCanHideItsOwnPanelWhileClicked) {
    SceneObject& menu = e.createObject("Menu", canvas);
    Button& close = button("Close", kMiddle, {200, 100}, &menu);
    close.onClick.addSetActive(menu, false);
    click(kMiddle);
    EXPECT_FALSE(menu.activeSelf());
    click(kMiddle);  // gone from the pointer with its panel
    EXPECT_EQ(journal, (Strings{"Close: ping"}));
}

}  // namespace
}  // namespace aisle
