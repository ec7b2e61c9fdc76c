/*
 * Runs the boot, save, load and delete dialogues over the save storage as state machines that
 * share one base. After Init, each call of Step does the work of one state and returns false once
 * the end state is reached; Release then gives the channels back their state. SetScreen sends a
 * message and its choices through the callback, and the answer comes back through ProcessCommand,
 * which only changes state or screen and leaves the storage work to the next Step. Storage calls
 * go through the shared helper, whose last error selects the error screen. Reset and the HOME menu
 * are held off around writes.
 */
#include "platform/rvl_nandflow.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/rvl_control.h"

// Receives the message record of a screen. While it is null, screens still change but nothing is
// announced.
void (*RVL_NandFlow::m_pfnNandFlowCallback)(RVL_tt_SavError&) = nullptr;
// Shared by the flows, which dereference it unchecked in their steps, so it must be set before a
// flow is initialised.
RVL_NandHelper* RVL_NandFlow::ms_pNandHelper = nullptr;

namespace {

// What a screen does to reset and the HOME menu while it is shown.
enum EHold { HOLD_UNCHANGED, HOLD_RESTORE, HOLD_OFF, HOLD_HOME_ONLY };

// One row describes what a screen says, what it offers and how it treats reset and HOME in each
// flow. The column is picked with m_eKind, so the order of the flow kinds and of aeHold must
// agree.
struct TScreen {
    EScreenID eScreen;
    int iMessage;  // -1: no message, no callback
    int iNbChoices;
    int aiChoices[2];
    EHold aeHold[4];  // by flow: boot, save, load, delete
};

// The delete flow lets reset and HOME through while it says that the storage cannot be
// accessed; the fatal screen keeps the HOME menu away but lets reset through: only a reset
// leaves it.
const TScreen kScreens[] = {
    {NAND_SCREEN_CONFIRM_DELETE, 7, 2, {NAND_CHOICE_NO, NAND_CHOICE_YES},
     {HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE}},
    {NAND_SCREEN_WORKING, -1, 0, {0, 0}, {HOLD_UNCHANGED, HOLD_UNCHANGED, HOLD_UNCHANGED, HOLD_UNCHANGED}},
    {NAND_SCREEN_LOADED, 10, 1, {NAND_CHOICE_ACK, 0}, {HOLD_UNCHANGED, HOLD_UNCHANGED, HOLD_UNCHANGED, HOLD_UNCHANGED}},
    {NAND_SCREEN_SAVED, 9, 1, {NAND_CHOICE_ACK, 0}, {HOLD_UNCHANGED, HOLD_UNCHANGED, HOLD_UNCHANGED, HOLD_UNCHANGED}},
    {NAND_SCREEN_DELETED, 8, 1, {NAND_CHOICE_ACK, 0}, {HOLD_RESTORE, HOLD_UNCHANGED, HOLD_UNCHANGED, HOLD_UNCHANGED}},
    {NAND_SCREEN_NO_BLOCKS, 0, 2, {NAND_CHOICE_CONTINUE, NAND_CHOICE_LEAVE},
     {HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE}},
    {NAND_SCREEN_UNUSABLE, 2, 2, {NAND_CHOICE_CONTINUE_UNUSABLE, NAND_CHOICE_DELETE},
     {HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE}},
    {NAND_SCREEN_CORRUPT, 3, 0, {0, 0}, {HOLD_OFF, HOLD_OFF, HOLD_OFF, HOLD_OFF}},
    {NAND_SCREEN_ACCESS_FAILED, 4, 0, {0, 0}, {HOLD_OFF, HOLD_UNCHANGED, HOLD_OFF, HOLD_RESTORE}},
    {NAND_SCREEN_TOO_MANY_FILES, 5, 2, {NAND_CHOICE_CONTINUE, NAND_CHOICE_LEAVE},
     {HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE}},
    {NAND_SCREEN_OP_MAX_FILES, 6, 0, {0, 0}, {HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE}},
    {NAND_SCREEN_OP_NO_SPACE, 1, 0, {0, 0}, {HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE, HOLD_RESTORE}},
    {NAND_SCREEN_FATAL, 12, 0, {0, 0}, {HOLD_HOME_ONLY, HOLD_HOME_ONLY, HOLD_HOME_ONLY, HOLD_HOME_ONLY}},
};

// Null for a screen without a row, such as NAND_SCREEN_NONE; SetScreen then records the screen and
// does nothing else.
const TScreen* poFindScreen(EScreenID eScreen) {
    for (const TScreen& s : kScreens)
        if (s.eScreen == eScreen) return &s;
    return nullptr;
}

// Ties a result code to the state and the screen that report it. The two are set together, since
// Step goes by the state and ProcessCommand by the screen.
struct TErrorScreen {
    int iError;
    int iState;
    EScreenID eScreen;
};

// Success, already exists, does not exist and file in use have no row. bCheckWorstErrors therefore
// lets them pass, while SetErrorScreen shows them as an access failure.
const TErrorScreen kErrorScreens[] = {
    {NAND_CODE_CORRUPT, NAND_STATE_CORRUPT, NAND_SCREEN_CORRUPT},
    {NAND_CODE_OTHER, NAND_STATE_ACCESS_FAILED, NAND_SCREEN_ACCESS_FAILED},
    {NAND_CODE_DATA_CHECK, NAND_STATE_UNUSABLE, NAND_SCREEN_UNUSABLE},
    {NAND_CODE_NO_SPACE, NAND_STATE_OP_NO_SPACE, NAND_SCREEN_OP_NO_SPACE},
    {NAND_CODE_MAX_FILES, NAND_STATE_OP_MAX_FILES, NAND_SCREEN_OP_MAX_FILES},
    {NAND_CODE_FATAL, NAND_STATE_FATAL, NAND_SCREEN_FATAL},
};

const TErrorScreen* poFindErrorScreen(int iError) {
    for (const TErrorScreen& e : kErrorScreens)
        if (e.iError == iError) return &e;
    return nullptr;
}

// A range test, so it depends on the order of the values in EScreenID: a screen added between
// these two becomes one that an acknowledgement ends.
bool bIsErrorScreen(EScreenID eScreen) { return eScreen >= NAND_SCREEN_UNUSABLE && eScreen <= NAND_SCREEN_OP_NO_SPACE; }

// Leaves the game for the console's data manager. On the console this never returns.
void LeaveGame() { RVL_Reset::ResetSystem(1, 2); }

}  // namespace

