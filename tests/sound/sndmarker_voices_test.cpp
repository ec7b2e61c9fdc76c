// Transition voices of the tool-voice manager (a theme's parts on one voice, the checks on the
// next part, the callbacks dropped with the voice) and the wave markers of voices: loaded with
// their resource, reported as the heard position passes them, refused when damaged.
#include "sound/engine/mixing/sndsxd.h"
#include "sound/engine/runtime/sndnotify.h"
#include "tests/sound/sndmarker_support.h"

namespace sndmarker {
namespace {

// The user pointer of each theme voice started by PlayTheme, and also the text behind the
// "imminent T" and "effective T" log entries. kOther stands for a user no voice was started with,
// so its callbacks belong to nobody that a test stops.
char kUser[] = "T";
char kOther[] = "U";

class SndMarkerVoices : public SndMarkerTest {
protected:
    // Takes Heard off the key before the base fixture is torn down, so no marker reported later
    // can reach s_log. This also runs for tests that registered nothing.
    void TearDown() override {
        SND_fn_vRegisterWaveMarkerCallback(Key(), nullptr);
        SndMarkerTest::TearDown();
    }
    static _tduRefRes Ref(const SND_tdhToolResource& r) { return _tduRefRes::FromIndex(r.GetIndex()); }
    // Builds a theme resource from the ids of its parts, in the given order. The parts must
    // already be loaded, since their ids are read from the loaded blocks. The counter gives each
    // theme of a test its own id, and m_keep holds the handle while the returned resource refers
    // to it by index only.
    SND_tdhToolResource ThemeOf(const std::vector<SND_tdhToolResource>& parts) {
        std::vector<uint32_t> ids;
        for (const SND_tdhToolResource& p : parts) ids.push_back(p.GetNativePtr()->ulId);
        const uint32_t id = 0x20000900 + ++m_ids;
        const SNDObjectHandle h = LoadResource(id, so::ContainerResource(id, 5, ids));
        m_keep.push_back(h);
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(h.GetIndex()));
    }
    // With the default next the voice starts without a following part, and SetNextTransition can
    // supply one later. A refused first or next part gives SND_C_NO_VOICE.
    intptr_t PlayTheme(const SND_tdhToolResource& theme, const SND_tdhToolResource& first,
                       const SND_tdhToolResource& next = SND_tdhToolResource()) {
        _SoundParam p = sndvoices::Param();
        return Mgr().PlayTransition(Ref(theme), Ref(first), Ref(next), &p, 0, 0, kUser, ZORVFXCHAININFO());
    }
    // Blocks through the renderer (which drains the callback queue), the left channel kept.
    void Render(uint32_t frames, std::vector<int16_t>* left = nullptr) {
        // The first kBlock samples are taken as the left channel, so the two channels lie one
        // after the other and are not interleaved. A frame count that is no multiple of kBlock is
        // rounded up to whole blocks.
        std::vector<int16_t> out(2 * kBlock);
        for (uint32_t at = 0; at < frames; at += kBlock) {
            GetDataRenderer(out.data(), kBlock);
            // Counted after the renderer has run, so a callback delivered during a block is
            // stamped with the frame at which that block began.
            s_frames += kBlock;
            if (left) left->insert(left->end(), out.begin(), out.begin() + kBlock);
        }
    }
    // The message names a resource by the two halves of its id, low half first: 0x20000a01 prints
    // as resource 2561 from the group 8192. The format must hold exactly two %d, in that order.
    static std::string Part32(const char* format, const SND_tdhToolResource& r) {
        char sz[256];
        const uint32_t id = r.GetNativePtr()->ulId;
        std::snprintf(sz, sizeof sz, format, static_cast<int>(id & 0xFFFF), static_cast<int>(id >> 16));
        return Report(32, sz);
    }
    SND_tdhToolResource HardwarePart() {
        const SNDObjectHandle h = HardwareSample(++m_ids);
        m_keep.push_back(h);
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(h.GetIndex()));
    }

