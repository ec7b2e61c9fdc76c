// Damaged objects: every table, bucket and body is checked against the bytes it lies in, and a
// damaged object is refused with a report naming it, leaving nothing loaded or held.
#include <functional>
#include <string>

#include "tests/sound/sndproject_support.h"

namespace {

using SndProjectDamaged = SndProjectTest;

// Loads the project object from the body; its status as the factory reports it.
SndResult BuildProject(const so::Bytes& body) {
    const so::Bytes image = so::Bao(so::kProjectKind, body);
    void* object = nullptr;
    uint32_t type = 0;
    // The factory writes the object and its type through the last two arguments, and the type is
    // handed back to the unload below, so a load that succeeds leaves nothing behind for the next
    // case.
    const SndResult status = SND_fn_eLoadAtomicObjectFromMemory(so::kProjectId, image.data(), static_cast<uint32_t>(image.size()), &object, &type);
    if (status == SND_C_OK) SND_fn_vUnloadAtomicObject(so::kProjectId, object, type);
    return status;
}

// One good body is damaged in a single place per case. The loader has to notice the claim that no
// longer fits the bytes, answer SND_C_E_FAIL and name the project object in its trace.
TEST_F(SndProjectDamaged, ProjectTablesBucketsAndBankSetsBeyondTheDataAreRefused) {
    // One reverb and one bank set with elements give the damaged tables something to hold; an
    // empty table would have no entry to fall outside the data.
    so::Project withTables;
    withTables.reverbs = {{1, {}}};
    withTables.bankSetElements = {2};
    const so::Bytes good = so::ProjectBody(withTables);
    // The project's fixed record takes 348 bytes and the rest of the body is its variable part.
    // Table offsets count from the start of that part, so this size is the bound they are held to.
    const uint32_t variable = static_cast<uint32_t>(good.size() - 348);
    // The cases stay close to the bounds where they can: a reverb table starting at variable - 27
    // has 27 bytes left, too few for its one entry, and a table of contents of variable + 1 bytes
    // is one byte too long. A count of 0xFFFFFFFF is negative when read as signed, so a check of
    // the upper bound alone would let it through.
    const struct {
        const char* what;
        std::function<void(so::Bytes&)> damage;
    } cases[] = {
        {"reverb count", [](so::Bytes& b) { so::PutWord(b, so::kReverbTable + 4, 0x1000000); }},
        {"reverb offset", [variable](so::Bytes& b) { so::PutWord(b, so::kReverbTable, variable - 27); }},
        {"negative count", [](so::Bytes& b) { so::PutWord(b, so::kOcclusionTable + 4, 0xFFFFFFFF); }},
        {"channels", [](so::Bytes& b) { so::PutWord(b, so::kChannelTable + 4, 100); }},
        {"bank set elements", [](so::Bytes& b) {
             // The stored offset is relative to the variable part, so 348 is added to get the
             // position in the body. The damage then goes into the set itself, not into the
             // table's header: the set claims 100 elements.
             const uint32_t sets = so::GetWord(b, so::kBankSetTable) + 348;
             so::PutWord(b, sets + 44, 100);
         }},
        {"toc size", [variable](so::Bytes& b) { so::PutWord(b, so::kTocSize, variable + 1); }},
        {"toc bucket", [](so::Bytes& b) { so::PutWord(b, 348 + so::GetWord(b, so::kTocOffset), 1000); }},
    };
    // The undamaged body must load without a message; otherwise the refusals below would prove
    // nothing about the damage.
    EXPECT_EQ(BuildProject(good), SND_C_OK);
    EXPECT_EQ(Take(), "");
    for (const auto& c : cases) {
        // Damage is done to a fresh copy, so that the cases do not add up.
        so::Bytes body = good;
        c.damage(body);
        EXPECT_EQ(BuildProject(body), SND_C_E_FAIL) << c.what;
        const std::string trace = Take();
        // Position 0 demands that this report comes first in the trace; further lines may follow
        // it, and the object's id may stand in any of them.
        EXPECT_EQ(trace.find(Report(13, "ERROR: Error reading, project file is corrupted.")), 0u) << c.what << ": " << trace;
        EXPECT_NE(trace.find("0x40000000"), std::string::npos) << c.what;
    }
}

// Sizes are checked before any table is looked at: these bodies get SND_C_E_INVALIDARG and one
// report, where a damaged table in a project of full length gets SND_C_E_FAIL.
TEST_F(SndProjectDamaged, BodiesShorterThanTheirRecordAndAVariablePartBeyondTheBodyAreRefused) {
    const so::Bytes event = so::EventBody(so::MakeEvent(3, 1));
    const so::Bytes project = so::ProjectBody(so::Project());
    so::Bytes farProject = project;
    // The variable part begins where the fixed size ends. Setting that size to one more than the
    // body's length puts the beginning past the last byte, although the body itself is long enough
    // for its record.
    so::PutWord(farProject, so::kFixedSize, static_cast<uint32_t>(project.size() + 1));
    // The first three bodies miss their record by a single byte, for example 123 bytes for a
    // resource record of 124 and 347 for a project record of 348.
    const struct {
        const char* what;
        uint32_t kind;
        so::Bytes body;
    } cases[] = {
        {"event", so::kEventKind, so::Bytes(event.begin(), event.end() - 1)},
        {"resource", so::kResourceKind, so::Bytes(123, 0)},
        {"project", so::kProjectKind, so::Bytes(project.begin(), project.begin() + 347)},
        {"variable part", so::kProjectKind, farProject},
    };
    for (const auto& c : cases) {
        const so::Bytes image = so::Bao(c.kind, c.body);
        void* object = nullptr;
        uint32_t type = 0;
        // The same id serves for all four kinds, because the kind is taken from the image; the id
        // is just what the report has to name.
        EXPECT_EQ(SND_fn_eLoadAtomicObjectFromMemory(0x10000001, image.data(), static_cast<uint32_t>(image.size()), &object, &type),
                  SND_C_E_INVALIDARG)
            << c.what;
        EXPECT_EQ(Take(), Report(13, "ERROR: Atomic object 0x10000001 is shorter than its record.")) << c.what;
    }
}

// The objects are written whole and then one word of the record is changed, so the data keeps its
// size while the record claims more than it holds.
TEST_F(SndProjectDamaged, EventAndResourceTablesBeyondTheirObjectAreRefusedHoldingNothing) {
    // References in events and resources are resolved through the active project mode, so a
    // project has to be active before they are loaded.
    ASSERT_EQ(Activate(), 1);
    so::Event multi = so::MultiEvent(1, {0x10000005, 0x10000006});
    multi.words[3] = 3;  // one member more than the data holds
    so::Event farSwitch = so::SwitchEvent(2, 0x10000007, {{0x10000008, 1}});
    // One element was written, and with this value the record's table reaches past it.
    farSwitch.words[5] = 4;
    so::Resource container = so::ContainerResource(0x10003, 4, {0x20000005});
    container.words[7] = 2;
    so::Resource theme = so::ContainerResource(0x10004, 5, {0x20000005}, 0x20000006);
    theme.words[12] = 24;  // the outro's entry beyond the data
    so::Resource markers = so::SampleResource(0x10005, 0x30000005, so::kNone, {{"a", 0.0f}});
    markers.words[so::kSampleMarkerCount] = 2;
    // The count is taken after the activation, so the project's own entries are in it and the
    // comparison at the end shows just what the refused loads left.
    const uint32_t registered = SND_ObjectManagerBase::Instance()->GetNbRegistered();
    // The handle is a temporary that ends with the statement. A named one could keep its entry
    // registered and spoil the count at the end.
    EXPECT_FALSE(Loaded(LoadEvent(0x10000001, multi)));
    EXPECT_FALSE(Loaded(LoadEvent(0x10000002, farSwitch)));
    EXPECT_FALSE(Loaded(LoadResource(0x20000001, container)));
    EXPECT_FALSE(Loaded(LoadResource(0x20000002, theme)));
    EXPECT_FALSE(Loaded(LoadResource(0x20000003, markers)));
    const std::string trace = Take();
    EXPECT_NE(trace.find("Event 0x00000001 has a table beyond its data"), std::string::npos) << trace;
    // Each object named, by its id or by its file ("%08x.bao").
    for (const char* id : {"10000001", "10000002", "20000001", "20000002", "20000003"})
        EXPECT_NE(trace.find(id), std::string::npos) << id << " named in: " << trace;
    EXPECT_EQ(SND_ObjectManagerBase::Instance()->GetNbRegistered(), registered) << "no entry left, nothing referenced";
}

TEST_F(SndProjectDamaged, ADamagedSwitchThemeOrMarkerListIsRefusedWithOneMessageNamingItsFile) {
    ASSERT_EQ(Activate(), 1);
    // The objects come from memory, yet their reports name a file, and that name is built from the
    // master directory set here.
    SND_fn_vSetMasterDirectory("data/sound/");
    so::Resource sw = so::SwitchResource(0x20000011, 2, -1, false, {{0x20000005, 1}});
    sw.words[7] = 9;  // more elements than its table holds
    so::Resource theme = so::ContainerResource(0x20000012, 5, {0x20000005});
    theme.words[3] = 4000;  // its part table beyond the data
    so::SampleFormat format;
    format.frames = 100;
    so::Resource marked = so::ToolSampleResource(0x20000013, 0x30000013, format, so::kNone, {{"m0", 0.1f}});
    // The marker's own entry stays inside the data, so the list passes as a table; the damage
    // shows when the name's offset is followed.
    so::PutWord(marked.extra, marked.words[so::kSampleMarkerOffset], 0xFFFF);  // its name outside the data
    const struct {
        uint32_t id;
        const so::Resource* resource;
        bool loaded;  // a sample plays without its markers; the others are left out
    } cases[] = {{0x20000011, &sw, false}, {0x20000012, &theme, false}, {0x20000013, &marked, true}};
    for (const auto& c : cases) {
        // The trace is emptied before the load, so that the count of errors below belongs to this
        // case alone.
        Take();
        const SNDObjectHandle h = LoadResource(c.id, *c.resource);
        EXPECT_EQ(Loaded(h), c.loaded) << std::hex << c.id;
        const std::string trace = Take();
        char file[32];
        std::snprintf(file, sizeof file, "data/sound/%08x.bao: ", c.id);
        // Exactly one error: the refusal must not be reported again by the callers further up the
        // load.
        EXPECT_EQ(Count(trace, "ERROR"), 1) << trace;
        EXPECT_NE(trace.find(file), std::string::npos) << trace;
        if (c.loaded) {
            auto* res = static_cast<_tdstBlockResourceMem*>(h.GetObjectHandle().GetObjectInternal());
            // The count in the loaded record is zero, so later readers of the markers do not reach
            // the damaged list.
            EXPECT_EQ(res->stWaveMarkers.ulCount, 0u);
        }
    }
}

}  // namespace
