// The event runtime's tests: the engine started and stopped as the game does, over a mixing side
// of the test's own (its start answers what the test asks, its calls are counted), events built
// word by word and requests made on the global list.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndinit.h"
#include "sound/engine/runtime/sndsoundparam.h"
#include "sound/engine/runtime/sndsxdlink.h"
#include "sound/engine/runtime/sndtype.h"
#include "tests/sound/sndfoundation_support.h"

namespace sndengine {

inline SndReal Real(double v) { return static_cast<SndReal>(std::lround(v * 65536.0)); }
inline double Value(SndReal r) { return r / 65536.0; }
inline void* Handle(uintptr_t n) { return reinterpret_cast<void*>(n); }
inline uint32_t FloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// A loaded event of a type: ready, dynamic, positional, with Doppler, no static roll-off.
struct Event {
    _SND_tdstBlockEvent e{};
    explicit Event(uint32_t type, uint32_t editorId = 0x1234) {
        e.aulWords[SND_C_EVTW_EDITOR_ID] = editorId;
        e.aulWords[SND_C_EVTW_TYPE] = type;
        e.aulWords[SND_C_EVTW_INITIALISED] = 1;
        e.aulWords[SND_C_EVTW_DYNAMIC] = 1;
        e.aulWords[SND_C_EVTW_POSITIONAL] = 1;
        e.aulWords[SND_C_EVTW_DOPPLER] = 1;
        if (type == SND_E_EVT_PLAY) e.aulWords[SND_C_EVTW_PLAY_PITCH] = SND_C_REAL_ONE;
        RollOff(-2, -2, -2, -2);
    }
    Event& Set(uint32_t word, uint32_t value) {
        e.aulWords[word] = value;
        return *this;
    }
    Event& RollOff(float a, float b, float c, float d) {
        const uint32_t w = e.aulWords[SND_C_EVTW_TYPE] == SND_E_EVT_PLAY ? uint32_t{SND_C_EVTW_PLAY_ROLLOFF}
                                                                         : uint32_t{SND_C_EVTW_EXTRA_ROLLOFF};
        const float f[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) e.aulWords[w + i] = FloatWord(f[i]);
        return *this;
    }
};

struct MixingCalls {
    int32_t initAnswer = 1;
    int inits = 0, desinits = 0, releases = 0, rollOffs = 0;
};

class SndEngineTest : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        s_calls = MixingCalls();
        InstallMixing();
    }
    void TearDown() override {
        SND_fn_vDesInitSound();
        SND_fn_vSetSxdLink(nullptr);
        SndFoundationTest::TearDown();
    }
    static void InstallMixing() {
        SND_tdstSxdLink link{};
        link.pfnInit = [](_SND_tdstInitStruct*) {
            ++s_calls.inits;
            return s_calls.initAnswer;
        };
        link.pfnDesInit = [] { ++s_calls.desinits; };
        link.pfnSetDefaultRollOff = [](_RollOffParam*) { ++s_calls.rollOffs; };
        link.pfnReleaseManager = [] { ++s_calls.releases; };
        SND_fn_vSetSxdLink(&link);
    }
    // A play request on the global list.
    ASSOCIATION_DESCRIPTION_* Request(Event& ev, void* object, void* type, int32_t kind = SND_E_ASSO_PLAY) {
        ASSOCIATION_DESCRIPTION_* a = AllocAsso(-1, object, type, SNDObjectHandle());
        a->pEvent = &ev.e;
        a->eKind = kind;
        AddAsso(&SND_Sound3d_PrivateMethods::GetGlobalAssocList(), a);
        return a;
    }
    static inline MixingCalls s_calls;
};

}  // namespace sndengine
