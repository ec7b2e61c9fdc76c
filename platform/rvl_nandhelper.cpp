/*
 * Keeps the save index and a staging buffer in memory, and reads and writes save files and the
 * banner through RVL_Nand. Init turns g_tSavConfig into sizes and counts and allocates both
 * buffers, so it must come before they are used. A save collects bytes with AddData and finds its
 * file name through the index; a load hands staged bytes out with FlushReadPointers. Storage calls
 * leave their result in m_iLastError, which the next one overwrites, so it must be read straight
 * after a failure. Index changes stay in memory until a caller writes them out.
 */
#include "platform/rvl_nandhelper.h"

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "platform/rvl_nandbanner.h"

// The default sizes are already multiples of 32 (220064 = 6877 x 32), so uiSlotFileSize returns
// them unchanged.
SAV_gt_Config g_tSavConfig = {0, {1, 1, 1, 1}, {220064, 220064, 220064, 220064}};

char16_t RVL_NandName::ms_wszTitle[256] = {};
char16_t RVL_NandName::ms_wszComment[256] = {};

namespace {

constexpr unsigned int kRound = 32;

// Rounds up by integer division: 33 gives 64 / 32 * 32 = 64, while 32 stays 32 and 0 stays 0.
unsigned int RoundUp32(unsigned int ui) { return (ui + kRound - 1) / kRound * kRound; }

void CopyText16(char16_t* pDest, const char16_t* pSrc) {
    // Keeps at most 255 units and zeroes the rest of the 256, so the text is terminated and
    // nothing of a longer earlier one remains. A null source empties it.
    int i = 0;
    for (; pSrc && pSrc[i] && i < 255; ++i) pDest[i] = pSrc[i];
    for (; i < 256; ++i) pDest[i] = 0;
}

// Copies at most size - 1 characters and terminates.
void CopyBounded(char* szDest, const char* szSrc, size_t size) {
    // The whole tail is zeroed, not just one terminator, so an index entry keeps no bytes of an
    // earlier name. A null source gives an empty string.
    size_t n = 0;
    for (; szSrc && szSrc[n] && n + 1 < size; ++n) szDest[n] = szSrc[n];
    std::memset(szDest + n, 0, size - n);
}

}  // namespace

void RVL_NandName::SetGameNandBannerTitle(const char16_t* wszTitle) { CopyText16(ms_wszTitle, wszTitle); }
void RVL_NandName::SetGameNandBannerComment(const char16_t* wszComment) { CopyText16(ms_wszComment, wszComment); }

unsigned int TNandIndexEntry::uiInUse() const {
    // Built byte by byte, so the stored order does not depend on the processor. The casts come
    // before the shifts because a plain unsigned char would be promoted to a signed int.
    return static_cast<unsigned int>(aucInUse[0]) << 24 | static_cast<unsigned int>(aucInUse[1]) << 16 |
           static_cast<unsigned int>(aucInUse[2]) << 8 | aucInUse[3];
}

void TNandIndexEntry::SetInUse(unsigned int uiValue) {
    aucInUse[0] = static_cast<unsigned char>(uiValue >> 24);
    aucInUse[1] = static_cast<unsigned char>(uiValue >> 16);
    aucInUse[2] = static_cast<unsigned char>(uiValue >> 8);
    aucInUse[3] = static_cast<unsigned char>(uiValue);
}

RVL_NandHelper::RVL_NandHelper() = default;

RVL_NandHelper::~RVL_NandHelper() {
    if (!RVL_Nand::ms_pvFreeCallback) return;
    if (m_pucDummyData) RVL_Nand::ms_pvFreeCallback(m_pucDummyData);
    if (m_poIndex) RVL_Nand::ms_pvFreeCallback(m_poIndex);
}

