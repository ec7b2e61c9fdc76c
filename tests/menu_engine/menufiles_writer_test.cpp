// The menu package writer: the smallest package byte for byte, user-data values of every type,
// full links, UTF-16 text past U+FFFF, the census it counts, refusals that name their object, the
// font entries, the raw layer for damaged fixtures (forced counts, slots and values), and the same
// bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/sha256.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menufiles_writer_test {

namespace {

using namespace menuwriter;
// The writer's, not the engine's of the same names.
using menuwriter::Area;
using menuwriter::Element;
using menuwriter::State;
using menuwriter::UserData;

// For packages that must be accepted. A refusal fails the test with the writer's message but does
// not stop it, so the caller goes on with whatever out holds.
std::vector<uint8_t> Written(PackageWriter& writer) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(writer.Write(out, error)) << error;
    return out;
}

TEST(MenuFilesWriter, TheMinimalPackageIsTheSmallestAcceptedFile) {
    // The header is 15 bytes. Its last byte is one more than the number of class slots, so 1 means
    // that no slot entries follow and the counts start at once.
    std::vector<uint8_t> expected = {'S', 'O', 'R', 'V', 'O', 0xAB, 0, 0, 0, 0x00, 0x1E, 0xAC, 0x58, 0, 1};
    // The sixteen-byte look of the row above is deceptive: 15 + 260 = 275 is where the body
    // starts, and so where the package id is patched in.
    expected.resize(15 + 260, 0);  // 65 zero counts
    const std::vector<uint8_t> body = {
        0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0,  // package id (patched below), no items
        0x02, 0x80, 0x01, 0xE0, 0, 0, 0, 0,  // 640 x 480 at 0, 0
        0, 0, 0, 0, 0, 0, 0, 0,              // no materials, no textures
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // no font entries, requests or families
        0, 0, 0, 0,                          // no areas
        0, 0,                                // no string table, no generic-object table
        0, 0, 0, 0,                          // no default material
    };
    expected.insert(expected.end(), body.begin(), body.end());
    std::vector<uint8_t> out;
    std::string names, error;
    ASSERT_TRUE(BuildDemoPackage("minimal", out, names, error)) << error;
    ASSERT_EQ(out.size(), 321u);
    const uint32_t packageId = 0x4037F28Au;  // CRC-32 of "minimal"
    // Highest byte first: 0x40, 0x37, 0xF2, 0x8A.
    expected[275] = packageId >> 24, expected[276] = packageId >> 16 & 0xFF, expected[277] = packageId >> 8 & 0xFF,
    expected[278] = packageId & 0xFF;
    EXPECT_EQ(out, expected);
    EXPECT_EQ(Sha256Hex(out), "ffd5650b63150c7cabd912bd32d4c304b2ae0c2d57f71d35501355e4ac13af9d");
    // The published digest of "abc" checks the hash helper itself, so a mismatch in the line above
    // can be blamed on the package bytes.
    EXPECT_EQ(Sha256Hex({'a', 'b', 'c'}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(names, "0x4037F28A minimal\n");
}

TEST(MenuFilesWriter, TheCensusOfEveryMatchesCountsByHand) {
    std::vector<uint8_t> out;
    std::string names, error;
    ASSERT_TRUE(BuildDemoPackage("every", out, names, error)) << error;
    // Starts at zero so that a class counted by mistake shows up as well as one that is missed.
    std::vector<int32_t> expected(65, 0);
    for (int i = 0; i < 5; ++i) expected[i] = 1;  // one area of each kind
    expected[5] = 7, expected[6] = 4, expected[7] = 1, expected[8] = 1, expected[51] = 1;  // element classes
    // Every element has two keyframes: three states each.
    expected[11] = 9 * 3, expected[12] = 2 * 3, expected[13] = 3, expected[15] = 3, expected[16] = 3;
    for (int index : {17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 50}) expected[index] = 1;
    // Fourteen elements with two keyframes each.
    expected[31] = 14 * 2;
    expected[49] = 1;                                   // "greeting"
    expected[52] = 1 + 9;                               // the package's data and the nine PushPage actions
    expected[53] = 3 + 9 + 1;                           // links of the package, of the actions, a generic object
    expected[54] = 9 + 9;                               // items
    for (int i = 55; i < 64; ++i) expected[i] = 1;      // one executer of each kind
    // Lists are counted by executer kind, 111 in all. There are nine kinds but eight terms, as one
    // kind adds no lists.
    expected[64] = 3 + 11 + 15 + 16 + 16 + 17 + 17 + 16;  // the event kinds' events
    std::vector<int32_t> census;
    // Skips the header and the slot entries of 4 bytes each. With two slots, byte 14 is 3 and the
    // counts start at 15 + 8 = 23.
    const size_t at = 15 + 4 * (out[14] - 1);
    for (size_t i = 0; i < 65; ++i) {
        const uint8_t* p = out.data() + at + 4 * i;
        // Widened to unsigned before shifting, so a top byte of 0x80 or more is not shifted into
        // the sign of an int.
        census.push_back(static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]));
    }
    EXPECT_EQ(census, expected);
    EXPECT_NE(names.find(" Sans16\n"), std::string::npos);
}