// ---- Common ------------------------------------------------------------------------------------

void RVL_NandFlow::Init(const char* szFileName) {
    // InitCommon goes first because it clears the file and slot numbers that bParseFileName then
    // fills in. A name that does not parse is no error here; the numbers stay -1 and the steps end
    // early.
    InitCommon();
    std::snprintf(m_szFileName, sizeof m_szFileName, "%s", szFileName ? szFileName : "");
    bParseFileName(szFileName);
    m_iState = m_iPrevState = NAND_STATE_START;
}

void RVL_NandFlow::Release() { ReleaseCommon(); }

void RVL_NandFlow::InitCommon() {
    RVL_Nand::GetHomeDirectory(m_szPath);
    // With the no-copy setting, the save files live in a subdirectory of the home directory. The
    // append is bounded by the room left in m_szPath, less one byte for the terminator, and the
    // helper is then given the same path.
    if (ms_pNandHelper && ms_pNandHelper->bGetNoCopy())
        std::strncat(m_szPath, "/nocopy", sizeof m_szPath - std::strlen(m_szPath) - 1);
    if (ms_pNandHelper) ms_pNandHelper->SetHomePath(m_szPath);
    // What held before the flow is remembered, so that ending it does not permit a reset or the
    // HOME menu where the caller had already barred them.
    m_iSavedAvoidReset = RVL_Reset::bIsAvoidingReset() ? 1 : 0;
    m_iSavedHomeProhibited = RVL_Home::ms_iHomeProhibited ? 1 : 0;
    // The four channels are switched to state 0 while the flow lives. ReleaseCommon puts the saved
    // values back, so every Init needs its Release, and a second Init in between would save the
    // zeros.
    for (unsigned int uiChannel = 0; uiChannel < 4; ++uiChannel) {
        m_auiSavedDPD[uiChannel] = RVL_Control::uiGetDPDState(uiChannel);
        RVL_Control::SetDPDState(uiChannel, 0);
    }
    m_eScreen = m_ePrevScreen = NAND_SCREEN_NONE;
    m_iFile = m_iSlot = -1;
}

void RVL_NandFlow::ReleaseCommon() {
    for (unsigned int uiChannel = 0; uiChannel < 4; ++uiChannel)
        RVL_Control::SetDPDState(uiChannel, m_auiSavedDPD[uiChannel]);
}

// Used before writes, so that neither a reset nor the HOME menu interrupts them. It is not
// counted: one RestoreResetAndHome undoes several calls.
void RVL_NandFlow::HoldOff() {
    RVL_Reset::AvoidReset(1);
    RVL_Home::SetProhibited(1);
}

// Goes back to the values saved at Init, which need not mean that both are allowed. Calling it
// twice does no harm, so the end states call it whatever came before.
void RVL_NandFlow::RestoreResetAndHome() {
    RVL_Reset::AvoidReset(m_iSavedAvoidReset);
    RVL_Home::SetProhibited(m_iSavedHomeProhibited);
}

// Accepts only a complete slot file name that the helper knows. The numbers are stored after the
// last check, so on failure both remain -1, and m_iFile < 0 is the steps' test for no slot.
bool RVL_NandFlow::bParseFileName(const char* szFileName) {
    m_iFile = m_iSlot = -1;
    if (!szFileName || !ms_pNandHelper) return false;
    int iFile = -1, iSlot = -1, iEnd = 0;
    // The %n gives the position after ".sav" and is reached only if that text matched.
    // "slot_2_1.sav" gives file 2, slot 1 and end 12, where the terminator stands.
    // "slot_2_1.sav.bak" has a dot at 12 and is refused; "slot_2_1" still converts two numbers but
    // leaves the end at 0, where 's' stands, and is refused too.
    if (std::sscanf(szFileName, "slot_%d_%d.sav%n", &iFile, &iSlot, &iEnd) != 2 || szFileName[iEnd] != '\0')
        return false;
    if (ms_pNandHelper->iGetEntryNumber(iFile, iSlot) < 0) return false;
    m_iFile = iFile;
    m_iSlot = iSlot;
    return true;
}

