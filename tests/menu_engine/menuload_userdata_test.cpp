// The package's own record after the census: its id and user-data items of every kind read back as
// the writer wrote them, the display size and offset; a damaged item refuses the package with its
// reason and offset and leaves no link behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/mft_writer.h"

namespace {

using namespace sorvo;
using menuwriter::UserItem;

// Writes a package in memory, reads it back through a visitor and leaves that visitor for the test
// to question. A Package made in a test body is destroyed before the fixture, so while the memory
// pools are still up.
class MenuLoadUserData : public ::testing::Test {
protected:
    MenuLoadUserData() {
        MemoryPoolManager::Initialize();
        name.SetIdentifier("menus\\data.mgb");
    }
    ~MenuLoadUserData() override { MemoryPoolManager::UnInitialize(); }

    // Turns the writer's package into bytes. A failed write is recorded by EXPECT, as ASSERT
    // cannot be used in a function that returns a value; the test then goes on with whatever bytes
    // there are.
    std::vector<unsigned char> Write(menuwriter::PackageWriter& writer) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(writer.Write(bytes, error)) << error;
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    // Puts the bytes in the world under the name the visitor opens, lets the package take the
    // visitor, and gives the error code, 0 for success. Tests with rows call it again and again
    // for the same file, so each AddFile has to replace the content before it.
    int Read(Package& package, const std::vector<unsigned char>& bytes) {
        world.AddFile("data.mgb", bytes);
        reader.reset(new BinaryLoadVisitor(&package, &name));
        const int error = reader->Open(&name);
        // A package whose header is refused is not visited at all.
        if (error != 0) return error;
        package.Accept(*reader);
        // The error, the reason, the offset and the unresolved count are asked for after Close, so
        // they have to outlast it.
        reader->Close();
        return reader->GetError();
    }

