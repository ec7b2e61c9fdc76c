// The request runtime's tests: the engine started as the game starts it over a mixing side of the
// test's own (voices that the test ends, their calls recorded), a project activated, and events
// and resources from the project's writer loaded from memory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndinit.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndsxdlink.h"
#include "sound/engine/runtime/sndtype.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/sound/sndproject_support.h"
#include "tools/lib/sound_objects.h"

namespace sndrequest {

// Fixed point with 65536 units to one: -6 becomes -393216 and 0.5 becomes 32768.
inline SndReal Db(double db) { return static_cast<SndReal>(db * 65536.0); }

// Where a new voice of the test's mixing side starts (0: not heard yet).
inline float s_startPosition = 0.5f;

// A voice of the test's mixing side.
struct FakeVoice {
    uint32_t resourceId = 0;
    // Cleared by the stop call, or by a test to play the part of a sound reaching its end. The
    // engine learns of it when it asks whether the voice is playing.
    bool playing = true;
    int stops = 0, pauses = 0, resumes = 0, setParams = 0;
    // Copied when the voice is made; changing s_startPosition later does not move existing voices.
    float position = s_startPosition;
    // The parameters of the play call, then of the latest parameter update.
    _SoundParam last{};
};

// The engine calls the mixing side through plain function pointers, so the lambdas below cannot
// capture the fixture; what they record sits in static members, which SetUp must reset for each
// test.
class SndRequestTest : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        s_voices.clear();
        // Voice and VoiceOf return references into this vector. The reserve keeps them valid while
        // more voices are added, up to 1024.
        s_voices.reserve(1024);
        s_refuse = false;
        s_startPosition = 0.5f;
        // The link must be in place before the engine starts.
        InstallMixing();
        ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
        // Static because the hooks are handed over by address and have to outlive this function.
        static const SND_tdstMixingDataHooks s_stMixing = {[] { return int32_t{1}; }, [] {}, nullptr, nullptr};
        SND_fn_vSetMixingDataHooks(&s_stMixing);
        SND_fn_vSetSoundMemoryAllocatorHook([](_tdstSoundMemoryAllocator*) { return int32_t{1}; });
        SNDObjectHandle project = Load(so::kProjectId, so::Bao(so::kProjectKind, so::ProjectBody(so::Project())));
        ASSERT_EQ(SND_fn_bInitDataLoadSnd(project), 1) << Take();
        // A type without callbacks; tests that need positions register their own and replace
        // m_type.
        m_type = SND_fn_hAddSoundObjectType(nullptr, nullptr);
    }
    // Handles go first, then the objects, the engine and the object manager. The mixing link is
    // removed after them, since unloading an object can still stop voices through it.
    void TearDown() override {
        m_events.clear();
        UnloadAll();
        SND_fn_vDesInitSound();
        SND_ObjectManagerBase::ReleaseInstance();
        SND_ObjectManagerBase::SetObjectFactory(nullptr);
        SND_fn_vSetRuntimeDataHooks(nullptr);
        SND_fn_vSetMixingDataHooks(nullptr);
        SND_fn_vSetSoundMemoryAllocatorHook(nullptr);
        SND_fn_vSetSxdLink(nullptr);
        SndFoundationTest::TearDown();
    }

    // Also called by a test that restarts the engine. It does not clear s_voices, so handles go on
    // counting.
    static void InstallMixing() {
        SND_tdstSxdRow row{};
        row.pfnPlay = [](_tduRefRes hRes, _SoundParam* p, int32_t, int32_t, const ZORVFXCHAININFO&) -> intptr_t {
            // Plays the part of a mixing side that cannot start a voice.
            if (s_refuse) return -1;
            FakeVoice v;
            v.resourceId = hRes.GetNativePtr()->ulId;
            v.last = *p;
            s_voices.push_back(v);
            return static_cast<intptr_t>(s_voices.size());  // 1 + the index
        };
        row.pfnPause = [](void* h) { ++Voice(h).pauses; };
        row.pfnResume = [](void* h) { ++Voice(h).resumes; };
        row.pfnStop = [](void* h) {
            ++Voice(h).stops;
            Voice(h).playing = false;
        };
        // Only the flag decides: neither time, position nor the length given below ever ends a
        // fake voice.
        row.pfnTestIsPlaying = [](void* h, const CWaveMarkerParams&) { return Voice(h).playing; };
        // Counts the call even on an ended voice, but then answers false.
        row.pfnSetParam = [](void* h, _SoundParam* p, const void*, const ZORVFXCHAININFO&) {
            ++Voice(h).setParams;
            Voice(h).last = *p;
            return Voice(h).playing;
        };
        row.pfnGetPos = [](void* h) { return Voice(h).position; };
        row.pfnGetLength = [](_tduRefRes) { return 1.0f; };
        SND_tdstSxdLink link{};
        // Samples, multitracks and silences all make the same fake voices, so a silence can stand
        // for them in the tests.
        link.stSample = link.stMultiTrack = link.stSilence = row;
        link.pfnInit = [](_SND_tdstInitStruct*) { return 1; };
        // Records the first part, not the resource passed ahead of it. The voice goes into the
        // same vector, so its handle works with Voice and the shared stop function. s_refuse has
        // no effect here.
        link.stTransition.pfnPlay = [](_tduRefRes, _tduRefRes hFirst, _tduRefRes, _SoundParam* p, int32_t, int32_t, void*,
                                       const ZORVFXCHAININFO&) -> intptr_t {
            FakeVoice v;
            v.resourceId = hFirst.GetNativePtr()->ulId;
            v.last = *p;
            s_voices.push_back(v);
            return static_cast<intptr_t>(s_voices.size());
        };
        // The new part shows at once, without waiting for a boundary; the voice's position, flag
        // and counters stay as they were.
        link.stTransition.pfnSetNext = [](void* h, _tduRefRes hNext) {
            Voice(h).resourceId = hNext.GetNativePtr()->ulId;
            return true;
        };
        link.stTransition.pfnStop = row.pfnStop;
        link.pfnGetMultiTrackChannel = [](const _tdstBlockResourceMem* r) { return r->aulKindWords[9]; };
        static const ZORVFXCHAININFO* const s_pNoChain = nullptr;
        link.pstNoFXChain = reinterpret_cast<const ZORVFXCHAININFO*>(&s_pNoChain);  // handed on, never read
        SND_fn_vSetSxdLink(&link);
    }
    // Handles count from 1, so the first voice is s_voices[0] and 0 is never a voice. The handle
    // must come from one of the play functions above: 0 or -1 would index outside the vector.
    static FakeVoice& Voice(void* h) { return s_voices[reinterpret_cast<intptr_t>(h) - 1]; }
    // The fake voice behind a request.
    static FakeVoice& VoiceOf(int32_t request) {
        // Goes from the request to its association, to the voice slot and to the mixing handle
        // kept there. The request must still be in the list, so a test has to call this before the
        // request ends.
        return Voice(reinterpret_cast<void*>(SND_fn_pGetVoiceSlotSnd(GetAsso(request)->hPlay)->hPlayer));
    }

    static SNDObjectHandle Load(uint32_t id, const so::Bytes& image) {
        return SND_LoadAtomicObject(id, image.data(), static_cast<uint32_t>(image.size()));
    }
    // A silence of the resource id (a dynamic volume in dB), and a play event of it whose handle
    // the fixture keeps.
    SNDObjectHandle Silence(uint32_t n, double db = 0, uint32_t eventType = 1) {
        // One number names both objects: Silence(1) loads resource 0x20000001 and event
        // 0x10000001. Tests therefore give each sound its own number.
        so::Resource r = so::SilenceResource(0x20000000 | n, 1.0f);
        r.words[5] = static_cast<uint32_t>(Db(db));
        Load(0x20000000 | n, so::Bao(so::kResourceKind, so::ResourceBody(r)));
        so::Event e = so::MakeEvent(eventType, n);
        // Ties the event to the resource just loaded.
        e.words[2] = 0x20000000 | n;
        e.words[5] = 0;  // no fade-in
        e.words[13] = 1;  // dynamic
        return Event(n, e);
    }
    SNDObjectHandle Event(uint32_t n, const so::Event& e) {
        Load(0x10000000 | n, so::Bao(so::kEventKind, so::EventBody(e)));
        // Keeps a handle for the length of the test; TearDown drops these before it unloads the
        // objects.
        m_events.push_back(SND_GetAtomicObject(0x10000000 | n));
        return m_events.back();
    }
    static _tdstBlockResourceMem* Resource(uint32_t n) {
        return SND_fn_pGetBinRes_Atomic(0x20000000 | n).GetNativePtr();
    }
    // Answers the new identifier, or -1 when the engine refuses the request.
    int32_t Send(void* object, const SNDObjectHandle& event) { return SND_fn_lSendSoundRequest(object, m_type, event, 0, 0.0f, 0, 4095); }

    static void UnloadAll() { SndUnloadAllObjects(); }
    // Builds the exact text of one logged error. With an empty detail the line still ends in " --
    // " and the line break.
    static std::string Report(uint32_t code, const std::string& detail) {
        return std::string("ERROR: ") + SND_fn_szGetErrorCategorySnd(code) + " -- " + detail + "\n";
    }
    // Objects are just numbers in pointer form, never to be dereferenced.
    static void* Object(uintptr_t n) { return reinterpret_cast<void*>(n); }

    void* m_type = nullptr;
    std::vector<SNDObjectHandle> m_events;
    static inline std::vector<FakeVoice> s_voices;
    // While set, sample, multitrack and silence plays answer -1.
    static inline bool s_refuse = false;
};

}  // namespace sndrequest
