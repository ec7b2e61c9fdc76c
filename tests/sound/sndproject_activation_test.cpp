// Activating a sound project: validation in order, the configuration it applies, the load-mode
// store's life, the "MAP "/"BANK" keywords and a second activation.
#include <cstring>
#include <string>

#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndloadmodes.h"
#include "tests/sound/sndproject_support.h"

namespace {

using SndProjectActivation = SndProjectTest;

// Each kind of configuration gets values that are easy to tell apart, is read back through the
// engine's getters, and is then checked to be gone after the end. The last step activates the same
// project again to show that the end leaves nothing in the way.
TEST_F(SndProjectActivation, AValidAtomicProjectStartsInModeTwoAndAppliesItsConfiguration) {
    so::Project project;
    // The lookup below finds the preset by its id, 7. The six values all differ, so one landing in
    // the wrong field would show: the first is read back as rTime and the last as rCrosstalk.
    project.reverbs = {{7, {{0x10000, 0x2000, 3, 4, 5, 6}}}};
    project.occlusions = {{9, -12.0f, -6.0f, 4000.0f}};
    project.channels = {{"Music", 3}};
    project.textures = {{1, 0x20000044, 0.5f, 2.0f}};
    project.tocCounts[5] = 2;
    // The six durations differ for the same reason: the first comes back as the indexed fade-in
    // and the last as the event volume change. Of the types below, the fourth comes back as the
    // event fade-in.
    project.fadeDurations = {{0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000}};
    project.fadeTypes = {{1, 2, 3, 4, 5, 6}};
    project.rollOff = {{2.0f, 50.0f, 0.5f, 1.0f}};
    project.titleId.fill(0x11);
    EXPECT_EQ(SND_fn_eGetProjectDataLoadMode(), SND_E_LOADMODE_NONE);
    ASSERT_EQ(Activate(project), 1) << Take();
    EXPECT_EQ(Take(), "");
    EXPECT_TRUE(SND_fn_bIsProjectInitialised());
    EXPECT_EQ(SND_fn_eGetProjectDataLoadMode(), SND_E_LOADMODE_ATOMIC);
    EXPECT_EQ(SND_GetProjectLoadingModeInternal(), SND_E_LOADMODE_ATOMIC);

    const _tdstReverbPreset* reverb = SND_fn_pstGetReverbPresetFromId(7);
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->rTime, 0x10000);
    EXPECT_EQ(reverb->rCrosstalk, 6);
    const _tdstOcclusionPreset* occlusion = SND_fn_pstGetOcclusionPresetFromId(9);
    ASSERT_NE(occlusion, nullptr);
    EXPECT_EQ(occlusion->fSWAttenuationDb, -12.0f);
    EXPECT_EQ(occlusion->fLowPassCutoffHz, 4000.0f);
    EXPECT_EQ(SND_fn_lGetNbMTTChannels(), 1);
    EXPECT_STREQ(SND_fn_oGetMTTChannelList().GetHeadNode()->data->oName, "Music");
    uint32_t textures = 0;
    const _tdstSoundTexture* texture = SND_fn_pstGetSoundTextures(&textures);
    ASSERT_EQ(textures, 1u);
    EXPECT_EQ(texture->hResource.GetId(), 0x20000044u) << "the atomic mode points the texture at its resource";
    EXPECT_TRUE(SND_fn_bIsSndTocLoaded());
    // The bucket is asked for by the index used above, so the 2 set in tocCounts[5] must come back
    // from bucket 5.
    EXPECT_EQ(SND_fn_ulGetSndTocBucketCount(5), 2u);
    EXPECT_EQ(SND_fn_rGetDefaultIndexedFadeInDur(), 0x1000);
    EXPECT_EQ(SND_fn_rGetDefaultEventFadeChangeVolumeDur(), 0x6000);
    EXPECT_EQ(SND_fn_eGetDefaultEventFadeInType(), 4);
    EXPECT_EQ(SND_fn_stGetDefaultSoundRollOff().afParam[1], 50.0f);
    EXPECT_EQ(SND_fn_ulGetNumberOfStreams(), 1u);
    // This test sets neither the stream count nor this length. In 16.16 fixed point, where 0x10000
    // is 1.0, 0x8000 is 0.5.
    EXPECT_EQ(SND_fn_rGetStreamingPrefetchBufferLength(), 0x8000);
    EXPECT_EQ(SND_fn_pucGetTitleId()[15], 0x11);

