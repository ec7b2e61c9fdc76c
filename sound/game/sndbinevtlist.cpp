/*
 * Parses a binary list of sound events into records and answers lookups by name or id. Parsing
 * takes two passes: the first measures how many records fit and how many dependency ids they hold,
 * the second copies them into one allocation of exactly that size. Each copied record is entered
 * in two hash tables, one giving its id from the name key, the other a pointer to the record from
 * the id key. A truncated image still yields the records that fit, but the read reports false.
 */
#include "sound/game/sndbinevtlist.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/crc.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"

namespace {

constexpr size_t kHeaderSize = 48;
constexpr size_t kIDOffset = 36;
constexpr size_t kCountOffset = 40;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 01 02 00 00
// gives 513. The casts come before the shifts because a top byte of 0x80 or more would overflow a
// signed int.
uint32_t uiLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

char cLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The records that fit in the image, in order, and their dependency ids in all.
struct TExtent {
    uint32_t uiCount = 0;  // the file's count
    uint32_t uiRecords = 0;
    size_t uiDependencies = 0;
};

// The copying pass does no bounds checks of its own and relies on this count. uiPos never exceeds
// uiSize, so the subtractions cannot wrap.
TExtent Measure(const unsigned char* pucData, size_t uiSize) {
    TExtent oExtent;
    if (uiSize < 4) return oExtent;
    oExtent.uiCount = uiLE32(pucData);
    size_t uiPos = 4;
    for (; oExtent.uiRecords < oExtent.uiCount; ++oExtent.uiRecords) {
        if (uiSize - uiPos < kHeaderSize) break;
        const size_t uiDeps = uiLE32(pucData + uiPos + kCountOffset);
        // Dividing what is left avoids overflow in 4 * uiDeps. In a 60-byte image the first record
        // leaves 60 - 4 - 48 = 8 bytes, so 2 ids fit and 3 end the list.
        if (uiDeps > (uiSize - uiPos - kHeaderSize) / 4) break;
        uiPos += kHeaderSize + 4 * uiDeps;
        oExtent.uiDependencies += uiDeps;
    }
    return oExtent;
}

}  // namespace

CSndBinEvtList::CSndBinEvtList() : m_oNameTable(NB_BUCKETS, BUCKET_STEP), m_oIDTable(NB_BUCKETS, BUCKET_STEP) {}

CSndBinEvtList::~CSndBinEvtList() {
    m_oNameTable.Finish();
    // The id table points into the storage, so it is emptied before the records are freed.
    m_oIDTable.Finish();
    vFreeing(m_pvStorage);
}

unsigned int CSndBinEvtList::uiNameKey(const char* szName) {
    if (!szName) return 0;
    // Lower-cased in pieces, so that a name of any length has its CRC.
    char acPiece[64];
    unsigned int uiCRC = 0;
    size_t n = 0;
    // A 100-character name is fed to the CRC as pieces of 64 and 36, with the running value
    // carried over.
    for (const char* p = szName; *p; ++p) {
        acPiece[n++] = cLower(*p);
        if (n == sizeof acPiece) {
            uiCRC = uiContinueCRC(uiCRC, acPiece, n);
            n = 0;
        }
    }
    return uiContinueCRC(uiCRC, acPiece, n);
}

unsigned int CSndBinEvtList::uiIDKey(unsigned int uiID) { return uiGetCRC(uiID); }

bool CSndBinEvtList::Init(const char* szPath) {
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) {
        ERR_Notice("%s: the sound event list cannot be read: no sound event is known", szPath ? szPath : "");
        return false;
    }
    const bool bWhole = InitFromMemory(poFile->pGetPointer(), poFile->iSize(), szPath);
    // The records are copies, so the file can be closed as soon as parsing returns.
    poFile->Close();
    return bWhole;
}

