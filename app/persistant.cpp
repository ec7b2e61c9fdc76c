#include "app/persistant.h"

#include "app/loadscr.h"

#include <cstdint>

#include "foundation/cmdbinder.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "menus/actions/bodyscanactions.h"
#include "menus/actions/actiondirections.h"
#include "menus/actions/bodypartactions.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/playerdataactions.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/passwordactions.h"
#include "menus/actions/profileactions.h"
#include "menus/actions/workoutbuttonactions.h"
#include "progress/calendarpages.h"
#include "progress/resultpages.h"
#include "progress/charts.h"
#include "progress/creditactions.h"
#include "progress/statisticspages.h"
#include "progress/evolutionpages.h"
#include "render/display/dc_ngcgx.h"
#include "render/text/rasterfont.h"
#include "render/texture/manager/texmgr.h"
#include "vision/camera.h"
#include "vision/visionhooks.h"
#include "workout/game.h"
#include "workout/loadsave.h"
#include "workout/timeline.h"

namespace {
constexpr int kPersistentBlock = 1;
constexpr int kPersistentBlockSize = 0x2B3333;

// The body model's view of the current profile.
void ProfileBody(TProfileBody* poBody, bool bWrite) {
    CProfile& roProfile = CGame::m_oCurrentProfile;
    if (bWrite) {
        for (int k = 0; k < TProfileBody::NUM_MORPHS; ++k) roProfile.m_afBodyMorphs[k] = poBody->afMorphs[k];
        return;
    }
    poBody->iGender = roProfile.m_iGender;
    poBody->fBMI = roProfile.fGetBMI();
    for (int k = 0; k < TProfileBody::NUM_MORPHS; ++k) poBody->afMorphs[k] = roProfile.m_afBodyMorphs[k];
}
}  // namespace

DIC_NewDictionary goDictionary;
DIC_NewDictionary goExerDictionary;
CRasterFont goGlobalFont;

void CPersistant::Init(int iDisplayContextBlock, const char* szLanguage) {
    // 1-3. The persistent block in MEM1, the archive manager on it, the camera device.
    MEMSys_ForceSuperBlock(0);
    MemBlockInit(kPersistentBlock, kPersistentBlockSize, nullptr, MEM_POLICY_LIFO, nullptr);
    MemBlockSet(kPersistentBlock);
    MEMSys_ForceSuperBlock(1);
    CPAKFileMgr::Init();
    CPAKFileMgr::m_iMemBlock = kPersistentBlock;
    CTexMgr::TryTGAFirst(false);
    CPAKFileMgr::m_bTryDiskFiles = false;
    C2DCamMgr::Create(4);
    MemBlockSet(kPersistentBlock);

    // 4-5. The language, then the base archives. A damaged one, or a missing main one, stops the
    // game at once with one line saying which and why (the game would stop later on a missing
    // file, naming something else, or play without most of its data). The language archive may
    // be absent.
    CLanguageMgr::SetDefaultLanguageFromString(szLanguage);
    for (const char* szArchive : {"data/pak0.pak", "$LANG$/data/pak1.pak"}) {
        const char* szPath = CLanguageMgr::szProcessLanguageString(szArchive);
        CSettingScope oReported(CPAKFileMgr::m_bNoticeRefusals, false);
        if (CPAKFileMgr::AddPAKFile(szPath)) continue;
        if (CPAKFileMgr::szGetRefusal())
            error_expanded(ERR_FILE, __LINE__, "Archive %s refused: %s ", szPath, CPAKFileMgr::szGetRefusal());
        else if (szArchive[0] != '$')
            error_expanded(ERR_FILE, __LINE__, "Archive %s is not on the disc: the game cannot go on without it ",
                           szPath);
    }

    // 6-7. The display context, allocating in its own block; persistent textures go in group 8.
    // Raster text on it.
    gPDDC = new DC_NgcGX;
    gPDDC->Init(reinterpret_cast<void*>(static_cast<intptr_t>(iDisplayContextBlock)));
    gDC = gPDDC;
    gDC->TextureGroup(8);
    CTexMgr::SetGroup(8);
    CTexMgr::m_bTextureSharing = true;
    RASTER_Init(gDC);

    // 8. The dictionaries.
    goDictionary.bExec("data/others/dict/dict.dic");
    goExerDictionary.bExec("data/GameData/exercisenames.dic");
    CTimeline::ms_poDictionary = &goDictionary;
    CTimeline::ms_poExerDictionary = &goExerDictionary;

    // 9. The save system; the menus run its boot-up check and choose the profile that plays.
    MemBlockSet(kPersistentBlock);
    LoadSave::InitLoadSaveSystem();
    CVisionHooks::ms_pfnProfileBody = ProfileBody;
    InstallMenuActions();

    // 10. The debug command bindings.
    MemBlockSet(kPersistentBlock);
    goCmdBinder.Init("data/others/debug/debugcmds.bnd", 0);

    // 11. The global font.
    MemBlockSet(kPersistentBlock);
    InitGlobalFont();

    // 12. The loading screen's resources; it never waits for the player.
    MemBlockSet(kPersistentBlock);
    CLoadScr::InitPersistant();
    CLoadScr::m_bWait = false;
    MemBlockSet(kPersistentBlock);
}

void CPersistant::InstallMenuActions() {
    SorvoCorvane::InstallDirectionActions();
    SorvoCorvane::InstallPlayerDataActions();
    SorvoCorvane::InstallElementActions();
    SorvoCorvane::InstallGameFlowActions();
    SorvoCorvane::InstallProfileActions();
    SorvoCorvane::InstallPasswordActions();
    SorvoCorvane::InstallWorkoutButtonActions();
    SorvoCorvane::InstallBodyScanActions();
    SorvoCorvane::InstallCalendarActions();
    SorvoCorvane::InstallResultsActions();
    SorvoCorvane::InstallChartActions();
    SorvoCorvane::InstallBodyPartActions();
    SorvoCorvane::InstallStatisticsActions();
    SorvoCorvane::InstallCreditActions();
    SorvoCorvane::InstallEvolutionActions();
}

void CPersistant::InitGlobalFont() {
    goGlobalFont.Init("data/others/fonts/ZeltGame_20pt");
    if (goGlobalFont.m_poTexture) {
        goGlobalFont.m_poTexture->m_eMinFilter = E3D_MINF_LINEAR;
        goGlobalFont.m_poTexture->m_eMagFilter = E3D_MAGF_LINEAR;
    }
    CTimeline::ms_poNameFont = &goGlobalFont;
    SorvoCorvane::ActionDrawCalendarChart::ms_poFont = &goGlobalFont;
}
