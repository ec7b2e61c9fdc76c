// The engine's file names: normalising to "\" separators, names resolved against another file's
// folder, comparison without regard to case or separator kind, and file types by extension.
#include <gtest/gtest.h>

#include <string>

#include "menu_engine/loading/readers.h"
#include "tests/support/menu_heap.h"

namespace {

using namespace sorvo;

// The base is held first and relative is resolved against that held name, so its folder is read
// from the normalised form. The return copies the text into a std::string before the two names are
// destroyed.
std::string Resolved(const char* base, const char* relative) {
    FileNameStd oBase, oName;
    oBase.SetIdentifier(base);
    oName.SetIdentifier(&oBase, relative);
    return oName.GetIdentifier().c_str();
}

TEST(MenuFileNames, IdentifiersAreHeldWithBackslashesAndWithoutDotFolders) {
    // Declared before the names, so it is destroyed after them.
    MenuTestHeap heap;
    // In the second case each "\." goes in turn, leaving "a\b". The leading dot of "./x.mgb" stays
    // and only its separator is turned round.
    const struct {
        const char* given;
        const char* held;
    } cases[] = {
        {"menus/a/./b.mgb", "menus\\a\\b.mgb"},
        {"a\\.\\.\\.\\b", "a\\b"},
        {"./x.mgb", ".\\x.mgb"},  // no separator before the dot: kept
        {"", ""},
    };
    for (const auto& c : cases) {
        FileNameStd name;
        name.SetIdentifier(c.given);
        EXPECT_EQ(std::string(name.GetIdentifier().c_str()), c.held) << c.given;
    }
}

TEST(MenuFileNames, RelativeNamesResolveAgainstTheBaseFolder) {
    MenuTestHeap heap;
    // The base's last part is dropped and each leading ".." takes one folder more:
    // "data\menus\main.mgb" gives "data\menus", one climb gives "data", then "\fonts\big.mft" is
    // added. Climbing past the last folder leaves an empty one, hence "\x.mft" for two climbs from
    // "a". A leading separator in the relative name does not make it absolute, and an empty
    // relative name gives an empty result rather than the folder.
    const struct {
        const char* base;
        const char* relative;
        const char* resolved;
    } cases[] = {
        {"pkg.mgb", "x.mft", "\\x.mft"},
        {"dir\\pkg.mgb", "x.mft", "dir\\x.mft"},
        {"dir\\pkg.mgb", "", ""},
        {"a\\b.mgb", "..\\..\\x.mft", "\\x.mft"},
        {"data\\menus\\main.mgb", "../fonts/big.mft", "data\\fonts\\big.mft"},
        {"data/menus/main.mgb", "/abs.tga", "data\\menus\\abs.tga"},
        {"data\\menus\\main.mgb", "..", "data\\menus\\.."},  // two characters: not climbed
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(c.base, c.relative), c.resolved) << c.base << " + " << c.relative;
}

TEST(MenuFileNames, EqualWhenOnlyCaseOrOnlySeparatorsDiffer) {
    MenuTestHeap heap;
    FileNameStd name;
    name.SetIdentifier("data\\x.mgb");
    // Either difference alone is accepted below; the two together are not.
    EXPECT_FALSE(name.IsEqual("DATA/X.MGB")) << "case and separators together";
    EXPECT_TRUE(name.IsEqual("data\\X.MGB"));
    EXPECT_TRUE(name.IsEqual("data/x.mgb"));
    // A trailing space counts as a different name, as nothing is trimmed.
    EXPECT_FALSE(name.IsEqual("data\\x.mgb "));
    EXPECT_FALSE(name.IsEqual("data\\y.mgb"));
    EXPECT_FALSE(name.IsEqual(nullptr));
    // A name resolved against a file at the root starts with a separator: the same file.
    EXPECT_TRUE(name.IsEqual("\\data\\x.mgb"));
    // "linked.mgb" has no folder, so a name resolved against it gets a bare leading separator.
    // Equality has to overlook that separator, or the same file would appear under two names.
    FileNameStd linked;
    linked.SetIdentifier("linked.mgb");
    FileNameStd beside;
    beside.SetIdentifier(&linked, "shared.mgb");
    EXPECT_EQ(std::string(beside.GetIdentifier().c_str()), "\\shared.mgb");
    FileNameStd shared;
    shared.SetIdentifier("shared.mgb");
    EXPECT_TRUE(shared.IsEqual(beside.GetIdentifier().c_str()));
    // Only the separator is overlooked: a folder in front still makes another file.
    EXPECT_FALSE(shared.IsEqual("\\other\\shared.mgb"));
}

TEST(MenuFileNames, TypesComeFromTheExtensionWithoutRegardToCase) {
    MenuTestHeap heap;
    // The whole extension has to match, so "x.mgbx" is not taken for an MGB file, and an empty
    // extension after the dot counts as none.
    const struct {
        const char* identifier;
        FileType type;
    } cases[] = {
        {"a.mgm", FILETYPE_MGM}, {"menu.MGB", FILETYPE_MGB}, {"t.dds", FILETYPE_DDS}, {"t.Tga", FILETYPE_TGA},
        {"f.mft", FILETYPE_MFT}, {"readme", FILETYPE_NONE}, {"x.mgbx", FILETYPE_NONE}, {"x.", FILETYPE_NONE},
    };
    for (const auto& c : cases) {
        FileNameStd name;
        name.SetIdentifier(c.identifier);
        EXPECT_EQ(name.GetFileType(), c.type) << c.identifier;
    }
}

}  // namespace
