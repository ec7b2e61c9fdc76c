// The fade tests: the request fixture in fixed-step time, which the test moves on.
#pragma once

#include "sdk/os/os_time.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/sndvolumeline.h"
#include "tests/sound/sndrequest_support.h"

namespace sndfade {

using sndrequest::Db;
using sndrequest::FakeVoice;

class SndFadeTest : public sndrequest::SndRequestTest {
protected:
    void SetUp() override {
        m_bWasFixed = OSHostIsFixedStep();
        OSHostSetFixedStep(true);
        SndRequestTest::SetUp();
    }
    void TearDown() override {
        SndRequestTest::TearDown();
        OSHostSetFixedStep(m_bWasFixed);
    }
    static void Seconds(double s) { OSHostAdvanceTime(static_cast<OSTime>(s * OS_TIMER_CLOCK + 0.5)); }
    static SndReal Real(double s) { return static_cast<SndReal>(s * 65536.0); }
    // The curve's level at a fraction of the way between two levels.
    static SndReal Between(double fraction, int32_t curve, double fromDb, double toDb) {
        return fn_rGetVolFadeAttenuationFromTo(Real(fraction), static_cast<_SND_tdeFadeType>(curve), Db(fromDb), Db(toDb));
    }
    static int32_t Requests() { return SND_Sound3d_PrivateMethods::GetGlobalAssocList().lCount; }
    bool m_bWasFixed = false;
};

}  // namespace sndfade