    // The markers the game's callback received, with the frame they were delivered at.
    static void* Key() { return reinterpret_cast<void*>(uintptr_t{0x51}); }
    // Stamps each marker with the frames rendered so far, which is what the timing checks compare.
    // It is a plain static function because it is passed as a callback, and for that reason it
    // writes to static state.
    static void Heard(unsigned long count, const _SND_tdstWaveMarkerOccurence* first) {
        for (unsigned long i = 0; i < count; ++i) s_log.push_back({first[i].szName, s_frames});
    }
    // Markers found while a voice is polled wait until they are collected, so a test sees nothing
    // in s_log before it calls this.
    static void Deliver() { SND_tdWaveMarkerSubjects::Deliver(SND_tdWaveMarkerSubjects::Collect()); }
    static _SoundParam MarkerParam(void* object = nullptr) {
        _SoundParam p = sndvoices::Param();
        p.pObjectType = Key();
        p.pObject = object;
        return p;
    }
};

// Compared with the log as a whole, so the spelling has to stay exactly as it is.
const char* const kOtherTracks =
    "you are trying to transit on a theme containing 3D multitrack with a different track combinaison. (resource %d from "
    "the group %d)";

TEST_F(SndMarkerVoices, ATransitionWithoutANextPartPlaysTheFirstAndTakesOneLater) {
    // P2's tone starts at offset 24000, where P1 ends, so the two parts played back to back form
    // one unbroken tone.
    const SND_tdhToolResource p1 = Part(24000), p2 = Part(48000, 24000);
    const SND_tdhToolResource theme = ThemeOf({p1, p2});
    const intptr_t h = PlayTheme(theme, p1);
    ASSERT_NE(h, SND_C_NO_VOICE) << Take();
    std::vector<int16_t> left;
    Render(8 * kBlock, &left);
    ASSERT_TRUE(Mgr().SetNextTransition(Voice(h), Ref(p2)));
    // The voice names P2 as its resource as soon as it is accepted, although P1 is still sounding.
    EXPECT_TRUE(Mgr().GetVoice(Voice(h))->hResource == p2);
    // Renders on to frame 44000, well past the change at 24000 plus the latency, and far enough to
    // fill the 40000 samples compared below.
    Render(44000 - static_cast<uint32_t>(s_frames), &left);
    ASSERT_EQ(Log("imminent T").size(), 1u);
    ASSERT_EQ(Log("effective T").size(), 1u);
    // Within two blocks: the master chain reads the voices a little ahead of what it delivers.
    EXPECT_NEAR(static_cast<double>(Log("effective T")[0].frame), 24000.0 + kLatency, 2 * kBlock);
    // The whole tone, P2 right behind P1 (the mix may add at most a rounding step).
    int worst = 0;
    // A frame lost or repeated at the join would shift the phase of everything after it and show
    // up as a large difference.
    for (uint32_t i = 0; i < 40000; ++i) worst = std::max(worst, std::abs(left[i] - ToneAt(i)));
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(Mgr().TestIsPlaying(Voice(h)));
    Mgr().Stop(Voice(h));
}

