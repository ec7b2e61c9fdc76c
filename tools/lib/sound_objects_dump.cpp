/*
 * Starts the sound engine's data side, turns loaded objects into one-line text records and shuts
 * the engine down again. StartDataSide has to succeed before objects can be described, because
 * both describing functions look them up in the engine's single object manager. Entry is the
 * lookup they share, and EventRefs decodes an event's words for the printed list of references as
 * well as for the readiness walk. MissingWalk goes from a loaded event through what it refers to
 * and gathers the identifiers that have no object. EndDataSide first unloads what is still held
 * and then takes the tables down.
 */
#include "tools/lib/sound_objects_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "foundation/error.h"
#include "sdk/os/alloc_scope.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndtoc.h"
#include "sound/engine/mixing/sndmixingdata.h"
#include "sound/engine/runtime/sndruntimedata.h"
#include "tools/lib/sound_engine_host.h"

namespace sound_objects {

namespace {

void PrintMessage(const char* text) { std::fputs(text, stdout); }

// Null when there is no manager and when the manager does not hold the id, so a caller tests one
// pointer for both. The result points into the manager's own array and is used at once, not kept.
const ObjectInfo* Entry(uint32_t id) {
    SND_ObjectManagerBase* manager = SND_ObjectManagerBase::InstanceIfAny();
    if (!manager) return nullptr;
    const SND_ObjectManagerBase::const_iterator it = manager->get(id);
    return it == manager->end() ? nullptr : &manager->GetInfos()[it.GetIndex()];
}

// An event's words hold references, not identifiers that can be printed. They are resolved through
// the manager; a null or unresolved reference gives 0.
uint32_t IdOfRef(uint32_t ref) {
    const ObjectInfo* info = ref ? SND_ObjectManagerBase::GetObjectInfo(ref) : nullptr;
    return info ? info->m_ulId : 0;
}

const char* KindName(uint32_t id) {
    // The kind sits in the masked bits of the identifier, so 0x40000000 is answered with "project"
    // whatever its low digits are.
    switch (id & SND_E_ADOT_MASK) {
        case SND_E_ADOT_EVENT: return "event";
        case SND_E_ADOT_RESOURCE: return "resource";
        case SND_E_ADOT_SNDDATA: return "sounddata";
        case SND_E_ADOT_PROJECT: return "project";
        default: return "other";
    }
}

// The references an initialised event holds (nulls left out).
std::vector<uint32_t> EventRefs(_SND_tdstBlockEvent* event) {
    std::vector<uint32_t> refs;
    const uint32_t* w = event->aulWords;
    switch (event->GetType()) {
        case SND_E_EVT_PLAY: case SND_E_EVT_EXTRA_PITCH: case SND_E_EVT_EXTRA_VOLUME: case SND_E_EVT_EXTRA_PAN:
        case SND_E_EVT_EXTRA_ALL: case SND_E_EVT_STOP: refs = {w[SND_C_EVTW_REF]}; break;
        case SND_E_EVT_STOP_AND_GO: refs = {w[SND_C_EVTW_REF], w[SND_C_EVTW_GO_REF]}; break;
        case SND_E_EVT_SWITCH: refs = {w[SND_C_EVTW_SWITCH_REF]}; break;
        case SND_E_EVT_MULTI: {
            uint32_t count = 0;
            // A multi-event keeps its references outside the fixed words, in a table of four-byte
            // entries; the call also sets the count.
            const uint8_t* table = SND_fn_pucGetEventTable(event, event->pucExtra(), &count);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t ref;
                // The table is addressed as bytes, so each entry is copied out instead of being
                // read through a cast pointer that might be misaligned.
                std::memcpy(&ref, table + 4 * i, sizeof ref);
                refs.push_back(ref);
            }
            break;
        }
        default: break;
    }
    // Null references are dropped in one place for every event type, so an empty result means that
    // the event refers to nothing.
    refs.erase(std::remove(refs.begin(), refs.end(), 0u), refs.end());
    return refs;
}

std::string Hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", id);
    return text;
}

// Adds the identifiers the object needs that are not loaded, walking what is loaded.
struct MissingWalk {
    // Identifiers already visited. They go in before the walk descends, so a cycle of references
    // ends and an object that is shared is reported once.
    std::set<uint32_t> seen;
    std::vector<uint32_t> missing;

    void Ref(uint32_t ref) {
        const ObjectInfo* info = ref ? SND_ObjectManagerBase::GetObjectInfo(ref) : nullptr;
        if (!info || !seen.insert(info->m_ulId).second) return;
        // Streamed sound data does not count as missing: the walk leaves before it looks for an
        // object in memory.
        if (SND_IsAtomicStreamedSoundDataId(info->m_ulId)) return;
        if (!info->m_pvObject) {
            missing.push_back(info->m_ulId);
            return;
        }
        Object(info->m_ulId, info->m_pvObject);
    }
    void Object(uint32_t id, void* object) {
        if ((id & SND_E_ADOT_MASK) == SND_E_ADOT_EVENT) {
            // The walk stops at a switch event, so the events it chooses between are not listed as
            // missing.
            if (static_cast<_SND_tdstBlockEvent*>(object)->GetType() == SND_E_EVT_SWITCH) return;
            for (uint32_t ref : EventRefs(static_cast<_SND_tdstBlockEvent*>(object))) Ref(ref);
        } else if ((id & SND_E_ADOT_MASK) == SND_E_ADOT_RESOURCE) {
            // The lambda captures nothing and so converts to a plain function pointer; the walk
            // itself travels through the void pointer.
            SND_fn_bForEachResourceReference(static_cast<_tdstBlockResourceMem*>(object),
                                             [](uint32_t& ref, bool, void* walk) {
                                                 static_cast<MissingWalk*>(walk)->Ref(ref);
                                                 return true;
                                             },
                                             this);
        }
    }
};

}  // namespace