// szOut must hold NAND_PATH_BUFFER bytes; a longer path is cut, not overrun.
void RVL_NandFlow::MakePath(char* szOut, const char* szName) const {
    std::snprintf(szOut, NAND_PATH_BUFFER, "%s/%s", m_szPath, szName);
}

void RVL_NandFlow::SetState(int iState) {
    m_iPrevState = m_iState;
    m_iState = iState;
}

// Moves to the state and screen of a failed operation. A code without a row becomes an access
// failure, so the flow always lands on a screen. The screen also decides whether a hold set before
// the failure stays; if it does, the end state lifts it.
void RVL_NandFlow::SetErrorScreen(int iError) {
    const TErrorScreen* poError = poFindErrorScreen(iError);
    if (!poError) poError = poFindErrorScreen(NAND_CODE_OTHER);
    SetState(poError->iState);
    SetScreen(poError->eScreen);
}

// Passes through the opening states one call at a time, then enters iFirstWork. True means that
// this call of Step is used up, so no storage work starts in the same call; false leaves the state
// to the flow's own switch.
bool RVL_NandFlow::bStartSteps(int iFirstWork) {
    if (m_iState == NAND_STATE_START || m_iState == 1)
        SetState(m_iState + 1);
    else if (m_iState == 2)
        SetState(iFirstWork);
    else
        return false;
    return true;
}

// Stores the whole index from memory, not one entry. Callers change the entry first and must undo
// that change themselves when this fails.
bool RVL_NandFlow::bWriteIndex() {
    char szPath[NAND_PATH_BUFFER];
    MakePath(szPath, "index.dat");
    return ms_pNandHelper->WriteFile(szPath, ms_pNandHelper->pGetIndex(),
                                     static_cast<unsigned int>(ms_pNandHelper->iGetIndexSize()));
}

// Handles the two screens on which unusable save data can be deleted. Deletion takes two answers,
// and a no returns to the first screen. True means that the screen was one of these, even if the
// choice was not one it offers; such a choice changes nothing.
bool RVL_NandFlow::bAnswerDeleteQuestion(int iChoice) {
    if (m_eScreen == NAND_SCREEN_UNUSABLE) {
        if (iChoice == NAND_CHOICE_CONTINUE_UNUSABLE) SetState(NAND_STATE_END);
        if (iChoice == NAND_CHOICE_DELETE) {
            SetState(NAND_STATE_ASK_DELETE);
            SetScreen(NAND_SCREEN_CONFIRM_DELETE);
        }
        return true;
    }
    if (m_eScreen == NAND_SCREEN_CONFIRM_DELETE) {
        if (iChoice == NAND_CHOICE_YES) {
            SetState(NAND_STATE_DELETE);
            SetScreen(NAND_SCREEN_WORKING);
        } else if (iChoice == NAND_CHOICE_NO) {
            SetState(NAND_STATE_UNUSABLE);
            SetScreen(NAND_SCREEN_UNUSABLE);
        }
        return true;
    }
    return false;
}

// Any choice counts as the acknowledgement, since the value is not looked at. False means that the
// screen is outside the error range and the state was left alone.
bool RVL_NandFlow::bEndOnAcknowledgement() {
    if (!bIsErrorScreen(m_eScreen)) return false;
    SetState(NAND_STATE_END);
    return true;
}

// The hold is applied before the callback runs, so the message appears with reset and HOME already
// as the screen wants them. The work is done even if the screen is the one already shown, so the
// message is sent again.
void RVL_NandFlow::SetScreen(EScreenID eScreen) {
    m_ePrevScreen = m_eScreen;
    m_eScreen = eScreen;
    const TScreen* poScreen = poFindScreen(eScreen);
    if (!poScreen) return;
    switch (poScreen->aeHold[m_eKind]) {
        case HOLD_RESTORE: RestoreResetAndHome(); break;
        case HOLD_OFF: HoldOff(); break;
        case HOLD_HOME_ONLY:
            RVL_Reset::AvoidReset(0);
            RVL_Home::SetProhibited(1);
            break;
        case HOLD_UNCHANGED: break;
    }
    if (poScreen->iMessage < 0 || !m_pfnNandFlowCallback) return;
    RVL_tt_SavError oRecord;
    oRecord.iMessage = poScreen->iMessage;
    oRecord.iNbChoices = poScreen->iNbChoices;
    oRecord.aiChoices[0] = poScreen->aiChoices[0];
    oRecord.aiChoices[1] = poScreen->aiChoices[1];
    // Only the message about missing blocks carries a number: the size of the complete save data
    // in user blocks, as worked out by the boot flow's Init, not the part still lacking.
    oRecord.iValue = eScreen == NAND_SCREEN_NO_BLOCKS ? m_iUserBlocks : 0;
    // Only the boot and load flows can delete unusable save data: the others offer going on.
    if (eScreen == NAND_SCREEN_UNUSABLE && (m_eKind == FLOW_SAVE || m_eKind == FLOW_DELETE)) oRecord.iNbChoices = 1;
    m_pfnNandFlowCallback(oRecord);
}

