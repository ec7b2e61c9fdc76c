// Window sections (types, the corner and edge bits, blending modes and flags in their own bits,
// stretch modes) and font families (the localisable font, copies keeping their own).
#include <gtest/gtest.h>

#include <string>

#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/util.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/windowsection.h"
#include "tests/support/menu_objects.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = genericproperty;

using MenuDocumentSections = ObjectTest;

// Types 1 to 4 are corners and 5 to 8 are edges; anything else is neither. A new section starts as
// neither, with no flag bits set.
TEST_F(MenuDocumentSections, TheTypeDecidesCornerAndEdge) {
    WindowSection fresh;
    EXPECT_EQ(fresh.GetSectionType(), WindowSection::NONE);
    EXPECT_FALSE(fresh.IsCorner());
    EXPECT_FALSE(fresh.IsEdge());
    EXPECT_EQ(fresh.GetBlendingMode(), BLENDING_NORMAL);
    EXPECT_EQ(fresh.GetMaterial(), nullptr);
    EXPECT_EQ(fresh.GetFlagBits(), 0);
    struct Row {
        int type;
        bool corner, edge;
    };
    // The rows sit on both sides of each boundary: 0 and 1, 4 and 5, 8 and 9. Values outside the
    // named types, such as -1 and 12, must not count as a corner or an edge.
    const Row rows[] = {{0, false, false}, {1, true, false}, {3, true, false}, {4, true, false}, {5, false, true},
                        {6, false, true},  {8, false, true}, {9, false, false}, {-1, false, false}, {12, false, false}};
    // One section is reused for all the rows, so a corner or edge bit left over from the row
    // before would show.
    WindowSection section;
    for (const Row& row : rows) {
        section.SetSectionType(static_cast<WindowSection::SectionType>(row.type));
        EXPECT_EQ(section.IsCorner(), row.corner) << row.type;
        EXPECT_EQ(section.IsEdge(), row.edge) << row.type;
    }
}

// The flag bits mix two things: how the section is drawn, set by the flip, rotation and alpha
// calls, and what its type is. Changing one must not disturb the other.
TEST_F(MenuDocumentSections, FlagsAndBlendingModeKeepToTheirOwnBits) {
    StretchableWindowSection section;
    section.SetAlphaBlendFirst(true);
    section.SetFlipVertical(true);
    section.SetRotated(true);
    section.SetSectionType(WindowSection::BOTTOM_LEFT_CORNER);
    // The corner bit is 0x08 and the edge bit 0x04. Going from a corner to an edge takes the value
    // from 0xB8 to 0xB4, so only those two bits change.
    EXPECT_EQ(section.GetFlagBits(), 0x80 | 0x20 | 0x10 | 0x08);
    section.SetSectionType(WindowSection::LEFT_EDGE);
    EXPECT_EQ(section.GetFlagBits(), 0x80 | 0x20 | 0x10 | 0x04) << "the drawing bits stay";

    EXPECT_EQ(section.SetDirectProperty(DetailedProperty(gp::BLENDING_MODE), BLENDING_MULTIPLY), 1u);
    EXPECT_EQ(section.GetDirectProperty<BlendingMode>(DetailedProperty(gp::BLENDING_MODE)), BLENDING_MULTIPLY);
    EXPECT_EQ(section.GetFlagBits(), 0x80 | 0x20 | 0x10 | 0x04) << "the blending mode has its own byte";
    // The properties act on the same bits as the setters. Clearing the rotation set earlier
    // through its property is visible through IsRotated, and the flags not touched here keep their
    // values.
    section.SetDirectProperty(DetailedProperty(gp::TEXTURE_FLIP_X), true);
    section.SetDirectProperty(DetailedProperty(gp::TEXTURE_ROTATE_90DEG), false);
    EXPECT_TRUE(section.IsFlippedHorizontally());
    EXPECT_FALSE(section.IsRotated());
    EXPECT_TRUE(section.GetDirectProperty<bool>(DetailedProperty(gp::ALPHA_BLEND_FIRST)));
    EXPECT_TRUE(section.GetDirectProperty<bool>(DetailedProperty(gp::TEXTURE_FLIP_Y)));
    EXPECT_EQ(section.GetStretchMode(), StretchMode::STRETCH);
    section.SetDirectProperty(DetailedProperty(gp::STRETCH_MODE), StretchMode::TILE);
    EXPECT_EQ(section.GetStretchMode(), StretchMode::TILE);
    EXPECT_EQ(section.GetPropertyFlags(DetailedProperty(gp::STRETCH_MODE)), 1u + 8u + 16u) << "neither localisable nor interpolable";
    WindowSection plain;
    EXPECT_FALSE(plain.HasProperty(DetailedProperty(gp::STRETCH_MODE))) << "only stretchable sections stretch";

    // The section and the copy below only point at this material. It is on the stack and is
    // destroyed before the section, so neither may free it or use it on the way out.
    Material material;
    section.SetDirectProperty(DetailedProperty(gp::MATERIAL_OBJECT), static_cast<EngineObject*>(&material));
    EXPECT_EQ(section.GetMaterial(), &material);

    // A copy carries what the section draws with, not what it is.
    StretchableWindowSection copy;
    // Given its own type before copying, so the check below can tell a type that was kept from one
    // taken over from the left edge.
    copy.SetSectionType(WindowSection::FILL);
    copy.CopyFrom(&section);
    EXPECT_EQ(copy.GetSectionType(), WindowSection::FILL);
    EXPECT_FALSE(copy.IsEdge());
    EXPECT_EQ(copy.GetMaterial(), &material);
    EXPECT_EQ(copy.GetBlendingMode(), BLENDING_MULTIPLY);
    EXPECT_TRUE(copy.IsFlippedHorizontally());
    EXPECT_EQ(copy.GetStretchMode(), StretchMode::TILE);
}

