/*
 * Reads archives into memory and hands out their files, and loose disc files, as CMFile objects by
 * name. An archive load has two chained reads, prefix then payload, moved on by polling
 * bLoadAsyncComplete and ended by FinishLoadAsync, which checks the directory before lookups can
 * see it. The manager keeps loaded archives and loose files in two linked lists, with at most one
 * archive pending outside them. Both kinds draw on one table of open-file slots, where iFFE
 * records the owner of the CMFile at the same index in oCMF. Names pass through one shared buffer,
 * gsszUnifiedFilename, which Normalise overwrites.
 */
#include "foundation/pakfile.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/sfile.h"
#include "foundation/stringutils.h"
#include "sdk/dvd/dvd.h"

namespace {

constexpr int kLooseFileAlign = 128;
constexpr unsigned int kRunTimeOffset = 72;
constexpr unsigned int kOffsetOffset = 64;
constexpr unsigned int kSizeOffset = 68;

// Copies the bytes because a directory may start at an address that is not a multiple of four:
// Parse accepts any alignment from 20 upwards.
unsigned int Load32(const unsigned char* p) {
    unsigned int v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(unsigned char* p, unsigned int v) { std::memcpy(p, &v, 4); }

// The name cut to the buffer, the rest of the buffer zeroed.
void CopyName(char* pcOut, size_t uiSize, const char* szName) {
    // The length stops at uiSize - 1, so the memset below clears at least one byte and the result
    // is terminated. A 70-character name in a 64-byte buffer keeps 63 characters and one zero.
    const size_t uiLength = strnlen(szName, uiSize - 1);
    std::memcpy(pcOut, szName, uiLength);
    std::memset(pcOut + uiLength, 0, uiSize - uiLength);
}

// Adds at the tail, so a list keeps the order of adding. For archives that order decides which one
// answers first and which position its slots are filed under.
template <typename T>
void Append(T*& poFirst, T*& poLast, T* poNode) {
    poNode->poNext = nullptr;
    if (poLast)
        poLast->poNext = poNode;
    else
        poFirst = poNode;
    poLast = poNode;
}

}  // namespace

// ---- CPAKFile ------------------------------------------------------------------------------

bool CPAKFile::bLoadAsync(const char* szPath) {
    // A path that does not open leaves m_szError as it was, null on a new object. The manager uses
    // this to tell a missing archive from a refused one.
    if (!szPath || !m_oStream.iOpen(szPath, "rb")) return false;
    FreeImage();
    m_szError = nullptr;
    m_uiFileLength = static_cast<unsigned int>(m_oStream.ulGetSize());
    m_iState = 0;
    // The later subtraction of the prefix size from the file length relies on this minimum of 28
    // bytes; it cannot wrap below zero.
    if (m_uiFileLength < PAK_PREFIX_SIZE + PAK_HEADER_SIZE) {
        m_oStream.Close();
        return Refuse("the file is shorter than the smallest archive");
    }
    // Lengths are passed on as int, so this limit keeps those conversions positive.
    if (m_uiFileLength > 0x7FFF0000u) {
        m_oStream.Close();
        return Refuse("the file is too large");
    }
    // The image is sized for the whole file, although only the payload goes into it, because the
    // payload size is not known until the prefix has arrived.
    m_pucImage = static_cast<unsigned char*>(pTryAllocation(static_cast<int>(m_uiFileLength), PAK_IMAGE_ALIGNMENT));
    if (!m_pucImage) {
        m_oStream.Close();
        return Refuse("its %u bytes do not fit in memory block %s", m_uiFileLength, MemBlockName(MemBlockGet()));
    }
    m_oStream.iReadAsync(m_auiPrefix, PAK_PREFIX_SIZE);
    m_iState = 1;
    return true;
}

// Each call that finds the current read ended takes one step: prefix to payload, or payload to
// idle. It must therefore be called repeatedly for the load to advance. True means that nothing
// more will be read, also after a failure; m_szError tells the two apart.
bool CPAKFile::bLoadAsyncComplete() {
    if (m_oStream.bIsOpen() && m_oStream.uiAsyncStatus()) return false;
    if (m_iState == 1) {
        if (m_oStream.uiGetReqReadBytes() != PAK_PREFIX_SIZE) {
            m_oStream.Close();
            m_iState = 0;
            Refuse("its prefix could not be read");
            return true;
        }
        // The prefix is decoded in place. Each word is stored over the four bytes it was just read
        // from, so the second word is still untouched when its turn comes.
        CMFile oPrefix;
        oPrefix.iOpen(m_auiPrefix, PAK_PREFIX_SIZE);
        m_auiPrefix[0] = static_cast<unsigned int>(oPrefix.iRead());
        m_auiPrefix[1] = static_cast<unsigned int>(oPrefix.iRead());
        oPrefix.Close();
        // The upper bound also keeps the payload read inside the image, which is eight bytes
        // larger than the largest payload accepted here.
        if (m_auiPrefix[1] < PAK_HEADER_SIZE || m_auiPrefix[1] > m_uiFileLength - PAK_PREFIX_SIZE) {
            m_oStream.Close();
            m_iState = 0;
            Refuse("its payload size %u does not fit its file of %u bytes", m_auiPrefix[1], m_uiFileLength);
            return true;
        }
        m_oStream.iReadAsync(m_pucImage, m_auiPrefix[1]);
        m_iState = 2;
        return false;
    }
    if (m_iState == 2) {
        const bool bWhole = m_oStream.uiGetReqReadBytes() == m_auiPrefix[1];
        m_oStream.Close();
        m_iState = 0;
        if (!bWhole) Refuse("its payload could not be read");
        return true;
    }
    return true;
}

// Blocks by polling until both reads have ended. It belongs once after each started load: the XOR
// pass works in place, and a second pass would scramble the payload again.
bool CPAKFile::FinishLoadAsync() {
    while (!bLoadAsyncComplete()) {
    }
    if (m_szError || !m_pucImage) return false;
    if (m_auiPrefix[0] == PAK_SCRAMBLED_TAG)
        for (unsigned int i = 0; i < m_auiPrefix[1]; ++i) m_pucImage[i] ^= PAK_SCRAMBLE_BYTE;
    return Parse();
}

// The text is formatted before the image is freed because an argument may point into it, as the
// entry name in Parse does. FreeImage leaves m_szError alone, so the reason outlives the image.
bool CPAKFile::Refuse(const char* szFormat, ...) {
    va_list ap;
    va_start(ap, szFormat);
    std::vsnprintf(m_szErrorText, sizeof m_szErrorText, szFormat, ap);
    va_end(ap);
    m_szError = m_szErrorText;
    FreeImage();
    return false;
}

// Validates the header and every directory entry, then publishes the data address and the file
// count. The count is set last, so until the whole directory has passed, lookups find no entries.
bool CPAKFile::Parse() {
    const unsigned int uiPayload = m_auiPrefix[1];
    CMFile oFile;
    oFile.iOpen(m_pucImage, static_cast<int>(uiPayload));
    const unsigned int uiMajor = oFile.cRead();
    const unsigned int uiMinor = oFile.cRead();
    unsigned int uiAlign = static_cast<unsigned short>(oFile.sRead());
    const unsigned int uiCount = static_cast<unsigned int>(oFile.iRead());
    oFile.iRead();  // reserved
    // Twelve header bytes have been read so far, which leaves these eight of the 20.
    oFile.Seek(1, 8);
    if (uiMajor == 1 && uiMinor == 0) {
        uiAlign = PAK_V10_ALIGNMENT;
        const unsigned short usAlign = static_cast<unsigned short>(uiAlign);
        std::memcpy(m_pucImage + 2, &usAlign, 2);
    }
    // Besides keeping the directory clear of the header, this rules out an alignment of zero, by
    // which the rounding below would divide.
    if (uiAlign < PAK_HEADER_SIZE) return Refuse("its alignment %u is smaller than its header", uiAlign);
    // Computed in 64 bits, since a count from the file times 76 can exceed 32 bits and would then
    // pass the size check.
    const unsigned long long ullDir = static_cast<unsigned long long>(uiCount) * PAK_ENTRY_SIZE;
    if (uiAlign + ullDir > uiPayload)
        return Refuse("its %u directory entries do not fit its payload of %u bytes", uiCount, uiPayload);
    // Rounds the directory up to whole alignment units. Three entries take 228 bytes; with an
    // alignment of 4096 they are padded to 4096, and the data area starts at 8192.
    const unsigned long long ullDirPadded = (ullDir + uiAlign - 1) / uiAlign * uiAlign;
    const unsigned long long ullData = uiAlign + ullDirPadded;
    if (ullData > uiPayload) return Refuse("its data area starts past the end of its payload");
    const unsigned long long ullDataSize = uiPayload - ullData;

    oFile.Seek(0, static_cast<int>(uiAlign));
    m_pucDirectory = m_pucImage + uiAlign;
    for (unsigned int i = 0; i < uiCount; ++i) {
        // A terminator inside the 64 bytes is required because iFindFile and the messages treat
        // the name as a C string.
        const char* pcName = oFile.pcRead(PAK_NAME_SIZE, nullptr);
        if (!pcName || !std::memchr(pcName, '\0', PAK_NAME_SIZE))
            return Refuse("the name of entry %u has no terminator", i);
        const unsigned int uiOffset = static_cast<unsigned int>(oFile.iRead());
        const unsigned int uiSize = static_cast<unsigned int>(oFile.iRead());
        oFile.iRead();
        // The stored run-time word is cleared because poLoad takes any nonzero value for an
        // open-file slot.
        Store32(m_pucDirectory + i * PAK_ENTRY_SIZE + kRunTimeOffset, 0);
        if (static_cast<unsigned long long>(uiOffset) + uiSize > ullDataSize)
            return Refuse("entry %u (%s) lies outside the data area", i, pcName);
    }
    oFile.Seek(1, static_cast<int>(ullDirPadded - ullDir));
    m_pucData = m_pucImage + ullData;
    m_uiFileCount = uiCount;
    oFile.Close();
    return true;
}

// The one range check behind the accessors. It also yields null while no archive is loaded, and
// they turn that null into a null pointer or zero.
unsigned char* CPAKFile::Entry(int iIndex) const {
    if (!m_pucDirectory || iIndex < 0 || static_cast<unsigned int>(iIndex) >= m_uiFileCount) return nullptr;
    return m_pucDirectory + static_cast<size_t>(iIndex) * PAK_ENTRY_SIZE;
}

// A linear scan that ignores case; of duplicate names the first entry wins.
int CPAKFile::iFindFile(const char* szName) const {
    if (!szName) return -1;
    for (unsigned int i = 0; m_pucDirectory && i < m_uiFileCount; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(m_pucDirectory + i * PAK_ENTRY_SIZE), szName) == 0)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into the image, so it is valid only until the image is freed. Parse has
// already checked that the whole file lies within the payload.
unsigned char* CPAKFile::pGetFile(int iIndex) const {
    const unsigned char* p = Entry(iIndex);
    return p ? m_pucData + Load32(p + kOffsetOffset) : nullptr;
}

const char* CPAKFile::szGetFileName(int iIndex) const {
    return reinterpret_cast<const char*>(Entry(iIndex));
}

// Zero stands for an empty file as well as for an index out of range.
unsigned int CPAKFile::uiGetFileSize(int iIndex) const {
    const unsigned char* p = Entry(iIndex);
    return p ? Load32(p + kSizeOffset) : 0;
}

unsigned int CPAKFile::uiGetRunTime(int iIndex) const {
    const unsigned char* p = Entry(iIndex);
    return p ? Load32(p + kRunTimeOffset) : 0;
}

void CPAKFile::SetRunTime(int iIndex, unsigned int uiValue) {
    if (unsigned char* p = Entry(iIndex)) Store32(p + kRunTimeOffset, uiValue);
}

void CPAKFile::Invalidate() {
    // A read still in flight must not land in a freed image.
    if (m_oStream.bIsOpen()) m_oStream.Close();
    m_iState = 0;
    FreeImage();
}

void CPAKFile::FreeImage() {
    if (m_pucImage) vFreeing(m_pucImage);
    m_pucImage = m_pucDirectory = m_pucData = nullptr;
    m_uiFileCount = 0;
}

// ---- CPAKFileMgr ----------------------------------------------------------------------------

char gsszUnifiedFilename[CPAKFileMgr::UNIFIED_NAME_SIZE];

namespace {
// A copy of the last refusal's text. The original lives inside the CPAKFile, which is deleted when
// its archive is refused.
char s_szRefusal[CPAKFile::ERROR_SIZE] = "";
}  // namespace

// The block that new archives and loose files are allocated in. Each node records the value used
// for it, so a change affects later loads only and old nodes are still released under their own
// block.
int CPAKFileMgr::m_iMemBlock = 3;
bool CPAKFileMgr::m_bTryDiskFiles = false;
bool CPAKFileMgr::m_bLogging = false;
bool CPAKFileMgr::m_bNoticeRefusals = true;
// Callers of poLoad receive pointers into this array. Loading a file that is already open reopens
// and returns the same element, so all its users share one CMFile.
CMFile CPAKFileMgr::oCMF[CPAKFileMgr::MAX_OPEN_FILES];
int CPAKFileMgr::iFFE[CPAKFileMgr::MAX_OPEN_FILES];
CPAKFileMgr::TPAKNode* CPAKFileMgr::poFirstPAKFile = nullptr;
CPAKFileMgr::TPAKNode* CPAKFileMgr::poLastPAKFile = nullptr;
CPAKFileMgr::TPAKNode* CPAKFileMgr::poAsyncPAKFile = nullptr;
CPAKFileMgr::TDiskNode* CPAKFileMgr::poFirstDiskFile = nullptr;
CPAKFileMgr::TDiskNode* CPAKFileMgr::poLastDiskFile = nullptr;

// Usable only inside CPAKFileMgr members, as it names m_bLogging unqualified. The do-while makes
// it a single statement, so it can stand in an if without braces.
#define PAK_TRACE(...)                        \
    do {                                      \
        if (m_bLogging) scr_printf(__VA_ARGS__); \
    } while (0)

// Puts a name into the form used for comparison: forward slashes and lower case. The result lasts
// only until the next call, so code that needs it longer copies it, as the disc nodes do.
void CPAKFileMgr::Normalise(const char* szName) {
    CopyName(gsszUnifiedFilename, sizeof gsszUnifiedFilename, szName);
    Convert2FWSlashes(gsszUnifiedFilename);
    StrLwr(gsszUnifiedFilename);
}

// Existing nodes are released while the slot table still names their owners; only then are the
// lists and slots reset.
void CPAKFileMgr::Init() {
    if (poFirstPAKFile || poFirstDiskFile || poAsyncPAKFile) Invalidate(-1);
    poFirstPAKFile = poLastPAKFile = nullptr;
    poFirstDiskFile = poLastDiskFile = nullptr;
    for (int i = 0; i < MAX_OPEN_FILES; ++i) iFFE[i] = 0;
}

// Takes the lowest free slot and marks it at once. A caller that fails afterwards must set iFFE
// back to 0 itself, or the slot stays taken. With all slots in use the result is -1.
int CPAKFileMgr::iTakeSlot(int iOwner) {
    for (int i = 0; i < MAX_OPEN_FILES; ++i) {
        if (iFFE[i] == 0) {
            iFFE[i] = iOwner;
            return i;
        }
    }
    error_expanded(ERR_FILE, __LINE__, "Unable to get free file entry");
    return -1;
}

// For a node outside the list, pending or refused. Such an archive has no open files, so no slots
// need releasing; RemovePAK handles listed ones.
void CPAKFileMgr::DestroyPAK(TPAKNode* poNode) {
    CMemBlockScope oBlock(poNode->iMemBlock);
    poNode->oPAK.Invalidate();
    delete poNode;
}

void CPAKFileMgr::NoteRefusal(const char* szPath, const char* szReason) {
    std::snprintf(s_szRefusal, sizeof s_szRefusal, "%s", szReason ? szReason : "");
    if (m_bNoticeRefusals)
        ERR_Notice("PAKFileMgr: archive %s refused: %s", szPath, szReason);
    else
        scr_printf("PAKFileMgr: archive %s refused: %s\n", szPath, szReason);
}

const char* CPAKFileMgr::szGetRefusal() { return s_szRefusal[0] ? s_szRefusal : nullptr; }

bool CPAKFileMgr::AddPAKFileAsync(const char* szPath) {
    // Only one archive can be pending, so an earlier one is waited for and settled first. Clearing
    // the refusal text after that makes it speak of the new archive alone.
    bFinishLoadAsync();
    if (!szPath) return false;
    s_szRefusal[0] = '\0';
    CMemBlockScope oBlock(m_iMemBlock);
    TPAKNode* poNode = new TPAKNode();
    CopyName(poNode->szName, sizeof poNode->szName, szPath);
    poNode->poNext = nullptr;
    poNode->iMemBlock = m_iMemBlock;
    if (!poNode->oPAK.bLoadAsync(szPath)) {
        if (poNode->oPAK.szGetError()) NoteRefusal(poNode->szName, poNode->oPAK.szGetError());
        delete poNode;
        return false;
    }
    poAsyncPAKFile = poNode;
    return true;
}

bool CPAKFileMgr::AddPAKFile(const char* szPath) { return AddPAKFileAsync(szPath) && bFinishLoadAsync(); }

bool CPAKFileMgr::bLoadAsyncComplete() { return !poAsyncPAKFile || poAsyncPAKFile->oPAK.bLoadAsyncComplete(); }

// False means either that nothing was pending or that the archive was refused. A good archive
// joins the end of the list, which leaves the positions of the others, and so their slot owners,
// unchanged.
bool CPAKFileMgr::bFinishLoadAsync() {
    TPAKNode* poNode = poAsyncPAKFile;
    if (!poNode) return false;
    poAsyncPAKFile = nullptr;
    if (!poNode->oPAK.FinishLoadAsync()) {
        NoteRefusal(poNode->szName, poNode->oPAK.szGetError());
        DestroyPAK(poNode);
        return false;
    }
    Append(poFirstPAKFile, poLastPAKFile, poNode);
    return true;
}

void CPAKFileMgr::RemovePAK(TPAKNode* poPrev, TPAKNode* poNode, int iPosition) {
    CMemBlockScope oBlock(poNode->iMemBlock);
    // Owners are position plus one. This archive's slots are freed before the later owners are
    // lowered, as otherwise the next archive's files would look like this one's. Removing position
    // 1 frees owner 2 and then turns owner 3 into 2. Loose files, owner -1, are not touched.
    const int iOwner = iPosition + 1;
    for (int i = 0; i < MAX_OPEN_FILES; ++i) {
        if (iFFE[i] == iOwner) {
            oCMF[i].Close();
            oCMF[i].Invalidate();
            iFFE[i] = 0;
        }
    }
    // The archives after this one move up a place; their files follow them.
    for (int i = 0; i < MAX_OPEN_FILES; ++i)
        if (iFFE[i] > iOwner) --iFFE[i];
    if (poPrev)
        poPrev->poNext = poNode->poNext;
    else
        poFirstPAKFile = poNode->poNext;
    if (poLastPAKFile == poNode) poLastPAKFile = poPrev;
    poNode->oPAK.Invalidate();
    delete poNode;
}

void CPAKFileMgr::RemoveDisk(TDiskNode* poPrev, TDiskNode* poNode) {
    CMemBlockScope oBlock(poNode->iMemBlock);
    // The CMFile reads straight from pucData, so it is closed before the bytes are freed. A node
    // that got no slot has nothing to close.
    if (poNode->usSlot) {
        const int iSlot = poNode->usSlot - 1;
        oCMF[iSlot].Close();
        oCMF[iSlot].Invalidate();
        iFFE[iSlot] = 0;
    }
    if (poPrev)
        poPrev->poNext = poNode->poNext;
    else
        poFirstDiskFile = poNode->poNext;
    if (poLastDiskFile == poNode) poLastDiskFile = poPrev;
    if (poNode->pucData) vFreeing(poNode->pucData);
    delete poNode;
}

void CPAKFileMgr::DelPAKFile(const char* szPath) {
    if (!szPath) return;
    Normalise(szPath);
    int iPosition = 0;
    // The position is counted along with the walk because RemovePAK needs it to find the archive's
    // slots. Only the first match is removed, and a pending archive is not looked at.
    for (TPAKNode *poPrev = nullptr, *poNode = poFirstPAKFile; poNode; poPrev = poNode, poNode = poNode->poNext) {
        if (strncasecmp(poNode->szName, gsszUnifiedFilename, NAME_SIZE) == 0) {
            RemovePAK(poPrev, poNode, iPosition);
            return;
        }
        ++iPosition;
    }
}

// Releases everything allocated under one memory block, or under all blocks for -1. It has to run
// while the block's memory is still valid, since the nodes themselves are read and freed here.
void CPAKFileMgr::Invalidate(int iBlock) {
    // A pending archive of the block must not go on reading into memory that is going away.
    if (poAsyncPAKFile && (iBlock == -1 || poAsyncPAKFile->iMemBlock == iBlock)) {
        TPAKNode* poNode = poAsyncPAKFile;
        poAsyncPAKFile = nullptr;
        DestroyPAK(poNode);
    }
    int iPosition = 0;
    TPAKNode* poPrev = nullptr;
    for (TPAKNode* poNode = poFirstPAKFile; poNode;) {
        // The successor is fetched first because the node may be deleted. After a removal poPrev
        // stays where it is, as the same node now precedes the successor.
        TPAKNode* poNext = poNode->poNext;
        if (iBlock == -1 || poNode->iMemBlock == iBlock) {
            RemovePAK(poPrev, poNode, iPosition);  // the next archive takes this position
        } else {
            poPrev = poNode;
            ++iPosition;
        }
        poNode = poNext;
    }
    TDiskNode* poDiskPrev = nullptr;
    for (TDiskNode* poNode = poFirstDiskFile; poNode;) {
        TDiskNode* poNext = poNode->poNext;
        if (iBlock == -1 || poNode->iMemBlock == iBlock)
            RemoveDisk(poDiskPrev, poNode);
        else
            poDiskPrev = poNode;
        poNode = poNext;
    }
}

CPAKFileMgr::TDiskNode* CPAKFileMgr::poFindDiskFile(const char* szUnified) {
    for (TDiskNode* poNode = poFirstDiskFile; poNode; poNode = poNode->poNext)
        if (std::strcmp(poNode->szName, szUnified) == 0) return poNode;
    return nullptr;
}

// Expects the name already normalised in gsszUnifiedFilename. The file is read whole before a node
// is made, so each failure after the slot is taken only has to hand back the slot and any bytes
// allocated.
CMFile* CPAKFileMgr::poLoadDiskFile() {
    CSFile oFile;
    if (!oFile.iOpen(gsszUnifiedFilename, "rb")) return nullptr;
    PAK_TRACE("Disk\n");
    const int iSlot = iTakeSlot(-1);
    if (iSlot < 0) return nullptr;
    CMemBlockScope oBlock(m_iMemBlock);
    // At least one byte is requested, so an empty file still gets memory of its own and becomes a
    // node with a size of zero; the read is then skipped.
    const int iSize = oFile.iSize();
    // A file larger than the room its block has left is skipped: the caller goes on without it.
    unsigned char* pucData = static_cast<unsigned char*>(pTryAllocation(std::max(iSize, 1), kLooseFileAlign));
    if (!pucData) {
        ERR_Notice("%s: the file (%d bytes) is larger than the %u bytes left for loading it; it is left out",
                   gsszUnifiedFilename, iSize, MemBlockFree(m_iMemBlock));
        iFFE[iSlot] = 0;
        return nullptr;
    }
    // The byte count is compared as well, so a file that was only partly read never enters the
    // cache.
    if (iSize > 0 && (!oFile.Read(iSize, pucData) || oFile.uiGetReqReadBytes() != static_cast<unsigned int>(iSize))) {
        scr_printf("PAKFileMgr: %s could not be read from the disc\n", gsszUnifiedFilename);
        vFreeing(pucData);
        iFFE[iSlot] = 0;
        return nullptr;
    }
    oFile.Close();
    TDiskNode* poNode = new TDiskNode();
    CopyName(poNode->szName, sizeof poNode->szName, gsszUnifiedFilename);
    poNode->pucData = pucData;
    poNode->poNext = nullptr;
    poNode->usSlot = static_cast<unsigned short>(iSlot + 1);
    poNode->iMemBlock = m_iMemBlock;
    Append(poFirstDiskFile, poLastDiskFile, poNode);
    oCMF[iSlot].iOpen(pucData, iSize);
    return &oCMF[iSlot];
}

// Searches loose files first, when these are enabled, and then the archives in the order they were
// added; a loose file thus replaces an archived one of the same name. Null means not found or no
// free slot. The CMFile belongs to the manager.
CMFile* CPAKFileMgr::poLoad(const char* szName) {
    if (!szName) return nullptr;
    Normalise(szName);
    PAK_TRACE("PAKFileMgr: Loading %s ...", gsszUnifiedFilename);
    if (m_bTryDiskFiles) {
        TDiskNode* poDisk = poFindDiskFile(gsszUnifiedFilename);
        if (poDisk && poDisk->usSlot) {
            PAK_TRACE("Disk Cache\n");
            CMFile* poFile = &oCMF[poDisk->usSlot - 1];
            poFile->Reopen();
            return poFile;
        }
        // Settles a pending archive before the disc is read for the loose file. If it is accepted,
        // the archive search below already includes it.
        bFinishLoadAsync();
        if (CMFile* poFile = poLoadDiskFile()) return poFile;
    }
    int iPosition = 0;
    for (TPAKNode* poNode = poFirstPAKFile; poNode; poNode = poNode->poNext, ++iPosition) {
        CPAKFile& oPAK = poNode->oPAK;
        const int iIndex = oPAK.iFindFile(gsszUnifiedFilename);
        if (iIndex < 0 || !oPAK.pGetFile(iIndex)) continue;
        const unsigned int uiRunTime = oPAK.uiGetRunTime(iIndex);
        if (uiRunTime) {
            PAK_TRACE("PAK Prev\n");
            CMFile* poFile = &oCMF[(uiRunTime >> 16) - 1];
            poFile->Reopen();
            return poFile;
        }
        PAK_TRACE("PAK\n");
        const int iSlot = iTakeSlot(iPosition + 1);
        if (iSlot < 0) return nullptr;
        // The slot goes into the upper half plus one, so slot 0 still gives a nonzero word. Slot 4
        // is stored as 0x50000, and the lookup above gets it back as (0x50000 >> 16) - 1.
        oPAK.SetRunTime(iIndex, static_cast<unsigned int>(iSlot + 1) << 16);
        oCMF[iSlot].iOpen(oPAK.pGetFile(iIndex), static_cast<int>(oPAK.uiGetFileSize(iIndex)));
        return &oCMF[iSlot];
    }
    PAK_TRACE("Not Found\n");
    return nullptr;
}

bool CPAKFileMgr::bExists(const char* szName) {
    if (!szName) return false;
    // This call also fills gsszUnifiedFilename, which the archive search below depends on.
    if (bIsDiskFile(szName)) return true;
    for (TPAKNode* poNode = poFirstPAKFile; poNode; poNode = poNode->poNext)
        if (poNode->oPAK.iFindFile(gsszUnifiedFilename) >= 0) return true;
    return false;
}

bool CPAKFileMgr::bIsDiskFile(const char* szName) {
    if (!szName) return false;
    Normalise(szName);
    if (poFindDiskFile(gsszUnifiedFilename)) return true;
    if (!m_bTryDiskFiles) return false;
    DVDFileInfo oInfo;
    // Opened only to learn whether the file is there, and closed again at once; nothing is read or
    // cached.
    if (!DVDOpen(gsszUnifiedFilename, &oInfo)) return false;
    DVDClose(&oInfo);
    return true;
}

// The node takes over pucData and frees it on removal. With a null name nothing is taken over, and
// the bytes stay with the caller. Names already present are not replaced: the new node goes behind
// them, and lookups return the first.
void CPAKFileMgr::AddDiskFile(const char* szName, unsigned char* pucData, int iSize) {
    if (!szName) return;
    Normalise(szName);
    // An open-file slot as a file read from the disc gets, so that loads find it in the cache.
    const int iSlot = iTakeSlot(-1);
    CMemBlockScope oBlock(m_iMemBlock);
    TDiskNode* poNode = new TDiskNode();
    CopyName(poNode->szName, sizeof poNode->szName, gsszUnifiedFilename);
    poNode->pucData = pucData;
    poNode->poNext = nullptr;
    // When no slot was free, iSlot is -1 and this becomes 0, the mark for none.
    poNode->usSlot = static_cast<unsigned short>(iSlot + 1);
    poNode->iMemBlock = m_iMemBlock;
    Append(poFirstDiskFile, poLastDiskFile, poNode);
    if (iSlot >= 0) oCMF[iSlot].iOpen(pucData, iSize < 0 ? 0 : iSize);
}

void CPAKFileMgr::DeleteFile(const char* szName) {
    if (!szName) return;
    Normalise(szName);
    TDiskNode* poPrev = nullptr;
    // Goes through the whole list, because AddDiskFile can have added the same name more than
    // once.
    for (TDiskNode* poNode = poFirstDiskFile; poNode;) {
        TDiskNode* poNext = poNode->poNext;
        if (std::strcmp(poNode->szName, gsszUnifiedFilename) == 0)
            RemoveDisk(poPrev, poNode);
        else
            poPrev = poNode;
        poNode = poNext;
    }
}

// Compares with the path as it was given when the archive was added, ignoring case but not
// unifying slashes. The pointer holds until the archive is removed.
CPAKFile* CPAKFileMgr::poGetPAKFile(const char* szName) {
    if (!szName) return nullptr;
    for (TPAKNode* poNode = poFirstPAKFile; poNode; poNode = poNode->poNext)
        if (strcasecmp(poNode->szName, szName) == 0) return &poNode->oPAK;
    return nullptr;
}

#undef PAK_TRACE
