/*
 * Turns the step-by-step save-data flows into blocking calls: RunFlow steps one flow until it
 * ends, and the public methods then report that flow's own result. A flow that needs the player
 * calls back into ShowFlowScreen, which holds the program in a private frame loop until A is
 * pressed. The answer waits in m_iAnswer and RunFlow passes it on after the step returns.
 * InitLoadSaveSystem comes first, then BootUp; until the boot flow reports success, the profile
 * calls give up without running a flow.
 */
#include "workout/loadsave.h"

#include <cstdio>
#include <cstring>

#include "foundation/memblock.h"
#include "foundation/stream.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad.h"
#include "vision/camera.h"
#include "workout/profile_image.h"
#include "workout/profile_record.h"

LoadSave* g_pLoadSave = nullptr;
float gsfLines[SND_LINE_COUNT] = {};

namespace {

constexpr int kPersistentBlock = 1;
constexpr int kChoiceX = 320;
constexpr int kChoiceY = 350;
constexpr int kChoiceLineStep = 30;
constexpr GXColor kBlack = {0, 0, 0, 255};
constexpr GXColor kSelected = {128, 128, 0, 255};
constexpr GXColor kWhite = {255, 255, 255, 255};
const char kHomeConfigFile[] = "data/system/HomeButton2/config.txt";
constexpr int kHomeConfigBytes = 32;

// The first word of each message (-1: no text); the first of each choice's two words.
constexpr int kMessageWord[] = {5, 15, 25, 30, 45, 10, 20, 64, 69, 74, 79, -1, 84};
// Indexed by choice number: choice 2 shows words 54 and 55.
constexpr int kChoiceWord[] = {62, 50, 54, 52, 56, 58, 60};
constexpr int kFatalMessage = 12;

// Entries 0 to 5 are the eu files and 6 to 8 the us files. The range test in szGetMessageFile has
// to match the length of this table.
const char* const kMessageFiles[] = {"/data/system/nanddata/eu/0", "/data/system/nanddata/eu/1", "/data/system/nanddata/eu/2",
                                     "/data/system/nanddata/eu/3", "/data/system/nanddata/eu/4", "/data/system/nanddata/eu/5",
                                     "/data/system/nanddata/us/0", "/data/system/nanddata/us/1", "/data/system/nanddata/us/2"};

// These messages do have texts in kMessageWord, but ShowFlowScreen answers them without drawing.
bool bIsConfirmation(int iMessage) { return iMessage == 8 || iMessage == 9 || iMessage == 10; }

// Reads the first bytes of a disc file and forgets them.
void TouchDiscFile(const char* szPath, int iBytes) {
    STRM_NgcDVD oStream;
    // A file that cannot be opened is passed over in silence.
    if (!oStream.iOpen(szPath, "rb")) return;
    char acBytes[kHomeConfigBytes];
    oStream.iReadBin(acBytes, iBytes < kHomeConfigBytes ? iBytes : kHomeConfigBytes);
    oStream.Close();
}

}  // namespace

// ---- Set-up -------------------------------------------------------------------------------------

void LoadSave::InitLoadSaveSystem() {
    // A second call keeps the existing object and its state, and only loads the messages again.
    if (!g_pLoadSave) g_pLoadSave = new LoadSave;
    RVL_NandFlow::SetNandFlowCallback(LoadSaveNandFlowCallback);
    g_pLoadSave->Init();
}

const char* LoadSave::szGetMessageFile(int eLanguage) {
    // An unknown language falls back to entry 7, "us/1".
    if (eLanguage < 0 || eLanguage > 8) eLanguage = 7;
    return kMessageFiles[eLanguage];
}

void LoadSave::Init() { m_oMessages.bLoad(szGetMessageFile(RVL_Messages::eGetLanguage()), 0, 0); }

void LoadSave::BootUp() {
    // The slot layout is filled in before the helper and the boot flow start: one file per slot,
    // each the size of a profile image.
    g_tSavConfig.iNoCopy = 0;
    for (int i = 0; i < SAV_SLOTS; ++i) {
        g_tSavConfig.aiFilesPerSlot[i] = 1;
        g_tSavConfig.aiFileSize[i] = PROFILE_IMAGE_SIZE;
    }
    {
        // The scope ends before the boot flow runs, so the persistent block is selected for the
        // helper's set-up alone.
        CMemBlockScope oBlock(kPersistentBlock);
        m_oNandHelper.Init();
    }
    RunFlow(m_oBootFlow, nullptr, [] {});
    m_bVerified = m_oBootFlow.IsInitialized();
}

