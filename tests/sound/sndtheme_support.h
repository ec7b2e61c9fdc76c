// The theme tests: the container fixture (sndcontainer_support.h) whose fake mixing side also
// answers each part's length and records the parts announced to the transition voices and the
// track fades asked for; the tests run the imminent and effective points themselves.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "sound/engine/runtime/sndtheme.h"
#include "tests/sound/sndcontainer_support.h"

namespace sndtheme {

using namespace sndcontainer;

class SndThemeTest : public SndContainerTest {
protected:
    void SetUp() override {
        s_lengths.clear();
        s_fades.clear();
        SndContainerTest::SetUp();
        SND_tdstSxdLink link = SND_Sxd();
        link.stSilence.pfnGetLength = [](_tduRefRes h) {
            const auto it = s_lengths.find(h.GetNativePtr()->ulId & 0xFFFF);
            return it == s_lengths.end() ? 1.0f : it->second;
        };
        link.stTransition.pfnSetParam = [](void* h, _SoundParam* p, const ZORVFXCHAININFO&) {
            ++Voice(h).setParams;
            Voice(h).last = *p;
            return Voice(h).playing;
        };
        link.stTransition.pfnSetNext = [](void* h, _tduRefRes hNext) {
            Voice(h).resourceId = hNext.GetNativePtr()->ulId;
            s_announced.push_back(hNext.GetNativePtr()->ulId & 0xFFFF);
            return Voice(h).playing;
        };
        link.stTransition.pfnGetPos = [](void* h) { return Voice(h).position; };
        link.stTransition.pfnPause = [](void* h) { ++Voice(h).pauses; };
        link.stTransition.pfnResume = [](void* h) { ++Voice(h).resumes; };
        link.stTransition.pfnGetWaveMarkerOccurenceList = [](void*, const CWaveMarkerParams&) { return true; };
        link.pfnStartIndexFade = [](SndReal rVolume, SndReal rDuration, int32_t, int32_t lTrack, int32_t lChannel) {
            s_fades.push_back({rVolume, rDuration, lTrack, lChannel});
        };
        link.pfnGetMultiTrackNbTracks = [](const _tdstBlockResourceMem*) { return uint32_t{3}; };
        // Multitracks of three tracks on multitrack channel 7.
        link.pfnLoadResBinaryMultiTrack = [](const uint8_t*, _tdstBlockResourceMem* m, char*, char*) {
            m->aulKindWords[9] = 7;
            return true;
        };
        SND_fn_vSetSxdLink(&link);
        s_announced.clear();
    }

    // A silence part of n, of the length in seconds (-1.0: none).
    static void Part(uint32_t n, float length = 1.0f) {
        Res(n, so::SilenceResource(0x20000000 | n, 1.0f));
        s_lengths[n] = length;
    }
    // A multitrack part of n (three tracks, one second).
    static void MultiTrackPart(uint32_t n) {
        so::MultiTrack m;
        m.tracks.resize(3);
        Res(n, so::MultiTrackResource(0x20000000 | n, so::kNone, m));
    }
    // The parts' ids (low 16 bits) of a playlist.
    static std::vector<uint32_t> Ids(const CTheme& theme) {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < theme.GetNbPart(); ++i) ids.push_back(theme.GetPartAt(i)->GetRefRes().GetNativePtr()->ulId & 0xFFFF);
        return ids;
    }
    static _tduRefRes Ref(uint32_t n) { return SND_fn_pGetBinRes_Atomic(0x20000000 | n); }

    struct Fade {
        SndReal rVolume, rDuration;
        int32_t lTrack, lChannel;
    };
    static inline std::map<uint32_t, float> s_lengths;
    static inline std::vector<uint32_t> s_announced;
    static inline std::vector<Fade> s_fades;
};

}  // namespace sndtheme