TEST_F(MenuDocumentSections, TheBlendingAndStretchNamesAreTheEnginesTags) {
    // The position of each name has to equal its enum value, since the loop compares the parsed
    // mode with the index. Adding or moving a mode means changing the same place here.
    const char* const blending[] = {
        "Normal",     "Negative",   "Plain Color", "Plain Alpha", "Silhouette", "Burn",     "Burn 2X",
        "Burn 4X",    "Dodge",      "Dodge 2X",    "Dodge 4X",    "Darken",     "Darken 2X", "Darken 4X",
        "Lighten",    "Lighten 2X", "Lighten 4X",  "Add",         "Ghost",      "Invert",   "Multiply",
        "Modulate",   "Only Alpha", "Custom1",     "Custom2",     "Custom3",    "Custom4"};
    // Catches a missing or extra name while compiling; a swapped pair is only found by the loop.
    static_assert(sizeof blending / sizeof blending[0] == BLENDING_COUNT, "27 modes");
    for (int i = 0; i < BLENDING_COUNT; ++i) EXPECT_EQ(Util::GetType(Util::BLENDING_TAGS, blending[i]), i) << blending[i];
    EXPECT_EQ(Util::GetType(Util::STRETCH_TAGS, "Stretch"), StretchMode::STRETCH);
    EXPECT_EQ(Util::GetType(Util::STRETCH_TAGS, "Tile"), StretchMode::TILE);
    // The invalid value is the count itself, one past the last real mode, so it grows with the
    // enum and cannot clash with a mode.
    EXPECT_EQ(Trait<BlendingMode>::InvalidValue, BLENDING_COUNT);
    EXPECT_EQ(Trait<StretchMode::Type>::InvalidValue, StretchMode::COUNT);
}

TEST_F(MenuDocumentSections, AFamilysFontIsLocalisableAndACopyKeepsItsOwn) {
    // The fonts are on the stack, so a family that freed its font would fail here.
    PixmapFont serif, sans;
    FontFamily family;
    EXPECT_EQ(family.GetFont(), nullptr);
    const DetailedProperty font(gp::FONT_OBJECT);
    EXPECT_EQ(family.GetPropertyFlags(font), 1u + 2u + 8u + 16u);
    EXPECT_EQ(family.SetDirectProperty(font, static_cast<EngineObject*>(&serif)), 1u);
    EXPECT_EQ(family.GetFont(), &serif);
    EXPECT_EQ(family.GetDirectProperty<EngineObject*>(font), &serif);
    // The property takes any engine object, so the type has to be checked when it is set. The
    // family is not a font, and the old font is cleared and not kept.
    family.SetDirectProperty(font, static_cast<EngineObject*>(&family));
    EXPECT_EQ(family.GetFont(), nullptr) << "what is no font is taken as none";

    family.SetId(Id::Hash("Body"));
    // Set again because the step above cleared it. With no font in the source, the copy would not
    // show that a real one is left behind.
    family.SetFont(&serif);
    FontFamily copy;
    copy.SetFont(&sans);
    copy.CopyFrom(&family);
    EXPECT_EQ(copy.GetId(), Id::Hash("Body"));
    EXPECT_EQ(copy.GetFont(), &sans) << "the copy keeps its font";
}

}  // namespace
}  // namespace menutest