// Runs one flow from Init to Release. The prepare step comes after Init and before the first Step,
// so the flow has its data or read destination when it begins to work. One flow runs at a time, as
// m_poRunningFlow holds a single pointer.
template <typename Prepare>
void LoadSave::RunFlow(RVL_NandFlow& oFlow, const char* szFileName, Prepare prepare) {
    RVL_NandFlow::SetNandHelper(&m_oNandHelper);
    RVL_NandFlow::SetNandFlowCallback(LoadSaveNandFlowCallback);
    // The flow keeps its own copy; the name may live in the index that the flow rewrites.
    char szName[NAND_INDEX_NAME_SIZE] = {};
    if (szFileName) std::snprintf(szName, sizeof szName, "%s", szFileName);
    oFlow.Init(szFileName ? szName : nullptr);
    prepare();
    // Set just before the stepping: the callback ignores any screen raised while this is null.
    m_poRunningFlow = &oFlow;
    // An answer given during a flow's last Step is not passed on, so it must not leak into this
    // flow.
    m_iAnswer = -1;
    while (oFlow.Step()) {
        // The answer reaches the flow once its screen has closed, so that a screen leading to
        // another does not run its loop inside the first one's.
        if (m_iAnswer < 0) continue;
        // The answer is cleared before it is handed over. ProcessCommand may raise another screen
        // at once, and clearing afterwards would lose that screen's answer.
        const int iChoice = m_iAnswer;
        m_iAnswer = -1;
        oFlow.ProcessCommand(iChoice);
    }
    oFlow.Release();
    m_poRunningFlow = nullptr;
}

// ---- Profiles -----------------------------------------------------------------------------------

bool LoadSave::bSaveGameProfile(TPlayerProfile* poProfile, unsigned char* pucData, int iSize) {
    // Bad arguments or a missing file name return false before any flow starts, so the player sees
    // no screen for them.
    if (!m_bVerified || !poProfile || !pucData || iSize <= 0) return false;
    const char* szFile = m_oNandHelper.GetFilenameFromProfile(poProfile->m_szName);
    if (!szFile) return false;
    // The lambda runs inside RunFlow, so its references to the arguments are still valid.
    RunFlow(m_oSaveFlow, szFile, [&] { m_oNandHelper.AddData(pucData, static_cast<unsigned long>(iSize)); });
    return m_oSaveFlow.bIsSaveOK();
}

bool LoadSave::bReadGameProfile(const char* szName, unsigned char* pucData, int iSize) {
    if (!m_bVerified || !pucData || iSize <= 0) return false;
    // Looks among the saved names, while saving asks the helper for a file name through
    // GetFilenameFromProfile.
    const char* szFile = m_oNandHelper.pszGetSavedFilename(szName);
    if (!szFile) return false;
    RunFlow(m_oLoadFlow, szFile, [&] { m_oNandHelper.AddReadPointer(pucData, static_cast<unsigned long>(iSize)); });
    return m_oLoadFlow.bIsLoadOK();
}

bool LoadSave::bDeleteGameProfile(const char* szName) {
    if (!m_bVerified) return false;
    const char* szFile = m_oNandHelper.pszGetSavedFilename(szName);
    if (!szFile) return false;
    RunFlow(m_oDeleteFlow, szFile, [] {});
    return m_oDeleteFlow.bIsDeleteOK();
}

int LoadSave::GetListOfProfiles(std::vector<std::string>& names) {
    // Cleared first, so an unverified system gives an empty list instead of old names.
    names.clear();
    if (!m_bVerified) return 0;
    for (int i = 0; i < m_oNandHelper.iGetNbIndexEntries(); ++i) {
        const TNandIndexEntry* poEntry = m_oNandHelper.pGetIndexEntry(i);
        // Free entries are skipped, so a position in the list is not an index entry: with entries
        // 0 and 2 in use, names[1] is entry 2.
        if (poEntry && poEntry->uiInUse()) names.emplace_back(poEntry->szName);
    }
    return static_cast<int>(names.size());
}

