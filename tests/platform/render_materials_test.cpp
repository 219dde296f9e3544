// The materials on a drawn object: finding one by its index, and its main texture's name.
#include <gtest/gtest.h>

#include <string>

#include "platform/render.h"

namespace aisle {
namespace {

// Looks up materials on one fixed shape and checks both answers for the same index. Each table row
// gives an index with the two names expected there, where a null means the lookup must return a
// null pointer rather than an empty name.
struct Lookup {
    const char* name;
    int index;
    const char* material;  // null: no material there
    const char* texture;   // null: no main texture to name
};

class MaterialLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(MaterialLookup, FindsTheMaterialAndItsTextureByIndex) {
    MeshShape shape(ShapeKind::Box, {1, 1, 1}, {1, 1, 1, 1}, "fabric");
    // Index 1 has no texture while index 2 has one with an empty name, so the rows tell null and
    // empty apart.
    shape.addMaterial({"Carpet_Aisle", Texture{"carpet_weave", {0.5f, 0.2f, 0.2f, 1}}})
        .addMaterial({"Metal_Trim", std::nullopt})
        .addMaterial({"", Texture{"", {}}});
    const Lookup& l = GetParam();
    const Material* m = shape.material(l.index);
    const std::string* texture = shape.mainTextureName(l.index);
    if (l.material) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, l.material);
    } else {
        EXPECT_EQ(m, nullptr);
    }
    if (l.texture) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(*texture, l.texture);
    } else {
        EXPECT_EQ(texture, nullptr);
    }
}

// Three materials make 0 to 2 valid, so 3 is the first index past the end. The lambda's result
// becomes part of the test's name, so row names must be unique and use letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Renderer, MaterialLookup,
                         ::testing::Values(Lookup{"First", 0, "Carpet_Aisle", "carpet_weave"},
                                           Lookup{"WithoutTexture", 1, "Metal_Trim", nullptr},
                                           Lookup{"EmptyNames", 2, "", ""},
                                           Lookup{"PastTheEnd", 3, nullptr, nullptr},
                                           Lookup{"Negative", -1, nullptr, nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Renderer, AnObjectWithoutMaterialsHasNone) {
    MeshShape shape;
    EXPECT_TRUE(shape.materials().empty());
    EXPECT_EQ(shape.material(0), nullptr);
    shape.setMaterials({{"Concrete", std::nullopt}});
    ASSERT_EQ(shape.materials().size(), 1u);
    EXPECT_EQ(shape.materials()[0].name, "Concrete");
}

}  // namespace
}  // namespace aisle
