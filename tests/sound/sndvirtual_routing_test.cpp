// Outputs of the tool-voice manager's voices: how many, which feed hardware stream tools, and
// each output's parameters, on records written by the project's writers.
#include <cstring>

#include "tests/sound/sndvoices_support.h"

namespace sndvirtual_routing_test {

namespace {

using namespace sndvoices;

// Checks how a public parameter block becomes the private block of one output, and which outputs
// may use hardware streams. Resources are built by the writers and loaded, and where a test needs
// placing data it patches the loaded record before asking the manager. A track's mode decides its
// position: 0 a loudspeaker, 1 a user bus, 2 its own 3D position, 3 none. Only multitracks with a
// placed track get one output per track; the other resources have one, and a theme takes the
// number of its first part. Tests that change the renderer link save it first and put it back.
so::MultiTrackTrack Track(uint32_t channels, uint32_t mode) {
    so::MultiTrackTrack t;
    t.channels = channels;
    t.mode3D = mode;
    t.frames = 320;
    return t;
}

// Writes the highest byte first, as the loaded records store their words: 0x01020304 becomes 01 02
// 03 04.
void WriteBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The loudspeaker or bus number and the own roll-off of a track of a loaded multitrack.
void SetTrackPlacing(_tdstBlockResourceMem* res, uint32_t track, uint32_t speaker, bool own = false,
                     const float (&rollOff)[4] = {0, 0, 0, 0}) {
    // The kind word holds the offset of the track table within the extra data, and the tracks
    // follow each other at a fixed size. The changes last as long as the resource stays loaded, so
    // later conversions see them.
    uint8_t* p = res->pucExtra() + res->aulKindWords[SND_C_MTW_TRACKS] + track * SND_C_MT_TRACK_SIZE;
    WriteBE32(p + 24, speaker);
    WriteBE32(p + 28, own ? 1 : 0);
    for (int i = 0; i < 4; ++i) {
        uint32_t u;
        // Copies the float's bits unchanged, so that they can be written in the record's byte
        // order like any other word.
        std::memcpy(&u, &rollOff[i], 4);
        WriteBE32(p + 32 + 4 * i, u);
    }
}

// Positions are computed, so a small difference is allowed.
bool Same(const _SND_tdstVectorFloat& a, const _SND_tdstVectorFloat& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// Compared exactly, since roll-offs are copied and values such as -1 carry a meaning.
bool Same(const _RollOffParam& a, const _RollOffParam& b) {
    return a.fDistSatur == b.fDistSatur && a.fDistBackGround == b.fDistBackGround &&
           a.fDistTransitLinear == b.fDistTransitLinear && a.fDistInaudible == b.fDistInaudible;
}

class SndVirtualRouting : public SndVoicesTest {
protected:
    // Position 5, 5, 5 and roll-off 7, 8, 9, 10 occur in no track or loudspeaker, so finding them
    // in a result means that the voice's own values were kept.
    static _SoundParam Placed() {
        _SoundParam p = Param(0, 64, true);
        p.stPosition = {5, 5, 5};
        p.stRollOff = {7, 8, 9, 10};
        return p;
    }
};

TEST_F(SndVirtualRouting, TracksArePlacedByTheirModes) {
    const SNDObjectHandle h = MultiTrack(1, {{Track(1, 0), Track(1, 2), Track(1, 3)}});
    _tdstBlockResourceMem* res = Res(h);
    SetTrackPlacing(res, 0, SND_E_SPEAKER_1);
    ASSERT_EQ(SndManager::GetNbPathOutput(res), 3u);
    _SoundParam p = Placed();
    // The entries are matched by track number. Track 0 gets one too, at 9, 9, 9, to show that a
    // track on a loudspeaker ignores it.
    p.stMultitrack3DPos.ulCount = 2;
    p.stMultitrack3DPos.a_stTracks[0] = {{9, 9, 9}, 0};
    p.stMultitrack3DPos.a_stTracks[1] = {{1, 2, 3}, 1};
    p.stTrackOccObst.ulCount = 1;
    p.stTrackOccObst.a_stTracks[0].stOccObst.ulNbEntries = 2;
    p.stTrackOccObst.a_stTracks[0].stOccObst.fObstruction = 0.25f;
    // The occlusion entry belongs to track 1 although it is the first in its list, so it must be
    // found by number and not by index.
    p.stTrackOccObst.a_stTracks[0].ulTrackId = 1;

    _SoundParam out[3];
    for (uint32_t i = 0; i < 3; ++i) Mgr().ConvertPublicToPrivateSoundParam(&p, res, i, &out[i]);

    // No microphone: the loudspeaker sits around the origin with the default axes.
    const float c = 0.70710678f;
    // The loudspeaker is 10 units from the origin at 45 degrees, which puts it at about -7.07, 0,
    // 7.07.
    EXPECT_TRUE(Same(out[0].stPosition, {-10 * c, 0, 10 * c}));
    EXPECT_TRUE(Same(out[0].stPosition, SND_GetSpeakerPositionFromAngle(SND_E_ANGLE_45, SND_E_SPEAKER_1)));
    EXPECT_TRUE(Same(out[0].stRollOff, SND_GetSpeakerRolloff()));
    EXPECT_EQ(out[0].ulFlags, SND_C_PARAM_FLAG_NO_DOPPLER | SND_C_PARAM_FLAG_OWN_ROLLOFF);

    EXPECT_TRUE(Same(out[1].stPosition, {1, 2, 3}));
    EXPECT_EQ(out[1].stOccObst.ulNbEntries, 2u);
    EXPECT_EQ(out[1].stOccObst.fObstruction, 0.25f);
    // A positioned track is heard from its place, so the no-position flag must be clear while
    // Doppler stays off.
    EXPECT_EQ(out[1].ulFlags & (SND_C_PARAM_FLAG_NO_POSITION | SND_C_PARAM_FLAG_NO_DOPPLER), SND_C_PARAM_FLAG_NO_DOPPLER);

    EXPECT_TRUE(Same(out[2].stPosition, {5, 5, 5}));
    // An unplaced track still carries the voice's position, but the flag tells the mixing side not
    // to use it.
    EXPECT_EQ(out[2].ulFlags, SND_C_PARAM_FLAG_NO_POSITION | SND_C_PARAM_FLAG_NO_DOPPLER);
    EXPECT_TRUE(Same(out[2].stRollOff, {7, 8, 9, 10})) << "an unplaced track gets no roll-off";
    EXPECT_EQ(out[2].stOccObst.ulNbEntries, 0u);

    // Without its entry a positioned track keeps the voice's position.
    p.stMultitrack3DPos.ulCount = 1;
    // With the count lowered to 1 the list ends before track 1's entry, although its data is still
    // in the array.
    Mgr().ConvertPublicToPrivateSoundParam(&p, res, 1, &out[1]);
    EXPECT_TRUE(Same(out[1].stPosition, {5, 5, 5}));
}

TEST_F(SndVirtualRouting, RollOffsComeFromTheTrackOrTheListWithDefaultsFilledIn) {
    const SNDObjectHandle h = MultiTrack(1, {{Track(1, 2), Track(1, 2), Track(1, 2)}});
    _tdstBlockResourceMem* res = Res(h);
    _RollOffParam def;
    SND_fn_vGetDefaultRollOff(&def);
    struct Case {
        bool own;
        float rollOff[4];
        bool listed;  // an entry of the track roll-off list instead
        uint32_t flagsBefore;
        _RollOffParam expected;
        uint32_t bit2;
    };
    // In a roll-off -2 asks for the default and -1 is kept as it is: -2, 5, -2, -1 becomes
    // default, 5, default, -1. Four times -1 does not set the own-roll-off flag, but leaves it if
    // it was set before. The last case has neither source and keeps the voice's 7, 8, 9, 10.
    const Case cases[] = {
        {true, {-2, 5, -2, -1}, false, 0, {def.fDistSatur, 5, def.fDistTransitLinear, -1}, SND_C_PARAM_FLAG_OWN_ROLLOFF},
        {false, {-2, 5, -2, -1}, true, 0, {def.fDistSatur, 5, def.fDistTransitLinear, -1}, SND_C_PARAM_FLAG_OWN_ROLLOFF},
        {true, {-1, -1, -1, -1}, false, 0, {-1, -1, -1, -1}, 0},
        {true, {-1, -1, -1, -1}, false, SND_C_PARAM_FLAG_OWN_ROLLOFF, {-1, -1, -1, -1}, SND_C_PARAM_FLAG_OWN_ROLLOFF},
        {false, {0, 0, 0, 0}, false, 0, {7, 8, 9, 10}, SND_C_PARAM_FLAG_OWN_ROLLOFF},
    };
    for (const Case& c : cases) {
        // The values are written to the record even when own is false, and must then have no
        // effect unless the list supplies them.
        SetTrackPlacing(res, 1, 0, c.own, c.rollOff);
        _SoundParam p = Placed();
        p.ulFlags |= c.flagsBefore;
        // Entry 0 is for track 0, and its values of 1 must not reach track 1.
        p.stTrackRollOff.ulCount = 2;
        p.stTrackRollOff.a_stTracks[0] = {0, {1, 1, 1, 1}};
        p.stTrackRollOff.a_stTracks[1] = {1, {c.rollOff[0], c.rollOff[1], c.rollOff[2], c.rollOff[3]}};
        // Number 5 matches no track here, which leaves the record as the only possible source.
        if (!c.listed) p.stTrackRollOff.a_stTracks[1].ulTrackId = 5;
        if (!c.own && !c.listed) p.stTrackRollOff.ulCount = 0;
        Mgr().UpdateSoundParam(res, 1, &p);
        EXPECT_TRUE(Same(p.stRollOff, c.expected)) << c.rollOff[0] << " " << c.own << c.listed;
        EXPECT_EQ(p.ulFlags & SND_C_PARAM_FLAG_OWN_ROLLOFF, c.bit2) << c.rollOff[0] << " " << c.own << c.listed;
    }
}

TEST_F(SndVirtualRouting, AUserBusTrackAsksItsCallbackOrSaysItHasNone) {
    const SNDObjectHandle h = MultiTrack(1, {{Track(1, 1)}});
    _tdstBlockResourceMem* res = Res(h);
    // For a track of mode 1 this word is the number of the bus, here 3, and not a loudspeaker.
    SetTrackPlacing(res, 0, 3);
    Take();
    // Take() empties the collected output, so finding the message in the second round shows that
    // it was written again.
    for (int i = 0; i < 2; ++i) {
        _SoundParam p = Placed();
        Mgr().UpdateSoundParam(res, 0, &p);
        EXPECT_TRUE(Same(p.stPosition, {5, 5, 5}));
        EXPECT_NE(Take().find("User Bus call back is not registered please use SND_fn_vSetRetUserBusCallBack() function"),
                  std::string::npos)
            << "on every update";
    }
    Mgr().SetRetUserBusCallback([](int32_t bus, float* pos) {
        pos[0] = static_cast<float>(bus);
        pos[1] = 0;
        pos[2] = -1;
    });
    // The callback returns the bus number as x, so x = 3 proves that the record's number reached
    // it.
    _SoundParam p = Placed();
    Mgr().UpdateSoundParam(res, 0, &p);
    // Unregistered before the checks, so the callback does not stay behind in the manager.
    Mgr().SetRetUserBusCallback(nullptr);
    EXPECT_TRUE(Same(p.stPosition, {3, 0, -1}));
    EXPECT_EQ(Take(), "");
}

TEST_F(SndVirtualRouting, AnythingButA3DMultitrackKeepsItsParameters) {
    const SNDObjectHandle sample = ToolSample(1, 3200);
    const SNDObjectHandle hardware = HardwareSample(1);
    // Both tracks are unplaced, so the multitrack is mixed to a single output in spite of its two
    // tracks.
    const SNDObjectHandle flat = MultiTrack(1, {{Track(1, 3), Track(2, 3)}});
    for (const SNDObjectHandle* h : {&sample, &hardware, &flat}) {
        _SoundParam p = Placed(), q = p;
        Mgr().UpdateSoundParam(Res(*h), 0, &q);
        // Compares the whole block, so a change to any field is noticed, not just one to position,
        // roll-off or flags.
        EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
        EXPECT_EQ(SndManager::GetNbPathOutput(Res(*h)), 1u);
    }
}

TEST_F(SndVirtualRouting, ASamplePinnedToALoudspeakerSitsThereWithItsRollOff) {
    const SNDObjectHandle tools = ToolSample(1, 3200, 1, 32000, false, SND_E_SPEAKER_2);
    const SNDObjectHandle hardware = HardwareSample(1, false, SND_E_SPEAKER_4);
    // The theme's one part is the tool sample loaded above, and it takes over that part's
    // loudspeaker.
    const SNDObjectHandle theme = LoadResource(0x20000801, so::ContainerResource(0x20000801, SND_E_RES_THEME, {0x20000401}));
    const SNDObjectHandle nowhere = ToolSample(2, 3200);
    const struct {
        const SNDObjectHandle* res;
        _tdeSpeaker speaker;
        const char* name;
    } cases[] = {{&tools, SND_E_SPEAKER_2, "a sample mixed by the tools"},
                 {&hardware, SND_E_SPEAKER_4, "a sample on the mixer's voices"},
                 {&theme, SND_E_SPEAKER_2, "a theme whose first part is pinned"}};
    // No microphone: the loudspeakers sit around the origin with the default axes.
    const _SND_tdeAngle angles[] = {SND_E_ANGLE_0, SND_E_ANGLE_45, SND_E_ANGLE_45, SND_E_ANGLE_135, SND_E_ANGLE_135};
    for (const auto& c : cases) {
        for (uint32_t output : {0u, 1u}) {  // the output index plays no part
            _SoundParam p = Placed(), q;
            // Starts from a block marked as having no position: the loudspeaker must clear that
            // flag and add the one for its own roll-off.
            p.ulFlags = SND_C_PARAM_FLAG_NO_POSITION | SND_C_PARAM_FLAG_NO_DOPPLER;
            Mgr().ConvertPublicToPrivateSoundParam(&p, Res(*c.res), output, &q);
            // The angles are looked up by the loudspeaker's enumerator, so the order of that array
            // is tied to the enum.
            EXPECT_TRUE(Same(q.stPosition, SND_GetSpeakerPositionFromAngle(angles[c.speaker], c.speaker))) << c.name;
            EXPECT_TRUE(Same(q.stRollOff, SND_GetSpeakerRolloff())) << c.name;
            EXPECT_EQ(q.ulFlags, SND_C_PARAM_FLAG_NO_DOPPLER | SND_C_PARAM_FLAG_OWN_ROLLOFF) << c.name;
        }
    }
    _SoundParam p = Placed(), q = p;
    // This sample was made without a loudspeaker, so its parameters must come back unchanged.
    Mgr().UpdateSoundParam(Res(nowhere), 0, &q);
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0) << "loudspeaker 7: nowhere";
}

TEST_F(SndVirtualRouting, EachOutputHasItsOwnEffectChainButAHardwareStreamWithEffectsInHardware) {
    // One hardware stream output (a mono positioned track) and one in software (an unplaced one).
    const SNDObjectHandle mixed = MultiTrack(1, {{Track(1, 2), Track(1, 3)}});
    ZORVFXINIT effect{};
    ZORVFXCHAININFO chain;
    // The chain stores a pointer to the effect and the copies made below share it, so effect must
    // live as long as they do.
    ASSERT_TRUE(chain.oEffects.PushBack(&effect));
    _SoundParam p = Param(0, 64, true);
    const intptr_t h = Mgr().Play(Ref(mixed), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE) << Take();
    const VOICE* v = Mgr().GetVoice(Voice(h));
    ASSERT_NE(v, nullptr);
    // A reference into the voice, valid while the voice exists; it is left playing for the whole
    // test.
    const _tdstToolVoice& st = v->stToolVoice;
    ASSERT_EQ(st.ulNbOutput, 2u);
    ASSERT_EQ(st.pOutput[0].bSoftware, 0);
    ASSERT_EQ(st.pOutput[1].bSoftware, 1);

    const SND_tdstRendererLink saved = SND_Renderer();
    for (bool hardwareEffects : {false, true}) {
        SND_tdstRendererLink link = saved;
        // If the renderer can run user effects in hardware, the hardware stream's chain is left
        // empty and the software output keeps the effect.
        if (hardwareEffects) link.pfnIsHWUserEffectsSupported = [](CAudioRenderer*) { return true; };
        SND_fn_vSetRendererLink(&link);
        ZORVFXCHAININFO* chains = Mgr().CreateZorvFXChainInfoArray(st, chain);
        ASSERT_NE(chains, nullptr);
        EXPECT_EQ(chains[0].oEffects.Size(), hardwareEffects ? 0u : 1u) << "the hardware stream output";
        ASSERT_EQ(chains[1].oEffects.Size(), 1u) << "the software output";
        EXPECT_EQ(chains[1].oEffects[0], &effect);
        // The array belongs to the caller and is freed here, once for each one created; the call
        // after the loop shows that null is accepted.
        SndManager::FreeZorvFXChainInfoArray(chains);
        SND_fn_vSetRendererLink(&saved);
    }
    SndManager::FreeZorvFXChainInfoArray(nullptr);
}

TEST_F(SndVirtualRouting, HardwareStreamsForMonoPlacedTracksThemesOfCompatiblePartsOrTheWord) {
    const SNDObjectHandle mono = ToolSample(1, 3200);
    const SNDObjectHandle stereo = ToolSample(2, 3200, 2);
    const SNDObjectHandle spatial = MultiTrack(1, {{Track(1, 2), Track(2, 2), Track(1, 3)}});
    const SNDObjectHandle flat = MultiTrack(2, {{Track(1, 3), Track(2, 3)}});
    so::MultiTrack flatWord{{Track(1, 3), Track(2, 3)}};
    // This word makes the whole multitrack compatible, even though its tracks are unplaced and one
    // of them is stereo.
    flatWord.hwStream = 1;
    const SNDObjectHandle hwWord = MultiTrack(3, flatWord);
    // The part ids are those of the resources loaded above: 0x20000401 is the mono sample,
    // 0x20000402 the stereo one and 0x20000601 the multitrack with placed tracks.
    const SNDObjectHandle allMono = LoadResource(0x20000801, so::ContainerResource(0x20000801, SND_E_RES_THEME, {0x20000401, 0x20000401}));
    const SNDObjectHandle oneStereo = LoadResource(0x20000802, so::ContainerResource(0x20000802, SND_E_RES_THEME, {0x20000401, 0x20000402}));
    const SNDObjectHandle noPart = LoadResource(0x20000803, so::ContainerResource(0x20000803, SND_E_RES_THEME, {}));
    const SNDObjectHandle spatialTheme = LoadResource(0x20000804, so::ContainerResource(0x20000804, SND_E_RES_THEME, {0x20000601}));
    const _SoundParam p = Param(0, 64, true);
    struct Case {
        const SNDObjectHandle* res;
        bool whole;
        const char* name;
    };
    const Case cases[] = {{&mono, true, "mono positioned sample"}, {&stereo, false, "stereo sample"},
                          {&spatial, true, "a mono 3D track"},     {&flat, false, "no 3D track"},
                          {&hwWord, true, "the hardware-stream word"}, {&allMono, true, "theme of compatible parts"},
                          {&oneStereo, false, "one incompatible part"},  {&noPart, true, "theme without parts"}};
    // One suitable track is enough for a multitrack, while a theme needs all its parts to be
    // suitable; with no part nothing speaks against it, so the answer is true.
    for (const Case& c : cases) EXPECT_EQ(Mgr().IsResHWStreamToolCompatible(Res(*c.res), &p), c.whole) << c.name;
    // Track 0 is mono and positioned. Track 1 is positioned but stereo, and track 2 is mono but
    // unplaced, so neither of them qualifies.
    const bool perTrack[] = {true, false, false};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Mgr().IsMultitrackResHWStreamToolCompatible(Res(spatial), &p, i), perTrack[i]) << "track " << i;
    for (uint32_t i = 0; i < 2; ++i) EXPECT_TRUE(Mgr().IsMultitrackResHWStreamToolCompatible(Res(hwWord), &p, i));
    EXPECT_EQ(SndManager::GetNbPathOutput(Res(spatialTheme)), 3u) << "a theme has its first part's outputs";

    // A renderer without hardware stream tools: every output mixed in software.
    const SND_tdstRendererLink saved = SND_Renderer();
    SND_tdstRendererLink link = saved;
    // A null entry means that the renderer has no such tool, and this outweighs everything else,
    // the hardware-stream word included.
    link.pfnGetNewHWStreamTool = nullptr;
    SND_fn_vSetRendererLink(&link);
    for (const Case& c : cases) EXPECT_FALSE(Mgr().IsResHWStreamToolCompatible(Res(*c.res), &p)) << c.name;
    EXPECT_FALSE(Mgr().IsMultitrackResHWStreamToolCompatible(Res(spatial), &p, 0));
    _SoundParam q = p;
    // The voice must still play, with its output mixed in software.
    const intptr_t v = Mgr().Play(Ref(mono), &q, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(v, SND_C_NO_VOICE) << Take();
    EXPECT_EQ(Mgr().GetVoice(Voice(v))->stToolVoice.ulNbHWStreamOutput, 0u);
    // Stopped before the link is restored, so the voice is ended under the same link it was built
    // with.
    Mgr().Stop(Voice(v));
    SND_fn_vSetRendererLink(&saved);
}

}  // namespace

}  // namespace sndvirtual_routing_test
