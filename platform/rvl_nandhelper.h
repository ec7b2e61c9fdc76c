// Save files and their bookkeeping.
//
// The title's home directory holds the save banner "banner.bin" (61,600 bytes, the layout of
// sdk/nand/nand.h), the index "index.dat" and one slot file per saved profile,
// "slot_%d_%d.sav" with the file number and the slot number (slot_0_0.sav to slot_0_3.sav),
// each the size the configuration gives, with no header of its own.
//
// "index.dat": one 132-byte entry per file (entry i = file + slot x largest files per slot),
// then zeros up to a multiple of 32 bytes (544 bytes for four entries):
//   0   4  in use: 1 when the slot holds saved data, 0 when free (big-endian)
//   4  64  profile name, zero-terminated (empty when free)
//  68  64  file name of the slot, zero-terminated
// A slot's file name always comes from its entry's position; the text stored in the file is
// rewritten when the index is read.
#pragma once
#include "platform/rvl_nand.h"

constexpr int SAV_SLOTS = 4;
constexpr int NAND_INDEX_NAME_SIZE = 64;
// The longest profile name an index entry holds, in bytes.
constexpr int NAND_PROFILE_NAME_MAX = NAND_INDEX_NAME_SIZE - 1;
constexpr int NAND_INDEX_ENTRY_SIZE = 132;
constexpr unsigned int NAND_BANNER_SIZE = sizeof(NANDBanner);
constexpr int NAND_USER_BLOCK_SIZE = 131072;
// Room for "%s/%s" of a directory and a name (the storage refuses paths over 63 characters).
constexpr int NAND_PATH_BUFFER = NAND_MAX_PATH + NAND_INDEX_NAME_SIZE;

// The save configuration the game sets before RVL_NandHelper::Init.
struct SAV_gt_Config {
    int iNoCopy;
    int aiFilesPerSlot[SAV_SLOTS];
    int aiFileSize[SAV_SLOTS];
};
extern SAV_gt_Config g_tSavConfig;

struct TNandIndexEntry {
    unsigned char aucInUse[4];  // big-endian
    char szName[NAND_INDEX_NAME_SIZE];
    char szFileName[NAND_INDEX_NAME_SIZE];

    unsigned int uiInUse() const;
    void SetInUse(unsigned int uiValue);
};
static_assert(sizeof(TNandIndexEntry) == NAND_INDEX_ENTRY_SIZE, "index entry layout");

class RVL_NandHelper {
public:
    RVL_NandHelper();
    ~RVL_NandHelper();
    RVL_NandHelper(const RVL_NandHelper&) = delete;
    RVL_NandHelper& operator=(const RVL_NandHelper&) = delete;

    // Derived values from the configuration; the staging buffer and the index, zero-filled,
    // when not yet allocated. False when they cannot be allocated.
    bool Init();

    static int GetFSBlockSize() { return static_cast<int>(NAND_FS_BLOCK_SIZE); }
    static int CalcFSBlocks(unsigned long ulBytes);
    static int CalcUserBlocks(unsigned long ulBytes);
    // Sum over the slots of files x blocks per file.
    int iGetTotalRequiredFSBlocks() const { return m_iTotalFSBlocks; }
    // The space check, less the banner's own blocks and file when the banner exists.
    bool CheckEnoughSpace(int iFsBlocks, int iInodes);
    // Writes the banner when it does not exist yet.
    bool CopyBanner();
    // Writes the banner, replacing the one there.
    bool WriteBanner();
    // "%s/banner.bin" of the home directory (NAND_PATH_BUFFER bytes).
    void GetBannerPath(char* szOut) const;

    bool IsFileCreated(const char* szPath);
    // Writes size rounded up to a multiple of 32 bytes (zeros past the data).
    bool WriteFile(const char* szPath, const void* pvData, unsigned int uiSize);
    bool ReadFile(const char* szPath, void* pvData, unsigned int uiSize);
    bool iGetFileSize(const char* szPath, unsigned int* puiSize);
    bool DeleteFile(const char* szPath);
    bool CreateDirectory(const char* szPath);
    int GetNANDLastError() const { return m_iLastError; }

