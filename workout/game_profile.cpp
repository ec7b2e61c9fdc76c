// The profile the workouts play, chosen for the menus until their profile pages exist.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "platform/rvl_nandhelper.h"
#include "workout/game.h"

namespace {

// Whether the save data lists the name.
bool bIsSaved(CProfile& oProfile, const char* szName) {
    std::vector<std::string> names;
    oProfile.iGetListOfProfiles(names);
    for (const std::string& name : names)
        if (name == szName) return true;
    return false;
}

}  // namespace

void CGame::PlayProfile(const char* szName) {
    if (!szName || !*szName) return;
    if (!RVL_NandHelper::bNameFits(szName)) {
        ERR_Notice("A profile name has at most %d characters; this one has %zu: the guest plays", NAND_PROFILE_NAME_MAX,
                   std::strlen(szName));
        return;
    }
    CProfile& p = m_oCurrentProfile;
    if (bIsSaved(p, szName) && p.bReadProfile(szName)) {
        p.m_bVisitor = 0;
        scr_printf("Profile %s read from the save data\n", p.m_szName);
        return;
    }
    p.SetToDefaults();
    std::snprintf(p.m_szName, sizeof p.m_szName, "%s", szName);
    // Still saved after a failed read: the player kept a slot that cannot be used.
    p.m_bVisitor = bIsSaved(p, szName) ? 1 : 0;
    if (p.m_bVisitor) {
        scr_printf("Profile %s cannot be read; it plays without being saved\n", p.m_szName);
        return;
    }
    const bool bSaved = p.bWriteProfile();
    scr_printf("New profile %s %s\n", p.m_szName, bSaved ? "saved" : "not saved");
}