    // The end frees the store, the table of contents and the lists; the next use makes a fresh store.
    EXPECT_EQ(SND_UnloadAtomicObject(so::kProjectId), SND_C_OK);
    // The project object is unloaded first and the end comes second. The end answers 1 here
    // because a project was started; with nothing started it answers 0.
    EXPECT_EQ(SND_fn_bDesInitDataLoadSnd(), 1);
    EXPECT_FALSE(SND_fn_bHasLoadModeStore());
    EXPECT_FALSE(SND_fn_bIsSndTocLoaded());
    EXPECT_EQ(SND_fn_pstGetReverbPresetFromId(7), nullptr);
    EXPECT_EQ(SND_fn_lGetNbMTTChannels(), 0);
    // Asking for the mode creates a store when there is none, so the check that the store is gone
    // has to come before this question.
    EXPECT_EQ(SND_fn_eGetProjectDataLoadMode(), SND_E_LOADMODE_NONE);
    EXPECT_TRUE(SND_fn_bHasLoadModeStore()) << "re-made by the question";
    EXPECT_EQ(Activate(project), 1) << "a project starts again after the end";
}

// The first two projects are localised as well and would also fail the last check. Getting their
// own text instead shows that the version and the name length are tested before the language.
TEST_F(SndProjectActivation, ValidationRefusesInOrderWithItsTexts) {
    so::Project wrongVersion;
    wrongVersion.version = 0x001B0002;
    wrongVersion.localised = 1;
    so::Project shortName;
    shortName.nameLength = 31;
    shortName.localised = 1;
    so::Project localised;
    localised.localised = 1;
    const struct {
        const char* what;
        so::Project project;
        const char* text;
    } cases[] = {
        {"version", wrongVersion, "ERROR: Obsolete project file; Zorv's version and project's version doesn't match."},
        {"name length", shortName, "ERROR: Obsolete project file; Zorv's name length and project's name length doesn't match."},
        {"localised", localised, "ERROR: This project is localised and you have not set any language."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Activate(c.project), 0) << c.what;
        // The whole trace is compared, so a refusal must write its one report and nothing else.
        EXPECT_EQ(Take(), Report(13, c.text)) << c.what;
        EXPECT_FALSE(SND_fn_bHasLoadModeStore()) << c.what << ": a refused project leaves no store";
        EXPECT_EQ(SND_fn_bIsProjectInitialised(), 0) << c.what;
        // A refused project still leaves its object loaded, as the OK here shows. It is unloaded
        // in each round because the next case uses the same id.
        EXPECT_EQ(SND_UnloadAtomicObject(so::kProjectId), SND_C_OK);
    }
    // The name length is only checked under an all-0xFF title.
    shortName.localised = 0;
    // The name length is still 31, so the changed title is what lets it pass. The localised flag
    // had to be cleared too, or the language check would refuse the project.
    shortName.titleId.fill(0);
    EXPECT_EQ(Activate(shortName), 1);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndProjectActivation, ATableOfContentsOfSizeZeroRefusesTheProjectObject) {
    so::Bytes body = so::ProjectBody(so::Project());
    // The size is overwritten in the finished body, so the rest of the project stays as the writer
    // made it.
    so::PutWord(body, so::kTocSize, 0);
    EXPECT_EQ(Activate(body), 0);
    const std::string trace = Take();
    // Position 0 means that the reason is reported first; the report that names the object may
    // follow anywhere after it.
    EXPECT_EQ(trace.find(Report(13, "ERROR: Error reading, Size of SndToc is 0.")), 0u) << trace;
    EXPECT_NE(trace.find("0x40000000"), std::string::npos) << "the object is named: " << trace;
    // Here the object itself fails to load, unlike the projects refused for their version, name
    // length or language, whose objects stay loaded.
    EXPECT_FALSE(SND_IsLoadedAtomicObject(so::kProjectId, 0, 0));
}

