// Binary events: references resolved through the active mode and released with the event,
// unknown types refused, tables as bounded views of the event's data, editor identifiers.
#include <cstring>
#include <string>

#include "sound/engine/data/sndbinevent.h"
#include "tests/sound/sndproject_support.h"

namespace sndproject_events_test {

namespace {

using SndProjectEvents = SndProjectTest;

// The highest hex digit of an id tells the object's kind: 1 for events, 2 for resources. The
// editor's identifier is the rest.
constexpr uint32_t kEvent = 0x10000001;
constexpr uint32_t kResource = 0x20000001;

// The cast is unchecked, so the handle must be an event's. A refused event gives null, which is
// why the tests assert on the result before they read the record.
_SND_tdstBlockEvent* EventOf(const SNDObjectHandle& handle) {
    return static_cast<_SND_tdstBlockEvent*>(handle.GetObjectHandle().GetObjectInternal());
}

// Turns a reference word of a loaded record back into an object id. Such a word is the manager's
// reference, not the id from the file; 0 stands for no reference and gives 0 without asking the
// manager.
uint32_t IdOf(uint32_t ref) {
    const ObjectInfo* info = ref ? SND_ObjectManagerBase::GetObjectInfo(ref) : nullptr;
    return info ? info->m_ulId : 0;
}

// Follows one reference through its life: the word that held the resource's id in the file becomes
// a counted reference at load, although the resource itself is not loaded, and it is given back
// when the event ends.
TEST_F(SndProjectEvents, ReferencesBecomeCountedHandlesReleasedWithTheEvent) {
    ASSERT_EQ(Activate(), 1);
    SNDObjectHandle play = LoadEvent(kEvent, so::PlayEvent(1, kResource));
    _SND_tdstBlockEvent* event = EventOf(play);
    ASSERT_NE(event, nullptr) << Take();
    EXPECT_TRUE(event->IsInitialised());
    EXPECT_EQ(event->GetEditorId(), 1u);
    EXPECT_EQ(IdOf(event->aulWords[SND_C_EVTW_REF]), kResource);
    EXPECT_EQ(SND_ObjectManagerBase::Instance()->get(kResource).GetRefCount(), 1u) << "the event's one reference";
    EXPECT_EQ(SND_fn_ulGetEditorIdFromSoundEventHandle(play), 1u);
    // The test's own handle goes first, so that it does not keep the event in being once its load
    // is undone.
    play = SNDObjectHandle();
    EXPECT_EQ(SND_UnloadAtomicObject(kEvent), SND_C_OK);
    EXPECT_EQ(SND_ObjectManagerBase::Instance()->get(kResource), SND_ObjectManagerBase::Instance()->end())
        << "released by the event's end";
}

// The file's kNone becomes 0 in the record. Were it looked up like an id, the manager would
// register an entry for it and the count would grow by two.
TEST_F(SndProjectEvents, AMissingReferenceIsNullWithoutALookup) {
    ASSERT_EQ(Activate(), 1);
    const uint32_t registered = SND_ObjectManagerBase::Instance()->GetNbRegistered();
    SNDObjectHandle play = LoadEvent(kEvent, so::PlayEvent(1, so::kNone));
    ASSERT_NE(EventOf(play), nullptr);
    EXPECT_EQ(EventOf(play)->aulWords[SND_C_EVTW_REF], 0u);
    EXPECT_EQ(SND_ObjectManagerBase::Instance()->GetNbRegistered(), registered + 1) << "only the event itself";
}

// The record is read and initialised by hand here, without the manager, so that the answer of the
// initialisation is seen directly; the last lines show that a load passes the refusal on.
TEST_F(SndProjectEvents, EveryTypeInitialisesAndTypesZeroAndThirteenAreRefused) {
    ASSERT_EQ(Activate(), 1);
    for (uint32_t type = 0; type <= 13; ++type) {
        _SND_tdstBlockEvent event{};
        so::Bytes body = so::EventBody(so::MakeEvent(type, 5));
        SND_fn_vReadBinEvent(body.data(), &event);
        // The flag is set beforehand, so a refused type passes the check below only if the
        // initialisation clears it.
        event.aulWords[SND_C_EVTW_INITIALISED] = 1;
        const bool known = type >= 1 && type <= 12;
        EXPECT_EQ(SND_fn_bInitBinEvent(&event, nullptr, 0), known ? 1 : 0) << type;
        EXPECT_EQ(event.IsInitialised(), known) << type;
        EXPECT_EQ(Take(), known ? "" : Report(22, "ERROR: Cannot init binary event, unknown event type.")) << type;
        // No manager owns this record, so the test has to end it itself, the refused ones
        // included.
        event.Destroy();
    }
    SNDObjectHandle refused = LoadEvent(kEvent, so::MakeEvent(13, 5));
    EXPECT_FALSE(Loaded(refused));
    EXPECT_NE(Take().find("Cannot init binary event"), std::string::npos);
}

TEST_F(SndProjectEvents, TablesAreViewsOfTheEventsDataAndAnEmptySwitchHasNone) {
    ASSERT_EQ(Activate(), 1);
    SNDObjectHandle empty = LoadEvent(0x10000003, so::SwitchEvent(3, so::kNone, {}));
    ASSERT_NE(EventOf(empty), nullptr);
    // A start value other than 0 shows that the count is written even when there is no table.
    uint32_t count = 7;
    EXPECT_EQ(SND_fn_pucGetEventTable(EventOf(empty), EventOf(empty)->pucExtra(), &count), nullptr);
    EXPECT_EQ(count, 0u);

    // The empty member in the middle keeps its place: the count stays 3 and its word is 0, so the
    // positions of the others do not shift.
    SNDObjectHandle multi = LoadEvent(0x10000004, so::MultiEvent(4, {0x10000005, so::kNone, 0x10000006}));
    _SND_tdstBlockEvent* event = EventOf(multi);
    ASSERT_NE(event, nullptr);
    const uint8_t* members = SND_fn_pucGetEventTable(event, event->pucExtra(), &count);
    ASSERT_EQ(count, 3u);
    // The same address, not equal bytes: the table lies in the event's own data and is valid as
    // long as the event is.
    EXPECT_EQ(members, event->pucExtra());
    uint32_t refs[3];
    // The table is a plain byte pointer, so its words are copied out instead of being read through
    // a cast.
    std::memcpy(refs, members, sizeof refs);
    EXPECT_EQ(IdOf(refs[0]), 0x10000005u);
    EXPECT_EQ(refs[1], 0u);
    EXPECT_EQ(IdOf(refs[2]), 0x10000006u);

    // The reference in the record itself is taken at load, whereas the element's event is not even
    // registered.
    SNDObjectHandle switched = LoadEvent(0x10000007, so::SwitchEvent(7, 0x10000008, {{0x10000009, 1}}));
    ASSERT_NE(EventOf(switched), nullptr);
    EXPECT_EQ(IdOf(EventOf(switched)->aulWords[SND_C_EVTW_SWITCH_REF]), 0x10000008u);
    EXPECT_EQ(SND_ObjectManagerBase::Instance()->get(0x10000009), SND_ObjectManagerBase::Instance()->end())
        << "the elements' events are not taken (lazy loading is off)";
}

// The identifier 0x123 and the object id 0x10000123 differ by the event's kind digit. The way
// there registers an entry; the way back needs a loaded event and answers 0xFFFFFFFF for anything
// else.
TEST_F(SndProjectEvents, EditorIdentifiersNameEventsOfKindOne) {
    EXPECT_EQ(SND_fn_ulGetEditorIdFromSoundEventHandle(SNDObjectHandle()), 0xFFFFFFFFu);
    SNDObjectHandle none = SND_fn_hGetSoundEventHandleFromEditorId(0x123);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(Take(), Report(0, "ERROR: Cannot resolve event pointer with editor Id, project has not been initialized yet."));
    ASSERT_EQ(Activate(), 1);
    SNDObjectHandle handle = SND_fn_hGetSoundEventHandleFromEditorId(0x123);
    EXPECT_EQ(handle.GetObjectHandle().GetId(), 0x10000123u);
    EXPECT_EQ(SND_fn_ulGetEditorIdFromSoundEventHandle(handle), 0xFFFFFFFFu) << "registered, not loaded";
    // 0xFFFFFFFF has the kind bits set as well, but is told apart as the invalid identifier and
    // has a message of its own; 0x10000123 is refused because it is already a full object id.
    EXPECT_TRUE(SND_fn_hGetSoundEventHandleFromEditorId(0xFFFFFFFF).IsNull());
    EXPECT_EQ(Take(), Report(0, "Invalid Editor Id."));
    EXPECT_TRUE(SND_fn_hGetSoundEventHandleFromEditorId(0x10000123).IsNull());
    EXPECT_EQ(Take(), Report(0, "Editor Id shouldn't have SND_E_ADOT_MASK bits set."));
    EXPECT_EQ(SND_fn_ulGetEditorIdFromSoundEventHandle(SND_GetAtomicObject(so::kProjectId)), 0xFFFFFFFFu)
        << "the project is no event";
}

}  // namespace

}  // namespace sndproject_events_test