unsigned int RVL_NandHelper::uiSlotFileSize(int iSlot) {
    // The slot is not range-checked here: it must be 0 to SAV_SLOTS - 1. A negative configured
    // size counts as 0.
    const int iSize = g_tSavConfig.aiFileSize[iSlot];
    return iSize > 0 ? RoundUp32(static_cast<unsigned int>(iSize)) : 0;
}

bool RVL_NandHelper::Init() {
    m_bNoCopy = g_tSavConfig.iNoCopy != 0;
    m_iTotalFiles = m_iLargestFileSize = m_iLargestFilesPerSlot = m_iTotalDataSize = m_iTotalFSBlocks = 0;
    for (int s = 0; s < SAV_SLOTS; ++s) {
        const int iFiles = g_tSavConfig.aiFilesPerSlot[s] > 0 ? g_tSavConfig.aiFilesPerSlot[s] : 0;
        const int iSize = static_cast<int>(uiSlotFileSize(s));
        m_iTotalFiles += iFiles;
        m_iTotalDataSize += iFiles * iSize;
        // Blocks are rounded up per file and then multiplied, since each file takes whole blocks
        // of its own.
        m_iTotalFSBlocks += iFiles * CalcFSBlocks(static_cast<unsigned long>(iSize));
        if (iSize > m_iLargestFileSize) m_iLargestFileSize = iSize;
        if (iFiles > m_iLargestFilesPerSlot) m_iLargestFilesPerSlot = iFiles;
    }
    // Every slot gets as many entries as the fullest one, which keeps the position formula simple:
    // files per slot of {1, 2, 1, 1} give 8 entries for 5 files, and 8 x 132 = 1056 bytes.
    m_iNbIndexEntries = SAV_SLOTS * m_iLargestFilesPerSlot;
    m_iIndexSize = static_cast<int>(RoundUp32(static_cast<unsigned int>(m_iNbIndexEntries * NAND_INDEX_ENTRY_SIZE)));
    m_iNbReadPointers = 0;
    // The derived figures above are already set when this returns false; only the buffers are
    // lacking.
    if (!RVL_Nand::ms_pvAllocCallback) return false;
    if (!m_pucDummyData) {
        m_pucDummyData = static_cast<unsigned char*>(RVL_Nand::ms_pvAllocCallback(m_iLargestFileSize));
        if (m_pucDummyData) std::memset(m_pucDummyData, 0, m_iLargestFileSize);
    }
    if (!m_poIndex) {
        m_poIndex = static_cast<TNandIndexEntry*>(RVL_Nand::ms_pvAllocCallback(m_iIndexSize));
        if (m_poIndex) std::memset(static_cast<void*>(m_poIndex), 0, m_iIndexSize);
    }
    return m_pucDummyData && m_poIndex;
}

int RVL_NandHelper::CalcFSBlocks(unsigned long ulBytes) {
    return static_cast<int>((ulBytes + NAND_FS_BLOCK_SIZE - 1) / NAND_FS_BLOCK_SIZE);
}

int RVL_NandHelper::CalcUserBlocks(unsigned long ulBytes) {
    // A started block counts whole: 220064 bytes give (220064 + 131071) / 131072 = 2 blocks.
    return static_cast<int>((ulBytes + NAND_USER_BLOCK_SIZE - 1) / NAND_USER_BLOCK_SIZE);
}

void RVL_NandHelper::GetBannerPath(char* szOut) const {
    char szHome[NAND_MAX_PATH];
    // The directory comes from RVL_Nand, not from m_szHomePath, so SetHomePath does not move the
    // banner.
    RVL_Nand::GetHomeDirectory(szHome);
    std::snprintf(szOut, NAND_PATH_BUFFER, "%s/banner.bin", szHome);
}