TEST(MenuFilesWriter, UserDataValuesOfEveryType) {
    PackageWriter writer("p");
    UserData& data = writer.PackageData();
    writer.AddItem(data, "i", UserItem::INT).i = -2;
    writer.AddItem(data, "f", UserItem::FLOAT).f = -2.5f;
    // Any true value is stored as a single byte 1, so the 5 does not reach the file.
    writer.AddItem(data, "b", UserItem::BOOL).i = 5;
    writer.AddItem(data, "s", UserItem::STRING).text = "ab";
    // Left without ids or a type name. This is accepted, unlike ids without a type, and it still
    // counts as a full link in the census.
    writer.AddItem(data, "full", UserItem::FULL_LINK);
    UserItem& area = writer.AddItem(data, "area", UserItem::AREA_LINK);
    area.link = {{writer.Id("p"), writer.Id("A")}, "Area"};
    UserItem& text = writer.AddItem(data, "text", UserItem::STRING_ID);
    text.table = 7, text.resource = 9;
    writer.AddItem(data, "null", UserItem::NULL_POINTER);
    writer.AddItem(data, "key", UserItem::KEYFRAME_LINK).link = {{1, 2, 3}, "Keyframe"};
    // A bare type number instead of a named one: the writer stores the key and the type and no
    // value bytes.
    writer.AddItem(data, "three", 3);
    const std::vector<uint8_t> out = Written(writer);

    // 15 + 8 + 260 = 283. A class gets a slot at its first use by a link, so "Area" is slot 1 and
    // "Keyframe" slot 2.
    const size_t at = 15 + 4 * 2 + 260;  // two slots: Area, Keyframe
    ASSERT_EQ(out[14], 3);
    // The items follow the package's id and item count.
    const std::vector<uint8_t> rest(out.begin() + static_cast<long>(at + 8), out.end());
    const auto crc = [&](const char* name) { return writer.Id(name); };
    // Every item opens with 8 bytes, the id of its key and its type number, both highest byte
    // first. The caller then appends the value, whose length depends on the type.
    auto item = [&](std::vector<uint8_t>& b, const char* key, uint32_t type) {
        for (uint32_t v : {crc(key), type})
            for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    };
    std::vector<uint8_t> want;
    item(want, "i", 2), want.insert(want.end(), {0xFF, 0xFF, 0xFF, 0xFE});
    item(want, "f", 7), want.insert(want.end(), {0xC0, 0x20, 0, 0});
    item(want, "b", 12), want.push_back(1);
    item(want, "s", 16), want.insert(want.end(), {0, 0, 0, 2, 'a', 'b'});
    item(want, "full", 17), want.insert(want.end(), {0, 0});  // a full link of no ids
    // Bytes 0, 2 for two ids, then slot 1 for "Area"; the ids themselves follow. The empty link
    // above ends after 0, 0, with no slot byte.
    item(want, "area", 18), want.insert(want.end(), {0, 2, 1});
    for (uint32_t v : {crc("p"), crc("A")})
        for (int s = 24; s >= 0; s -= 8) want.push_back(static_cast<uint8_t>(v >> s));
    item(want, "text", 19), want.insert(want.end(), {0, 0, 0, 7, 0, 0, 0, 9});
    item(want, "null", 20);
    // Three ids, slot 2 for "Keyframe", then 1, 2 and 3 in 4 bytes each.
    item(want, "key", 21), want.insert(want.end(), {0, 3, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3});
    item(want, "three", 3);  // no bytes
    // The package goes on after its items, so only the front of rest is compared, and it has to be
    // long enough for that range.
    ASSERT_GE(rest.size(), want.size());
    EXPECT_EQ(std::vector<uint8_t>(rest.begin(), rest.begin() + static_cast<long>(want.size())), want);

    // All ten items count, including those without value bytes. They share one user-data block,
    // hence one variant, and three of them are links.
    EXPECT_EQ(writer.Census()[CENSUS_USER_ITEMS], 10);
    EXPECT_EQ(writer.Census()[CENSUS_VARIANTS], 1);
    EXPECT_EQ(writer.Census()[CENSUS_FULL_LINKS], 3);
}

