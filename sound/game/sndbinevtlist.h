// The sound event list: event names to atomic ids, and events to the atomic objects they need.
//
// The file (".bdel") holds, all integers 32-bit little-endian, with no magic or trailer:
//   0   count of event records
//   4   the records one after the other, each 48 + 4 * n bytes:
//         0  name, 36 bytes of 8-bit characters, NUL-terminated inside them (any case)
//        36  atomic id of the event (kind 1: 0x1xxxxxxx)
//        40  n, the number of dependency ids
//        44  reserved (ignored)
//        48  n dependency ids: the objects the event needs, in load order
// The bytes are parsed into records of the list's own; the image is neither kept nor changed.
// Each record must fit in what is left of the file: the first that does not ends the list, with
// one notice naming the file. A name filling its 36 bytes is read as those 36 characters.
//
// Both tables keep only CRC-32s of their keys (the lower-cased name; the id's four bytes, most
// significant first), so two names with one CRC answer alike; when a name or an id is listed
// twice, the first record wins.
#pragma once

#include "foundation/hashtable.h"

struct TZorvEventProps {
    static constexpr int NAME_SIZE = 36;

    char m_acName[NAME_SIZE + 1];  // NUL-terminated, as stored (any case)
    unsigned int m_uiID;
    unsigned int m_uiNbDependencies;
    const unsigned int* m_puiDependencies;  // in load order, in the list's storage
};

class CSndBinEvtList {
public:
    static constexpr int NB_BUCKETS = 256;
    static constexpr int BUCKET_STEP = 10;

    // Both tables with their empty buckets, in the current memory block; no event.
    CSndBinEvtList();
    // Empties the tables and frees the records.
    ~CSndBinEvtList();
    CSndBinEvtList(const CSndBinEvtList&) = delete;
    CSndBinEvtList& operator=(const CSndBinEvtList&) = delete;

    // Reads the list at szPath through the archive manager. A missing file is reported and
    // leaves the list empty. false unless every event of the file was read.
    bool Init(const char* szPath);
    // Reads the list from a file image of iSize bytes; szName names it in the notices. false
    // unless every event of the image was read.
    bool InitFromMemory(const void* pvData, int iSize, const char* szName);

    // Atomic id of the event of that name (any case, any length); -1 when none.
    long iGetAtomicID(const char* szName) const;
    // Record of the event of that id; null when none.
    const TZorvEventProps* poGetProps(long lID) const;

    // The records read, in file order (tools).
    int iGetNbRecords() const { return static_cast<int>(m_uiNbEvents); }
    const TZorvEventProps* poGetRecord(int i) const;

    // The CRC-32 of the name lower-cased (ASCII letters), and of the id's four bytes.
    static unsigned int uiNameKey(const char* szName);
    static unsigned int uiIDKey(unsigned int uiID);

    unsigned int m_uiNbEvents = 0;  // records read
    MEM_HashTable<unsigned int> m_oNameTable;
    MEM_HashTable<const TZorvEventProps*> m_oIDTable;

private:
    // The records, then their dependency ids, in one allocation of the current block.
    void* m_pvStorage = nullptr;
    TZorvEventProps* m_poRecords = nullptr;
};