bool RVL_NandHelper::CheckEnoughSpace(int iFsBlocks, int iInodes) {
    char szBanner[NAND_PATH_BUFFER];
    GetBannerPath(szBanner);
    int iExists = 0;
    m_iLastError = RVL_Nand::bFileExists(szBanner, &iExists);
    if (m_iLastError != NAND_CODE_OK) return false;
    // The counts passed in must include the banner, because its share is taken off here once it is
    // on storage and needs no new room.
    if (iExists) {
        iFsBlocks -= CalcFSBlocks(NAND_BANNER_SIZE);
        iInodes -= 1;
    }
    int iEnough = 0;
    m_iLastError = RVL_Nand::bIsThereEnoughSpace(iFsBlocks, iInodes, &iEnough);
    return iEnough != 0;
}

bool RVL_NandHelper::CopyBanner() {
    char szBanner[NAND_PATH_BUFFER];
    GetBannerPath(szBanner);
    if (IsFileCreated(szBanner)) return true;
    // IsFileCreated also returns false when the check itself failed. Without this test a storage
    // error would be taken for a missing banner and lead to a write.
    if (m_iLastError != NAND_CODE_OK) return false;
    return WriteBanner();
}

bool RVL_NandHelper::WriteBanner() {
    m_iLastError = RVL_Nand::CreateBanner(LoadBannerTextures(), RVL_NandName::pszGetGameNandBannerTitle(),
                                          RVL_NandName::pszGetGameNandBannerComment(), m_bNoCopy);
    return m_iLastError == NAND_CODE_OK;
}

bool RVL_NandHelper::IsFileCreated(const char* szPath) {
    int iExists = 0;
    m_iLastError = RVL_Nand::bFileExists(szPath, &iExists);
    return m_iLastError == NAND_CODE_OK && iExists;
}

bool RVL_NandHelper::WriteFile(const char* szPath, const void* pvData, unsigned int uiSize) {
    // A size of 100 becomes 128, so the copy ends in 28 zeros; a size that is already a multiple
    // of 32 is written straight from the caller's memory.
    const unsigned int uiRounded = RoundUp32(uiSize);
    if (uiRounded == uiSize) {
        m_iLastError = RVL_Nand::WriteFile(szPath, pvData, uiSize);
        return m_iLastError == NAND_CODE_OK;
    }
    // The caller's data ends before the rounded size: write a padded copy.
    unsigned char* pucCopy =
        RVL_Nand::ms_pvAllocCallback ? static_cast<unsigned char*>(RVL_Nand::ms_pvAllocCallback(uiRounded)) : nullptr;
    if (!pucCopy) {
        m_iLastError = NAND_CODE_OTHER;
        return false;
    }
    std::memcpy(pucCopy, pvData, uiSize);
    std::memset(pucCopy + uiSize, 0, uiRounded - uiSize);
    m_iLastError = RVL_Nand::WriteFile(szPath, pucCopy, uiRounded);
    RVL_Nand::ms_pvFreeCallback(pucCopy);
    return m_iLastError == NAND_CODE_OK;
}

bool RVL_NandHelper::ReadFile(const char* szPath, void* pvData, unsigned int uiSize) {
    m_iLastError = RVL_Nand::ReadFile(szPath, pvData, uiSize);
    return m_iLastError == NAND_CODE_OK;
}

bool RVL_NandHelper::iGetFileSize(const char* szPath, unsigned int* puiSize) {
    unsigned long ulLength = 0;
    // The output is assigned even on failure, so the return value must be checked before the size
    // is used.
    m_iLastError = RVL_Nand::iGetFileLength(szPath, &ulLength);
    *puiSize = static_cast<unsigned int>(ulLength);
    return m_iLastError == NAND_CODE_OK;
}

bool RVL_NandHelper::DeleteFile(const char* szPath) {
    m_iLastError = RVL_Nand::DeleteUnit(szPath);
    return m_iLastError == NAND_CODE_OK;
}

bool RVL_NandHelper::CreateDirectory(const char* szPath) {
    int iExists = 0;
    m_iLastError = RVL_Nand::bDirectoryExists(szPath, &iExists);
    if (m_iLastError != NAND_CODE_OK) return false;
    // A directory that is already there counts as success, so this can be called on each run.
    if (iExists) return true;
    m_iLastError = RVL_Nand::CreateDirectory(szPath);
    return m_iLastError == NAND_CODE_OK;
}

