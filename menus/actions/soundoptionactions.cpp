// The sound options page: the profile's music, voice and effects steps (0 to 10) on three lists of
// eleven items. The menu phase applies the steps to the sound lines every frame.
#include "menu_engine/widgets/listbox.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/playerdataactions.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionSetFocusListboxMusic, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetFocusListboxVoice, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetFocusListboxEffects, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSaveSoundOptionsToProfile, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

int iStep(int i) { return i < 0 ? 0 : (i > PROFILE_MAX_VOLUME ? PROFILE_MAX_VOLUME : i); }

void SelectStep(const sorvo::UserData& roData, const char* szKey, int iVolume) {
    bSelectItem(H::GetParamListBox(roData, szKey), iStep(iVolume));
}

// The list's current item as the step; a missing list or one without a current item keeps it.
void StoreStep(const sorvo::UserData& roData, const char* szKey, int& riVolume) {
    const sorvo::ListBox* poList = H::GetParamListBox(roData, szKey);
    if (poList && poList->GetCurrentItem() >= 0) riVolume = iStep(poList->GetCurrentItem());
}

}  // namespace

bool ActionSetFocusListboxMusic::Execute(sorvo::ActionIOState*, bool&) {
    SelectStep(*this, "MusicTarget", H::GetCurrentProfile()->m_iMusicVolume);
    return false;
}

bool ActionSetFocusListboxVoice::Execute(sorvo::ActionIOState*, bool&) {
    SelectStep(*this, "VoiceTarget", H::GetCurrentProfile()->m_iVoiceVolume);
    return false;
}

bool ActionSetFocusListboxEffects::Execute(sorvo::ActionIOState*, bool&) {
    SelectStep(*this, "EffectsTarget", H::GetCurrentProfile()->m_iEffectsVolume);
    return false;
}

bool ActionSaveSoundOptionsToProfile::Execute(sorvo::ActionIOState*, bool&) {
    CProfile& roProfile = *H::GetCurrentProfile();
    StoreStep(*this, "MusicTarget", roProfile.m_iMusicVolume);
    StoreStep(*this, "VoiceTarget", roProfile.m_iVoiceVolume);
    StoreStep(*this, "EffectsTarget", roProfile.m_iEffectsVolume);
    return false;
}

sorvo::Action* ActionSetFocusListboxMusic::CreateObject() { return new ActionSetFocusListboxMusic; }
sorvo::Action* ActionSetFocusListboxVoice::CreateObject() { return new ActionSetFocusListboxVoice; }
sorvo::Action* ActionSetFocusListboxEffects::CreateObject() { return new ActionSetFocusListboxEffects; }
sorvo::Action* ActionSaveSoundOptionsToProfile::CreateObject() { return new ActionSaveSoundOptionsToProfile; }

}  // namespace SorvoCorvane
