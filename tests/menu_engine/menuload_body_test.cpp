// The package body past the fonts: areas of every kind, elements, keyframes, states, actions and
// their events, links and tables read back as written; every field the reader checks refuses the
// package at that field with error 6 and leaves no queued duplication and no pool on; links are
// resolved (unresolved ones counted), links to an area of a kind the widget cannot show cleared
// and counted, areas showing one another in a circle refused; the post-load passes initialise
// every action before event 0 reaches any caller.
// Area-instance records are read here by a small test reader, so that links can be tested on
// their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/packagestream.h"
#include "menu_engine/loading/postloadvisitor.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

using namespace sorvo;
using menuwriter::UserItem;

// Reads the area-instance part of the instance kinds (label, material, link, index offset; a page
// instance's default-focus tags).
class InstanceReader : public BinaryLoadVisitor {
public:
    using BinaryLoadVisitor::BinaryLoadVisitor;
    // Each instance kind has its own visit method, and all of them go through ReadInstance. Only
    // the page instance passes true, because its record has a default-focus list after the common
    // part.
    void VisitAreaInstance(AreaInstance* poInstance) override { ReadInstance(poInstance, false); }
    void VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) override { ReadInstance(poInstance, false); }
    void VisitButtonInstance(ButtonInstance* poInstance) override { ReadInstance(poInstance, false); }
    void VisitCheckBoxInstance(CheckBoxInstance* poInstance) override { ReadInstance(poInstance, false); }
    void VisitRadioButtonInstance(RadioButtonInstance* poInstance) override { ReadInstance(poInstance, false); }
    void VisitPageInstance(PageInstance* poInstance) override { ReadInstance(poInstance, true); }

private:
    // Reads the fields in the order they are stored and keeps only the link. The label, index
    // offset and focus entries are consumed and dropped, but they must still be read in full, or
    // the next record would start at the wrong byte.
    void ReadInstance(AreaInstance* poInstance, bool bPage) {
        PackageStream& s = *GetStream();
        // The first byte selects the form of the label: 1 is followed by two 32-bit values,
        // anything else by a text.
        if (s.I8() == 1) {
            s.U32();
            s.U32();
        } else {
            s.Text();
        }
        LoadMaterial();
        // Link 0 is the one the tests read back with GetAreaLink(0) to see which area an instance
        // shows.
        ReadOptionalAreaLink(*poInstance->GetAreaLink(0));
        s.U32();
        // A focus entry takes 6 bytes, so a count of 3 skips 18 bytes. For the other kinds the
        // record ends at the index offset, and reading a count here would eat into the next
        // record.
        if (bPage) s.Skip(6 * s.Count(6, "default focus"));
    }
};

// Shared by all probes, so its order is the order of the calls across the whole package. The
// fixture's constructor empties it for each test.
std::vector<std::string> g_journal;

// Notes its initialisation and its post-loading event with the Id of its caller.
class ProbeAction : public Action {
public:
    // Factory that the fixture registers under the class name "Probe"; the package reader creates
    // the probes of a package through it.
    static Action* Create() { return new ProbeAction; }
    void Initialize() override { g_journal.push_back("init"); }
    // Writes "post " and the Id of the parent, which the reader sets to the object that carries
    // the action. A parent that is no NamedObject gives "post 0", so a wrong parent shows up in
    // the journal.
    bool OnPostLoading() override {
        const NamedObject* poCaller = cast<NamedObject>(GetParent());
        g_journal.push_back("post " + std::to_string(poCaller ? poCaller->GetId().GetValue() : 0));
        return true;
    }
};

// Sets up the pools and servers a package needs, and keeps the last package read together with its
// reader, so that a test can ask both for results after Read returns.
class MenuLoadBody : public ::testing::Test {
protected:
    // The pools come first, then the servers. The action classes have to be registered before any
    // Read, since an action whose class is unknown at that time loads inert.
    MenuLoadBody() {
        MemoryPoolManager::Initialize();
        ActionServer::CreateSingleton(new ActionServer);
        ActionServer::S()->RegisterStandardActions();
        ActionServer::S()->RegisterAction("Probe", &ProbeAction::Create);
        DuplicateAreaManager::CreateSingleton(new DuplicateAreaManager);
        StringServer::CreateSingleton(new StringServer);
        name.SetIdentifier("menus\\body.mgb");
        g_journal.clear();
    }
    // Deletes the package while the servers and pools its objects came from still exist, then
    // takes the rest down in the reverse order of the constructor.
    ~MenuLoadBody() override {
        package.reset();
        StringServer::DeleteSingleton();
        DuplicateAreaManager::DeleteSingleton();
        ActionServer::DeleteSingleton();
        MemoryPoolManager::UnInitialize();
    }