// ---- Boot --------------------------------------------------------------------------------------

void RVL_BootUpFlow::Init(const char* szFileName) {
    RVL_NandFlow::Init(szFileName);
    m_bInitialized = false;
    const RVL_NandHelper& oHelper = *ms_pNandHelper;
    // Adds up the slot files, the banner and the index. Each is converted to file-system blocks on
    // its own, because files do not share a block; the sum goes back to bytes for the conversion
    // to user blocks.
    m_iRequiredFSBlocks = oHelper.iGetTotalRequiredFSBlocks() + RVL_NandHelper::CalcFSBlocks(NAND_BANNER_SIZE) +
                          RVL_NandHelper::CalcFSBlocks(static_cast<unsigned long>(oHelper.iGetIndexSize()));
    m_iUserBlocks =
        RVL_NandHelper::CalcUserBlocks(static_cast<unsigned long>(m_iRequiredFSBlocks) * NAND_FS_BLOCK_SIZE);
    // The 2 stands for the banner and the index; the no-copy directory takes one more entry.
    m_iRequiredFiles = oHelper.iGetTotalSlots() + 2 + (oHelper.bGetNoCopy() ? 1 : 0);
}

// Shows the screen of the helper's last error if the code has one, and returns true when it did.
// It must directly follow the operation it judges. A file that does not exist passes as false, so
// the caller decides what its absence means.
bool RVL_BootUpFlow::bCheckWorstErrors() {
    const int iError = ms_pNandHelper->GetNANDLastError();
    if (!poFindErrorScreen(iError)) return false;
    SetErrorScreen(iError);
    return true;
}

// The usual path is check, check files, verified, end. m_bInitialized becomes true only in the
// verified state, so a player who chooses to go on without save data ends the flow with it false.
bool RVL_BootUpFlow::Step() {
    switch (m_iState) {
        case NAND_STATE_START: SetState(NAND_STATE_CHECK); break;
        case NAND_STATE_CHECK: StepCheckBanner(); break;
        case NAND_STATE_CHECK_FILES: StepCheckFiles(); break;
        case NAND_STATE_DELETE: StepDeleteAll(); break;
        case NAND_STATE_VERIFIED:
            m_bInitialized = true;
            SetState(NAND_STATE_END);
            break;
        case NAND_STATE_END: RestoreResetAndHome(); return false;
        default: break;  // waiting for a choice
    }
    return true;
}

// The banner tells whether the save data was ever completed, since CreateSaveData writes it last.
// If it is there, the files are checked one by one; if not, the creation starts or resumes.
void RVL_BootUpFlow::StepCheckBanner() {
    char szBanner[NAND_PATH_BUFFER];
    ms_pNandHelper->GetBannerPath(szBanner);
    const bool bExists = ms_pNandHelper->IsFileCreated(szBanner);
    if (bCheckWorstErrors()) return;
    // Codes that passed the check above, such as file in use, are still failures here: the answer
    // about the banner counts only with a success code.
    if (ms_pNandHelper->GetNANDLastError() != NAND_CODE_OK)
        SetErrorScreen(NAND_CODE_OTHER);
    else if (bExists)
        SetState(NAND_STATE_CHECK_FILES);
    else
        CreateSaveData();
}

// Gives the survey and the writing the same files, in the same order and with the same keep rule,
// so that the space checked is the space used. The index comes after the slot files, and the first
// false from visit stops the walk.
template <typename Visit>
bool RVL_BootUpFlow::bForEachSaveFile(bool bIndexKept, Visit visit) {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    char szName[NAND_INDEX_NAME_SIZE];
    for (int iSlot = 0; iSlot < SAV_SLOTS; ++iSlot) {
        for (int iFile = 0; iFile < g_tSavConfig.aiFilesPerSlot[iSlot]; ++iFile) {
            RVL_NandHelper::GetSlotFilename(iFile, iSlot, szName);
            const TNandIndexEntry* poEntry = oHelper.pGetIndexEntry(oHelper.iGetEntryNumber(iFile, iSlot));
            // An entry in use in a kept index means that the file may hold a player's save, so it
            // is never overwritten with zeros, even if it is missing or has the wrong size. The
            // file check reports such a file later.
            const EKeep eKeep = bIndexKept && poEntry && poEntry->uiInUse() ? KEEP_ALWAYS : KEEP_IF_WHOLE;
            if (!visit(szName, oHelper.pvGetDummyData(), RVL_NandHelper::uiSlotFileSize(iSlot), eKeep)) return false;
        }
    }
    return visit("index.dat", oHelper.pGetIndex(), static_cast<unsigned int>(oHelper.iGetIndexSize()),
                 bIndexKept ? KEEP_ALWAYS : KEEP_NEVER);
}

