// The multitrack paths: building, the mix and its rate, pan, the three volume stages of a track,
// re-arming, fade states across paths, the 3D paths' volumes and positions, and the 3D loop.
#include <algorithm>

#include "sdk/ax/ax.h"

#include "tests/sound/sndmultitrack_support.h"

using namespace sndmultitrack;

namespace {

class SndMultiTrackPaths : public SndMultiTrackTest {};

// One decibel in the engine's fixed-point SndReal. The tests use the same unit for fade times, so
// kDb / 10 is a fade of a tenth of a second.
constexpr SndReal kDb = SND_C_REAL_ONE;

// The defaults give an undamped PCM track outside the 3D paths: compression 1 is PCM, 3 is IMA and
// 4 is Vorbis, and mode 3 is the one these tests use for plain multitracks.
ToneTrack Mono(uint32_t rate, double hz, uint32_t compression = 1, double staticDb = 0, uint32_t mode3D = 3) {
    ToneTrack s;
    s.rate = rate;
    s.hz = hz;
    s.compression = compression;
    s.staticDb = staticDb;
    s.mode3D = mode3D;
    return s;
}

// Pulls blocks of 512 frames until the requested count is reached, rounding up, or until the tool
// finishes or fails. The result can therefore be shorter than asked, and the last status recorded
// is the one that ended the loop.
std::vector<int16_t> PlayTool(CTool& tool, uint32_t frames, std::vector<int32_t>* statuses = nullptr) {
    std::vector<int16_t> out;
    for (uint32_t done = 0; done < frames; done += 512) {
        const int32_t s = PullTool(tool, 512, out);
        if (statuses) statuses->push_back(s);
        if (s == SND_C_TOOL_FINISHED || s == SND_C_TOOL_ERROR) break;
    }
    return out;
}

TEST_F(SndMultiTrackPaths, OnlyTwoToSixteenTracksMakeAPath) {
    const SND_tdhToolResource one = MultiTrackOf({Mono(32000, 440)});
    const SND_tdhToolResource sixteen = MultiTrackOf(std::vector<ToneTrack>(16, Mono(32000, 440)), 0.05);
    const SND_tdhToolResource seventeen = MultiTrackOf(std::vector<ToneTrack>(16, Mono(32000, 440, 1, 0, 2)), 0.05);
    // The resource is built with sixteen tracks and only its count word is raised to 17, so the
    // range check is tested without needing a real seventeenth track.
    const_cast<_tdstBlockResourceMem*>(seventeen.GetNativePtr())->aulKindWords[SND_C_MTW_NBTRACKS] = 17;
    struct Case {
        const char* name;
        SND_tdhToolResource resource;
        int32_t result;
    };
    for (const Case& c : {Case{"one track", one, -1}, Case{"sixteen", sixteen, 0}, Case{"seventeen", seventeen, -1}}) {
        // Starts out null, so the check after a refused call shows that the factory handed nothing
        // out.
        OneShotPath* path = nullptr;
        // One entry for each of the seventeen tracks the largest case claims, so a factory that
        // reads a format per track stays inside the array.
        const _SND_tdstToolFormat formats[17] = {SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT,
                                                 SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT,
                                                 SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT,
                                                 SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT,
                                                 SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT,
                                                 SND_C_MIXER_FORMAT, SND_C_MIXER_FORMAT};
        EXPECT_EQ(Create_OneShotPath(&path, SourceOf(c.resource), formats, c.resource, nullptr, nullptr), c.result) << c.name;
        Keep(path);
        if (c.result != 0) { EXPECT_EQ(path, nullptr) << c.name; }
    }
    CMultitrack3DLoopingPath* loop = nullptr;
    const _SND_tdstToolFormat mono = {SND_C_TOOL_DATA_S16, 1, 32000};
    // The looping 3D factory has the same lower limit. A single format is enough for the single
    // track.
    EXPECT_EQ(Create_Multitrack3DLoopingPath(&loop, &mono, one, nullptr, nullptr), -1);
}

TEST_F(SndMultiTrackPaths, TracksAtTheirOwnRatesAreMixedAtTheHighestAndEachToneAtItsStaticVolume) {
    // PCM at 32000 Hz, IMA at 22050 Hz, Vorbis at 32000 Hz; in memory and streamed.
    for (bool streamed : {false, true}) {
        // Three tones far enough apart to be measured separately in one mix, with static volumes
        // of 0, -12 and -6 dB.
        const SND_tdhToolResource r = MultiTrackOf({Mono(32000, 440, 1, 0), Mono(22050, 660, 3, -12), Mono(32000, 1000, 4, -6)},
                                                   1.0, streamed);
        _SoundParam param = Params();
        OneShotMULTITRACKPath* path = Plain(r, &param);
        ASSERT_NE(path, nullptr) << Take();
        path->SetPublicSndParam(&param, 0);
        // The highest of 32000, 22050 and 32000. As that is also the output rate, the pitch
        // shifter behind the mix has nothing to change and its ratio stays at one.
        EXPECT_EQ(path->GetMixFrequency(), 32000u);
        _SND_tdstToolFormat adder;
        path->GetAdder()->GetOutputFormat(adder);
        EXPECT_EQ(adder, SND_C_MIXER_FORMAT);
        EXPECT_EQ(path->GetPitchShifter()->GetRatio(), SND_C_REAL_ONE);
        std::vector<int32_t> statuses;
        // Asks for 40000 frames of a resource that lasts one second, 32000 frames, so the path
        // runs to its end and IsDone can be checked below.
        const std::vector<int16_t> out = PlayTool(*path->GetLastTool(0), 40000, &statuses);
        const std::string text = Take();
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
        // The tones are measured over 20000 frames from frame 4000, so at least 24000 stereo
        // frames must be there.
        ASSERT_GE(out.size(), 2u * 24000) << streamed;
        const double a = ToneDb(out, 440, 32000, 2, 0, 4000, 20000);
        const double b = ToneDb(out, 660, 32000, 2, 0, 4000, 20000);
        const double c = ToneDb(out, 1000, 32000, 2, 0, 4000, 20000);
        // The differences follow from the static volumes: 0 - (-12) = 12 dB and 0 - (-6) = 6 dB.
        // Comparing tones with each other keeps the gain common to the whole mix out of the
        // result.
        EXPECT_NEAR(a - b, 12.0, 1.0) << streamed;
        EXPECT_NEAR(a - c, 6.0, 1.0) << streamed;
        EXPECT_GT(a, -16.0) << streamed;
        EXPECT_TRUE(path->IsDone()) << streamed;
    }
}

TEST_F(SndMultiTrackPaths, AnAllMonoMixPansAndOneStereoTrackCentresIt) {
    ToneTrack stereo = Mono(32000, 660);
    stereo.channels = 2;
    struct Case {
        const char* name;
        std::vector<ToneTrack> tracks;
        bool panned;
    };
    const Case cases[] = {{"all mono", {Mono(32000, 440), Mono(22050, 660)}, true}, {"one stereo", {Mono(32000, 440), stereo}, false}};
    for (const Case& c : cases) {
        _SoundParam param = Params(0, 0);  // hard left
        OneShotMULTITRACKPath* path = Plain(MultiTrackOf(c.tracks), &param);
        ASSERT_NE(path, nullptr) << c.name;
        path->SetPublicSndParam(&param, 0);
        SndReal left = 0, right = 0;
        path->GetVolPan()->GetVolPan(left, right);
        // Both cases ask for hard left. The mono mix must lean clearly to that side, while a
        // single stereo track makes the path ignore the pan and keep both sides equal.
        if (c.panned)
            EXPECT_GT(left, right + SND_C_REAL_ONE / 4) << c.name;
        else
            EXPECT_EQ(left, right) << c.name;
    }
}

TEST_F(SndMultiTrackPaths, ATrackVolumeFadesOnlyItsTrackOfItsChannelAndLaterVoicesStartThere) {
    const std::vector<ToneTrack> tracks = {Mono(32000, 440), Mono(32000, 660)};
    OneShotMULTITRACKPath* path = Plain(MultiTrackOf(tracks));
    ASSERT_NE(path, nullptr);
    struct Case {
        const char* name;
        int32_t track, channel;
        bool fades0, fades1;
    };
    // The order matters: the three calls that must start nothing come first, because the fade
    // begun by the last one would still be running and spoil their checks.
    const Case cases[] = {{"another channel", 1, kChannel + 1, false, false},
                          {"track -1", -1, kChannel, false, false},
                          {"track 2 of two", 2, kChannel, false, false},
                          {"track 1", 1, kChannel, false, true}};
    for (const Case& c : cases) {
        path->SetTrackVolume(-20 * kDb, 2 * kDb, SND_E_FADE_LINEAR, c.track, c.channel);
        EXPECT_EQ(path->GetBranch(0)->GetFader()->IsFading(), c.fades0) << c.name;
        EXPECT_EQ(path->GetBranch(1)->GetFader()->IsFading(), c.fades1) << c.name;
        // Each track has two separate faders, one in its branch for the track volume and one
        // reached through GetFader for indexed fades. Only the first may move here.
        EXPECT_FALSE(path->GetFader(1)->IsFading()) << c.name << ": the indexed fader is another stage";
    }
    // The manager stores the channel's volume: a voice built afterwards starts track 1 there.
    Mgr().ChangeTrackVolume(-20 * kDb, 0, SND_E_FADE_LINEAR, 1, kChannel);
    OneShotMULTITRACKPath* later = Plain(MultiTrackOf(tracks));
    ASSERT_NE(later, nullptr);
    SND_tdstFadeInfo_ fade = {};
    // The target is read from the branch's own fade state, which shows that the stored volume was
    // taken over when the path was built.
    later->GetBranch(1)->GetFadeInfos(&fade);
    EXPECT_EQ(fade.rTargetDb, -20 * kDb);
    later->GetBranch(0)->GetFadeInfos(&fade);
    EXPECT_EQ(fade.rTargetDb, 0);
    // Heard: track 1's tone 20 dB under track 0's.
    const std::vector<int16_t> out = PlayTool(*later->GetLastTool(0), 8192);
    // Both tones have the same static volume, so the stored -20 dB is the whole difference between
    // them: 0 - (-20) = 20 dB.
    EXPECT_NEAR(ToneDb(out, 440, 32000, 2, 0, 1024, 6000) - ToneDb(out, 660, 32000, 2, 0, 1024, 6000), 20.0, 1.0);
}

TEST_F(SndMultiTrackPaths, AnIndexedFadeOutAndInLeavesTheStoredVolume) {
    OneShotMULTITRACKPath* path = Plain(MultiTrackOf({Mono(32000, 440), Mono(32000, 660)}));
    ASSERT_NE(path, nullptr);
    // Puts one entry of -6 dB in the channel's store. The checks at the end compare against it.
    Mgr().ChangeTrackVolume(-6 * kDb, 0, SND_E_FADE_LINEAR, 0, kChannel);
    const _tdstMTTrackVolume* stored = SND_fn_pstGetMTTrackVolume(kChannel);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->ulCount, 1u);
    Mgr().IndexedFadeTrack(-96 * kDb, kDb / 10, SND_E_FADE_LINEAR, 0, kChannel);
    // Called on the path as well as on the manager just before. Neither call may touch the stored
    // volume.
    path->IndexedFadeTrack(-96 * kDb, kDb / 10, SND_E_FADE_LINEAR, 0, kChannel);
    EXPECT_TRUE(path->GetFader(0)->IsFading());
    EXPECT_FALSE(path->GetFader(1)->IsFading());
    std::vector<int16_t> out = PlayTool(*path->GetLastTool(0), 8192);
    // The fade lasts a tenth of a second, 3200 frames at 32000 Hz, so a window starting at frame
    // 6400 hears only the faded-out level. The fade back in is measured over the same window of
    // the next 8192 frames.
    const double outDb = ToneDb(out, 440, 32000, 2, 0, 6400, 1600);
    path->IndexedFadeTrack(0, kDb / 10, SND_E_FADE_LINEAR, 0, kChannel);
    out = PlayTool(*path->GetLastTool(0), 8192);
    EXPECT_LT(outDb, -60.0);
    // The limit leaves room for the stored -6 dB; it only has to tell a track that has come back
    // from one that is still faded out.
    EXPECT_GT(ToneDb(out, 440, 32000, 2, 0, 6400, 1600), -20.0);
    // Indexed fades are a stage of their own: after going out and in again the store still has its
    // single entry at -6 dB.
    EXPECT_EQ(stored->ulCount, 1u);
    EXPECT_EQ(stored->prVolumes[0], -6 * kDb);
}