    // Turns a description into file bytes. If the writer refuses it, the test is marked as failed
    // with the writer's message but runs on with whatever bytes there are.
    static std::vector<unsigned char> Write(menuwriter::PackageWriter& writer) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(writer.Write(bytes, error)) << error;
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    // Puts the bytes into the font world as body.mgb and loads them into a new package. Returns 0
    // on success, otherwise the error of Open or of the reading itself. The previous package is
    // deleted here, so pointers taken from an earlier Read must not be used after a second one.
    int Read(const std::vector<unsigned char>& bytes) {
        world.AddFile("body.mgb", bytes);
        package.reset(new Package);
        reader.reset(new InstanceReader(package.get(), &name));
        // If Open fails, its error is returned at once and the package is never visited.
        const int error = reader->Open(&name);
        if (error != 0) return error;
        package->Accept(*reader);
        reader->Close();
        return reader->GetError();
    }
    int Read(menuwriter::PackageWriter& writer) { return Read(Write(writer)); }
    // Looks an area up by the Id that the writer gives to its name, so the writer passed in must
    // be one that gives names the same Ids as the one that wrote the package.
    Area* FindArea(menuwriter::PackageWriter& writer, const char* szName) const {
        return package->FindArea(Id(writer.Id(szName)));
    }

    // Members are destroyed from the last to the first. The reader is built from the address of
    // name, so name is declared before it and outlives it.
    menufonts::FontWorld world;
    FileNameStd name;
    std::unique_ptr<Package> package;
    // Kept after Read for its fault reason, fault offset and counts of unresolved and invalid
    // links.
    std::unique_ptr<InstanceReader> reader;
};