// Creates what is missing in two passes: the first only measures, the second writes. A creation
// that was cut short can be run again, because files already of the right size are kept.
void RVL_BootUpFlow::CreateSaveData() {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    // One zeroed buffer serves as the contents of each new slot file, so it is cleared to the
    // largest size among them.
    std::memset(oHelper.pvGetDummyData(), 0, static_cast<size_t>(oHelper.iGetLargestFileSize()));
    bool bIndexKept = false;
    if (!bReadIndexToKeep(bIndexKept)) return;
    // The banner is counted at once because it is written in any case; the survey adds the rest.
    int iBlocks = RVL_NandHelper::CalcFSBlocks(NAND_BANNER_SIZE);
    int iFiles = 1 + (oHelper.bGetNoCopy() ? 1 : 0);
    const bool bSurveyed =
        bForEachSaveFile(bIndexKept, [&](const char* szName, const void*, unsigned int uiSize, EKeep eKeep) {
            char szPath[NAND_PATH_BUFFER];
            MakePath(szPath, szName);
            EMake eMake = MAKE_KEEP;
            unsigned int uiFound = 0;
            if (!bSurveyFile(szPath, uiSize, eKeep, eMake, uiFound)) return false;
            if (eMake == MAKE_WRITE) {
                iBlocks += RVL_NandHelper::CalcFSBlocks(uiSize);
                ++iFiles;
            } else if (eMake == MAKE_OVERWRITE) {
                // An overwritten file needs only its growth: from 3 blocks to 5 adds 2, and no new
                // file. A file to be replaced adds nothing, as it is longer than its successor and
                // is deleted first.
                iBlocks += RVL_NandHelper::CalcFSBlocks(uiSize) - RVL_NandHelper::CalcFSBlocks(uiFound);
            }
            return true;
        });
    if (!bSurveyed) return;
    // Nothing has been written yet, so a refusal leaves the storage as it was. The last error
    // tells whether blocks or files ran out, or whether the query itself failed.
    if (!oHelper.CheckEnoughSpace(iBlocks, iFiles)) {
        const int iError = oHelper.GetNANDLastError();
        if (iError == NAND_CODE_NO_SPACE) {
            SetState(NAND_STATE_NO_BLOCKS);
            SetScreen(NAND_SCREEN_NO_BLOCKS);
        } else if (iError == NAND_CODE_MAX_FILES) {
            SetState(NAND_STATE_TOO_MANY_FILES);
            SetScreen(NAND_SCREEN_TOO_MANY_FILES);
        } else {
            SetErrorScreen(iError);
        }
        return;
    }
    HoldOff();
    // The directory has to exist before the files that go into it.
    if (oHelper.bGetNoCopy() && !oHelper.CreateDirectory(m_szPath)) {
        SetErrorScreen(oHelper.GetNANDLastError());
        return;
    }
    if (!bForEachSaveFile(bIndexKept, [&](const char* szName, const void* pvData, unsigned int uiSize, EKeep eKeep) {
            return bMakeFile(szName, pvData, uiSize, eKeep);
        }))
        return;
    // The banner comes last: if anything before it fails, the next start finds no banner and takes
    // this path again.
    if (!oHelper.CopyBanner()) {
        SetErrorScreen(oHelper.GetNANDLastError());
        return;
    }
    // The state is left unchanged on purpose of the sequence: the next Step looks for the banner
    // again, finds it and goes on to the file check.
    RestoreResetAndHome();
}

// Decides whether the stored index survives the creation. False means that an error screen is
// already set, not that the index is unfit; that answer is in bKept. An index that is missing or
// of another size is built anew in memory and written later by the walk.
bool RVL_BootUpFlow::bReadIndexToKeep(bool& bKept) {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    char szPath[NAND_PATH_BUFFER];
    MakePath(szPath, "index.dat");
    const unsigned int uiIndexSize = static_cast<unsigned int>(oHelper.iGetIndexSize());
    unsigned int uiSize = 0;
    bKept = false;
    const bool bFound = oHelper.iGetFileSize(szPath, &uiSize);
    if (!bFound && oHelper.GetNANDLastError() != NAND_CODE_NOT_FOUND) {
        SetErrorScreen(oHelper.GetNANDLastError());
        return false;
    }
    if (bFound && uiSize == uiIndexSize) {
        if (!oHelper.ReadFile(szPath, oHelper.pGetIndex(), uiIndexSize)) {
            SetErrorScreen(oHelper.GetNANDLastError());
            return false;
        }
        // The stored contents are repaired before bForEachSaveFile relies on their in-use marks.
        oHelper.RepairIndex();
        bKept = true;
        return true;
    }
    oHelper.InvalidateIndexFile();
    char szName[NAND_INDEX_NAME_SIZE];
    for (int iSlot = 0; iSlot < SAV_SLOTS; ++iSlot) {
        // Runs to the largest number of files of any slot, not to this slot's own number, so that
        // entries without a file get a name too.
        for (int iFile = 0; iFile < oHelper.iGetLargestFilesPerSlot(); ++iFile) {
            RVL_NandHelper::GetSlotFilename(iFile, iSlot, szName);
            oHelper.StoreIndexFilename(iFile, iSlot, szName);
        }
    }
    return true;
}