TEST_F(SndMultiTrackPaths, ReArmingKeepsTheFadesOfExistingTracksAndStartsNewOnesAtTheStoredVolume) {
    const SND_tdhToolResource two = MultiTrackOf({Mono(32000, 440), Mono(32000, 660)});
    const SND_tdhToolResource three = MultiTrackOf({Mono(32000, 440), Mono(32000, 660), Mono(22050, 880)});
    OneShotMULTITRACKPath* path = Plain(two);
    ASSERT_NE(path, nullptr);
    // One fade in each of the two stages, on different tracks. At four seconds, or 128000 frames,
    // both are still running after the roughly 10000 frames this test plays.
    path->SetTrackVolume(-30 * kDb, 4 * kDb, SND_E_FADE_LINEAR, 0, kChannel);
    path->IndexedFadeTrack(-10 * kDb, 4 * kDb, SND_E_FADE_LINEAR, 1, kChannel);
    PlayTool(*path->GetLastTool(0), 2048);
    // Stored for a track the path does not have yet, so it can only take effect when the third
    // track is made.
    Mgr().ChangeTrackVolume(-12 * kDb, 0, SND_E_FADE_LINEAR, 2, kChannel);
    // PreSetResource comes first and both calls get the same resource. The path must accept it at
    // both steps.
    ASSERT_TRUE(path->PreSetResource(SourceOf(three), three));
    ASSERT_TRUE(path->SetResource(SourceOf(three), three));
    EXPECT_EQ(path->GetNbTracks(), 3u);
    EXPECT_TRUE(path->GetBranch(0)->GetFader()->IsFading());
    EXPECT_TRUE(path->GetFader(1)->IsFading());
    SND_tdstFadeInfo_ fade = {};
    path->GetBranch(2)->GetFadeInfos(&fade);
    // The new track's branch starts at the stored -12 dB, while its indexed fader, which has no
    // stored value, starts at 0 dB and at rest.
    EXPECT_EQ(fade.rTargetDb, -12 * kDb);
    path->GetFader(2)->GetFadeInfos(&fade);
    EXPECT_EQ(fade.rTargetDb, 0);
    EXPECT_FALSE(path->GetFader(2)->IsFading());
    const std::vector<int16_t> out = PlayTool(*path->GetLastTool(0), 8192);
    EXPECT_GT(ToneDb(out, 880, 32000, 2, 0, 2048, 4096), -40.0);
    // Back to two: the third track's tools go.
    ASSERT_TRUE(path->SetResource(SourceOf(two), two));
    EXPECT_EQ(path->GetNbTracks(), 2u);
    EXPECT_EQ(path->GetBranch(2), nullptr);
    // Track 0's fade has now lived through a change to three tracks and back, so re-arming did not
    // rebuild the branches that stay.
    EXPECT_TRUE(path->GetBranch(0)->GetFader()->IsFading());
}

