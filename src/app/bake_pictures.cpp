// bake-pictures FILE: draws every picture the game names from the desktop's colour emoji font
// and writes them as plain pixels, for builds that carry no such font (the browser's).
#include <iostream>
#include <string>

#include "content/assets.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/sdl/fonts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bake-pictures FILE\n";
        return 2;
    }
    aisle::Assets game;
    aisle::content::registerAssets(game);
    aisle::Log log;
    aisle::sdl::Fonts fonts(log);
    if (!fonts.hasEmoji()) {
        for (const auto& line : log.lines()) std::cerr << "bake-pictures: " << line.text << '\n';
        return 1;
    }
    aisle::sdl::BakedPictures pictures;
    for (std::size_t i = 0; i < game.pictures.size(); ++i) {
        aisle::sdl::Bitmap b;
        if (!fonts.renderEmoji(game.pictures[i].emoji, b)) {
            std::cerr << "bake-pictures: the font has no picture for \"" << game.pictures.name(i)
                      << "\"\n";
            return 1;
        }
        pictures[game.pictures[i].emoji] = std::move(b);
    }
    std::string why;
    if (!aisle::sdl::writeBakedPictures(argv[1], pictures, why)) {
        std::cerr << "bake-pictures: " << why << '\n';
        return 1;
    }
    return 0;
}