// Finds out what must be done with one file and changes nothing. For a wanted size of 100, a file
// of 100 is kept unless the rule is KEEP_NEVER, one of 60 is overwritten, one of 140 replaced, and
// a missing one written. KEEP_ALWAYS wins over all of these, even for a missing file.
bool RVL_BootUpFlow::bSurveyFile(const char* szPath, unsigned int uiSize, EKeep eKeep, EMake& eMake,
                                 unsigned int& uiFound) {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    uiFound = 0;
    const bool bFound = oHelper.iGetFileSize(szPath, &uiFound);
    if (!bFound && oHelper.GetNANDLastError() != NAND_CODE_NOT_FOUND) {
        SetErrorScreen(oHelper.GetNANDLastError());
        return false;
    }
    if (!bFound) uiFound = 0;
    if (eKeep == KEEP_ALWAYS || (bFound && eKeep == KEEP_IF_WHOLE && uiFound == uiSize))
        eMake = MAKE_KEEP;
    else if (!bFound)
        eMake = MAKE_WRITE;
    else
        eMake = uiFound > uiSize ? MAKE_REPLACE : MAKE_OVERWRITE;
    return true;
}

// Surveys the file again and acts on the result. The keep rule and the sizes are those of the
// first pass, so the outcome matches what was counted.
bool RVL_BootUpFlow::bMakeFile(const char* szName, const void* pvData, unsigned int uiSize, EKeep eKeep) {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    char szPath[NAND_PATH_BUFFER];
    MakePath(szPath, szName);
    EMake eMake = MAKE_KEEP;
    unsigned int uiFound = 0;
    if (!bSurveyFile(szPath, uiSize, eKeep, eMake, uiFound)) return false;
    if (eMake == MAKE_KEEP) return true;
    // A write keeps what lies past its end: a longer file goes first.
    const bool bMade = (eMake != MAKE_REPLACE || oHelper.DeleteFile(szPath)) && oHelper.WriteFile(szPath, pvData, uiSize);
    if (!bMade) SetErrorScreen(oHelper.GetNANDLastError());
    return bMade;
}

// Tests every file for presence and size, and stops at the first that fails. A bad banner is
// rewritten on the spot, as it holds no player data; a bad index or slot file leads to the
// question whether to delete.
void RVL_BootUpFlow::StepCheckFiles() {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    char szPath[NAND_PATH_BUFFER];
    unsigned int uiSize = 0;
    // A banner of the wrong size is written again, alone.
    oHelper.GetBannerPath(szPath);
    const bool bBanner = oHelper.iGetFileSize(szPath, &uiSize);
    if (bCheckWorstErrors()) return;
    if (!bBanner || uiSize != NAND_BANNER_SIZE) {
        HoldOff();
        if (!oHelper.WriteBanner()) {
            SetErrorScreen(oHelper.GetNANDLastError());
            return;
        }
        RestoreResetAndHome();
    }
    MakePath(szPath, "index.dat");
    const unsigned int uiIndexSize = static_cast<unsigned int>(oHelper.iGetIndexSize());
    // The index is read only if its size fits. With a wrong size the last error is still success,
    // so the check below passes and bIndex being false leads to the unusable screen.
    const bool bIndex = oHelper.iGetFileSize(szPath, &uiSize) && uiSize == uiIndexSize &&
                        oHelper.ReadFile(szPath, oHelper.pGetIndex(), uiIndexSize);
    if (bCheckWorstErrors()) return;
    if (!bIndex) {
        SetState(NAND_STATE_UNUSABLE);
        SetScreen(NAND_SCREEN_UNUSABLE);
        return;
    }
    oHelper.RepairIndex();
    char szName[NAND_INDEX_NAME_SIZE];
    for (int iSlot = 0; iSlot < SAV_SLOTS; ++iSlot) {
        for (int iFile = 0; iFile < g_tSavConfig.aiFilesPerSlot[iSlot]; ++iFile) {
            RVL_NandHelper::GetSlotFilename(iFile, iSlot, szName);
            MakePath(szPath, szName);
            const bool bSlot = oHelper.iGetFileSize(szPath, &uiSize);
            if (bCheckWorstErrors()) return;
            // Free slots are tested as well: their files must exist at full size, whatever the
            // index says about them.
            if (!bSlot || uiSize != RVL_NandHelper::uiSlotFileSize(iSlot)) {
                SetState(NAND_STATE_UNUSABLE);
                SetScreen(NAND_SCREEN_UNUSABLE);
                return;
            }
        }
    }
    SetState(NAND_STATE_VERIFIED);
}

// Deletes the banner first, so that a deletion cut short is seen at the next start as save data to
// be created. A file that is already gone is no error, since that code has no screen. Going back
// to the check state afterwards makes the flow create everything afresh.
void RVL_BootUpFlow::StepDeleteAll() {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    char szPath[NAND_PATH_BUFFER];
    HoldOff();
    oHelper.GetBannerPath(szPath);
    oHelper.DeleteFile(szPath);
    if (bCheckWorstErrors()) return;
    MakePath(szPath, "index.dat");
    oHelper.DeleteFile(szPath);
    if (bCheckWorstErrors()) return;
    char szName[NAND_INDEX_NAME_SIZE];
    for (int iSlot = 0; iSlot < SAV_SLOTS; ++iSlot) {
        for (int iFile = 0; iFile < g_tSavConfig.aiFilesPerSlot[iSlot]; ++iFile) {
            RVL_NandHelper::GetSlotFilename(iFile, iSlot, szName);
            MakePath(szPath, szName);
            oHelper.DeleteFile(szPath);
            if (bCheckWorstErrors()) return;
        }
    }
    RestoreResetAndHome();
    SetState(NAND_STATE_CHECK);
}