TEST_F(SndMultiTrackPaths, FadeStatesPassBetweenPathsOfOneChannelOnly) {
    const std::vector<ToneTrack> tracks = {Mono(32000, 440), Mono(32000, 660)};
    OneShotMULTITRACKPath* from = Plain(MultiTrackOf(tracks));
    OneShotMULTITRACKPath* same = Plain(MultiTrackOf(tracks));
    OneShotMULTITRACKPath* other = Plain(MultiTrackOf(tracks, 0.5, false, kChannel + 1));
    ASSERT_TRUE(from && same && other);
    from->SetTrackVolume(-30 * kDb, 2 * kDb, SND_E_FADE_LINEAR, 1, kChannel);
    // Plays 4096 frames, 0.128 s of a two-second fade, so the state is taken while the fade is
    // under way.
    PlayTool(*from->GetLastTool(0), 4096);
    SND_tdstFadeInfo_ info = {};
    from->GetFadeInfos(&info);
    ASSERT_EQ(info.ulNbTracks, 2u);
    // Each track's entry carries its channel, which is what lets a receiving path tell whether the
    // state is meant for it.
    EXPECT_EQ(info.astTracks[1].lChannel, kChannel);
    // Slot 4 of the state holds the target volume, here the -30 dB given to SetTrackVolume.
    EXPECT_EQ(info.astTracks[1].alFade[4], -30 * kDb);
    EXPECT_EQ(info.astTracks[1].alFade[5], 1);
    // The same state goes to both paths. The one on the same channel takes up track 1's fade and
    // leaves track 0 at rest; the one on the next channel takes nothing.
    same->SetFadeInfos(&info);
    other->SetFadeInfos(&info);
    EXPECT_TRUE(same->GetBranch(1)->GetFader()->IsFading());
    EXPECT_FALSE(same->GetBranch(0)->GetFader()->IsFading());
    EXPECT_FALSE(other->GetBranch(1)->GetFader()->IsFading());
}