void RVL_NandHelper::SetHomePath(const char* szPath) { CopyBounded(m_szHomePath, szPath, sizeof m_szHomePath); }

void RVL_NandHelper::ResetDummyData() {
    // Only the counts go back to zero: the buffer keeps its old bytes, and the registered read
    // destinations are forgotten.
    m_uiDummyDataSize = 0;
    m_iNbReadPointers = 0;
}

bool RVL_NandHelper::AddData(const void* pvData, unsigned long ulSize) {
    // Comparing with the room left avoids a sum that could overflow. The subtraction cannot wrap
    // as long as the used size stays within the largest file size, which this test and
    // SetDummyDataSize see to. With 220000 of 220064 bytes used, 64 more fit and 65 are refused.
    if (!m_pucDummyData || ulSize > static_cast<unsigned long>(m_iLargestFileSize) - m_uiDummyDataSize) {
        scr_printf("Unexpected error while saving. The data is larger than a save file.\n");
        return false;
    }
    std::memcpy(m_pucDummyData + m_uiDummyDataSize, pvData, ulSize);
    m_uiDummyDataSize += static_cast<unsigned int>(ulSize);
    return true;
}

void RVL_NandHelper::SetDummyDataSize(unsigned int uiSize) {
    m_uiDummyDataSize = uiSize < static_cast<unsigned int>(m_iLargestFileSize) ? uiSize : m_iLargestFileSize;
}

void RVL_NandHelper::AddReadPointer(void* pvDest, unsigned long ulSize) {
    if (m_iNbReadPointers >= 2) return;
    m_apvReadPointers[m_iNbReadPointers] = pvDest;
    m_aulReadSizes[m_iNbReadPointers] = ulSize;
    ++m_iNbReadPointers;
}

void RVL_NandHelper::FlushReadPointers() {
    unsigned long ulOffset = 0;
    for (int i = 0; i < m_iNbReadPointers && m_pucDummyData; ++i) {
        // Each piece is cut to what is left, so the offset never passes the staged size: with 100
        // bytes staged and destinations of 60 and 80, the second receives 40 and the rest of it is
        // untouched. A null destination still uses up its share, which keeps the next one aligned
        // with its data.
        const unsigned long ulLeft = m_uiDummyDataSize - ulOffset;
        const unsigned long ulSize = m_aulReadSizes[i] < ulLeft ? m_aulReadSizes[i] : ulLeft;
        if (m_apvReadPointers[i] && ulSize) std::memcpy(m_apvReadPointers[i], m_pucDummyData + ulOffset, ulSize);
        ulOffset += ulSize;
    }
}

int RVL_NandHelper::iGetEntryNumber(int iFile, int iSlot) const {
    if (iFile < 0 || iFile >= m_iLargestFilesPerSlot || iSlot < 0 || iSlot >= SAV_SLOTS) return -1;
    // With two files per slot, file 1 of slot 2 is entry 1 + 2 x 2 = 5. RepairIndex undoes this
    // formula, so the two must change together.
    return iFile + iSlot * m_iLargestFilesPerSlot;
}

TNandIndexEntry* RVL_NandHelper::pGetIndexEntry(int i) {
    // Out-of-range numbers, including the -1 of iGetEntryNumber, give null, so callers can chain
    // the two and test once.
    return m_poIndex && i >= 0 && i < m_iNbIndexEntries ? &m_poIndex[i] : nullptr;
}