    void SetHomePath(const char* szPath);
    const char* szGetHomePath() const { return m_szHomePath; }

    // The staging buffer: data appended for the next write, or read by the last read.
    void ResetDummyData();
    // Appends bytes; refuses (false, nothing appended) what would pass the largest file size.
    bool AddData(const void* pvData, unsigned long ulSize);
    // A destination for the next read (at most two; further ones are ignored).
    void AddReadPointer(void* pvDest, unsigned long ulSize);
    // Copies consecutive pieces of the staging buffer into the destinations, in order.
    void FlushReadPointers();
    unsigned char* pvGetDummyData() { return m_pucDummyData; }
    unsigned int GetDummyDataSize() const { return m_uiDummyDataSize; }
    void SetDummyDataSize(unsigned int uiSize);
    int iGetNbReadPointers() const { return m_iNbReadPointers; }

    TNandIndexEntry* pGetIndex() { return m_poIndex; }
    int iGetIndexSize() const { return m_iIndexSize; }
    int iGetNbIndexEntries() const { return m_iNbIndexEntries; }
    TNandIndexEntry* pGetIndexEntry(int i);
    int iGetEntryNumber(int iFile, int iSlot) const;
    // Sets the entry's in-use word (low 8 bits of valid); clearing it also empties the name.
    void SetValid(int iFile, int iSlot, int iValid);
    void StoreIndexFilename(int iFile, int iSlot, const char* szName);
    // The file name of the entry's position: "slot_%d_%d.sav".
    static void GetSlotFilename(int iFile, int iSlot, char* szOut);
    // Every entry free, with an empty name.
    void InvalidateIndexFile();
    // After the index was read: names terminated, file names from the entries' positions.
    void RepairIndex();
    // Whether a profile name fits an index entry whole (at most NAND_PROFILE_NAME_MAX bytes).
    // A longer name is never cut: two names that share their beginning would share a slot.
    static bool bNameFits(const char* szName);
    // The file name of the entry carrying the name; otherwise the first free entry takes the
    // name (still free until a save succeeds). Null, with a message, for a name that does not
    // fit; null when no entry is left.
    const char* GetFilenameFromProfile(const char* szName);
    // The file name of the entry in use carrying the name; null when no saved entry carries it
    // (a name that does not fit never does). Nothing changes.
    const char* pszGetSavedFilename(const char* szName) const;
    int iGetTotalSlots() const { return m_iTotalFiles; }

    int iGetLargestFileSize() const { return m_iLargestFileSize; }
    int iGetLargestFilesPerSlot() const { return m_iLargestFilesPerSlot; }
    bool bGetNoCopy() const { return m_bNoCopy; }
    // The configured size of a slot's files rounded up to 32 bytes.
    static unsigned int uiSlotFileSize(int iSlot);

private:
    int m_iLastError = 0;
    char m_szHomePath[NAND_MAX_PATH] = {};
    unsigned char* m_pucDummyData = nullptr;
    unsigned int m_uiDummyDataSize = 0;
    TNandIndexEntry* m_poIndex = nullptr;
    int m_iNbIndexEntries = 0;
    int m_iTotalFSBlocks = 0;
    int m_iTotalDataSize = 0;
    int m_iLargestFileSize = 0;
    int m_iLargestFilesPerSlot = 0;
    int m_iTotalFiles = 0;
    int m_iIndexSize = 0;
    bool m_bNoCopy = false;
    void* m_apvReadPointers[2] = {};
    unsigned long m_aulReadSizes[2] = {};
    int m_iNbReadPointers = 0;
};

// The banner's title and comment, set once by start-up.
class RVL_NandName {
public:
    static void SetGameNandBannerTitle(const char16_t* wszTitle);
    static void SetGameNandBannerComment(const char16_t* wszComment);
    static const char16_t* pszGetGameNandBannerTitle() { return ms_wszTitle; }
    static const char16_t* pszGetGameNandBannerComment() { return ms_wszComment; }

private:
    static char16_t ms_wszTitle[256];
    static char16_t ms_wszComment[256];
};
