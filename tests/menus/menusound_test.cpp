// The sound options page: the profile's music, voice and effects steps selected on their lists of
// eleven items (clamped to 0 to 10) and stored back from them, within 0 to 10; lists without a
// choice keep their steps; a stored step is what the sound lines get at the next menu frame.
#include <gtest/gtest.h>

#include "sound/game/sndmixer.h"
#include "tests/menus/menupages_fixture.h"

namespace {

using menupages::Pages;

const char* const kSoundActions[] = {
    "SetFocusListboxMusic MusicTarget=@MusicTarget",
    "SetFocusListboxVoice VoiceTarget=@VoiceTarget",
    "SetFocusListboxEffects EffectsTarget=@EffectsTarget",
    "SaveSoundOptionsToProfile MusicTarget=@MusicTarget VoiceTarget=@VoiceTarget EffectsTarget=@EffectsTarget",
    "SaveSoundOptionsToProfile",
    "SetFocusListboxMusic",
};
constexpr unsigned int kSave = 3, kSaveNoLists = 4, kFocusNoList = 5;
const char* const kLists[] = {"MusicTarget", "VoiceTarget", "EffectsTarget"};

class Sound : public Pages {
protected:
    void SetUp() override {
        Pages::SetUp();
        Load(std::vector<std::string>(std::begin(kSoundActions), std::end(kSoundActions)));
        for (const char* name : kLists) Fill(name, Numbers(0, 10), 5);
    }
    int* Volumes() { return &Profile().m_iMusicVolume; }  // music, voice, effects in a row
};

TEST_F(Sound, TheProfilesStepIsSelectedWithin0To10) {
    const struct {
        int volume, item;
    } rows[] = {{12, 10}, {-1, 0}, {0, 0}, {7, 7}, {10, 10}, {-2147483647 - 1, 0}};
    for (const auto& r : rows)
        for (unsigned int list = 0; list < 3; ++list) {
            Profile().m_iMusicVolume = Profile().m_iVoiceVolume = Profile().m_iEffectsVolume = 3;
            Volumes()[list] = r.volume;
            for (const char* name : kLists) List(name)->SetCurrentItem(5, false, false);
            Run(list);
            EXPECT_EQ(Current(kLists[list]), r.item) << kLists[list] << " " << r.volume;
            for (unsigned int other = 0; other < 3; ++other)
                if (other != list) { EXPECT_EQ(Current(kLists[other]), 5) << "only its own list"; }
        }
    Run(kFocusNoList);
}

TEST_F(Sound, SavedStepsReachTheSoundLinesAtTheNextMenuFrame) {
    List("MusicTarget")->SetCurrentItem(0, false, false);
    List("VoiceTarget")->SetCurrentItem(3, false, false);
    List("EffectsTarget")->SetCurrentItem(10, false, false);
    Run(kSave);
    EXPECT_EQ(Profile().m_iMusicVolume, 0);
    EXPECT_EQ(Profile().m_iVoiceVolume, 3);
    EXPECT_EQ(Profile().m_iEffectsVolume, 10);
    Profile().UpdateSoundLevels();  // the menu phase's step of every frame
    const struct {
        int line;
        float volume;
    } lines[] = {{7, 0.0f}, {8, 0.0f}, {1, 0.3f}, {2, 0.3f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}, {6, 1.0f}};
    for (const auto& l : lines) EXPECT_FLOAT_EQ(CSndMixer::m_afUserVols[l.line], l.volume) << l.line;
}

TEST_F(Sound, ListsWithoutAChoiceKeepTheirStepsAndLongListsStopAt10) {
    Profile().m_iMusicVolume = 4, Profile().m_iVoiceVolume = 6, Profile().m_iEffectsVolume = 8;
    Fill("MusicTarget", Numbers(0, 10));
    Fill("VoiceTarget", {});
    Fill("EffectsTarget", Numbers(0, 14), 14);
    Run(kSave);
    Run(kSaveNoLists);
    EXPECT_EQ(Profile().m_iMusicVolume, 4);
    EXPECT_EQ(Profile().m_iVoiceVolume, 6);
    EXPECT_EQ(Profile().m_iEffectsVolume, 10);
}

}  // namespace
