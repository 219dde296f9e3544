// The game's sounds and pictures against its scenes: every picture a scene shows is one the
// game registered (an unknown name would draw as a plain coloured box), and buttons click.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/assets.h"
#include "content/scenes.h"
#include "flow/keys.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"

namespace aisle {
namespace {

TEST(GameAssets, EveryPictureTheScenesShowIsRegistered) {
    std::set<std::string> shown, faces;
    for (std::string_view scene : {scenes::Splash, scenes::MainMenu, scenes::LevelSelection,
                                   scenes::GamePlay, scenes::GameComplete, scenes::GameOver}) {
        SCOPED_TRACE(std::string(scene));
        Engine e;
        installSubsystems(e);
        content::install(e);
        e.startWith(scene);
        e.forEachObject([&](SceneObject& o) {
            for (const Image* image : o.getAll<Image>()) {
                if (image->picture.empty()) continue;
                (image->picture.starts_with("Face") ? faces : shown).insert(image->picture);
                EXPECT_TRUE(e.assets().pictures.contains(image->picture))
                    << o.path() << " shows \"" << image->picture << "\"";
            }
        });
    }
    // The gameplay scene shows the six foods and the bag, and on the serve panels the faces of
    // the passengers, who are not all the same person.
    EXPECT_EQ(shown, (std::set<std::string>{"Bag", "Biscuits", "Chips", "Icecream", "Juice",
                                            "Pizza", "Wine"}));
    EXPECT_GE(faces.size(), 4u);
}

TEST(GameAssets, ButtonsClickWithTheGamesClick) {
    Engine e;
    installSubsystems(e);
    content::install(e);
    EXPECT_EQ(e.subsystem<Ui>()->clickSound(), sounds::Button);
    EXPECT_TRUE(e.assets().sounds.contains(sounds::Button));
}

}  // namespace
}  // namespace aisle