bool StartDataSide(bool project) {
    // The sink goes in first so that messages from the start steps below are already printed.
    ERR_SetDebugSink(PrintMessage);
    SND_fn_vInitErrorSnd(nullptr);
    SND_fn_eInitEngineConf();
    SND_fn_bInitSndToc();
    SND_fn_vInstallRuntimeDataHooks();
    if (!sound_engine_host::StartMixing(false)) return false;
    // Set before the project is loaded, because the loading of objects by identifier depends on
    // the directory.
    SND_fn_vSetMasterDirectory("data/sound/");
    if (!project) return true;
    SNDObjectHandle handle = SND_LoadAtomicObject(SND_E_ADOT_PROJECT, nullptr, 0);
    return SND_fn_bInitDataLoadSnd(handle) != 0;
}

bool OpenSoundDisc(ToolGameDisc& disc, const char* dir, const char* command) {
    std::string error;
    bool opened;
    {
        HostAllocScope host;
        opened = disc.Open(dir, error);
    }
    if (!opened) std::fprintf(stderr, "fctool sound %s: %s\n", command, error.c_str());
    return opened;
}

void EndDataSide() {
    // Each turn unloads the first object that has a load count and then scans again from entry 1,
    // since an unload can change other entries too. The loop ends when no such entry is left.
    for (SND_ObjectManagerBase* manager = SND_ObjectManagerBase::InstanceIfAny(); manager;) {
        const ZorvVector<ObjectInfo>& infos = manager->GetInfos();
        uint32_t id = 0;
        for (uint32_t i = 1; i < infos.Size() && !id; ++i)
            if (infos[i].m_ulId && infos[i].GetLoadCount()) id = infos[i].m_ulId;
        if (!id) break;
        SND_UnloadAtomicObject(id);
    }
    SND_fn_bDesInitDataLoadSnd();
    SND_ObjectManagerBase::ReleaseInstance();
    SND_fn_vDesInitSndToc();
    SND_fn_vDesInitEngineConf();
    SND_fn_vDesInitSndData();
    sound_engine_host::StopMixing();
    // The sink is still in place while the engine shuts down, so its last messages are flushed
    // before it is removed.
    std::fflush(stdout);
    ERR_SetDebugSink(nullptr);
}

std::string DescribeObject(uint32_t id) {
    const ObjectInfo* info = Entry(id);
    if (!info || !info->m_pvObject) return Hex(id) + " not loaded";
    // Fixed record sizes by kind, added to the variable data the engine reports: 1 is an event, 2
    // a resource, 4 the project. Sound data, 3, has no fixed record here.
    static const uint32_t kRecord[] = {0, SND_C_EVENT_RECORD_SIZE, SND_C_RESOURCE_DISK_SIZE, 0, SND_C_PROJECT_FIXED_SIZE};
    // The top four bits: 0x20000300 gives 2. Kinds above 4 lie outside the table and add nothing.
    const uint32_t kind = (id & SND_E_ADOT_MASK) >> 28;
    const uint32_t bytes = SND_fn_ulGetAtomicObjectDataSize(info->m_pvObject, info->m_ulType) + (kind <= 4 ? kRecord[kind] : 0);
    std::string line = Hex(id) + " " + KindName(id) + " " + std::to_string(bytes);
    if (kind == 1) {
        auto* event = static_cast<_SND_tdstBlockEvent*>(info->m_pvObject);
        line += " type " + std::to_string(event->GetType()) + " refs";
        const std::vector<uint32_t> refs = EventRefs(event);
        if (refs.empty()) line += " none";
        for (uint32_t ref : refs) line += " " + Hex(IdOfRef(ref));
    }
    return line;
}

std::string DescribeReadiness(uint32_t eventId) {
    // The engine's own check decides between ready and missing, and the walk merely names causes.
    // A line can therefore say "missing" with no identifier after it, as for a switch event that
    // is loaded itself.
    const bool ready = SND_IsLoadedAtomicObject(eventId, 1, 1);
    const ObjectInfo* info = Entry(eventId);
    if (ready) return Hex(eventId) + " ready";
    MissingWalk walk;
    if (!info || !info->m_pvObject)
        walk.missing.push_back(eventId);
    else
        walk.Object(eventId, info->m_pvObject);
    std::string line = Hex(eventId) + " missing";
    for (uint32_t id : walk.missing) line += " " + Hex(id);
    return line;
}

}  // namespace sound_objects