// Acts on the screen shown, not on the state. A choice that a screen does not offer is ignored on
// the cases named here; the others go to the delete question and then to the plain
// acknowledgement.
void RVL_BootUpFlow::ProcessCommand(int iChoice) {
    switch (m_eScreen) {
        case NAND_SCREEN_NO_BLOCKS:
        case NAND_SCREEN_TOO_MANY_FILES:
            if (iChoice == NAND_CHOICE_CONTINUE) SetState(NAND_STATE_END);
            if (iChoice == NAND_CHOICE_LEAVE) LeaveGame();
            break;
        case NAND_SCREEN_DELETED:
            if (iChoice == NAND_CHOICE_ACK) SetState(NAND_STATE_CHECK_FILES);
            break;
        default:
            if (!bAnswerDeleteQuestion(iChoice)) bEndOnAcknowledgement();
            break;
    }
}

// ---- Save --------------------------------------------------------------------------------------

void RVL_SaveFlow::Init(const char* szFileName) {
    RVL_NandFlow::Init(szFileName);
    // The data is reset here, so what is to be saved must be put there after Init and before the
    // slot is written.
    ms_pNandHelper->ResetDummyData();
    m_bSaved = false;
}

// Writes the slot file in one step and the index in the next, with the hold kept across both. In
// this order the index never marks a slot as in use before its data has been stored.
bool RVL_SaveFlow::Step() {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    char szPath[NAND_PATH_BUFFER];
    char szName[NAND_INDEX_NAME_SIZE];
    if (bStartSteps(NAND_STATE_WRITE_SLOT)) return true;
    switch (m_iState) {
        case NAND_STATE_WRITE_SLOT:
            // Not a slot, or data of another size than the slot's: nothing is written.
            if (m_iFile < 0 || oHelper.GetDummyDataSize() != RVL_NandHelper::uiSlotFileSize(m_iSlot)) {
                SetState(NAND_STATE_END);
                break;
            }
            HoldOff();
            RVL_NandHelper::GetSlotFilename(m_iFile, m_iSlot, szName);
            MakePath(szPath, szName);
            if (!oHelper.WriteFile(szPath, oHelper.pvGetDummyData(), oHelper.GetDummyDataSize()))
                SetErrorScreen(oHelper.GetNANDLastError());
            else
                SetState(NAND_STATE_WRITE_INDEX);
            break;
        case NAND_STATE_WRITE_INDEX: {
            // The entry exists, since bParseFileName accepted the numbers only with a valid entry
            // number.
            TNandIndexEntry* poEntry = oHelper.pGetIndexEntry(oHelper.iGetEntryNumber(m_iFile, m_iSlot));
            const unsigned int uiWas = poEntry->uiInUse();
            oHelper.SetValid(m_iFile, m_iSlot, 1);
            if (!bWriteIndex()) {
                // Puts the mark in memory back, so that a save that failed does not appear as
                // present.
                poEntry->SetInUse(uiWas);
                SetErrorScreen(oHelper.GetNANDLastError());
                break;
            }
            m_bSaved = true;
            RestoreResetAndHome();
            SetState(NAND_STATE_CONFIRM);
            SetScreen(NAND_SCREEN_SAVED);
            break;
        }
        case NAND_STATE_END: RestoreResetAndHome(); return false;
        default: break;
    }
    return true;
}

// m_bSaved was set when the index was stored, so the acknowledgement only closes the dialogue.
void RVL_SaveFlow::ProcessCommand(int iChoice) {
    if (m_eScreen == NAND_SCREEN_SAVED) {
        if (iChoice == NAND_CHOICE_ACK) SetState(NAND_STATE_END);
        return;
    }
    bEndOnAcknowledgement();
}

// ---- Load --------------------------------------------------------------------------------------

void RVL_LoadFlow::Init(const char* szFileName) {
    RVL_NandFlow::Init(szFileName);
    ms_pNandHelper->ResetDummyData();
    m_bLoaded = false;
}