TEST_F(SndMultiTrackPaths, AThreeDTrackPlaysAtItsPublicPlusStaticVolumeWithinMinus96And0) {
    struct Case {
        double staticDb, publicDb, expected;
    };
    // 6 + 0 = 6 is cut to 0, -60 - 50 = -110 is raised to -96, and -6 - 3 = -9 lies inside the
    // range and stays.
    const Case cases[] = {{6, 0, 0}, {-60, -50, -96}, {-6, -3, -9}};
    std::vector<ToneTrack> tracks;
    std::vector<_SoundParam> params;
    for (const Case& c : cases) {
        tracks.push_back(Mono(32000, 440, 1, c.staticDb, 0));
        params.push_back(Params(c.publicDb));
    }
    const SND_tdhToolResource r = MultiTrackOf(tracks);
    // A 3D path has one output per track, so it needs one format and one set of parameters for
    // each.
    const std::vector<_SND_tdstToolFormat> outputs(tracks.size(), _SND_tdstToolFormat{SND_C_TOOL_DATA_S16, 1, 32000});
    OneShotPath* made = nullptr;
    ASSERT_EQ(Create_OneShotPath(&made, SourceOf(r), outputs.data(), r, params.data(), nullptr), 0);
    // The general factory must pick the 3D path by itself from the tracks' mode; for another type
    // the cast gives null.
    auto* path = Keep(dynamic_cast<OneShotMULTITRACK3DPath*>(made));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetNbOutputs(), 3u);
    for (size_t t = 0; t < std::size(cases); ++t)
        EXPECT_EQ(path->GetTrackVolume(static_cast<uint32_t>(t)), static_cast<SndReal>(cases[t].expected * 65536)) << t;
    // A 3D path cannot be re-armed, not even with the resource it is already playing.
    EXPECT_FALSE(path->SetResource(SourceOf(r), r));
    // The indexed fader is the last stage of each track, so whoever pulls a track's last tool gets
    // both its volumes applied.
    EXPECT_EQ(path->GetLastTool(1), path->GetFader(1));
}