void RVL_NandHelper::SetValid(int iFile, int iSlot, int iValid) {
    TNandIndexEntry* poEntry = pGetIndexEntry(iGetEntryNumber(iFile, iSlot));
    if (!poEntry) return;
    // The test below looks at the masked value: 256 becomes 0 and therefore frees the entry and
    // empties its name. The file name stays, as it belongs to the position.
    poEntry->SetInUse(static_cast<unsigned int>(iValid) & 0xFF);
    if (!poEntry->uiInUse()) std::memset(poEntry->szName, 0, sizeof poEntry->szName);
}

void RVL_NandHelper::StoreIndexFilename(int iFile, int iSlot, const char* szName) {
    TNandIndexEntry* poEntry = pGetIndexEntry(iGetEntryNumber(iFile, iSlot));
    if (poEntry) CopyBounded(poEntry->szFileName, szName, sizeof poEntry->szFileName);
}

void RVL_NandHelper::GetSlotFilename(int iFile, int iSlot, char* szOut) {
    std::snprintf(szOut, NAND_INDEX_NAME_SIZE, "slot_%d_%d.sav", iFile, iSlot);
}

void RVL_NandHelper::InvalidateIndexFile() {
    for (int i = 0; i < m_iNbIndexEntries && m_poIndex; ++i) {
        m_poIndex[i].SetInUse(0);
        std::memset(m_poIndex[i].szName, 0, sizeof m_poIndex[i].szName);
    }
}

void RVL_NandHelper::RepairIndex() {
    // Guards the division and remainder below against zero files per slot.
    if (m_iLargestFilesPerSlot <= 0) return;
    for (int i = 0; i < m_iNbIndexEntries && m_poIndex; ++i) {
        TNandIndexEntry& oEntry = m_poIndex[i];
        // A name read from storage may lack its terminator, and the strcmp searches would then run
        // past the field. In-use words are left as read.
        oEntry.szName[NAND_INDEX_NAME_SIZE - 1] = '\0';
        char szFile[NAND_INDEX_NAME_SIZE];
        GetSlotFilename(i % m_iLargestFilesPerSlot, i / m_iLargestFilesPerSlot, szFile);
        CopyBounded(oEntry.szFileName, szFile, sizeof oEntry.szFileName);
    }
}

bool RVL_NandHelper::bNameFits(const char* szName) {
    return szName && std::strlen(szName) <= static_cast<size_t>(NAND_PROFILE_NAME_MAX);
}

const char* RVL_NandHelper::GetFilenameFromProfile(const char* szName) {
    if (!m_poIndex || !szName) return nullptr;
    if (!bNameFits(szName)) {
        ERR_Notice("A profile name has at most %d characters; this one has %zu and is not saved",
                   NAND_PROFILE_NAME_MAX, std::strlen(szName));
        return nullptr;
    }
    // Entries that are still free are searched too, so a profile whose save did not finish gets
    // the same file again.
    for (int i = 0; i < m_iNbIndexEntries; ++i)
        if (!std::strcmp(m_poIndex[i].szName, szName)) return m_poIndex[i].szFileName;
    for (int i = 0; i < m_iNbIndexEntries; ++i) {
        // A reserved entry still counts as free. If another new name is asked for before SetValid
        // marks it, that name takes the entry over, so one save should be completed before the
        // next is prepared.
        if (m_poIndex[i].uiInUse()) continue;
        CopyBounded(m_poIndex[i].szName, szName, sizeof m_poIndex[i].szName);
        return m_poIndex[i].szFileName;
    }
    scr_printf("Unexpected error while saving. No more free files to save.\n");
    return nullptr;
}

const char* RVL_NandHelper::pszGetSavedFilename(const char* szName) const {
    if (!m_poIndex || !bNameFits(szName)) return nullptr;
    // The in-use test leaves out names that GetFilenameFromProfile has merely reserved. The result
    // points into the index, so it must not outlive the helper.
    for (int i = 0; i < m_iNbIndexEntries; ++i)
        if (m_poIndex[i].uiInUse() && !std::strcmp(m_poIndex[i].szName, szName)) return m_poIndex[i].szFileName;
    return nullptr;
}