// Offset of a big-endian u32 value in the bytes (the first match).
size_t Find32(const std::vector<unsigned char>& bytes, uint32_t value) {
    // Built byte by byte with the highest first, so the search does not depend on the byte order
    // of the host: 0x7A7B7C7D is looked for as 7A 7B 7C 7D.
    const unsigned char pattern[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    // Adding 4 to i, rather than taking 4 from the unsigned size, keeps the test right for short
    // input: with 3 bytes the loop does not run at all.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], pattern, 4) == 0) return i;
    // Marks the test as failed without stopping it; the caller goes on with offset 0.
    ADD_FAILURE() << "value not found";
    return 0;
}

// Overwrites four bytes in place, highest first, and leaves the length alone: 256 is stored as 00
// 00 01 00. The four bytes from at on must exist.
void Put32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A page with two buttons linked as neighbours, a button, a check box, a cursor and a plain area
// with an animated placeholder carrying actions.
void BuildRoad(menuwriter::PackageWriter& w) {
    // The tests below compare against the values set from here on, so a changed frame, box or
    // colour has to be changed there too. The damage test also uses this package as the sound part
    // in front of each damaged area.
    menuwriter::Area& button = w.AddArea("button", "Button");
    button.stateFrames = {0, 5, 10, 15, 20, 25};
    menuwriter::Area& check = w.AddArea("check", "CheckBox");
    // State i starts at frame 3 * i, so the last of the twelve, state 11, is at frame 33. Distinct
    // values show up a state read into the wrong place.
    for (int i = 0; i < 12; ++i) check.stateFrames[i] = 3 * i;
    menuwriter::Area& pointer = w.AddArea("pointer", "Cursor");
    pointer.hotSpot[0] = 3, pointer.hotSpot[1] = -4;
    menuwriter::Area& page = w.AddArea("page", "Page");
    page.singleGlobalSelection = true;
    // Input 255 stands for any input type: the entry is later found when asking for input type 0.
    page.defaultElements = {{255, w.Id("ok")}};
    menuwriter::Element& ok = w.AddElement(page, "ok", "ButtonInstance");
    // The last flag asks for a copy of the linked area. It is false here, so the link must lead to
    // the button area itself and nothing may be queued for duplication.
    ok.link = {true, "NoTimingStrategy", w.Id("body"), true, w.Id("button"), false};
    // Input 255 and direction 1 are looked up again as InputType::ANY and Direction::DOWN.
    ok.neighbours = {{255, 1, w.Id("cancel")}};
    ok.inputController = 2;
    w.AddElement(page, "cancel", "ButtonInstance").link = ok.link;
    menuwriter::Area& main = w.AddArea("main", "Area");
    main.frameRate = 25;
    // The box is ordered like the arguments of Rect2D, so entries 1 and 3 make it (0, 320, 0,
    // 200). In the keyframe's rect below, entry 1 is likewise the right edge.
    main.box[1] = 320, main.box[3] = 200;
    menuwriter::Element& box = w.AddElement(main, "box", "Placeholder");
    box.hidden = true;
    box.mask = 2;
    // A new element already has keyframe 0, so this adds the second one, index 1. Keyframe 0 keeps
    // its defaults.
    box.keyframes.emplace_back();
    box.keyframes[1].frame = 10;
    box.keyframes[1].interpolation = 2;
    box.keyframes[1].state.rotation = 45;
    box.keyframes[1].state.rect[1] = 64;
    box.keyframes[1].state.colour = 0x80FF0000u;
    box.caller.hasExecuter = true;
    box.caller.executer.kind = "ActionExecuterEvent";
    w.AddAction(box.caller.executer, "halt", "Stop");
    w.AddAction(box.caller.executer, "probe", "Probe");
    // One list for each event, holding indexes into the actions in the order they were added:
    // event 0 runs action 1 (the probe), event 1 runs nothing, event 2 runs action 0 and then
    // action 1.
    box.caller.executer.events = {{1}, {}, {0, 1}};
    // A path of package, area and element that leads back to the very element carrying this data.
    w.AddItem(box.caller.data, "self", UserItem::AREA_LINK).link = {{w.Id("body"), w.Id("main"), w.Id("box")}, "Element"};
}

TEST_F(MenuLoadBody, AreasElementsKeyframesAndActionsReadBackAsWritten) {
    menuwriter::PackageWriter w("body");
    BuildRoad(w);
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason() << " at " << reader->GetFaultOffset();
    EXPECT_EQ(reader->GetUnresolvedCount(), 0u);
    EXPECT_EQ(reader->GetInvalidCount(), 0u);
    // The five areas of BuildRoad: button, check, pointer, page and main.
    ASSERT_EQ(package->GetNbArea(), 5);

    Button* button = cast<Button>(FindArea(w, "button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetFrameIndex(3), 15);
    CheckBox* check = cast<CheckBox>(FindArea(w, "check"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetNbStates(), 12);
    EXPECT_EQ(check->GetFrameIndex(11), 33);
    Cursor* pointer = cast<Cursor>(FindArea(w, "pointer"));
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetHotSpot().x, 3);
    EXPECT_EQ(pointer->GetHotSpot().y, -4);

    Page* page = cast<Page>(FindArea(w, "page"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsGlobalSelectionMode());
    Focusable* ok = cast<Focusable>(page->FindElement(Id(w.Id("ok"))));
    Focusable* cancel = cast<Focusable>(page->FindElement(Id(w.Id("cancel"))));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(page->GetDefaultElement(InputType(0)), ok);
    EXPECT_EQ(ok->GetNeighbor(ControllerDirectionKey(InputType(InputType::ANY), Direction::DOWN)), cancel);
    EXPECT_EQ(static_cast<unsigned int>(ok->GetInputController()), 2u);
    const AreaLink* link = ok->GetWidget()->GetAreaLink(0);
    // Compares addresses: a link that does not ask for a copy shows the original area.
    EXPECT_EQ(link->GetArea(), button);
    EXPECT_EQ(link->GetPackage(), package.get());
    EXPECT_EQ(link->GetLinkTags(), nullptr);

    Area* main = FindArea(w, "main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetFrameRate(), 25);
    EXPECT_EQ(main->GetOriginId(), main->GetId());
    EXPECT_EQ(main->GetStaticBox(), Rect2D<short>(0, 320, 0, 200));
    Element* box = main->FindElement(Id(w.Id("box")));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(box->GetMaskMode(), MASKMODE_USEMASK);
    ASSERT_EQ(box->GetNbKeyframe(), 2);
    const Keyframe* second = box->GetKeyframe(1);
    EXPECT_EQ(second->GetFrameIdx(), 10);
    EXPECT_EQ(second->GetInterpolationType(), Interpolation::SQUARE);
    const RectState* state = cast<RectState>(second->GetState());
    ASSERT_NE(state, nullptr);
    // An exact comparison is fine here, since 45 has an exact float representation.
    EXPECT_EQ(state->GetRotation(), 45.0f);
    EXPECT_EQ(state->GetRect().right, 64);
    EXPECT_EQ(state->GetColor().GetValue(), 0x80FF0000u);
    // The widget's own state holds defaults until the first interpolation.
    const RectState* current = cast<RectState>(box->GetWidget()->GetCurrentState());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetRotation(), 0.0f);

    ActionExecuterEvent* executer = cast<ActionExecuterEvent>(box->GetActionExecuter());
    ASSERT_NE(executer, nullptr);
    ASSERT_EQ(executer->GetNbActions(), 2u);
    EXPECT_EQ(executer->GetAction(0)->GetId(), Id(w.Id("halt")));
    // The parent of an action is the element that carries it; ProbeAction relies on this to name
    // its caller.
    EXPECT_EQ(executer->GetAction(1)->GetParent(), box);
    EXPECT_EQ(executer->GetNbActionsForEvent(0), 1u);
    // The arguments are the event and the place in its list; the result is the index of the
    // action. Event 0 holds only {1}, so place 0 gives 1.
    EXPECT_EQ(executer->GetActionIndexForEvent(0, 0), 1);
    EXPECT_EQ(executer->GetNbActionsForEvent(2), 2u);
    // The element full link of its user data names the element, resolved after reading.
    const Variant* self = box->GetUserData(Id(w.Id("self")));
    ASSERT_NE(self, nullptr);
    ASSERT_NE(self->GetElementFullLink(), nullptr);
    EXPECT_TRUE(self->GetElementFullLink()->IsResolved());
    EXPECT_EQ(DuplicateAreaManager::S()->GetNbAreaToDuplicate(), 0);
}

TEST_F(MenuLoadBody, StringAndGenericTablesAndTheDefaultMaterialAreRead) {
    menuwriter::PackageWriter w("body");
    BuildRoad(w);
    w.SetStringTable("strings");
    w.AddString("hello", "Hi");
    w.SetGenericTable("objects");
    w.AddGenericObject("the box", {{w.Id("body"), w.Id("main"), w.Id("box")}, "Element"});
    w.AddMaterial("flat", "");
    w.SetDefaultMaterial("flat");
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
    StringTable* table = package->GetStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetId(), Id(w.Id("strings")));
    // The string is looked up through the server by the pair of table Id and string Id, not
    // through the package, so this also shows that reading the package made its table known to the
    // server.
    const StringResource* hello = StringServer::S()->FindStringResource(StringResourceExternalId(Id(w.Id("strings")), Id(w.Id("hello"))));
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->GetString().size(), 2u);
    ASSERT_NE(package->GetGenericObjectTable(), nullptr);
    ASSERT_EQ(package->GetGenericObjectTable()->GetNbGenericObjects(), 1u);
    EXPECT_TRUE(package->GetGenericObjectTable()->GetGenericObject(0)->GetLink().IsResolved());
    EXPECT_EQ(package->GetDefaultMaterial(), package->FindMaterial(Id(w.Id("flat"))));
    // The fixture deletes the package before the server, so the table is taken out of the server
    // while it still exists.
    StringServer::S()->UnRegisterStringTable(table);
}

// One damaged field: the writer's change, or a change of the written bytes.
struct Damage {
    // Shown by SCOPED_TRACE, so that a failure inside the loop names its case.
    const char* szName;
    // Applied to the description after the sound areas are in it, before it is written.
    std::function<void(menuwriter::PackageWriter&)> write;
    // Null where the change of the description is enough. Otherwise it patches the written bytes,
    // for damage such as a wrong count or a cut file.
    std::function<void(std::vector<unsigned char>&)> bytes;
    // Only a part of the reader's reason; it is searched for within the full text.
    const char* szReason;
};

// Each case appends an area called "late" with one bad field to a sound package. The reader has
// therefore built areas and elements and met a link asking for a copy before it fails, and all of
// that has to be undone.
TEST_F(MenuLoadBody, EachDamagedFieldRefusesThePackageAtItsFieldLeavingNothingQueued) {
    const std::vector<Damage> damages = {
        {"frame rate 0", [](menuwriter::PackageWriter& w) { w.ForceValue(w.AddArea("late", "Area").frameRate, 0); }, nullptr,
         "frame rate"},
        {"frame rate 1001", [](menuwriter::PackageWriter& w) { w.ForceValue(w.AddArea("late", "Area").frameRate, 1001); }, nullptr,
         "frame rate"},
        {"mask mode 4",
         [](menuwriter::PackageWriter& w) { w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").mask, 4); },
         nullptr, "mask mode"},
        {"interpolation 7",
         [](menuwriter::PackageWriter& w) {
             w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").keyframes[0].interpolation, 7);
         },
         nullptr, "interpolation"},
        {"neighbour input 9",
         [](menuwriter::PackageWriter& w) {
             menuwriter::Element& e = w.AddElement(w.AddArea("late", "Page"), "e", "ButtonInstance");
             e.neighbours = {{0, 0, 1}};
             // The entry is made with valid values first, so that there is a field to force the 9
             // into; the direction stays valid and only the input type can be refused.
             w.ForceValue(e.neighbours[0].input, 9);
         },
         nullptr, "input type"},
        {"neighbour direction 4",
         [](menuwriter::PackageWriter& w) {
             menuwriter::Element& e = w.AddElement(w.AddArea("late", "Page"), "e", "ButtonInstance");
             e.neighbours = {{0, 0, 1}};
             w.ForceValue(e.neighbours[0].direction, 4);
         },
         nullptr, "direction"},
        {"input controller 8",
         [](menuwriter::PackageWriter& w) {
             w.ForceValue(w.AddElement(w.AddArea("late", "Page"), "e", "ButtonInstance").inputController, 8);
         },
         nullptr, "input type"},
        {"action index past the actions",
         [](menuwriter::PackageWriter& w) {
             menuwriter::Area& a = w.AddArea("late", "Area");
             a.caller.hasExecuter = true;
             a.caller.executer.kind = "ActionExecuterEvent";
             w.AddAction(a.caller.executer, "halt", "Stop");
             a.caller.executer.events = {{0}};
             // There is one action, so 0 is the only valid index and 1 is the first one past the
             // end.
             w.ForceValue(a.caller.executer.events[0][0], 1);
         },
         nullptr, "action index"},
        {"area slot of a widget kind", [](menuwriter::PackageWriter& w) { w.Slot("Image"), w.ForceSlot("Cursor", w.Slot("Image")), w.AddArea("late", "Cursor"); },
         nullptr, "area of no area kind"},
        {"element slot of an area kind",
         [](menuwriter::PackageWriter& w) { w.ForceSlot("Placeholder", w.Slot("Area")), w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder"); },
         nullptr, "no widget kind"},
        {"non-finite rotation",
         [](menuwriter::PackageWriter& w) {
             // NaN fits in the float field, so it is set directly, without ForceValue.
             w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").keyframes[0].state.rotation = NAN;
         },
         nullptr, "not finite"},
        {"no keyframe",
         [](menuwriter::PackageWriter& w) { w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").mask, 0x7A7B7C7D); },
         [](std::vector<unsigned char>& b) {
             // The mask is used as a marker, because the 32-bit keyframe count follows it
             // directly. The marker is set back to the valid mask 0 and the count, 4 bytes on,
             // becomes 0. Leaving the marker in place would get the package refused for its mask
             // mode instead.
             const size_t at = Find32(b, 0x7A7B7C7Du);
             Put32(b, at, 0), Put32(b, at + 4, 0);
         },
         "keyframe count"},
        {"2049 keyframes",
         [](menuwriter::PackageWriter& w) { w.ForceValue(w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder").mask, 0x7A7B7C7D); },
         [](std::vector<unsigned char>& b) {
             // As above, the mask goes back to 0 and the count after it becomes 2049. The bytes of
             // one keyframe are all that follow, but the reason expected is the count itself, not
             // a file cut short.
             const size_t at = Find32(b, 0x7A7B7C7Du);
             Put32(b, at, 0), Put32(b, at + 4, 2049);
         },
         "keyframe count"},
        {"256 actions",
         [](menuwriter::PackageWriter& w) {
             menuwriter::Area& a = w.AddArea("late", "Area");
             // This item is the marker for the action count. Its value takes 4 bytes and 2 more
             // lie between it and the count, so the patch goes to marker + 6 and writes 256, one
             // more than the 255 allowed.
             w.AddItem(a.caller.data, "marker", UserItem::INT).i = 0x7A7B7C7D;
             a.caller.hasExecuter = true;
             w.AddAction(a.caller.executer, "halt", "Stop");
         },
         [](std::vector<unsigned char>& b) { Put32(b, Find32(b, 0x7A7B7C7Du) + 6, 256); }, "255 actions"},
        {"cut in the areas", [](menuwriter::PackageWriter& w) { w.AddElement(w.AddArea("late", "Area"), "e", "Placeholder"); },
         [](std::vector<unsigned char>& b) { b.resize(b.size() - 20); }, "cut short"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.szName);
        // A fresh writer for each case, so that no forced value or slot carries over to the next
        // one.
        menuwriter::PackageWriter w("body");
        BuildRoad(w);
        // A link asking for a copy, queued before the damage is met.
        w.AddElement(w.AddArea("copies", "Area"), "copy", "AreaInstance").link = {
            true, "NoTimingStrategy", w.Id("body"), true, w.Id("button"), true};
        // Comes after the "copies" area is added, so the damaged area is stored behind it and the
        // copy is already queued when the fault is met.
        damage.write(w);
        std::vector<unsigned char> bytes = Write(w);
        if (damage.bytes) damage.bytes(bytes);
        ASSERT_EQ(Read(bytes), 6);
        EXPECT_NE(std::string(reader->GetFaultReason()).find(damage.szReason), std::string::npos) << reader->GetFaultReason();
        // The bound depends on byte 14 of the file: with a value of 1 it is 15 + 0 + 260 = 275,
        // and each further step adds 4. A refusal too near the start of the file would have the
        // right error code but fail here.
        EXPECT_GT(reader->GetFaultOffset(), 15u + 4 * (bytes[14] - 1) + 65 * 4);
        EXPECT_EQ(DuplicateAreaManager::S()->GetNbAreaToDuplicate(), 0);
        // The pools are static and shared by all packages, so one left enabled by a refused
        // package would still be on for the next load.
        EXPECT_FALSE(Area::ms_pool.IsEnabled());
        EXPECT_FALSE(Element::ms_pool.IsEnabled());
        EXPECT_FALSE(Keyframe::ms_pool.IsEnabled());
    }
}

TEST_F(MenuLoadBody, ActionListsPastTheExecutersEventsAreReadAndIgnored) {
    menuwriter::PackageWriter w("body");
    menuwriter::Area& a = w.AddArea("late", "Area");
    a.caller.hasExecuter = true;
    a.caller.executer.kind = "ActionExecuterEvent";
    w.AddAction(a.caller.executer, "halt", "Stop");
    a.caller.executer.events = {{0}, {}, {}};
    // The marker replaces the only index of the first list, which makes that list easy to find in
    // the bytes.
    w.ForceValue(a.caller.executer.events[0][0], 0x7A7B7C7D);
    std::vector<unsigned char> bytes = Write(w);
    // Three lists, the first holding the marker: make it four lists, the fourth holding index 0.
    const size_t at = Find32(bytes, 0x7A7B7C7Du);
    // From the marker at offset at, the layout is: number of lists at at - 8, length of list 0 at
    // at - 4, its index at at, and the zero lengths of lists 1 and 2 at at + 4 and at + 8. The
    // marker first gets its valid index 0 back.
    Put32(bytes, at, 0);
    // Raises the number of lists from 3 to 4; it has to match the list inserted below, or the
    // reader would take the following bytes for a list.
    Put32(bytes, at - 8, 4);
    // The fourth list as stored: length 1, then action index 0.
    const unsigned char extra[] = {0, 0, 0, 1, 0, 0, 0, 0};
    // at + 12 is the first byte behind the empty third list. The insertion moves everything after
    // it by 8 bytes, so the patches at fixed offsets are done before it.
    bytes.insert(bytes.begin() + static_cast<long>(at + 12), extra, extra + 8);
    ASSERT_EQ(Read(bytes), 0) << reader->GetFaultReason() << " at " << reader->GetFaultOffset();
    const ActionExecuterEvent* executer = cast<ActionExecuterEvent>(package->GetArea(0)->GetActionExecuter());
    ASSERT_NE(executer, nullptr);
    EXPECT_EQ(executer->GetNbActionsForEvent(0), 1u);
    // Event 3 does not exist for this executer. Its list is read past, so that what follows is
    // still found, but adds no action.
    EXPECT_EQ(executer->GetNbActionsForEvent(3), 0u);
}

TEST_F(MenuLoadBody, AreasShowingOneAnotherInACircleAreRefused) {
    struct Case {
        const char* szName;
        std::vector<std::pair<std::string, std::string>> links;  // area, area it shows
        int iError;
    };
    // In the last case a reaches c twice, through b and directly, yet no path returns to its
    // start. The check must refuse only a real circle, not an area that is met more than once.
    const Case cases[] = {
        {"an area showing itself", {{"a", "a"}}, 6},
        {"two areas showing each other", {{"a", "b"}, {"b", "a"}}, 6},
        {"a circle of three", {{"a", "b"}, {"b", "c"}, {"c", "a"}}, 6},
        {"a chain and a shortcut", {{"a", "b"}, {"b", "c"}, {"a", "c"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        menuwriter::PackageWriter w("body");
        std::map<std::string, menuwriter::Area*> areas;
        // All three areas exist in every case, linked or not. Their addresses are kept while more
        // are added, which relies on the writer not moving its areas.
        for (const char* szArea : {"a", "b", "c"}) areas[szArea] = &w.AddArea(szArea, "Area");
        int i = 0;
        // Numbering the elements x0, x1 and so on gives each its own name, also when one area
        // holds two of them.
        for (const auto& link : c.links)
            w.AddElement(*areas[link.first], "x" + std::to_string(i++), "AreaInstance").link = {
                true, "NoTimingStrategy", w.Id("body"), true, w.Id(link.second), false};
        EXPECT_EQ(Read(w), c.iError) << reader->GetFaultReason();
        if (c.iError) { EXPECT_STREQ(reader->GetFaultReason(), "areas show one another in a circle"); }
    }
}

TEST_F(MenuLoadBody, LinksToAnAreaOfAKindTheWidgetCannotShowAreClearedAndCounted) {
    struct Case {
        const char* szWidget;
        const char* szTarget;
        bool bKept;
    };
    // The rule differs by direction: a button instance may show a check box, but a check box
    // instance may not show a plain button. Area and autonomous area instances also take cursors
    // and pages.
    const Case cases[] = {
        {"ButtonInstance", "page", false},       {"ButtonInstance", "check", true},
        {"ButtonInstance", "button", true},      {"CheckBoxInstance", "button", false},
        {"CheckBoxInstance", "check", true},     {"RadioButtonInstance", "button", false},
        {"PageInstance", "button", false},       {"PageInstance", "page", true},
        {"AreaInstance", "pointer", true},       {"AutonomousAreaInstance", "page", true},
    };
    menuwriter::PackageWriter w("body");
    w.AddArea("page", "Page");
    w.AddArea("button", "Button");
    w.AddArea("check", "CheckBox");
    w.AddArea("pointer", "Cursor");
    menuwriter::Area& holder = w.AddArea("holder", "Page");
    int i = 0;
    unsigned int invalid = 0;
    for (const Case& c : cases) {
        w.AddElement(holder, "x" + std::to_string(i++), c.szWidget).link = {true, "NoTimingStrategy", w.Id("body"), true,
                                                                            w.Id(c.szTarget), false};
        // Adds 1 for each link expected to be cleared; the table gives 4.
        invalid += !c.bKept;
    }
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
    EXPECT_EQ(reader->GetInvalidCount(), invalid);
    // A cleared link did find its area, so it counts as invalid and not as unresolved.
    EXPECT_EQ(reader->GetUnresolvedCount(), 0u);
    const Area* area = FindArea(w, "holder");
    // Elements were added in the order of the table, so element i belongs to case i.
    for (i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
        SCOPED_TRACE(std::string(cases[i].szWidget) + " showing " + cases[i].szTarget);
        const AreaLink* link = area->GetElement(i)->GetWidget()->GetAreaLink(0);
        EXPECT_EQ(link->GetArea(), cases[i].bKept ? FindArea(w, cases[i].szTarget) : nullptr);
    }
}

TEST_F(MenuLoadBody, EachPartLinkOfListBoxesEditBoxesAndSlidersKeepsOnlyTheKindsItMayShow) {
    // The link's place in the widget's links: list box item 0, header 1, footer 2; edit box field
    // 0, cursor 1; slider header 0, footer 1, knob 2, track 3.
    struct Case {
        const char* szWidget;
        int iLink;
        const char* szTarget;
        bool bKept;
    };
    // Only the field of the edit box is restricted here: it takes buttons and check boxes, but no
    // cursor, page or plain area. These are the three links expected to be cleared.
    const Case cases[] = {
        {"EditBox", 0, "pointer", false}, {"EditBox", 0, "page", false},   {"EditBox", 0, "plain", false},
        {"EditBox", 0, "check", true},    {"EditBox", 0, "button", true},  {"EditBox", 1, "pointer", true},
        {"EditBox", 1, "page", true},     {"ListBox", 0, "page", true},    {"ListBox", 0, "pointer", true},
        {"ListBox", 1, "pointer", true},  {"ListBox", 2, "page", true},    {"Slider", 2, "page", true},
        {"Slider", 3, "pointer", true},   {"Slider", 0, "check", true},
    };
    menuwriter::PackageWriter w("body");
    for (const char* szKind : {"Page", "Button", "CheckBox", "Cursor", "Area"})
        w.AddArea(std::string(szKind) == "Page"       ? "page"
                  : std::string(szKind) == "Button"   ? "button"
                  : std::string(szKind) == "CheckBox" ? "check"
                  : std::string(szKind) == "Cursor"   ? "pointer"
                                                      : "plain",
                  szKind);
    menuwriter::Area& holder = w.AddArea("holder", "Page");
    unsigned int invalid = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        menuwriter::Element& e = w.AddElement(holder, "x" + std::to_string(i), c.szWidget);
        const menuwriter::AreaLink link = {true, "NoTimingStrategy", w.Id("body"), true, w.Id(c.szTarget), false};
        // The rows are edit box, list box and slider, and the columns follow the link order given
        // above; both must agree with the widgets' own numbering. Places without a link are null,
        // so a case may only use link 0 or 1 for an edit box and 0 to 2 for a list box.
        menuwriter::AreaLink* const places[3][4] = {{&e.field, &e.cursor}, {&e.item, &e.header, &e.footer},
                                                     {&e.header, &e.footer, &e.knob, &e.track}};
        // Whatever is neither an edit box nor a list box is taken for a slider.
        const int kind = std::string(c.szWidget) == "EditBox" ? 0 : std::string(c.szWidget) == "ListBox" ? 1 : 2;
        *places[kind][c.iLink] = link;
        invalid += !c.bKept;
    }
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
    EXPECT_EQ(reader->GetInvalidCount(), invalid);
    EXPECT_EQ(reader->GetUnresolvedCount(), 0u);
    const Area* area = FindArea(w, "holder");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(std::string(cases[i].szWidget) + " link " + std::to_string(cases[i].iLink) + " showing " + cases[i].szTarget);
        const Widget* widget = area->GetElement(static_cast<int>(i))->GetWidget();
        const AreaLink* link = widget->GetAreaLink(cases[i].iLink);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetArea(), cases[i].bKept ? FindArea(w, cases[i].szTarget) : nullptr);
        EXPECT_FALSE(link->IsUnresolved());
        // The other links of the widget must show no area, which proves that the link was read
        // into its own part and not into a neighbouring one.
        for (int other = 0; other < widget->GetAreaLinkNb(); ++other)
            if (other != cases[i].iLink) { EXPECT_EQ(widget->GetAreaLink(other)->GetArea(), nullptr); }
    }
}

TEST_F(MenuLoadBody, LinksThatFindNothingAreCountedAndKeepWhatWasFound) {
    menuwriter::PackageWriter w("body");
    // The holder is added before the target area; the patch of the written bytes below depends on
    // this order.
    menuwriter::Area& holder = w.AddArea("holder", "Area");
    // No area of that id; no package of that id (none is loaded); an empty link (package id 0).
    w.AddElement(holder, "missing area", "AreaInstance").link = {true, "TickTimingStrategy", w.Id("body"), true, w.Id("target"), false};
    w.AddElement(holder, "missing package", "AreaInstance").link = {true, "SyncTimingStrategy", w.Id("shared"), true, w.Id("a"), false};
    w.AddElement(holder, "empty", "AreaInstance").link = {true, "NoTimingStrategy", 0, true, w.Id("a"), false};
    // A material of another package that is not loaded.
    w.AddElement(holder, "material", "AreaInstance").material = {true, w.Id("stone"), "shared.mgb"};
    w.AddArea("target", "Area");
    // The writer links only to areas it has: the first link then names one no package has.
    std::vector<unsigned char> bytes = Write(w);
    // Find32 returns the first match, which is the link in the holder, as the holder comes before
    // the target area. Only the link changes, so it now names an area that the package does not
    // have.
    Put32(bytes, Find32(bytes, w.Id("target")), w.Id("nowhere"));
    ASSERT_EQ(Read(bytes), 0) << reader->GetFaultReason();
    // The missing area, the missing package and the material; the empty link does not count.
    EXPECT_EQ(reader->GetUnresolvedCount(), 3u);
    const AreaLink* missing = FindArea(w, "holder")->GetElement(0)->GetWidget()->GetAreaLink(0);
    // The package part of the link was found and is kept, although the area in it was not.
    EXPECT_EQ(missing->GetPackage(), package.get());
    EXPECT_EQ(missing->GetArea(), nullptr);
    EXPECT_TRUE(missing->IsUnresolved());
    EXPECT_TRUE(FindArea(w, "holder")->GetElement(1)->GetWidget()->GetAreaLink(0)->IsUnresolved());
    const AreaLink* empty = FindArea(w, "holder")->GetElement(2)->GetWidget()->GetAreaLink(0);
    EXPECT_EQ(empty->GetArea(), nullptr);
    EXPECT_FALSE(empty->IsUnresolved()) << "an empty link is no unresolved one";
}

TEST_F(MenuLoadBody, EveryActionIsInitialisedBeforeEventZeroReachesAreasThenElementsThenKeyframes) {
    menuwriter::PackageWriter w("body");
    menuwriter::Area& area = w.AddArea("scene", "Area");
    menuwriter::Element& element = w.AddElement(area, "actor", "Placeholder");
    // The same probe is attached to an area, its element and that element's keyframe, so the
    // journal shows the order in which the three levels are reached.
    for (menuwriter::ActionCaller* caller : {&area.caller, &element.caller, &element.keyframes[0].caller}) {
        caller->hasExecuter = true;
        caller->executer.kind = "ActionExecuterEvent";
        w.AddAction(caller->executer, "probe" + std::to_string(caller->data.id), "Probe");
        caller->executer.events = {{0}};
    }
    // Set only after the loop, so the keyframe's action was named from its earlier id. The journal
    // takes the Id of the caller, not of the action, and therefore shows "key".
    element.keyframes[0].caller.data.id = w.Id("key");
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
    // True makes the pass call Initialize, false makes it send event 0. They are two full walks
    // over the package, so an action handling event 0 can rely on every other action being
    // initialised.
    PostLoadVisitor initialise(true);
    package->Accept(initialise);
    PostLoadVisitor postLoading(false);
    package->Accept(postLoading);
    const std::vector<std::string> expected = {"init", "init", "init", "post " + std::to_string(w.Id("scene")),
                                               "post " + std::to_string(w.Id("actor")), "post " + std::to_string(w.Id("key"))};
    // The whole journal is compared, so an Initialize or event 0 that came too early, during Read,
    // would also fail the test.
    EXPECT_EQ(g_journal, expected);
}

TEST_F(MenuLoadBody, ActionsOfUnregisteredClassesLoadInertAndAreListedOnce) {
    menuwriter::PackageWriter w("body");
    menuwriter::Area& area = w.AddArea("scene", "Area");
    area.caller.hasExecuter = true;
    // No class "Nobody" is registered by the fixture. It is used by two actions with a known one
    // between them, to show that it is reported once and that the known action still loads.
    w.AddAction(area.caller.executer, "first", "Nobody");
    w.AddAction(area.caller.executer, "halt", "Stop");
    w.AddAction(area.caller.executer, "second", "Nobody");
    ASSERT_EQ(Read(w), 0) << reader->GetFaultReason();
    ASSERT_EQ(reader->GetUnregisteredActions().size(), 1u);
    EXPECT_EQ(reader->GetUnregisteredActions()[0], Id(w.Id("Nobody")));
    // The inert actions keep their places, so indexes in the event lists still mean the same
    // actions: "halt" stays at 1.
    EXPECT_EQ(package->GetArea(0)->GetActionExecuter()->GetNbActions(), 3u);
}

}  // namespace