// Reads in one step and hands over in the next. The delete state is entered only from
// ProcessCommand, after the player has confirmed that an unusable slot may go.
bool RVL_LoadFlow::Step() {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    char szPath[NAND_PATH_BUFFER];
    char szName[NAND_INDEX_NAME_SIZE];
    if (bStartSteps(NAND_STATE_READ)) return true;
    switch (m_iState) {
        case NAND_STATE_READ: {
            if (m_iFile < 0) {
                SetState(NAND_STATE_END);
                break;
            }
            const unsigned int uiSize = RVL_NandHelper::uiSlotFileSize(m_iSlot);
            RVL_NandHelper::GetSlotFilename(m_iFile, m_iSlot, szName);
            MakePath(szPath, szName);
            if (!oHelper.ReadFile(szPath, oHelper.pvGetDummyData(), uiSize)) {
                const int iError = oHelper.GetNANDLastError();
                // A missing slot file counts as unusable data rather than as failed access,
                // because only that screen offers to delete the slot.
                SetErrorScreen(iError == NAND_CODE_NOT_FOUND ? NAND_CODE_DATA_CHECK : iError);
                break;
            }
            // The size is set before the deliver step, so the data handed over comes with the
            // length of the slot.
            oHelper.SetDummyDataSize(uiSize);
            SetState(NAND_STATE_DELIVER);
            break;
        }
        case NAND_STATE_DELIVER:
            oHelper.FlushReadPointers();
            SetState(NAND_STATE_CONFIRM);
            SetScreen(NAND_SCREEN_LOADED);
            break;
        case NAND_STATE_DELETE: {
            HoldOff();
            // Only the unusable slot is given up: the other profiles stay.
            oHelper.SetValid(m_iFile, m_iSlot, 0);
            if (!bWriteIndex()) {
                // Kept before the index is read again, because that read replaces the helper's
                // last error.
                const int iError = oHelper.GetNANDLastError();
                // The index in memory follows the one stored.
                MakePath(szPath, "index.dat");
                if (oHelper.ReadFile(szPath, oHelper.pGetIndex(), static_cast<unsigned int>(oHelper.iGetIndexSize())))
                    oHelper.RepairIndex();
                SetErrorScreen(iError);
                break;
            }
            // The slot's file gets its size back, so that the next start finds the save data whole.
            const unsigned int uiSize = RVL_NandHelper::uiSlotFileSize(m_iSlot);
            // The boot flow calls the save data unusable if even a free slot's file has the wrong
            // size, hence the zeros at full length. The index is already stored by now, so a
            // failure here leaves the slot free.
            std::memset(oHelper.pvGetDummyData(), 0, uiSize);
            RVL_NandHelper::GetSlotFilename(m_iFile, m_iSlot, szName);
            MakePath(szPath, szName);
            if (!oHelper.WriteFile(szPath, oHelper.pvGetDummyData(), uiSize)) {
                SetErrorScreen(oHelper.GetNANDLastError());
                break;
            }
            RestoreResetAndHome();
            SetState(NAND_STATE_CONFIRM);
            SetScreen(NAND_SCREEN_DELETED);
            break;
        }
        case NAND_STATE_END: RestoreResetAndHome(); return false;
        default: break;
    }
    return true;
}

// m_bLoaded turns true only when the player acknowledges the loaded message. The path through a
// deletion also ends the flow, but with it still false.
void RVL_LoadFlow::ProcessCommand(int iChoice) {
    switch (m_eScreen) {
        case NAND_SCREEN_LOADED:
            if (iChoice == NAND_CHOICE_ACK) {
                m_bLoaded = true;
                SetState(NAND_STATE_END);
            }
            break;
        case NAND_SCREEN_DELETED:
            if (iChoice == NAND_CHOICE_ACK) SetState(NAND_STATE_END);
            break;
        default:
            if (!bAnswerDeleteQuestion(iChoice)) bEndOnAcknowledgement();
            break;
    }
}

// ---- Delete ------------------------------------------------------------------------------------

void RVL_DeleteFlow::Init(const char* szFileName) {
    RVL_NandFlow::Init(szFileName);
    m_bDeleted = false;
}

// Frees one slot by writing the index alone. A name that is not a slot ends the flow with
// m_bDeleted false and no message.
bool RVL_DeleteFlow::Step() {
    RVL_NandHelper& oHelper = *ms_pNandHelper;
    if (bStartSteps(NAND_STATE_DELETE)) return true;
    switch (m_iState) {
        case NAND_STATE_DELETE: {
            if (m_iFile < 0) {
                SetState(NAND_STATE_END);
                break;
            }
            HoldOff();
            // The slot file itself stays; only its entry is freed.
            TNandIndexEntry* poEntry = oHelper.pGetIndexEntry(oHelper.iGetEntryNumber(m_iFile, m_iSlot));
            // The entry is copied whole, so that undoing does not depend on which of its fields
            // SetValid changes.
            const TNandIndexEntry oWas = *poEntry;
            oHelper.SetValid(m_iFile, m_iSlot, 0);
            if (!bWriteIndex()) {
                *poEntry = oWas;
                SetErrorScreen(oHelper.GetNANDLastError());
                break;
            }
            // Set only after the index has been stored, so it reports what is on the storage and
            // not merely in memory.
            m_bDeleted = true;
            RestoreResetAndHome();
            SetState(NAND_STATE_CONFIRM);
            SetScreen(NAND_SCREEN_DELETED);
            break;
        }
        case NAND_STATE_END: RestoreResetAndHome(); return false;
        default: break;
    }
    return true;
}

// Unlike the boot and load flows, this one never asks about deleting unusable data: each error
// screen in the range simply ends it.
void RVL_DeleteFlow::ProcessCommand(int iChoice) {
    if (m_eScreen == NAND_SCREEN_DELETED) {
        if (iChoice == NAND_CHOICE_ACK) SetState(NAND_STATE_END);
        return;
    }
    bEndOnAcknowledgement();
}