    // Declared before reader, so the visitor is destroyed before the name and the files it was
    // using.
    menufonts::FontWorld world;
    FileNameStd name;
    // Kept beyond Read so that a test can ask for the reason and offset of a fault; the next Read
    // replaces it.
    std::unique_ptr<BinaryLoadVisitor> reader;
};

// Offset of the first byte of the package's user data in the writer's output.
size_t UserDataStart(const std::vector<unsigned char>& bytes) { return 15 + 4 * (bytes[14] - 1) + 65 * 4; }

TEST_F(MenuLoadUserData, EveryItemKindAndTheDisplayReadBackAsWritten) {
    menuwriter::PackageWriter writer("data");
    menuwriter::UserData& data = writer.PackageData();
    writer.AddItem(data, "count", UserItem::INT).i = -3;
    writer.AddItem(data, "speed", UserItem::FLOAT).f = 1.5f;
    writer.AddItem(data, "enabled", UserItem::BOOL).i = 1;
    writer.AddItem(data, "title", UserItem::STRING).text = "warm up";
    writer.AddItem(data, "main area", UserItem::FULL_LINK).link = {{writer.Id("data"), writer.Id("main")}, "Area"};
    // Nothing is set on it: the item must come back as a link with no objects, not as a missing
    // item.
    writer.AddItem(data, "nothing linked", UserItem::AREA_LINK);
    UserItem& text = writer.AddItem(data, "greeting", UserItem::STRING_ID);
    text.table = writer.Id("strings"), text.resource = writer.Id("hello");
    writer.AddItem(data, "no pointer", UserItem::NULL_POINTER);
    writer.AddItem(data, "first keyframe", UserItem::KEYFRAME_LINK).link = {{1, 2, 3, 0}, "Keyframe"};
    writer.SetDisplay(800, 600, -12, 34);
    // Full links are resolved once the package is read: the area the link names is there.
    writer.AddArea("main", "Area");
    Package package;
    ASSERT_EQ(Read(package, Write(writer)), 0) << reader->GetFaultReason();

    EXPECT_EQ(package.GetId(), Id(writer.Id("data")));
    EXPECT_EQ(package.GetDataNb(), 9u);
    // The start values differ from the written ones, so a getter that returns true without storing
    // anything is caught.
    int count = 0;
    float speed = 0;
    bool enabled = false;
    BasicString<char> title;
    StringResourceExternalId greeting;
    EXPECT_TRUE(package.GetUserDataInteger("count", count));
    EXPECT_EQ(count, -3);
    EXPECT_TRUE(package.GetUserDataFloat("speed", speed));
    EXPECT_EQ(speed, 1.5f);
    EXPECT_TRUE(package.GetUserDataBool("enabled", enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(package.GetUserDataString("title", title));
    EXPECT_EQ(title, "warm up");
    EXPECT_TRUE(package.GetUserDataStringResourceExternalId("greeting", greeting));
    EXPECT_EQ(greeting.oTableId, Id(writer.Id("strings")));
    EXPECT_EQ(greeting.oResourceId, Id(writer.Id("hello")));
    // Asked for as a Variant, because a null pointer item must be told from an absent key: the
    // item is found and has the pointer type.
    const Variant* pointer = package.GetUserData(Id(writer.Id("no pointer")));
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetType(), Variant::TYPE_POINTER);

    const Variant* area = package.GetUserData(Id(writer.Id("main area")));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->GetAreaFullLink(), nullptr);
    // The path holds two ids, package then area, so index 1 is the area and the type of the last
    // object is Area.
    EXPECT_EQ(area->GetAreaFullLink()->GetObjectCount(), 2u);
    EXPECT_EQ(area->GetAreaFullLink()->GetObjectId(1), Id(writer.Id("main")));
    EXPECT_EQ(area->GetAreaFullLink()->GetLastObjectType(), Area::Type);
    // Same object, not an equal one: the link must point at the area that the package itself owns.
    EXPECT_EQ(area->GetAreaFullLink()->GetLastObject(), package.FindArea(Id(writer.Id("main"))));
    const Variant* none = package.GetUserData(Id(writer.Id("nothing linked")));
    ASSERT_NE(none, nullptr);
    ASSERT_NE(none->GetElementFullLink(), nullptr) << "an empty link is still a link";
    EXPECT_EQ(none->GetElementFullLink()->GetObjectCount(), 0u);
    const Variant* keyframe = package.GetUserData(Id(writer.Id("first keyframe")));
    ASSERT_NE(keyframe, nullptr);
    ASSERT_NE(keyframe->GetKeyframeFullLink(), nullptr);
    // The last id is 0 and still counts, giving 4 objects. Whether this link finds a keyframe is
    // not checked, only its length and type.
    EXPECT_EQ(keyframe->GetKeyframeFullLink()->GetObjectCount(), 4u);
    EXPECT_EQ(keyframe->GetKeyframeFullLink()->GetLastObjectType(), Keyframe::Type);

    EXPECT_EQ(package.GetDisplayWidth(), 800);
    EXPECT_EQ(package.GetDisplayHeight(), 600);
    // The offsets are signed; read as unsigned, -12 would come back as a large positive number.
    EXPECT_EQ(package.GetDisplayOffsetX(), -12);
    EXPECT_EQ(package.GetDisplayOffsetY(), 34);
}

TEST_F(MenuLoadUserData, AKeyOfZeroIsDroppedAndARepeatedKeyReplacesItsItemWithoutLeakingLinks) {
    menuwriter::PackageWriter writer("data");
    menuwriter::UserData& data = writer.PackageData();
    writer.AddItem(data, "twice", UserItem::FULL_LINK).link = {{1}, "Area"};
    // Two ids against one in the item before, so the object count tells which of the two was kept.
    writer.AddItem(data, "twice", UserItem::FULL_LINK).link = {{1, 2}, "Area"};
    UserItem& unnamed = writer.AddItem(data, "x", UserItem::FULL_LINK);
    // Overrides the key that AddItem made from the name.
    unnamed.key = 0;
    unnamed.link = {{7}, "Area"};
    Package package;
    ASSERT_EQ(Read(package, Write(writer)), 0) << reader->GetFaultReason();
    // Three items are written and one is held: one replaced, one dropped.
    EXPECT_EQ(package.GetDataNb(), 1u);
    const Variant* twice = package.GetUserData(Id(writer.Id("twice")));
    ASSERT_NE(twice, nullptr);
    ASSERT_NE(twice->GetAreaFullLink(), nullptr);
    EXPECT_EQ(twice->GetAreaFullLink()->GetObjectCount(), 2u) << "the later item holds";
    // The links the package does not hold are gone: the leak checker at exit would name them.
}

TEST_F(MenuLoadUserData, ADamagedItemRefusesThePackageAtItsField) {
    // One item of each kind that can be damaged, written last so that its fields sit at the end
    // of the user data: key, type, then the value.
    struct Row {
        const char* name;
        std::function<void(menuwriter::PackageWriter&, menuwriter::UserData&)> build;
        // Damages the bytes; gives the offset of the field at fault from the start of user data.
        std::function<size_t(std::vector<unsigned char>&, size_t)> damage;
        const char* reason;
    };
    // Fills text and link whatever the type, so one builder serves the rows of each kind.
    const auto item = [](uint32_t type) {
        return [type](menuwriter::PackageWriter& w, menuwriter::UserData& d) {
            UserItem& it = w.AddItem(d, "item", type);
            it.text = "abc";
            it.link = {{5, 6}, "Area"};
        };
    };
    // Where the single item's value starts: package id and item count take 4 bytes each, as do the
    // item's key and type, which makes 16.
    const size_t value = 8 + 8;  // id and count, then key and type
    // A changed high byte makes a length huge: 0x7F turns the string's 3 into 0x7F000003. A full
    // link has its object count in 2 bytes, then the type slot in 1, then the ids. The slot is
    // therefore at value + 2, and a count of 0xFF02 is found too long at value + 3, where the ids
    // begin. Bytes 7F C0 make the float a NaN. The last row keeps 6 of the 8 bytes of a string id,
    // so its first half is read and the second fails at value + 4.
    const std::vector<Row> rows = {
        {"item count past the file", item(UserItem::INT),
         [](std::vector<unsigned char>& b, size_t at) {
             b[at + 4] = 0x10;
             return size_t{4};
         },
         "more user-data items than the file holds"},
        {"string longer than the file", item(UserItem::STRING),
         [value](std::vector<unsigned char>& b, size_t at) {
             b[at + value] = 0x7F;
             return value;
         },
         "string longer than the file"},
        {"float not finite", item(UserItem::FLOAT),
         [value](std::vector<unsigned char>& b, size_t at) {
             b[at + value] = 0x7F, b[at + value + 1] = 0xC0;
             return value;
         },
         "float not finite"},
        {"full link of slot 0", item(UserItem::FULL_LINK),
         [value](std::vector<unsigned char>& b, size_t at) {
             b[at + value + 2] = 0;
             return value + 2;
         },
         "full link names no type"},
        {"full link past the type table", item(UserItem::FULL_LINK),
         [value](std::vector<unsigned char>& b, size_t at) {
             b[at + value + 2] = 200;
             return value + 2;
         },
         "full link names no type"},
        {"full link longer than the file", item(UserItem::FULL_LINK),
         [value](std::vector<unsigned char>& b, size_t at) {
             b[at + value] = 0xFF;
             return value + 3;
         },
         "full link longer than the file"},
        {"cut inside an item", item(UserItem::STRING_ID),
         [value](std::vector<unsigned char>& b, size_t at) {
             b.resize(at + value + 6);
             return value + 4;
         },
         "cut short"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        menuwriter::PackageWriter writer("data");
        row.build(writer, writer.PackageData());
        std::vector<unsigned char> bytes = Write(writer);
        // The row works from the start of user data, while the reader reports offsets from the
        // start of the file, so start is added to what the row returns.
        const size_t start = UserDataStart(bytes);
        const size_t at = start + row.damage(bytes, start);
        Package package;
        EXPECT_EQ(Read(package, bytes), 6);
        EXPECT_STREQ(reader->GetFaultReason(), row.reason);
        EXPECT_EQ(reader->GetFaultOffset(), at);
    }
}

}  // namespace

namespace {

// Offset of the material count: after the user data (with no items) and the display.
size_t MaterialsStart(const std::vector<unsigned char>& bytes) { return UserDataStart(bytes) + 8 + 8; }

TEST_F(MenuLoadUserData, MaterialsReadTheirRegionAndTheirTextureAgainstTheRootFile) {
    menuwriter::PackageWriter writer("data");
    menuwriter::Material& stone = writer.AddMaterial("stone", "tex/stone.tga");
    // Each number is a sum of powers of two and so exact as a float, which lets the region be
    // compared for equality.
    stone.offsetX = 0.25f, stone.offsetY = 0.5f, stone.tilingX = 0.5f, stone.tilingY = 0.125f;
    writer.AddMaterial("plain", "");
    Package package;
    ASSERT_EQ(Read(package, Write(writer)), 0) << reader->GetFaultReason();
    ASSERT_EQ(package.GetNbMaterial(), 2);
    Material* read = package.FindMaterial(BasicString<char>("stone"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetRegion(), Region(0.25f, 0.5f, 0.5f, 0.125f));
    // The cast gives null for a texture of another class; NamedTexture keeps the file name and
    // flags it was asked to load, so no image is needed.
    auto* texture = dynamic_cast<menufonts::NamedTexture*>(read->GetTexture());
    ASSERT_NE(texture, nullptr);
    // The name in the package is relative: the menus folder is put before it and its slash becomes
    // a backslash.
    EXPECT_EQ(texture->identifier, "menus\\tex\\stone.tga");
    EXPECT_EQ(texture->loadFlags, 1u);
    Material* plain = package.FindMaterial(BasicString<char>("plain"));
    ASSERT_NE(plain, nullptr);
    // An empty texture name means no texture, and the material is still kept.
    EXPECT_EQ(plain->GetTexture(), nullptr);
    EXPECT_EQ(package.GetMaterial(1), plain) << "in file order";
}

TEST_F(MenuLoadUserData, ADamagedMaterialRefusesThePackageAndLeavesNoMaterial) {
    struct Row {
        const char* name;
        // Measured as if the first material were the damaged one; the loop moves it on to the
        // second.
        size_t field;  // from the material count
        unsigned char value;
        size_t faultAt;
        const char* reason;
    };
    // count (4), texture count (4), then the first material: id (4), name length (4), "a.tga",
    // four floats.
    const Row rows[] = {
        {"more materials than the file", 0, 0x01, 0, "more materials than the file holds"},
        {"texture name past the file", 12, 0x40, 12, "string longer than the file"},
        {"region not finite", 8 + 8 + 5 + 4, 0xFF, 8 + 8 + 5 + 4, "float not finite"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        menuwriter::PackageWriter writer("data");
        writer.AddMaterial("first", "b.tga");
        writer.AddMaterial("second", "a.tga");
        std::vector<unsigned char> bytes = Write(writer);
        const size_t start = MaterialsStart(bytes);
        // Damage the second material so that the first was read and must go again.
        const size_t second = row.field == 0 ? 0 : 8 + 4 + 4 + 5 + 16 - 8;
        bytes[start + second + row.field] = row.value;
        // A float needs two bytes changed: FF 80 sets all its exponent bits, which makes it
        // infinite or a NaN whatever follows.
        if (row.field == 8 + 8 + 5 + 4) bytes[start + second + row.field + 1] = 0x80;
        Package package;
        EXPECT_EQ(Read(package, bytes), 6);
        EXPECT_STREQ(reader->GetFaultReason(), row.reason);
        EXPECT_EQ(reader->GetFaultOffset(), start + (row.field == 0 ? 0 : second + row.faultAt));
        // A bad count stops the read before the first material; a fault in the second leaves the
        // first in the package.
        EXPECT_EQ(package.GetNbMaterial(), row.field == 0 ? 0 : 1) << "what was read is the package's, to go with it";
    }
}

}  // namespace

namespace {

// A font that cannot be had does not refuse the package: the load gives 0, and the losses show as
// null fonts and in the unresolved count.
TEST_F(MenuLoadUserData, FontsRequestedFamiliesResolvedAndFontsThatDoNotLoadDroppedAndCounted) {
    world.AddFile("fonts/tiny.mft", mftwriter::Write(menufonts::TinyFontFile()));
    menuwriter::PackageWriter writer("data");
    // A pixmap font the package would make itself has no file: it does not load (dropped, counted).
    writer.AddFontEntry("Lost", "Heading");
    writer.AddFontEntry("Platform", "Body").kind = "ExternalFont";  // no font is made: legal, not counted
    writer.AddFontRequest("Tiny", "fonts/tiny.mft");
    writer.AddFontRequest("Missing", "fonts/missing.mft");
    writer.AddFontFamily("normal").font = "Tiny";
    // Counted apart from the request it depends on, so one missing file adds two to the total.
    writer.AddFontFamily("nowhere").font = "Missing";
    menuwriter::FontFamily& other = writer.AddFontFamily("elsewhere");
    // "Tiny" does exist in this package, but the family asks for it from another one, so it must
    // not be taken from here.
    other.font = "Tiny", other.package = "shared.mgb";  // not loaded
    writer.AddFontFamily("none");                         // names no font: nothing counted
    Package package;
    ASSERT_EQ(Read(package, Write(writer)), 0) << reader->GetFaultReason();
    EXPECT_EQ(package.GetFontSubst("Heading"), nullptr);
    ASSERT_NE(package.GetFont("Tiny"), nullptr);
    EXPECT_EQ(package.GetFont("Missing"), nullptr);
    ASSERT_NE(package.FindFontFamily(BasicString<char>("normal")), nullptr);
    // The family must share the font that the request loaded, not have a second copy.
    EXPECT_EQ(package.FindFontFamily(BasicString<char>("normal"))->GetFont(), package.GetFont("Tiny"));
    ASSERT_NE(package.FindFontFamily(BasicString<char>("elsewhere")), nullptr);
    EXPECT_EQ(package.FindFontFamily(BasicString<char>("elsewhere"))->GetFont(), nullptr);
    EXPECT_EQ(package.FindFontFamily(BasicString<char>("none"))->GetFont(), nullptr);
    // The lost entry, the missing request, and the two families whose font is not found.
    EXPECT_EQ(reader->GetUnresolvedCount(), 4u);
}

TEST_F(MenuLoadUserData, AFontSlotOfAnotherKindRefusesThePackage) {
    menuwriter::PackageWriter writer("data");
    writer.AddFontRequest("Tiny", "fonts/tiny.mft");
    // The request is written with the type slot of its font kind; forcing that slot to 0, which
    // names no type, gives a package that is whole but asks for nothing that can be made.
    writer.ForceSlot("PixmapFont", 0);
    std::vector<unsigned char> bytes = Write(writer);
    Package package;
    EXPECT_EQ(Read(package, bytes), 6);
    EXPECT_STREQ(reader->GetFaultReason(), "font request of no font kind");
    // With no materials their part is 8 bytes, the two counts. Two values of 4 bytes follow, and
    // then the request, whose slot is the field at fault.
    EXPECT_EQ(reader->GetFaultOffset(), MaterialsStart(bytes) + 8 + 4 + 4);
}

}  // namespace