TEST_F(SndMultiTrackPaths, AThreeDPathIsAtItsEarliestTrack) {
    struct Case {
        std::vector<float> positions;
        float expected;
    };
    // A position of -2 is left out as long as another track has a different one, so {-2, 3} gives
    // 3. A position of -1 does count, and as the smallest value it wins over 2. With no tracks the
    // result is -1.
    const Case cases[] = {{{1.5f, 1.2f}, 1.2f}, {{-2.0f, -2.0f}, -2.0f}, {{-2.0f, 3.0f}, 3.0f},
                          {{-1.0f, -1.0f}, -1.0f}, {{-1.0f, 2.0f}, -1.0f}, {{}, -1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(OneShotMULTITRACK3DPath::CombinePositions(c.positions.data(), static_cast<uint32_t>(c.positions.size())),
                  c.expected);
}

TEST_F(SndMultiTrackPaths, ALoopingThreeDVoiceRestartsTheStreamOncePerPassAndEachTrackGoesOnSeamlessly) {
    // IMA tracks: a track's decoder needs its header data again at every pass.
    const SND_tdhToolResource r = MultiTrackOf({Mono(32000, 500, 3, 0, 2), Mono(22050, 750, 3, 0, 2)}, 0.25, false, kChannel,
                                               true, 0.05);
    const _SND_tdstToolFormat outputs[2] = {{SND_C_TOOL_DATA_S16, 1, 32000}, {SND_C_TOOL_DATA_S16, 1, 32000}};
    CMultitrack3DLoopingPath* path = nullptr;
    ASSERT_EQ(Create_Multitrack3DLoopingPath(&path, outputs, r, nullptr, nullptr), 0);
    Keep(path);
    std::vector<int16_t> out[2];
    // The two tracks are pulled in turn, 512 frames each, because they share one stream and have
    // to advance through it together.
    for (int block = 0; block < 80; ++block)  // 1.28 s: five passes and more
        for (uint32_t t = 0; t < 2; ++t) {
            // Data throughout; the stream's approaching end is told at every pass.
            const int32_t status = PullTool(*path->GetLastTool(t), 512, out[t]);
            EXPECT_TRUE(status == SND_C_TOOL_DATA || status == SND_C_TOOL_END_APPROACHING) << block << " " << status;
        }
    const std::string text = Take();
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    // 80 blocks of 512 frames are 1.28 s, about five passes of 0.25 s. If each track restarted the
    // stream for itself, the count would be about twice as high.
    EXPECT_GE(path->GetRestarts(), 4u);
    EXPECT_LE(path->GetRestarts(), 6u);
    EXPECT_FALSE(path->IsDone());
    for (uint32_t t = 0; t < 2; ++t) {
        // Every pull has to deliver its full 512 mono samples, including those that cross the loop
        // point.
        ASSERT_EQ(out[t].size(), 80u * 512) << t;
        // No gap anywhere: every 128-frame window holds the tone.
        double quietest = 0;
        // At 32000 Hz, 128 frames hold exactly two periods of 500 Hz or three of 750 Hz, so an
        // unbroken tone has the same level in every window and a short gap lowers at least one of
        // them.
        for (size_t at = 0; at + 128 <= out[t].size(); at += 128) quietest = std::min(quietest, Rms(out[t], 1, 0, at, 128));
        EXPECT_GT(quietest, -16.0) << t;
    }
}

TEST_F(SndMultiTrackPaths, VoicesOfTheManagerPlayAndADamagedOrCutStreamEndsItsVoice) {
    struct Case {
        const char* name;
        // The field of the stream to overwrite and the value to put there; SIZE_MAX names no field
        // and leaves the stream as written.
        size_t at;
        uint32_t value;
        bool loop, spatial;
        const char* text;  // nullptr: plays on
    };
    const Case cases[] = {
        {"a plain voice", SIZE_MAX, 0, false, false, nullptr},
        {"a looping voice", SIZE_MAX, 0, true, false, nullptr},
        {"a looping 3D voice", SIZE_MAX, 0, true, true, nullptr},
        {"a damaged header", mtt_writer::kChunkHeader, 20, false, false, "invalid MTT file format"},
        {"a stream ending early", mtt_writer::kChunkCount, 99, false, false,
         "Problem found with stream source, C_END_OF_STREAM never returned!!"},
        {"a damaged 3D stream", mtt_writer::kTag, 0, false, true, "invalid MTT file format"},
    };
    for (const Case& c : cases) {
        // Set before MultiTrackOf builds the stream of this case, and set anew each time so that
        // the damage of one case does not carry over into the next.
        damageAt = c.at;
        damageValue = c.value;
        const uint32_t mode = c.spatial ? 2 : 3;
        const SND_tdhToolResource r = MultiTrackOf({Mono(32000, 440, 1, 0, mode), Mono(22050, 660, 3, 0, mode)}, 0.3, false,
                                                   kChannel, c.loop);
        _SoundParam param = Params();
        const intptr_t voice = Mgr().Play(_tduRefRes::FromIndex(r.GetIndex()), &param, 0, 0, ZORVFXCHAININFO());
        ASSERT_NE(voice, SND_C_NO_VOICE) << c.name << Take();
        // A voice with hardware stream outputs is only connected during Synchro, so without it the
        // 3D cases would stay silent.
        Mgr().Synchro();
        // 0.64 s, hardware streams included.
        std::vector<int16_t> block(2 * 512), frame(2 * AX_IN_SAMPLES_PER_FRAME);
        bool playing = true;
        // Every case runs at least 40 blocks, 20480 frames, about twice the 0.3 s of the resource,
        // so a plain voice has ended and a looping one has gone round. A case that expects an
        // error goes on until its voice ends, for 200 blocks at most.
        for (int i = 0; i < 40 || (c.text && playing && i < 200); ++i) {
            GetDataRenderer(block.data(), 512);
            // Runs the hardware mixer next to the software renderer, since the positioned tracks
            // of a 3D voice are played by hardware streams.
            for (int f = 0; f < 6; ++f) AXHostMixFrame(frame.data());
            playing = Mgr().TestIsPlaying(Voice(voice));
        }
        const std::string text = Take();
        if (c.text) {
            // Exactly once: the voice must end with the error and not report it again at every
            // block.
            EXPECT_EQ(Count(text, c.text), 1) << c.name << "\n" << text;
            EXPECT_FALSE(playing) << c.name;
        } else {
            EXPECT_EQ(text.find("MTT"), std::string::npos) << c.name << "\n" << text;
            EXPECT_EQ(text.find("Problem"), std::string::npos) << c.name << "\n" << text;
            // Without damage the plain voice has played out and the looping ones go on. They are
            // stopped here so that they do not run into the next case.
            EXPECT_EQ(playing, c.loop) << c.name;
            if (c.loop) Mgr().Stop(Voice(voice));
        }
    }
}

TEST_F(SndMultiTrackPaths, ARefusedFormatOrAnAllocationFailureMakesNoPath) {
    const SND_tdhToolResource r = MultiTrackOf({Mono(32000, 440, 1, 0, 2), Mono(22050, 660, 3, 0, 2)}, 0.1);
    const _SND_tdstToolFormat good[2] = {{SND_C_TOOL_DATA_S16, 1, 32000}, {SND_C_TOOL_DATA_S16, 2, 32000}};
    // Only the second format differs: one and two channels are accepted for a track's output,
    // three are not.
    const _SND_tdstToolFormat bad[2] = {{SND_C_TOOL_DATA_S16, 1, 32000}, {SND_C_TOOL_DATA_S16, 3, 32000}};
    OneShotMULTITRACK3DPath* oneShot = nullptr;
    CMultitrack3DLoopingPath* loop = nullptr;
    EXPECT_EQ(Create_OneShotMULTITRACK3DPath(&oneShot, SourceOf(r), bad, r, nullptr, nullptr), -1);
    EXPECT_EQ(Create_Multitrack3DLoopingPath(&loop, bad, r, nullptr, nullptr), -1);
    EXPECT_EQ(oneShot, nullptr);
    EXPECT_EQ(loop, nullptr);
    // Every allocation in turn fails: no path, nothing left behind, until one is made.
    struct Kind {
        const char* name;
        // The factories take different pointer types, so each wrapper keeps a typed local pointer
        // and hands it on as a CPath*, whatever the result was. The plain path has a single mixed
        // output and ignores the formats.
        int (*make)(const SND_tdhToolResource&, const _SND_tdstToolFormat*, CPath**);
    };
    const Kind kinds[] = {
        {"plain", [](const SND_tdhToolResource& res, const _SND_tdstToolFormat*, CPath** out) {
             OneShotPath* p = nullptr;
             const int result = Create_OneShotMULTITRACKPath(&p, SourceOf(res), SND_C_MIXER_FORMAT, res, nullptr, nullptr);
             *out = p;
             return result;
         }},
        {"3D", [](const SND_tdhToolResource& res, const _SND_tdstToolFormat* formats, CPath** out) {
             OneShotMULTITRACK3DPath* p = nullptr;
             const int result = Create_OneShotMULTITRACK3DPath(&p, SourceOf(res), formats, res, nullptr, nullptr);
             *out = p;
             return result;
         }},
        {"3D looping", [](const SND_tdhToolResource& res, const _SND_tdstToolFormat* formats, CPath** out) {
             CMultitrack3DLoopingPath* p = nullptr;
             const int result = Create_Multitrack3DLoopingPath(&p, formats, res, nullptr, nullptr);
             *out = p;
             return result;
         }},
    };
    for (const Kind& k : kinds) {
        int made = -1, n = 0;
        // Raises the number of allocations allowed to succeed by one per round: round 0 fails at
        // the first, round 1 at the second, and so on until the path is complete. The limit of 500
        // ends the loop if no path is ever made.
        for (; n < 500 && made != 0; ++n) {
            CPath* path = nullptr;
            ZorvExt::Memory::HostFailAllocationsAfter(n);
            made = k.make(r, good, &path);
            // Switched off straight after the call, so that neither the checks nor the destruction
            // of the path run into the failure.
            ZorvExt::Memory::HostFailAllocationsAfter(-1);
            // Failure must give no path and success must give one; a half-built path handed out
            // with an error would show here.
            EXPECT_EQ(path != nullptr, made == 0) << k.name << " " << n;
            Destroy_Path(&path);
        }
        EXPECT_EQ(made, 0) << k.name;
        // n ends one above the first successful round, so more than 20 means that at least 20
        // different points of failure were gone through.
        EXPECT_GT(n, 20) << k.name << ": a path takes many blocks";
        // Drops the messages of the failed rounds so they are not left in the log for the next
        // kind.
        Take();
    }
}

TEST_F(SndMultiTrackPaths, AVoiceWithASoftwareAndAHardwareStreamOutputAttachesBothOnlyWhileAudible) {
    // A 3D multitrack: a mono positioned track feeds a hardware stream tool, an unplaced one the
    // software mix.
    ToneTrack placed, flat;
    placed.mode3D = 2;
    flat.hz = 660;
    // Looping: a voice pushed off the hardware waits virtual instead of ending.
    const SND_tdhToolResource mt = MultiTrackOf({placed, flat}, 1.0, false, kChannel, true);
    CVirtualPlayer& vp = Mgr().GetVirtualPlayer();
    _SoundParam p = sndvoices::Param(0, 64, true);
    const intptr_t h = Mgr().Play(_tduRefRes::FromIndex(mt.GetIndex()), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE) << Take();
    const VOICE* v = Mgr().GetVoice(Voice(h));
    ASSERT_NE(v, nullptr);
    // A reference into the live voice, not a copy, so the same checks can be repeated after each
    // Synchro and see the current state.
    const _tdstToolVoice& st = v->stToolVoice;
    ASSERT_EQ(st.ulNbOutput, 2u);
    ASSERT_EQ(st.ulNbHWStreamOutput, 1u);
    // Outputs follow the order of the tracks: the positioned one is on hardware, the flat one goes
    // to the software mix.
    EXPECT_EQ(st.pOutput[0].bSoftware, 0);
    EXPECT_EQ(st.pOutput[1].bSoftware, 1);
    ASSERT_NE(v->hVirtualVoice, -1) << "its hardware stream output's parameters with the virtual player";
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(st.pOutput[i].hConnection, -1) << "output " << i << " before it is audible";

    // Play only prepares the voice. Synchro decides which voices are audible and connects their
    // outputs, the software one included.
    Mgr().Synchro();
    EXPECT_EQ(vp.GetState(v->hVirtualVoice), SND_E_VIRT_AUDIBLE);
    EXPECT_EQ(vp.GetModuleUse(1), 1u) << "one hardware stream";
    for (uint32_t i = 0; i < 2; ++i) EXPECT_NE(st.pOutput[i].hConnection, -1) << "output " << i;
    _SoundParam q = sndvoices::Param(-6, 64, true);
    EXPECT_TRUE(Mgr().SetParam(Voice(h), &q, ZORVFXCHAININFO()));
    Pull(2);

    // Pushed off the hardware streams: both outputs detached, the path kept; then back on both.
    CPath* const path = st.pPath;
    std::vector<intptr_t> others;
    const SNDObjectHandle looping = ToolSample(1, 3200, 1, 32000, true);
    // Starts as many looping voices as there are hardware streams, with 5 where the multitrack
    // voice passed 0, which leaves no stream for it at the next Synchro.
    for (uint32_t i = 0; i < vp.GetModuleMax(1); ++i) {
        _SoundParam o = sndvoices::Param(0, 64, true);
        others.push_back(Mgr().Play(Ref(looping), &o, 5, 0, ZORVFXCHAININFO()));
    }
    Mgr().Synchro();
    EXPECT_EQ(vp.GetState(v->hVirtualVoice), SND_E_VIRT_VIRTUAL);
    // The software output is detached too, although it needs no hardware stream; otherwise one
    // track would play on without the other.
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(st.pOutput[i].hConnection, -1) << "output " << i << " while virtual";
    EXPECT_EQ(st.pPath, path);
    for (intptr_t o : others) Mgr().Stop(Voice(o));
    // Stopping the others frees the streams, but the voice gets its outputs back only when Synchro
    // runs again.
    Mgr().Synchro();
    EXPECT_EQ(vp.GetState(v->hVirtualVoice), SND_E_VIRT_AUDIBLE);
    EXPECT_EQ(st.pPath, path) << "reconnected, not rebuilt";
    for (uint32_t i = 0; i < 2; ++i) EXPECT_NE(st.pOutput[i].hConnection, -1) << "output " << i << " back";
    Pull(2);
    EXPECT_TRUE(Mgr().TestIsPlaying(Voice(h)));
}

}  // namespace
