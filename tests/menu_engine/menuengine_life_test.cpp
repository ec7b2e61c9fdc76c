// The engine's life: its services come up and go down in order (a second engine repeats it),
// packages load with the engine's codes and leave nothing behind when they fail, and unloading
// goes from the last loaded package to the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/action.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/interpolator.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/mft_writer.h"
#include "tests/support/menu_heap.h"

namespace {

using sorvo::Engine;
using sorvo::Package;
using namespace sorvo::loadpackageerrors;
using Journal = std::vector<std::string>;

// Global because the services and packages that write to it are destroyed by the engine, with no
// path back to the fixture. While it is null, Note drops its lines.
Journal* g_journal = nullptr;

void Note(const std::string& line) {
    if (g_journal) g_journal->push_back(line);
}

// Which services still exist when something goes.
std::string Alive() {
    std::string alive;
    // The names always come in the order of the calls below, whatever the order of creation, so
    // the result can be compared as one string. With no service left it is empty.
    auto add = [&](bool present, const char* name) {
        if (present) alive += std::string(alive.empty() ? "" : " ") + name;
    };
    add(sorvo::KeyMapper::S(), "keys");
    add(sorvo::FontServer::S(), "fonts");
    add(sorvo::Interpolator::S(), "interpolator");
    add(sorvo::MatrixStack::S(), "matrices");
    add(sorvo::Render::S(), "render");
    add(sorvo::Factory::S(), "factory");
    add(sorvo::ActionServer::S(), "actions");
    add(sorvo::DisplayStack::S(), "display");
    add(sorvo::StringServer::S(), "strings");
    return alive;
}

// Its destructor body runs before the base class's, so the display width is still there to serve
// as the package's name in the journal.
class JournalPackage : public Package {
public:
    ~JournalPackage() override { Note("package " + std::to_string(GetDisplayWidth()) + " goes; alive: " + Alive()); }
};

// Numbers its packages by width in order of creation: 100, 101, 102. These are also the widths in
// a.mgb, b.mgb and c.mgb, so loading those in order keeps the names the same.
class JournalFactory : public menufonts::FontFactory {
public:
    explicit JournalFactory(const menufonts::Files& files) : FontFactory(files) {}
    ~JournalFactory() override { Note("factory goes; alive: " + Alive()); }
    Package* MakePackage() override {
        // Returns before the count goes up, so a refused request uses no number.
        if (refusePackages) return nullptr;
        auto* package = new JournalPackage;
        package->SetDisplaySize(static_cast<short>(100 + made++), 200);
        return package;
    }
    bool refusePackages = false;
    int made = 0;
};

// This and the next two classes note their end from the derived destructor, while the base part
// still exists. That is why a service still lists itself as alive in its own line.
class JournalRender : public sorvo::Render {
public:
    ~JournalRender() override { Note("render goes; alive: " + Alive()); }
};
class JournalMatrices : public sorvo::MatrixStack {
public:
    ~JournalMatrices() override { Note("matrices go; alive: " + Alive()); }
};
class JournalKeys : public sorvo::KeyMapper {
public:
    // Noted because the order matters: by the time the engine initializes the key mapper, all nine
    // services must exist.
    void Initialize() override { Note("keys start; alive: " + Alive()); }
    ~JournalKeys() override { Note("keys go; alive: " + Alive()); }
};

// Supplies the engine with services that keep the journal. They are passed over as raw pointers
// and the engine destroys them when it stops; this class never deletes them.
class JournalClient : public sorvo::ClientFactory {
public:
    explicit JournalClient(const menufonts::Files& files) : m_files(files) {}
    void MakeSingletons(sorvo::Factory*& factory, sorvo::Render*& render, sorvo::MatrixStack*& matrices,
                        sorvo::KeyMapper*& keys) const override {
        // Records whether the engine passes its four pointers in as null, before they are
        // overwritten.
        Note(std::string("asked with ") + (factory || render || matrices || keys ? "some set" : "all null"));
        lastFactory = new JournalFactory(m_files);
        factory = lastFactory;
        render = new JournalRender;
        matrices = new JournalMatrices;
        keys = new JournalKeys;
    }
    // Mutable because MakeSingletons is const. It does not own the factory and is valid only while
    // the engine runs; each start replaces it.
    mutable JournalFactory* lastFactory = nullptr;

private:
    // A reference, so files added after construction are still seen, and the map must outlive the
    // client.
    const menufonts::Files& m_files;
};

// Builds 15 bytes: 5 of magic, 4 starting with the format, 4 of version, 1 reserved and 1 slot
// count. The defaults make a header that loads, so a caller can spoil one field at a time.
std::vector<unsigned char> Header(const char* magic = "SORVO", unsigned char format = 0xAB,
                                  unsigned int version = 0x001EAC58u) {
    // Takes exactly five characters without looking for a terminator, so the magic must not be
    // shorter.
    std::vector<unsigned char> bytes(magic, magic + 5);
    // The casts give all four elements one type, which the braced list needs.
    for (unsigned char b : {format, static_cast<unsigned char>(0x12), static_cast<unsigned char>(0), static_cast<unsigned char>(0)})
        bytes.push_back(b);
    // High byte first: 0x001EAC58 becomes 00 1E AC 58.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(version >> shift));
    bytes.push_back(0);  // reserved
    bytes.push_back(1);  // a type table of slot 0 only
    return bytes;
}

// The smallest package: the header, then a body of zero counts, no user data, flags and names
// (321 bytes), with the display size given.
std::vector<unsigned char> Minimal(short width = 0, short height = 0) {
    std::vector<unsigned char> bytes = Header();
    bytes.resize(321, 0);
    // 15 + 260 + 8 = 283. Width and height take bytes 283 to 286, high byte first, so a width of
    // 100 is written 00 64.
    const size_t display = 15 + 65 * 4 + 8;
    bytes[display] = static_cast<unsigned char>(width >> 8);
    bytes[display + 1] = static_cast<unsigned char>(width);
    bytes[display + 2] = static_cast<unsigned char>(height >> 8);
    bytes[display + 3] = static_cast<unsigned char>(height);
    return bytes;
}

// A package refused in its font requests, after a material with a texture was read.
std::vector<unsigned char> RefusedAfterItsMaterials() {
    menuwriter::PackageWriter writer("body");
    writer.AddMaterial("stone", "stone.tga");
    writer.AddFontRequest("Tiny", "tiny.mft");
    // The writer still succeeds with this slot forced to 0; it is the engine that refuses the
    // file, with INVALID_BINARY_FORMAT.
    writer.ForceSlot("PixmapFont", 0);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(writer.Write(bytes, error)) << error;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Member order matters: the heap is declared first so that it is destroyed last, and files comes
// before the client that refers to it. Tests call Start themselves, so they can add files
// beforehand.
class EngineLife : public ::testing::Test {
protected:
    void SetUp() override {
        g_journal = &journal;
        files["menus\\a.mgb"] = Minimal(100, 200);
        files["menus\\b.mgb"] = Minimal(101, 200);
        files["menus\\c.mgb"] = Minimal(102, 200);
        files["menus\\nosize.mgb"] = Minimal(0, 300);
        // Each of these headers departs from the good one in a single point, so each error code
        // has one cause.
        files["menus\\magic.mgb"] = Header("SORVA");
        files["menus\\format.mgb"] = Header("SORVO", 0xAA);
        files["menus\\version.mgb"] = Header("SORVO", 0xAB, 0x001EAC59u);
        files["menus\\short.mgb"] = Header();
        // Cuts the file inside the header, three bytes after the magic.
        files["menus\\short.mgb"].resize(8);
        // The contents are a valid binary package, so only the name's extension can cause the
        // refusal.
        files["menus\\x.mgm"] = Minimal();
    }
    void TearDown() override {
        // A failed ASSERT leaves the test with its engine running. It has to stop here, while the
        // journal, files and client still exist, and before g_journal is cleared.
        if (Engine::S()) Stop();
        g_journal = nullptr;
    }
    void Start() {
        // The singleton takes over the new engine; Stop deletes it.
        Engine::CreateSingleton(new Engine(&client));
        // Names given to Load are resolved against this one's folder: "a.mgb" becomes
        // "menus\a.mgb". No file called root.mgb is needed.
        base.SetIdentifier("menus\\root.mgb");
    }
    void Stop() { Engine::DeleteSingleton(); }
    Package* Load(const char* name, LoadErrorId& error) { return Engine::S()->LoadPackage(&base, name, error); }

    MenuTestHeap heap;
    menufonts::Files files;
    JournalClient client{files};
    sorvo::FileNameStd base;
    Journal journal;
};

TEST_F(EngineLife, ServicesStartAndStopInOrderAndASecondEngineRepeatsIt) {
    // The last four lines show the order of teardown. Fonts and interpolator write no line of
    // their own; they go between keys and matrices, as their names vanish from the list there.
    // Actions, display and strings outlast the factory.
    const Journal expected = {
        "asked with all null",
        "keys start; alive: keys fonts interpolator matrices render factory actions display strings",
        "keys go; alive: keys fonts interpolator matrices render factory actions display strings",
        "matrices go; alive: matrices render factory actions display strings",
        "render goes; alive: render factory actions display strings",
        "factory goes; alive: factory actions display strings",
    };
    // The second run would show anything the first left behind, such as a pointer not reset to
    // null.
    for (int run = 0; run < 2; ++run) {
        journal.clear();
        Start();
        EXPECT_NE(sorvo::TimingStrategyManager::S(), nullptr);
        EXPECT_GT(sorvo::ActionServer::S()->GetNbEntries(), 0u) << "standard actions registered";
        Stop();
        EXPECT_EQ(journal, expected) << "run " << run;
        EXPECT_EQ(Alive(), "") << "run " << run;
        EXPECT_EQ(sorvo::TimingStrategyManager::S(), nullptr);
    }
    EXPECT_EQ(heap.LiveBlocks(), 0u) << "everything given back";
}

// The notice sink is a plain function pointer, so its lambda can't capture the test's vector and
// reaches it through this global.
std::vector<std::string>* g_notices = nullptr;

// A second engine started while one runs: the running engine keeps every service, a notice says so
// once, the refused engine goes without taking anything down, and the running one still loads.
TEST_F(EngineLife, ASecondEngineLeavesTheRunningOneWhole) {
    Start();
    // Takes the addresses of all ten singletons, so comparing two snapshots shows a service that
    // was replaced as well as one that is gone.
    auto services = [] {
        return std::vector<const void*>{sorvo::KeyMapper::S(),    sorvo::FontServer::S(),   sorvo::Interpolator::S(),
                                        sorvo::MatrixStack::S(),  sorvo::Render::S(),       sorvo::Factory::S(),
                                        sorvo::ActionServer::S(), sorvo::DisplayStack::S(), sorvo::StringServer::S(),
                                        sorvo::TimingStrategyManager::S()};
    };
    Engine* running = Engine::S();
    const std::vector<const void*> before = services();
    std::vector<std::string> notices;
    g_notices = &notices;
    ERR_SetNoticeSink([](const char* line) { g_notices->push_back(line); });
    Engine* second = new Engine(&client);
    Engine::CreateSingleton(second);
    // The sink is removed before g_notices is cleared; the other way round, a late notice would go
    // through a null pointer.
    ERR_SetNoticeSink(nullptr);
    g_notices = nullptr;
    EXPECT_EQ(Engine::S(), running);
    EXPECT_EQ(services(), before);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("already running"), std::string::npos) << notices[0];
    // A refused engine still belongs to the caller. The condition prevents a double delete should
    // the singleton have accepted it.
    if (Engine::S() != second) delete second;
    // Checked again because the second engine's destructor must not take down services it never
    // owned.
    EXPECT_EQ(services(), before);
    // Starts as a code this load should not give, so SUCCESS can only come from the load itself.
    LoadErrorId error = XML_SYNTAX_ERROR;
    EXPECT_NE(Load("a.mgb", error), nullptr);
    EXPECT_EQ(error, SUCCESS);
    Stop();
    EXPECT_EQ(Alive(), "");
    EXPECT_EQ(heap.LiveBlocks(), 0u) << "everything given back";
}

TEST_F(EngineLife, PackagesGoBeforeAnyServiceAndFromTheLastLoaded) {
    Start();
    LoadErrorId error = XML_SYNTAX_ERROR;
    for (const char* name : {"a.mgb", "b.mgb", "c.mgb"}) ASSERT_NE(Load(name, error), nullptr) << name;
    EXPECT_EQ(error, SUCCESS);
    // Drops the lines from starting up, so that index 0 is the first thing to go.
    journal.clear();
    Stop();
    // At least three, since the lines of the services follow those of the packages.
    ASSERT_GE(journal.size(), 3u);
    const std::string all = "keys fonts interpolator matrices render factory actions display strings";
    EXPECT_EQ(journal[0], "package 102 goes; alive: " + all);
    EXPECT_EQ(journal[1], "package 101 goes; alive: " + all);
    EXPECT_EQ(journal[2], "package 100 goes; alive: " + all);
}

TEST_F(EngineLife, LoadsGiveTheEngineCodesAndLeaveNothingBehind) {
    struct Row {
        const char* name;
        LoadErrorId error;
        const char* text;
    };
    // Only a.mgb succeeds, and it stays loaded, so body.mgb is refused while another package is
    // present.
    const Row rows[] = {
        {"x.mgm", XML_SUPPORT_DISABLED, "XML support disabled"},
        {"missing.mgb", OPEN_FILE_FAILED, "Open file failed"},
        {"magic.mgb", INVALID_HEADER, "Invalid header"},
        {"short.mgb", INVALID_HEADER, "Invalid header"},
        {"format.mgb", INVALID_BINARY_FORMAT, "Invalid binary format"},
        {"version.mgb", INVALID_VERSION, "Invalid version"},
        {"a.mgb", SUCCESS, "Success"},
        {"body.mgb", INVALID_BINARY_FORMAT, "Invalid binary format"},
    };
    files["menus\\body.mgb"] = RefusedAfterItsMaterials();
    Start();
    {
        // The material manager's table of textures grows on its first texture and stays.
        menuwriter::PackageWriter writer("textured");
        writer.AddMaterial("stone", "other.tga");
        std::vector<uint8_t> bytes;
        std::string text;
        ASSERT_TRUE(writer.Write(bytes, text)) << text;
        files["menus\\textured.mgb"].assign(bytes.begin(), bytes.end());
        LoadErrorId error;
        Package* textured = Load("textured.mgb", error);
        ASSERT_NE(textured, nullptr);
        // Gives the package back but keeps the grown table. Without this warm-up the table's
        // growth would count as memory left behind by body.mgb.
        Engine::S()->UnloadPackage(textured);
    }
    for (const Row& row : rows) {
        const int opensBefore = client.lastFactory->opens;
        // Taken afresh for each row, because a.mgb rightly keeps its memory.
        const size_t blocksBefore = heap.LiveBlocks();
        LoadErrorId error = XML_SYNTAX_ERROR;
        Package* package = Load(row.name, error);
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_STREQ(GetText(error), row.text) << row.name;
        EXPECT_EQ(package != nullptr, row.error == SUCCESS) << row.name;
        // The file exists, so the count of opens is what shows that it was refused by name alone.
        if (row.error == XML_SUPPORT_DISABLED) {
            EXPECT_EQ(client.lastFactory->opens, opensBefore) << "not opened";
        }
        if (row.error != SUCCESS) {
            EXPECT_EQ(heap.LiveBlocks(), blocksBefore) << row.name << " left memory behind";
        } else {
            EXPECT_STREQ(package->GetFileName()->GetIdentifier().c_str(), "menus\\a.mgb");
        }
    }
    // Just a.mgb: neither the refused loads nor the unloaded textured.mgb stay in the list.
    EXPECT_EQ(Engine::S()->GetRootObject().GetNbPackages(), 1);
    EXPECT_STREQ(GetText(8), "Unknown error");
}

TEST_F(EngineLife, APackageRefusedAfterItsStringTableLeavesTheEngineAsItWas) {
    // Areas, a registered string table, then a generic-object table cut short.
    menuwriter::PackageWriter writer("strings");
    writer.AddElement(writer.AddArea("scene", "Page"), "box", "Placeholder");
    writer.SetStringTable("words");
    writer.AddString("hello", "Hi");
    writer.SetGenericTable("objects");
    // The path names package, area and element, in that order.
    writer.AddGenericObject("box", {{writer.Id("strings"), writer.Id("scene"), writer.Id("box")}, "Element"});
    std::vector<uint8_t> bytes;
    std::string text;
    ASSERT_TRUE(writer.Write(bytes, text)) << text;
    std::vector<unsigned char> good(bytes.begin(), bytes.end());
    files["menus\\strings.mgb"] = good;
    // Eight bytes off the end cut into the generic-object table, the last thing read, when the
    // string table is already registered.
    files["menus\\refused.mgb"].assign(bytes.begin(), bytes.end() - 8);
    Start();
    LoadErrorId error = SUCCESS;
    // Stays loaded throughout, so the count of 1 further down shows that only the refused package
    // was removed.
    ASSERT_NE(Load("a.mgb", error), nullptr);
    {
        // The string server's list of tables grows on its first table and stays.
        Package* first = Load("strings.mgb", error);
        ASSERT_NE(first, nullptr);
        Engine::S()->UnloadPackage(first);
    }
    // A string is found by the ids of its table and of its own name, so the lookup can be repeated
    // without holding the package.
    const sorvo::StringResourceExternalId hello(sorvo::Id(writer.Id("words")), sorvo::Id(writer.Id("hello")));
    const size_t blocksBefore = heap.LiveBlocks();
    EXPECT_EQ(Load("refused.mgb", error), nullptr);
    EXPECT_EQ(error, INVALID_BINARY_FORMAT);
    EXPECT_STRNE(Engine::S()->GetLastFaultReason(), "");
    EXPECT_EQ(sorvo::StringServer::S()->FindStringResource(hello), nullptr) << "table unregistered";
    EXPECT_EQ(Engine::S()->GetRootObject().GetNbPackages(), 1);
    EXPECT_EQ(heap.LiveBlocks(), blocksBefore) << "nothing of the refused package left";
    // The whole file has the same table name as the refused one, so it also shows that no leftover
    // registration is in the way.
    Package* loaded = Load("strings.mgb", error);
    ASSERT_NE(loaded, nullptr) << GetText(error) << ", " << Engine::S()->GetLastFaultReason();
    EXPECT_NE(sorvo::StringServer::S()->FindStringResource(hello), nullptr);
    EXPECT_EQ(Engine::S()->GetLastUnresolvedCount(), 0u);
}

TEST_F(EngineLife, ReferencesReachPackagesLoadedBeforeAndCountWhatTheyMiss) {
    // A real font file, so that shared.mgb ends up with a font to point at.
    files["menus\\fonts\\tiny.mft"] = mftwriter::Write(menufonts::TinyFontFile());
    const auto write = [](menuwriter::PackageWriter& writer) {
        std::vector<uint8_t> bytes;
        std::string text;
        EXPECT_TRUE(writer.Write(bytes, text)) << text;
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    };
    menuwriter::PackageWriter shared("shared");
    shared.AddFontRequest("Tiny", "fonts/tiny.mft");
    files["menus\\shared.mgb"] = write(shared);
    menuwriter::PackageWriter linked("linked");
    menuwriter::FontFamily& family = linked.AddFontFamily("body");
    // The family takes its font from another package, named by file; this is the one reference
    // that can miss.
    family.font = "Tiny", family.package = "shared.mgb";
    files["menus\\linked.mgb"] = write(linked);
    Start();
    LoadErrorId error;
    // Loaded while shared.mgb is absent: the load succeeds, the count is 1 and the family has no
    // font.
    Package* early = Load("linked.mgb", error);
    ASSERT_NE(early, nullptr) << "a reference that misses never fails a load";
    EXPECT_EQ(Engine::S()->GetLastUnresolvedCount(), 1u);
    EXPECT_EQ(early->FindFontFamily(sorvo::BasicString<char>("body"))->GetFont(), nullptr);
    Package* first = Load("shared.mgb", error);
    ASSERT_NE(first, nullptr);
    // The same file again, now with shared.mgb loaded, so the reference is found.
    Package* late = Load("linked.mgb", error);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(Engine::S()->GetLastUnresolvedCount(), 0u);
    ASSERT_NE(first->GetFont("Tiny"), nullptr);
    // Compares pointers: the family uses the very font that shared.mgb holds, not a copy.
    EXPECT_EQ(late->FindFontFamily(sorvo::BasicString<char>("body"))->GetFont(), first->GetFont("Tiny"));
}

TEST_F(EngineLife, AFactoryWithoutPackagesIsOutOfMemory) {
    Start();
    // The file itself is good, so the factory's null is the only thing that can fail this load.
    client.lastFactory->refusePackages = true;
    LoadErrorId error = SUCCESS;
    EXPECT_EQ(Load("a.mgb", error), nullptr);
    EXPECT_EQ(error, OUT_OF_MEMORY) << "not the success the caller held";
}

TEST_F(EngineLife, TheLastPackageSetsTheDisplaySizeAndUnloadingNullsThePointer) {
    Start();
    LoadErrorId error;
    Package* first = Load("a.mgb", error);
    Package* second = Load("b.mgb", error);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sorvo::DisplayStack::S()->GetDisplayWidth(), 101);
    // Its size is 0 by 300. One zero is enough to make the engine ignore both values: the height
    // stays 200 as well.
    Package* unsized = Load("nosize.mgb", error);
    ASSERT_NE(unsized, nullptr) << "a package without a display size loads";
    EXPECT_EQ(sorvo::DisplayStack::S()->GetDisplayWidth(), 101) << "and leaves the display stack as it was";
    EXPECT_EQ(sorvo::DisplayStack::S()->GetDisplayHeight(), 200);
    Engine::S()->UnloadPackage(unsized);
    EXPECT_EQ(Engine::S()->GetLoadedPackage("no such package"), nullptr);
    // UnloadPackage takes the pointer by reference and sets it to null, so the caller can't go on
    // using the package.
    Engine::S()->UnloadPackage(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(Engine::S()->GetRootObject().GetNbPackages(), 1);
    // The list closes up: second moves to index 0 when the package before it goes.
    EXPECT_EQ(Engine::S()->GetRootObject().GetPackage(0), second);
    journal.clear();
    Load("c.mgb", error);
    Engine::S()->UnloadAllPackages();
    // One line each for b.mgb and c.mgb, and none from a service: the engine keeps running.
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(Engine::S()->GetRootObject().GetNbPackages(), 0);
    Engine::S()->UnloadAllPackages();  // none: nothing
}

}  // namespace