// ---- Screens ------------------------------------------------------------------------------------

int LoadSave::iGetOptionTextRank(int iChoice) {
    return iChoice >= 0 && iChoice < static_cast<int>(sizeof kChoiceWord / sizeof kChoiceWord[0]) ? kChoiceWord[iChoice]
                                                                                                   : -1;
}

int LoadSave::iGetMessageTextRank(int iMessage) {
    return iMessage >= 0 && iMessage < static_cast<int>(sizeof kMessageWord / sizeof kMessageWord[0])
               ? kMessageWord[iMessage]
               : -1;
}

// szOut must hold LINE_SIZE bytes; longer text is cut at 255 characters and always terminated.
// With the value 12, "Need %d blocks" becomes "Need 12 blocks"; any other percent sign is copied
// as it is.
void LoadSave::CopyWord(char* szOut, int iWord, int iValue) const {
    szOut[0] = '\0';
    const char* szWord = iWord >= 0 ? m_oMessages.GetWord(iWord) : nullptr;
    if (!szWord) return;
    // "%d" stands for the screen's number; the text is never used as a format.
    int n = 0;
    for (const char* p = szWord; *p && n < LINE_SIZE - 1;) {
        if (p[0] == '%' && p[1] == 'd') {
            char szValue[16];
            std::snprintf(szValue, sizeof szValue, "%d", iValue);
            for (const char* v = szValue; *v && n < LINE_SIZE - 1; ++v) szOut[n++] = *v;
            p += 2;
        } else {
            szOut[n++] = *p++;
        }
    }
    szOut[n] = '\0';
}

void LoadSave::BuildScreen(const RVL_tt_SavError& oRecord) {
    // Clears the lines of the previous screen, which may have had more choices.
    std::memset(m_aszLines, 0, sizeof m_aszLines);
    std::memset(m_aaszChoiceLines, 0, sizeof m_aaszChoiceLines);
    m_iMessage = oRecord.iMessage;
    const int iBase = iGetMessageTextRank(oRecord.iMessage);
    // A base of -1 is passed on unchanged for every line. Adding i to it would give word 0 on the
    // second line and show unrelated text.
    for (int i = 0; i < NB_LINES; ++i) CopyWord(m_aszLines[i], iBase < 0 ? -1 : iBase + i, oRecord.iValue);
    m_iNbChoices = 0;
    // The choice arrays have room for two, so the count is held between 0 and 2.
    const int iNbChoices = oRecord.iNbChoices < 0 ? 0 : (oRecord.iNbChoices > 2 ? 2 : oRecord.iNbChoices);
    for (int c = 0; c < iNbChoices; ++c) {
        const int iWord = iGetOptionTextRank(oRecord.aiChoices[c]);
        for (int l = 0; l < NB_CHOICE_LINES; ++l)
            CopyWord(m_aaszChoiceLines[c][l], iWord < 0 ? -1 : iWord + l, oRecord.iValue);
        m_aiChoices[c] = oRecord.aiChoices[c];
        ++m_iNbChoices;
    }
    m_iSelectedChoice = 0;
}

void LoadSave::ShowScreen() {
    RVL_Screen::DrawMessage(m_aszLines[0], m_aszLines[1], m_aszLines[2], m_aszLines[3], m_aszLines[4], kBlack);
    int y = kChoiceY;
    for (int c = 0; c < m_iNbChoices; ++c) {
        const bool bSelected = c == m_iSelectedChoice;
        for (int l = 0; l < NB_CHOICE_LINES; ++l) {
            // An empty second line takes no room, but the first line always does. After a one-line
            // choice at 350 the next starts at 380, after a two-line choice at 410.
            if (l > 0 && !m_aaszChoiceLines[c][l][0]) continue;
            RVL_Screen::DrawMessageJustified(kChoiceX, y, bSelected ? kSelected : kWhite, m_aaszChoiceLines[c][l],
                                             bSelected ? 1 : 0, 2);
            y += kChoiceLineStep;
        }
    }
}