TEST_F(SndProjectActivation, ASecondActivationIsRefusedAndTheFirstStays) {
    ASSERT_EQ(Activate(), 1);
    SNDObjectHandle again = SND_GetAtomicObject(so::kProjectId);
    // The handle is to the object that is already active, so the refusal comes from the running
    // project and not from a fault in the data.
    EXPECT_EQ(SND_fn_bInitDataLoadSnd(again), 0);
    EXPECT_EQ(Take(), Report(8, "Project already initialized."));
    EXPECT_TRUE(SND_fn_bIsProjectInitialised());
    EXPECT_EQ(SND_fn_bInitDataLoadSnd(SNDObjectHandle()), 0) << "a null handle";
    EXPECT_EQ(SND_fn_bInitDataLoadSnd(SND_GetAtomicObject(0x40000001)), 0) << "an object that is not loaded";
}

TEST_F(SndProjectActivation, MapAndBankKeywordsRunTheAtomicModeAndTheirStateIsEnded) {
    // The second keyword is in lower case and is accepted all the same.
    for (const char* keyword : {"BANK", "map "}) {
        so::Project project;
        project.keyword = keyword;
        ASSERT_EQ(Activate(project), 1) << keyword;
        EXPECT_EQ(Take(), Report(8, "Configuration allows only atomic loading mode")) << keyword;
        EXPECT_EQ(SND_fn_eGetProjectDataLoadMode(), SND_E_LOADMODE_ATOMIC) << keyword;
        // Either state will do, so that one check serves both keywords; after the end both must be
        // cleared.
        EXPECT_TRUE(SND_fn_bIsBankStatePrepared() || SND_fn_bIsMapStatePrepared()) << keyword;
        // Lookups go through the atomic mode.
        _tduRefRes resource = SND_fn_pGetBinRes(0x20000001);
        // No resource is loaded under this id, yet the reference is not null. A caller can't take
        // a non-null result to mean that the resource is there.
        EXPECT_FALSE(resource.IsNull()) << keyword;
        // The reference is given back before the project is unloaded, so that the lookup holds
        // nothing through the end.
        resource.ReleaseRef();
        EXPECT_EQ(SND_UnloadAtomicObject(so::kProjectId), SND_C_OK);
        EXPECT_EQ(SND_fn_bDesInitDataLoadSnd(), 1) << keyword;
        EXPECT_FALSE(SND_fn_bIsBankStatePrepared()) << keyword;
        EXPECT_FALSE(SND_fn_bIsMapStatePrepared()) << keyword;
    }
}

TEST_F(SndProjectActivation, AnUnknownKeywordOrAPackageProjectDoesNotStart) {
    for (const char* keyword : {"STREAM", "PACKAGE"}) {
        so::Project project;
        project.keyword = keyword;
        EXPECT_EQ(Activate(project), 0) << keyword;
        EXPECT_FALSE(SND_fn_bHasLoadModeStore()) << keyword;
        // As with the other refusals, the object is loaded although the project didn't start, and
        // it must go before the next keyword reuses its id.
        EXPECT_EQ(SND_UnloadAtomicObject(so::kProjectId), SND_C_OK);
    }
    EXPECT_EQ(SND_fn_bDesInitDataLoadSnd(), 0) << "nothing was started";
}

TEST_F(SndProjectActivation, WithoutTheMixingSideTheProjectDoesNotStart) {
    // The hooks must be gone before Activate runs, since activation is what needs them. The
    // project is otherwise the default one that starts in the other tests.
    SND_fn_vSetMixingDataHooks(nullptr);
    EXPECT_EQ(Activate(), 0);
    EXPECT_EQ(SND_fn_bIsProjectInitialised(), 0);
}

// No project is activated here, so both answers must come without one. The character starts as 0,
// which shows that the call wrote the '7'.
TEST_F(SndProjectActivation, ThePlatformCharacterAndTheEmptyProjectName) {
    char c = 0;
    EXPECT_EQ(SND_fn_bGetPlatformChar(&c), 1);
    EXPECT_EQ(c, '7');
    EXPECT_STREQ(SND_fn_cGetProjectName(), "");
}

}  // namespace