TEST(MenuFilesWriter, TextIsUtf16BigEndianWithSurrogatePairs) {
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(Utf16Units("\xF0\x9F\x98\x80"), (std::vector<uint16_t>{0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16Units("Zo\xC3\xAB"), (std::vector<uint16_t>{'Z', 'o', 0xEB}));
    // 0xFF cannot start a UTF-8 sequence, so it becomes U+FFFD and decoding resumes at the next
    // byte. The literal is split because "\xFFa" would be read as one longer hex escape.
    EXPECT_EQ(Utf16Units("\xFF" "a"), (std::vector<uint16_t>{0xFFFD, 'a'}));
    Bytes b;
    b.Utf16("\xF0\x9F\x98\x80");
    // The length in front counts 16-bit units, not characters: one character beyond U+FFFF gives
    // 2.
    EXPECT_EQ(b.Data(), (std::vector<uint8_t>{0, 0, 0, 2, 0xD8, 0x3D, 0xDE, 0x00}));

    PackageWriter writer("p");
    writer.SetStringTable("strings");
    writer.AddString("greeting", "Zo\xC3\xAB \xF0\x9F\x98\x80");
    const std::vector<uint8_t> out = Written(writer);
    EXPECT_EQ(writer.Census()[CENSUS_STRING_RESOURCES], 1);
    // Six units for five characters, as the last one is a pair. The five zeros behind them are the
    // absent generic-object table, 1 byte, and the absent default material, 4 bytes.
    const std::vector<uint8_t> tail = {0, 0, 0, 6, 0, 'Z', 0, 'o', 0, 0xEB, 0, ' ', 0xD8, 0x3D, 0xDE, 0x00, 0, 0, 0, 0, 0};
    ASSERT_GT(out.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(out.end() - static_cast<long>(tail.size()), out.end()), tail);
}

TEST(MenuFilesWriter, RefusalsNameTheirObject) {
    std::vector<uint8_t> out;
    std::string error;
    PackageWriter noType("p");
    // The link has an id but no class name to take a slot for, so it cannot be written.
    noType.AddItem(noType.PackageData(), "link", UserItem::FULL_LINK).link.ids = {1};
    EXPECT_FALSE(noType.Write(out, error));
    EXPECT_NE(error.find("user data item"), std::string::npos) << error;

    PackageWriter badIndex("p");
    Area& area = badIndex.AddArea("menu", "Area");
    area.caller.hasExecuter = true;
    area.caller.executer.kind = "ActionExecuterEvent";
    badIndex.AddAction(area.caller.executer, "go", "PushPage");
    // One action was added, so 0 is the sole valid index and 1 is the first one past the end.
    area.caller.executer.events = {{1}};
    EXPECT_FALSE(badIndex.Write(out, error));
    EXPECT_NE(error.find("area 0x" + [] {
        // An id depends on the name alone, not on the package, so a throwaway writer gives the
        // same number. The message prints it as eight upper-case hex digits.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", PackageWriter("x").Id("menu"));
        return std::string(hex);
    }()), std::string::npos) << error;
    EXPECT_NE(error.find("action index 1 past"), std::string::npos) << error;

    PackageWriter tooMany("p");
    Area& busy = tooMany.AddArea("busy", "Area");
    busy.caller.hasExecuter = true;
    // One more than the 255 actions an executer may have.
    for (int i = 0; i < 256; ++i) tooMany.AddAction(busy.caller.executer, "a" + std::to_string(i), "Stop");
    EXPECT_FALSE(tooMany.Write(out, error));
    EXPECT_NE(error.find("more than 255 actions"), std::string::npos) << error;

    PackageWriter noMaterial("p");
    // No material was added at all, so the name cannot be resolved. The message quotes it in full
    // rather than giving its id.
    noMaterial.SetDefaultMaterial("missing");
    EXPECT_FALSE(noMaterial.Write(out, error));
    EXPECT_NE(error.find("\"missing\""), std::string::npos) << error;
}

TEST(MenuFilesWriter, AreasOfTheFiveKindsAndExecutersOfTheNineKindsAreCounted) {
    PackageWriter writer("p");
    // Six areas for five kinds, with "Page" repeated, because the loop also hands out the first
    // six executer kinds, one per area.
    const char* kinds[] = {"Area", "Page", "Button", "CheckBox", "Cursor", "Page"};
    int executer = 0;
    for (const char* kind : kinds) {
        Area& area = writer.AddArea(std::string("area ") + std::to_string(executer), kind);
        area.caller.hasExecuter = true;
        // The step to the next kind comes last, after the area's name has used the same number.
        area.caller.executer.kind = kExecuterKinds[executer++].name;
    }
    // The three areas from here on take the executer kinds the loop did not reach, which brings
    // all nine to one.
    Area& extra = writer.AddArea("extra", "Area");
    extra.caller.hasExecuter = true;
    extra.caller.executer.kind = "ActionExecuterSlider";
    writer.AddAction(extra.caller.executer, "go", "PushPage");
    // The item makes this action's user data count as a variant. The "go" action has no items and
    // adds none.
    writer.AddItem(writer.AddAction(extra.caller.executer, "stop", "Stop").data, "Area", UserItem::INT).i = 1;
    // One inner list per event, each holding indices into the executer's actions. An empty list is
    // an event without actions, and one action may serve several events.
    extra.caller.executer.events = {{0, 1}, {}, {1}};
    Area& more = writer.AddArea("more", "Area");
    more.caller.hasExecuter = true;
    more.caller.executer.kind = "ActionExecuterListbox";
    Area& last = writer.AddArea("last", "Area");
    last.caller.hasExecuter = true;
    last.caller.executer.kind = "ActionExecuterPageInstance";
    Written(writer);

    // Areas 0-4: Area (the first and three more), Page twice, Button, CheckBox, Cursor.
    const std::vector<int32_t>& census = writer.Census();
    // Four of "Area" are the loop's first area and the three added after it.
    EXPECT_EQ(std::vector<int32_t>(census.begin(), census.begin() + 5), (std::vector<int32_t>{4, 2, 1, 1, 1}));
    // Executers 55-63: one of each kind.
    EXPECT_EQ(std::vector<int32_t>(census.begin() + 55, census.begin() + 64),
              (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Event lists: Event 3 + Inputable 11 + Focusable 15 + Page 16 + Editbox 17 + Listbox 17 +
    // PageInstance 16 + Slider 16, whatever events the file stores.
    EXPECT_EQ(census[CENSUS_ACTION_LISTS], 3 + 11 + 15 + 16 + 17 + 17 + 16 + 16);
    EXPECT_EQ(census[CENSUS_VARIANTS], 1) << "the action with a parameter";
    EXPECT_EQ(census[CENSUS_USER_ITEMS], 1);
}

TEST(MenuFilesWriter, ACursorAreaIsWrittenFieldByField) {
    PackageWriter writer("p");
    Area& cursor = writer.AddArea("pointer", "Cursor");
    cursor.frameRate = 30;
    // The four box values take two bytes each in the file, so elements 1 and 3 come out as 0, 32,
    // 0, 32.
    cursor.box[1] = 32, cursor.box[3] = 32;
    // A negative coordinate is stored in two's complement: -1 becomes 0xFF, 0xFF.
    cursor.hotSpot[0] = 3, cursor.hotSpot[1] = -1;
    const std::vector<uint8_t> out = Written(writer);
    const uint32_t id = writer.Id("pointer");
    const std::vector<uint8_t> want = {
        0, 0, 0, 1,  // one area
        1,           // slot of "Cursor"
        uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 0,  // user data
        0,                                                                               // no executer
        0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0,  // frame rate, current frame, no elements
        0, 0, 0, 32, 0, 0, 0, 32,             // box
        0, 3, 0xFF, 0xFF,                     // hot spot
        0, 0, 0, 0, 0, 0,                     // flags, no default material
    };
    ASSERT_GT(out.size(), want.size());
    // Compared from the end of the file, since the areas are followed by just the flags and the
    // default material. This avoids working out where the area list begins.
    EXPECT_EQ(std::vector<uint8_t>(out.end() - static_cast<long>(want.size()), out.end()), want);
    // The first slot entry directly follows the header. The area above refers to it as slot 1, as
    // slots are numbered from one.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 15, out.begin() + 19), (std::vector<uint8_t>{0xC2, 0xD3, 0x6F, 0xB8}));
}

TEST(MenuFilesWriter, ElementsCountTheirClassTheirWidgetAndTheirKeyframesPlusOneStates) {
    PackageWriter writer("p");
    Area& area = writer.AddArea("a", "Area");
    Element& image = writer.AddElement(area, "picture", "Image");
    // A new element already has one keyframe, so this makes two, and three states.
    image.keyframes.emplace_back();
    image.keyframes.back().frame = 10;
    writer.AddElement(area, "box", "RectShape");
    writer.AddElement(area, "slot", "Placeholder");
    Written(writer);
    const std::vector<int32_t>& census = writer.Census();
    EXPECT_EQ(census[5], 3) << "Element";
    EXPECT_EQ(census[15], 3) << "ImageState: 2 keyframes + 1";
    EXPECT_EQ(census[16], 2) << "RectShapeState";
    // The placeholder uses the plain rectangle state: one keyframe plus one.
    EXPECT_EQ(census[12], 2) << "RectState";
    EXPECT_EQ(census[17] + census[20] + census[24], 3) << "Image, RectShape, Placeholder";
    // Two for the image and one each for the other elements.
    EXPECT_EQ(census[31], 4) << "keyframes";
}

TEST(MenuFilesWriter, TheFourteenWidgetKindsCountUnderTheirElementStateAndWidgetClasses) {
    PackageWriter writer("p");
    // Gives the instance elements a real area to link to. It is added first so that its id is at
    // hand in the loop.
    Area& target = writer.AddArea("target", "CheckBox");
    Area& area = writer.AddArea("all", "Page");
    const char* widgets[] = {"Image", "Text", "RectShape", "EditBox", "ListBox", "Slider", "Placeholder", "Window",
                             "AreaInstance", "AutonomousAreaInstance", "ButtonInstance", "CheckBoxInstance",
                             "RadioButtonInstance", "PageInstance"};
    for (const char* widget : widgets) {
        Element& element = writer.AddElement(area, widget, widget);
        // Set on each element alike, even where the kind has no use for a link. The counts below
        // show that this disturbs nothing.
        element.link = {true, "SyncTimingStrategy", writer.Id("p"), true, target.caller.data.id, false};
    }
    Written(writer);
    const std::vector<int32_t>& c = writer.Census();
    // Element 5, Focusable 6, Checkable 7, Radioable 8, PageFocusable 51.
    EXPECT_EQ((std::vector<int32_t>{c[5], c[6], c[7], c[8], c[51]}), (std::vector<int32_t>{7, 4, 1, 1, 1}));
    // ScaleState 11 (nine kinds), RectState 12, TextState 13, ImageState 15, RectShapeState 16: 2 each.
    EXPECT_EQ((std::vector<int32_t>{c[11], c[12], c[13], c[15], c[16]}), (std::vector<int32_t>{18, 4, 2, 2, 2}));
    for (int index : {17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 50}) EXPECT_EQ(c[index], 1) << index;
    EXPECT_EQ(c[31], 14);
}

TEST(MenuFilesWriter, ALinkToAnUnknownAreaIsRefusedNamingTheElement) {
    PackageWriter writer("p");
    Element& instance = writer.AddElement(writer.AddArea("a", "Area"), "door", "ButtonInstance");
    // Id turns any name into a number without checking that an area of that name exists. The
    // package id is this writer's own, so the missing area is noticed when the package is written.
    instance.link = {true, "TickTimingStrategy", writer.Id("p"), true, writer.Id("nowhere"), false};
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(writer.Write(out, error));
    EXPECT_NE(error.find("unknown area"), std::string::npos) << error;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", writer.Id("door"));
    // The message has to identify the element holding the link, not the area it fails to reach.
    EXPECT_NE(error.find(std::string("element ") + hex), std::string::npos) << error;
}

TEST(MenuFilesWriter, APlaceholderElementIsWrittenFieldByField) {
    PackageWriter writer("p");
    Area& area = writer.AddArea("a", "Area");
    Element& slot = writer.AddElement(area, "slot", "Placeholder");
    slot.hidden = true;
    slot.mask = 2;
    // Every new element starts with one keyframe, so index 0 can be used at once.
    State& state = slot.keyframes[0].state;
    state.colour = 0x80FF0000u;
    state.rotation = 1.0f;
    state.rect[1] = 100;
    // An accepted value; 7 is refused in the next test.
    slot.keyframes[0].interpolation = 6;
    const std::vector<uint8_t> out = Written(writer);
    const uint32_t id = writer.Id("slot");
    // Numbers are stored highest byte first. The rectangle has four values of two bytes, so
    // rect[1] = 100 appears as 0, 0, 0, 100, and the rotation 1.0f as 0x3F, 0x80, 0, 0.
    const std::vector<uint8_t> want = {
        0, 0, 0, 1,                                                                      // one element
        2,                                                                               // "Placeholder"
        uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 0,  // user data
        0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 1,  // no executer, hidden, not duplicatable, mask 2, one keyframe
        0, 0, 0, 0, 0, 0, 0, 0, 0,  // keyframe: no id, no items, no executer
        0, 0, 0, 0, 0, 0, 0, 6,     // frame 0, interpolation 6
        0, 0, 0, 0, 0x80, 0xFF, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0,  // flags, colour, rotation, origin
        0, 0, 0, 100, 0, 0, 0, 0,                                     // rectangle
    };
    // In order: header, two slots, counts, package data, display, materials and textures, fonts,
    // area count, then the area's slot, user data, executer flag and frame fields. The sum is 341,
    // where the element count lies. A field added before the elements needs its size added here.
    const size_t at = 15 + 2 * 4 + 260 + 8 + 8 + 8 + 12 + 4 + 1 + 8 + 1 + 8;
    ASSERT_GT(out.size(), at + want.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + want.size())),
              want);
}

TEST(MenuFilesWriter, ElementsTheFormatCannotHoldAreRefusedByName) {
    const struct {
        const char* what;
        // Lambdas that capture nothing convert to this plain function pointer.
        void (*spoil)(Element&);
        const char* message;
    } cases[] = {
        {"no keyframe", [](Element& e) { e.keyframes.clear(); }, "0 keyframes"},
        {"2049 keyframes", [](Element& e) { e.keyframes.resize(2049); }, "2049 keyframes"},
        {"blend 27", [](Element& e) { e.blend = 27; }, "enumeration out of range"},
        {"interpolation 7", [](Element& e) { e.keyframes[0].interpolation = 7; }, "keyframe 0: interpolation 7"},
    };
    for (const auto& c : cases) {
        // A new writer for each case, so one spoiled element cannot cause the next refusal.
        PackageWriter writer("p");
        Element& element = writer.AddElement(writer.AddArea("a", "Area"), "pic", "Image");
        c.spoil(element);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(writer.Write(out, error)) << c.what;
        // Both parts of the message are checked, the object and the reason, because a refusal for
        // some other reason would also make Write return false.
        EXPECT_NE(error.find("element 0x"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(MenuFilesWriter, TheRawLayerOverridesCountsPatchesAndCuts) {
    PackageWriter writer("p");
    // The package has no items, so the forced count contradicts the content. Such changes are not
    // checked by Write, which still succeeds.
    writer.OverrideCensus(CENSUS_USER_ITEMS, 7);
    writer.Patch(0, 'X');
    // Ends the file inside the counts, which without slots run from byte 15 to byte 274.
    writer.CutAt(100);
    const std::vector<uint8_t> out = Written(writer);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_EQ(out[0], 'X');
    EXPECT_EQ(out[15 + 4 * CENSUS_USER_ITEMS + 3], 7);
}

TEST(MenuFilesWriter, FontEntriesAreWrittenWithTheirKindNameAndSubstitution) {
    PackageWriter writer("p");
    writer.AddFontEntry("Small", "small");
    // The kind is changed through the returned entry. The entry above keeps the default,
    // PixmapFont, and so takes slot 1.
    writer.AddFontEntry("Ext", "ext").kind = "ExternalFont";
    const std::vector<uint8_t> out = Written(writer);
    ASSERT_EQ(out[14], 3);  // PixmapFont, ExternalFont
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 15, out.begin() + 19), (std::vector<uint8_t>{0x54, 0x12, 0x3A, 0x01}));
    // 15 + 8 + 260 + 24 = 307, where the count of font entries stands.
    const size_t entries = 15 + 2 * 4 + 260 + 8 + 8 + 8;  // header, user data, display, materials
    // An entry is its slot byte followed by two strings, each with a 4-byte length in front and no
    // terminator.
    const std::vector<uint8_t> want = {
        0, 0, 0, 2,                                    // two entries
        1, 0, 0, 0, 5, 'S', 'm', 'a', 'l', 'l', 0, 0, 0, 5, 's', 'm', 'a', 'l', 'l',  // pixmap font
        2, 0, 0, 0, 3, 'E', 'x', 't', 0, 0, 0, 3, 'e', 'x', 't',  // external font: no metrics
        0, 0, 0, 0, 0, 0, 0, 0,                        // no requests, no families
    };
    ASSERT_GE(out.size(), entries + want.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(entries),
                                   out.begin() + static_cast<long>(entries + want.size())),
              want);

    PackageWriter unknown("p");
    // The kind is a free string, so a wrong one is noticed in Write and not here.
    unknown.AddFontEntry("Odd", "odd").kind = "VectorFont";
    std::vector<uint8_t> refused;
    std::string error;
    EXPECT_FALSE(unknown.Write(refused, error));
    EXPECT_NE(error.find("font entry \"Odd\""), std::string::npos) << error;
}

TEST(MenuFilesWriter, AFontFamilyNamesItsFontByNameAndPackage) {
    PackageWriter writer("p");
    const uint32_t withFont = writer.Id("body"), without = writer.Id("none");
    // The family without a font is added first, and the expected bytes follow that order rather
    // than sorting by id or name.
    writer.AddFontFamily("none");
    writer.AddFontFamily("body").font = "Sans16";
    const std::vector<uint8_t> out = Written(writer);
    auto be = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    };
    std::vector<uint8_t> want = {0, 0, 0, 2};
    for (uint8_t b : be(without)) want.push_back(b);
    // An empty font name ends the record: its zero length is written and no package string comes
    // after it. With a font, the package string is written even when empty, as four zero bytes.
    for (uint8_t b : std::vector<uint8_t>{0, 0, 0, 0}) want.push_back(b);  // no name: no package string
    for (uint8_t b : be(withFont)) want.push_back(b);
    for (uint8_t b : std::vector<uint8_t>{0, 0, 0, 6, 'S', 'a', 'n', 's', '1', '6', 0, 0, 0, 0}) want.push_back(b);
    // The count and both records, in this order, once.
    const auto at = std::search(out.begin(), out.end(), want.begin(), want.end());
    ASSERT_NE(at, out.end());
    EXPECT_EQ(std::search(at + 1, out.end(), want.begin(), want.end()), out.end());
}

// A package whose area has an event executer of one action and whose element is an image.
struct RawFixture {
    // The two pointers lead into what the writer holds, so they are valid as long as this fixture
    // lives. Pass it by reference: a copy would still point into the original.
    PackageWriter writer{"p"};
    Area* area;
    Element* element;
    RawFixture() {
        area = &writer.AddArea("menu", "Area");
        area->caller.hasExecuter = true;
        area->caller.executer.kind = "ActionExecuterEvent";
        writer.AddAction(area->caller.executer, "go", "PushPage");
        // The index 0 refers to the action added just before, which makes the untouched fixture a
        // valid package.
        area->caller.executer.events = {{0}};
        element = &writer.AddElement(*area, "picture", "Image");
    }
};

// ForceValue takes the wanted value as a full int64_t, so it can go beyond what the field's own
// type can hold. The plain assignment converts to that type first; for a bool, 2 would merely
// become true.
template <class T>
void Put(PackageWriter& writer, T& field, int64_t value, bool force) {
    if (force)
        writer.ForceValue(field, value);
    else
        field = static_cast<T>(value);
}

TEST(MenuFilesWriter, TheRawLayerForcesSlotsIndicesAndValuesInPlace) {
    struct Case {
        const char* name;
        std::function<void(RawFixture&, bool force)> apply;
        // The number of bytes the field takes in the file, which the comparison at the end needs
        // to rebuild them.
        size_t width;
        int64_t value;
        // Tells whether the same value, set in the ordinary way, must be refused. It is false
        // where nothing is left to refuse, as with a flag or a slot.
        bool refusedUnforced;
    };
    const Case cases[] = {
        {"mask", [](RawFixture& f, bool force) { Put(f.writer, f.element->mask, 9, force); }, 4, 9, true},
        {"blend", [](RawFixture& f, bool force) { Put(f.writer, f.element->blend, 27, force); }, 4, 27, true},
        {"addressing", [](RawFixture& f, bool force) { Put(f.writer, f.element->addressing[1], -1, force); }, 4, -1,
         true},
        {"interpolation",
         [](RawFixture& f, bool force) { Put(f.writer, f.element->keyframes[0].interpolation, 7, force); }, 4, 7, true},
        {"frame rate", [](RawFixture& f, bool force) { Put(f.writer, f.area->frameRate, 0, force); }, 4, 0, true},
        {"hidden flag", [](RawFixture& f, bool force) { Put(f.writer, f.element->hidden, 2, force); }, 1, 2, false},
        {"action index",
         [](RawFixture& f, bool force) { Put(f.writer, f.area->caller.executer.events[0][0], 5, force); }, 4, 5, true},
        {"slot",
         [](RawFixture& f, bool force) {
             // There is no ordinary way to set a slot, so without force this case leaves the
             // fixture as it is. "Image" must be used by just one element, or more than one byte
             // would change.
             if (force) f.writer.ForceSlot("Image", 0xEE);
         },
         1, 0xEE, false},
    };
    std::vector<uint8_t> baseline;
    {
        RawFixture plain;
        // The unchanged fixture in bytes; each forced package is expected to differ from it in one
        // field.
        baseline = Written(plain.writer);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows that the check exists before showing that forcing gets past it.
        if (c.refusedUnforced) {
            RawFixture checked;
            c.apply(checked, false);
            std::vector<uint8_t> out;
            std::string error;
            EXPECT_FALSE(checked.writer.Write(out, error));
        }
        RawFixture forced;
        c.apply(forced, true);
        const std::vector<uint8_t> out = Written(forced.writer);
        // Forcing replaces bytes in place, so the length cannot change. The byte-by-byte
        // comparison below depends on it.
        ASSERT_EQ(out.size(), baseline.size());
        // Finds the last byte that differs, which is the low end of the field. That holds only if
        // the forced value's lowest byte differs from the original one, so choose the value of a
        // new case accordingly. The size itself means that no difference was found.
        size_t last = out.size();
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] != baseline[i]) last = i;
        ASSERT_LT(last, out.size());
        // Keeps last - k from going below zero in the loop that follows.
        ASSERT_GE(last + 1, c.width);
        // The field's bytes hold the forced value; nothing else moved.
        std::vector<uint8_t> want = baseline;
        // Works back from the lowest byte: a 5 in four bytes gives 0, 0, 0, 5. The value -1 is
        // made unsigned before shifting, so it gives 0xFF four times.
        for (size_t k = 0; k < c.width; ++k)
            want[last - k] = static_cast<uint8_t>(static_cast<uint64_t>(c.value) >> (8 * k));
        EXPECT_EQ(out, want);
    }
}