namespace {

// Global for the same reason as g_notices: the debug sink can't capture.
std::vector<std::string>* g_trace = nullptr;

TEST_F(EngineLife, EachLoadTracesItsFileCodeCountsAndTheReasonOfARefusal) {
    std::vector<std::string> trace;
    g_trace = &trace;
    const TDebugSink previous = ERR_GetDebugSink();
    ERR_SetDebugSink([](const char* text) { g_trace->push_back(text); });
    files["menus\\cut.mgb"] = Header();
    // The file ends right after the count, at byte 15, which is the offset the refusal reports.
    files["menus\\cut.mgb"].back() = 2;  // one slot announced, none written
    Start();
    LoadErrorId error;
    Load("a.mgb", error);
    Load("cut.mgb", error);
    Load("missing.mgb", error);
    // Put back before g_trace is cleared, since the engine still runs and may trace again while
    // stopping in TearDown.
    ERR_SetDebugSink(previous);
    g_trace = nullptr;
    std::vector<std::string> loads;
    // Keeps only the lines about loads, so other trace output doesn't matter.
    for (const std::string& line : trace)
        if (line.rfind("Menu package ", 0) == 0) loads.push_back(line);
    // One line per load, in order, with the full name, the text and number of the code, and both
    // counts. Only the file refused for its contents adds a reason; a missing file has none.
    EXPECT_EQ(loads, (std::vector<std::string>{
                         "Menu package menus\\a.mgb: Success (0), unresolved 0, invalid 0\n",
                         "Menu package menus\\cut.mgb: Invalid binary format (6), unresolved 0, invalid 0, type table "
                         "cut short at offset 15\n",
                         "Menu package menus\\missing.mgb: Open file failed (2), unresolved 0, invalid 0\n",
                     }));
    // The last load failed on opening, so the reason left by cut.mgb must have been cleared.
    EXPECT_STREQ(Engine::S()->GetLastFaultReason(), "");
}

}  // namespace