bool LoadSave::bProcessInputs() {
    const u32 uiTrig = RVL_Control::sGetKPADStatus(0).trig;
    if (m_iNbChoices > 0) {
        // Adding the count before subtracting keeps the remainder from going negative: from choice
        // 0 of 2, Up gives (0 + 2 - 1) % 2 = 1. The test above also prevents a division by 0.
        if (uiTrig & WPAD_BUTTON_UP) m_iSelectedChoice = (m_iSelectedChoice + m_iNbChoices - 1) % m_iNbChoices;
        if (uiTrig & WPAD_BUTTON_DOWN) m_iSelectedChoice = (m_iSelectedChoice + 1) % m_iNbChoices;
    }
    if (!(uiTrig & WPAD_BUTTON_A)) return false;
    // A screen without a choice is acknowledged; its flow then ends the operation as failed.
    m_iAnswer = m_iNbChoices > 0 ? m_aiChoices[m_iSelectedChoice] : NAND_CHOICE_ACK;
    return true;
}

void LoadSave::LoadSaveNandFlowCallback(RVL_tt_SavError& oRecord) {
    // ShowFlowScreen uses the running flow without testing it, so a call outside RunFlow has to
    // stop here.
    if (g_pLoadSave && g_pLoadSave->m_poRunningFlow) g_pLoadSave->ShowFlowScreen(oRecord);
}

void LoadSave::ShowFlowScreen(const RVL_tt_SavError& oRecord) {
    if (bIsConfirmation(oRecord.iMessage)) {
        // Answered directly from within the flow's callback, without going through m_iAnswer,
        // since no screen loop is entered.
        m_poRunningFlow->ProcessCommand(NAND_CHOICE_ACK);
        return;
    }
    const bool bFatal = oRecord.iMessage == kFatalMessage;
    if (bFatal) RVL_Home::EnableShowProhibitedIcon(false);
    if (m_bMute) {
        // The levels are stored before the lines go down; afterwards the current volumes would no
        // longer be the ones to restore.
        for (int i = 0; i < SND_LINE_COUNT; ++i) gsfLines[i] = CSndMixer::m_oMFS[0].m_afCurVols[i];
        CSndMixer::Down(0.0f, 0);
    }
    unsigned int auiPointers[RVL_Control::NB_CHANNELS];
    for (unsigned int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) auiPointers[ch] = RVL_Control::uiGetDPDState(ch);
    // Dimming is switched off at the end only if it was off before, so the caller's setting
    // survives. The pointer states of the channels are kept in the same way.
    const bool bDimming = RVL_Dimming::bEnabled();
    if (!bDimming) RVL_Dimming::Enable();
    m_bShowingError = true;
    BuildScreen(oRecord);

    RVL_SystemScreenScope oScreen;
    CAM2D::Disable();

    // The game's own loop is stopped during this one, so reset button, remotes, drawing and home
    // menu are all served here.
    for (;;) {
        RVL_Reset::CheckAboutResetButton(1);
        RVL_Control::Step(0);
        RVL_Screen::FullScreen(false, kBlack, true);
        // Drawn before the input is handled, so a moved selection appears on the next frame.
        ShowScreen();
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();
        if (RVL_Control::bIsHomeJustPressed(0) && !RVL_Home::bIsInHome()) RVL_Home::HomeMenu(0);
        // On the fatal screen the input is not even read, so A cannot close it and nothing below
        // the loop is reached.
        if (!bFatal && bProcessInputs()) break;
    }

    CAM2D::Enable();
    if (m_bMute) CSndMixer::Set(gsfLines, 0.0f, 0);
    for (unsigned int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) RVL_Control::SetDPDState(ch, auiPointers[ch]);
    if (!bDimming) RVL_Dimming::Disable();
    m_bShowingError = false;
    TouchDiscFile(kHomeConfigFile, kHomeConfigBytes);
    oScreen.Restore();
    OSHostSleepTicks(OSMillisecondsToTicks(100));
    OSHostSleepTicks(OSMillisecondsToTicks(50));
    // Clears the buttons and steps the remotes on, so that the A press which closed the screen is
    // not taken as input by the game.
    RVL_Control::CleanButtons(-1);
    RVL_Control::Step(0);
    RVL_Control::Step(0);
    RVL_Control::SetHomeInputProcessed();
}