TEST_F(SndMarkerVoices, ANextPartMustKeepTheThemesArrangementOf3DTracks) {
    using sndmultitrack::ToneTrack;
    // The three tracks differ in their last value only, the 3D mode, so nothing but the
    // arrangement can decide between the cases.
    const ToneTrack placed{32000, 1, 1, 500, 0, 2}, plain{32000, 1, 1, 500, 0, 3}, bus{32000, 1, 1, 500, 0, 0};
    struct Case {
        const char* what;
        std::vector<ToneTrack> current, next;
        bool accepted;
    } cases[] = {
        {"four 3D tracks to a plain multitrack", {placed, placed, placed, placed}, {plain}, false},
        {"one track's mode differs", {placed, placed}, {placed, bus}, false},
        {"the same arrangement", {placed, bus}, {placed, bus}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SND_tdhToolResource first = MultiTrackOf(c.current, 1.0), next = MultiTrackOf(c.next, 1.0);
        const intptr_t h = PlayTheme(ThemeOf({first, next}), first);
        ASSERT_NE(h, SND_C_NO_VOICE) << Take();
        // Empties the log, so that the next Take holds only what SetNextTransition wrote.
        Take();
        EXPECT_EQ(Mgr().SetNextTransition(Voice(h), Ref(next)), c.accepted);
        EXPECT_EQ(Take(), c.accepted ? "" : Part32(kOtherTracks, next));
        // The current part goes on either way.
        auto* path = static_cast<ThemePath*>(Mgr().GetVoice(Voice(h))->stToolVoice.pPath);
        EXPECT_TRUE(path->GetCurrentPart() == first);
        // A refused part must not be left behind in the path as its next part.
        EXPECT_EQ(path->GetNextPart() == next, c.accepted);
        Mgr().Stop(Voice(h));
    }
}

TEST_F(SndMarkerVoices, PartsOnHardwareVoicesAreRefused) {
    const SND_tdhToolResource tools = Part(8000), hardware = HardwarePart();
    // The hardware part is listed in the theme, so it is not refused for being a stranger to it.
    const SND_tdhToolResource theme = ThemeOf({tools, hardware});
    EXPECT_EQ(PlayTheme(theme, hardware), SND_C_NO_VOICE);
    EXPECT_EQ(Take(), Part32("Theme only support resource part using tool software mixing, hardware resources are not "
                             "supported.(resource %d from the group %d)",
                             hardware));
    // The text for a next part has a space before the bracket that the text for a first part
    // lacks, so the two are spelled out separately.
    const std::string next = Part32(
        "Theme only support resource part using tool software mixing, hardware resources are not supported. (resource %d "
        "from the group %d)",
        hardware);
    // The first part alone would play, but an unusable next part refuses the whole voice. Given
    // later, as below, the same part is refused while the voice goes on.
    EXPECT_EQ(PlayTheme(theme, tools, hardware), SND_C_NO_VOICE);
    EXPECT_EQ(Take(), next);
    const intptr_t h = PlayTheme(theme, tools);
    ASSERT_NE(h, SND_C_NO_VOICE);
    EXPECT_FALSE(Mgr().SetNextTransition(Voice(h), Ref(hardware)));
    EXPECT_EQ(Take(), next);
    Mgr().Stop(Voice(h));
}

TEST_F(SndMarkerVoices, AStoppedThemeVoiceTakesItsQueuedCallbacksAlong) {
    const SND_tdhToolResource p1 = Part(24000);
    const intptr_t h = PlayTheme(ThemeOf({p1}), p1);
    ASSERT_NE(h, SND_C_NO_VOICE);
    ThemePath::tdfnCallback log = [](void* pv) { s_log.push_back({static_cast<const char*>(pv), s_frames}); };
    SND_fn_vAddCallBack(log, kOther);
    // Queued between two foreign callbacks, so dropping it has to leave both its neighbours in the
    // queue.
    SND_fn_vAddCallBack(log, kUser);
    SND_fn_vAddCallBack(log, kOther);
    Mgr().Stop(Voice(h));
    SND_fn_vSendCallback();
    ASSERT_EQ(s_log.size(), 2u);
    EXPECT_EQ(s_log[0].what, "U");
    EXPECT_EQ(s_log[1].what, "U");
}

TEST_F(SndMarkerVoices, MarkersArriveOnceEachAsTheHeardPositionPassesThem) {
    SND_fn_vRegisterWaveMarkerCallback(Key(), Heard);
    // Marker positions are in seconds: at 32000 Hz they fall on frames 16000 and 40000 of 48000,
    // which is 24000 frames apart.
    const SND_tdhToolResource sample = Part(48000, 0, {{"first", 0.5f}, {"second", 1.25f}});
    ASSERT_EQ(sample.GetNativePtr()->stWaveMarkers.ulCount, 2u);
    _SoundParam p = MarkerParam();
    const intptr_t h = Mgr().Play(Ref(sample), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE);
    bool playing = true;
    // SetParam both moves the voice's markers along and tells when the voice has ended. The limit
    // of 200 blocks keeps a voice that never ends from hanging the test.
    for (int i = 0; i < 200 && playing; ++i) {
        Render(kBlock);
        _SoundParam q = MarkerParam();
        playing = Mgr().SetParam(Voice(h), &q, ZORVFXCHAININFO());
        Deliver();
    }
    EXPECT_FALSE(playing);
    ASSERT_EQ(s_log.size(), 2u) << Take();
    EXPECT_EQ(s_log[0].what, "first");
    EXPECT_EQ(s_log[1].what, "second");
    // Heard one renderer latency after they were pulled, 0.75 s apart.
    EXPECT_GE(s_log[0].frame, 16000u + kLatency);
    // Markers are looked for once per block, so one may arrive late by the part of a block it fell
    // into, but not before it is heard.
    EXPECT_LE(s_log[0].frame, 16000u + kLatency + 2 * kBlock);
    EXPECT_NEAR(static_cast<double>(s_log[1].frame - s_log[0].frame), 24000.0, kBlock);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndMarkerVoices, TheEndOfAVoiceReportsTheMarkersLeftUpToTheLast) {
    SND_fn_vRegisterWaveMarkerCallback(Key(), Heard);
    // The last marker sits on the sample's last frame: only the end reaches it.
    const SND_tdhToolResource sample = Part(8000, 0, {{"mid", 0.1f}, {"last", 0.25f}});
    _SoundParam p = MarkerParam();
    const intptr_t h = Mgr().Play(Ref(sample), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE);
    // Same key and null object as in MarkerParam. This test polls with TestIsPlaying instead of
    // SetParam, so the markers' address has to be passed separately.
    const CWaveMarkerParams markers = {reinterpret_cast<intptr_t>(Key()), nullptr};
    bool playing = true;
    for (int i = 0; i < 100 && playing; ++i) {
        Render(kBlock);
        playing = Mgr().TestIsPlaying(Voice(h), &markers);
    }
    EXPECT_FALSE(playing);
    // Delivered only once, after the end, so both markers arrive together and the log shows their
    // order, not their time.
    Deliver();
    ASSERT_EQ(s_log.size(), 2u);
    EXPECT_EQ(s_log[0].what, "mid");
    EXPECT_EQ(s_log[1].what, "last");
}

TEST_F(SndMarkerVoices, ADamagedMarkerListIsRefusedAndTheSamplePlaysWithoutMarkers) {
    SND_fn_vRegisterWaveMarkerCallback(Key(), Heard);
    // The sample is put together by hand here because its marker list must be altered before it is
    // loaded.
    std::vector<int16_t> pcm(8000);
    for (uint32_t i = 0; i < pcm.size(); ++i) pcm[i] = ToneAt(i);
    const sample_writer::Encoded e = sample_writer::EncodeSample(pcm, 1, 32000, 1, 0);
    so::SampleFormat f;
    f.dataBytes = static_cast<uint32_t>(e.bytes.size());
    f.frames = e.frames;
    f.byteRate = 64000;
    m_keep.push_back(Load(0x30000a01, so::Bao(so::kSoundDataKind, e.bytes)));
    so::Resource r = so::ToolSampleResource(0x20000a01, 0x30000a01, f, so::kNone, {{"cut", 0.1f}});
    // The name's offset leaves the variable data.
    const size_t record = r.words[so::kSampleMarkerOffset];
    // Overwrites the first four bytes of the marker record with 0x7FFF0000, highest byte first:
    // 7F, FF, 00, 00.
    for (int i = 0; i < 4; ++i) r.extra[record + i] = static_cast<uint8_t>(0x7FFF0000u >> (24 - 8 * i));
    const SNDObjectHandle h = LoadResource(0x20000a01, r);
    m_keep.push_back(h);
    // A bad marker list costs the sample its markers only; the resource itself still loads.
    ASSERT_TRUE(Loaded(h));
    EXPECT_NE(Take().find("resource 0x20000a01: wave-marker list has a name outside the data"), std::string::npos);
    const SND_tdhToolResource sample(ObjectHandle<_tdstBlockResourceMem>(h.GetIndex()));
    EXPECT_EQ(sample.GetNativePtr()->stWaveMarkers.ulCount, 0u);
    _SoundParam p = MarkerParam();
    const intptr_t v = Mgr().Play(Ref(sample), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(v, SND_C_NO_VOICE);
    std::vector<int16_t> left;
    for (int i = 0; i < 40; ++i) {
        Render(kBlock, &left);
        _SoundParam q = MarkerParam();
        if (!Mgr().SetParam(Voice(v), &q, ZORVFXCHAININFO())) break;
    }
    Deliver();
    EXPECT_TRUE(s_log.empty());
    EXPECT_GT(sndmultitrack::Rms(left, 1), -30.0) << "the sample is heard";
}

}  // namespace
}  // namespace sndmarker