TEST(MenuFilesWriter, TwoRunsWriteTheSameBytesAndSlotsFollowFirstUse) {
    // Builds everything anew on each call, so nothing can carry over from the first run to the
    // second.
    auto build = [] {
        PackageWriter writer("p");
        writer.AddMaterial("m", "textures/t.tga").tilingX = 0.5f;
        writer.AddFontRequest("Sans16", "fonts/sans16.mft");
        writer.AddFontFamily("family").font = "Sans16";
        writer.SetGenericTable("objects");
        writer.AddGenericObject("o", {{1, 2}, "Element"});
        // Has to name a material already in the package by the time it is written.
        writer.SetDefaultMaterial("m");
        return Written(writer);
    };
    const std::vector<uint8_t> first = build();
    EXPECT_EQ(first, build());
    ASSERT_EQ(first[14], 3);  // PixmapFont, then Element
    // The first four bytes are the entry seen for PixmapFont in the font entries' test; those of
    // "Element" follow. The fonts come before the generic objects in the file, and the slots are
    // in that order.
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 15, first.begin() + 23),
              (std::vector<uint8_t>{0x54, 0x12, 0x3A, 0x01, 0x8E, 0xFD, 0x67, 0xA5}));
}

}  // namespace

}  // namespace menufiles_writer_test