bool CSndBinEvtList::InitFromMemory(const void* pvData, int iSize, const char* szName) {
    if (m_pvStorage || iSize < 0 || (!pvData && iSize > 0)) return false;  // read once
    const unsigned char* pucData = static_cast<const unsigned char*>(pvData);
    const size_t uiSize = static_cast<size_t>(iSize);
    if (!szName) szName = "";
    const TExtent oExtent = Measure(pucData, uiSize);
    if (uiSize < 4)
        ERR_Notice("%s: the sound event list is cut short: %d bytes, no event count", szName, iSize);
    else if (oExtent.uiRecords < oExtent.uiCount)
        ERR_Notice("%s: the sound event list is cut short after %u of %u events", szName, oExtent.uiRecords,
                   oExtent.uiCount);
    const bool bWhole = uiSize >= 4 && oExtent.uiRecords == oExtent.uiCount;
    // A count of zero is a complete list and returns true, with nothing allocated.
    if (!oExtent.uiRecords) return bWhole;

    const size_t uiRecordBytes = oExtent.uiRecords * sizeof(TZorvEventProps);
    const size_t uiBytes = uiRecordBytes + oExtent.uiDependencies * sizeof(unsigned int);
    // The allocator takes an int. A larger size leaves the storage null and ends in the same
    // notice as a failed allocation.
    if (uiBytes <= INT_MAX) m_pvStorage = pTryAllocation(static_cast<int>(uiBytes));
    if (!m_pvStorage) {
        ERR_Notice("%s: the sound event list's %u events do not fit in memory block %s", szName, oExtent.uiRecords,
                   MemBlockName(MemBlockGet()));
        return false;
    }
    m_poRecords = static_cast<TZorvEventProps*>(m_pvStorage);
    // The ids follow the last record directly; they are aligned there because a record itself
    // contains unsigned ints.
    unsigned int* puiDependencies = reinterpret_cast<unsigned int*>(static_cast<char*>(m_pvStorage) + uiRecordBytes);

    size_t uiPos = 4;
    for (uint32_t i = 0; i < oExtent.uiRecords; ++i) {
        const unsigned char* pucRecord = pucData + uiPos;
        TZorvEventProps& roRecord = m_poRecords[i];
        // The stored name may lack a terminator, so the scan stops at 36 characters; the record's
        // extra byte holds the NUL.
        const size_t uiLength = strnlen(reinterpret_cast<const char*>(pucRecord), TZorvEventProps::NAME_SIZE);
        std::memcpy(roRecord.m_acName, pucRecord, uiLength);
        roRecord.m_acName[uiLength] = '\0';
        roRecord.m_uiID = uiLE32(pucRecord + kIDOffset);
        roRecord.m_uiNbDependencies = uiLE32(pucRecord + kCountOffset);
        // Set before the loop moves the shared cursor on. With no dependencies it points at the
        // next record's ids or the end, so only the count says what may be read.
        roRecord.m_puiDependencies = puiDependencies;
        for (uint32_t d = 0; d < roRecord.m_uiNbDependencies; ++d)
            *puiDependencies++ = uiLE32(pucRecord + kHeaderSize + 4 * d);
        uiPos += kHeaderSize + 4 * static_cast<size_t>(roRecord.m_uiNbDependencies);

        m_oNameTable.bAdd(uiNameKey(roRecord.m_acName), roRecord.m_uiID);
        // The table keeps the record's address, which stays valid because the storage is neither
        // moved nor freed before the destructor.
        m_oIDTable.bAdd(uiIDKey(roRecord.m_uiID), &roRecord);
    }
    m_uiNbEvents = oExtent.uiRecords;
    return bWhole;
}

long CSndBinEvtList::iGetAtomicID(const char* szName) const {
    if (!szName) return -1;
    const unsigned int* puiID = m_oNameTable.poGet(uiNameKey(szName));
    return puiID ? static_cast<long>(*puiID) : -1;
}

const TZorvEventProps* CSndBinEvtList::poGetProps(long lID) const {
    // Rejects the -1 of a failed name lookup, so the two calls can be chained. Where long has 64
    // bits, the upper bound stops 0x110000001 from being cut to 0x10000001 and matching another
    // event.
    if (lID < 0 || lID > 0xFFFFFFFFL) return nullptr;
    const TZorvEventProps* const* ppoProps = m_oIDTable.poGet(uiIDKey(static_cast<unsigned int>(lID)));
    return ppoProps ? *ppoProps : nullptr;
}

const TZorvEventProps* CSndBinEvtList::poGetRecord(int i) const {
    return i >= 0 && static_cast<unsigned int>(i) < m_uiNbEvents ? &m_poRecords[i] : nullptr;
}
