// The container tests: the request runtime's fixture (sndrequest_support.h) with an object type
// whose switch values and multilayer parameters and flags the test sets, and writers of the
// events and container resources they play.
#pragma once
#include <algorithm>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/runtime/sndcontainer.h"
#include "sound/engine/runtime/sndsoundparam.h"
#include "sound/engine/runtime/sndsynchro.h"
#include "tests/sound/sndrequest_support.h"

namespace sndcontainer {

using namespace sndrequest;

class SndContainerTest : public SndRequestTest {
protected:
    void SetUp() override {
        SndRequestTest::SetUp();
        std::fill(std::begin(s_switch), std::end(s_switch), 0);
        std::fill(std::begin(s_ml), std::end(s_ml), 0.0f);
        s_flags = 0;
        _SND_tdstAllRetSoundObject table{};
        table.pfnRetSwitch = [](void*, int32_t p) { return p >= 0 && p < 32 ? s_switch[p] : 0; };
        table.pfnRetMultiLayerParameter = [](void*, int32_t p) { return p >= 0 && p < 32 ? s_ml[p] : 0.0f; };
        table.pfnRetMultiLayerActivationFlag = [](void*, int32_t f) { return static_cast<int32_t>((s_flags >> f) & 1u); };
        m_type = SND_fn_hAddSoundObjectType(&table, nullptr);
        SND_fn_vSeedRandomSnd(1);
    }

    static so::Event NoFade(so::Event e) {
        e.words[5] = 0;
        return e;
    }
    // A resource from the writer, loaded.
    static void Res(uint32_t n, const so::Resource& r) { Load(0x20000000 | n, so::Bao(so::kResourceKind, so::ResourceBody(r))); }
    // A play event n of resource n, dynamic, reading the switch values and multilayer parameters
    // and flags in the masks.
    SNDObjectHandle Play(uint32_t n, uint32_t switchMask = 0, uint32_t mlMask = 0, uint32_t flagMask = 0) {
        so::Event e = NoFade(so::PlayEvent(n, 0x20000000 | n));
        e.words[13] = 1;
        e.words[14] = switchMask ? 1 : 0;
        e.words[23] = e.words[24] = switchMask;
        e.words[21] = mlMask;
        e.words[22] = flagMask;
        return Event(n, e);
    }
    // A switch event on parameter p: {event, value} elements, a default event (0: none).
    SNDObjectHandle SwitchEv(uint32_t n, int32_t p, uint32_t defaultEvent, const std::vector<so::SwitchElement>& elements,
                             bool dynamic = false) {
        so::Event e = so::SwitchEvent(n, defaultEvent ? 0x10000000 | defaultEvent : so::kNone, elements);
        e.words[2] = dynamic ? 1 : 0;
        e.words[3] = static_cast<uint32_t>(p);
        return Event(n, e);
    }
    SNDObjectHandle Multi(uint32_t n, const std::vector<uint32_t>& members) {
        std::vector<uint32_t> ids;
        for (uint32_t m : members) ids.push_back(0x10000000 | m);
        return Event(n, so::MultiEvent(n, ids));
    }
    // Stop-and-go: the event stopped (0: none), the go event, the fade (seconds; <0 default).
    SNDObjectHandle StopAndGo(uint32_t n, uint32_t stop, uint32_t go, double fade, bool atOnce = false, bool all = false) {
        so::Event e = so::StopAndGoEvent(n, stop ? 0x10000000 | stop : so::kNone, 0x10000000 | go);
        e.words[4] = fade < 0 ? 0xFFFF0000u : static_cast<uint32_t>(Db(fade));
        e.words[5] = 0;
        e.words[6] = atOnce ? 1 : 0;
        e.words[7] = all ? 1 : 0;
        return Event(n, e);
    }

    // The resource ids of the voices started, in order.
    static std::vector<uint32_t> Started(size_t from = 0) {
        std::vector<uint32_t> ids;
        for (size_t i = from; i < s_voices.size(); ++i) ids.push_back(s_voices[i].resourceId & 0xFFFF);
        return ids;
    }
    // Ends every voice that plays and runs the update.
    static void EndPlaying() {
        for (FakeVoice& v : s_voices) v.playing = false;
        SND_fn_vSynchroSound();
    }
    static int Playing() {
        return static_cast<int>(std::count_if(s_voices.begin(), s_voices.end(), [](const FakeVoice& v) { return v.playing && v.stops == 0; }));
    }

    static inline int32_t s_switch[32];
    static inline float s_ml[32];
    static inline uint32_t s_flags;
};

}  // namespace sndcontainer
