// PAK archives and the archive manager: the one way to open a data file by name.
//
// Archive file (little-endian): tag u32, payload size u32, payload. The payload starts with
// major u8, minor u8, alignment u16 (4096 for version 1.0 whatever is stored), file count u32,
// a reserved u32 and two run-time words; the directory (76-byte entries: 64-byte name, offset
// from the data area u32, size u32, run-time u32) starts at the alignment, the data area at the
// alignment plus the directory rounded up to the alignment.
#pragma once

#include "foundation/mfile.h"
#include "foundation/stream.h"

// The tag of an archive whose payload is scrambled: every payload byte XOR-ed with
// PAK_SCRAMBLE_BYTE (obfuscation only, not protection).
constexpr unsigned int PAK_SCRAMBLED_TAG = 0x4551524D;
constexpr unsigned char PAK_SCRAMBLE_BYTE = 0xA5;
constexpr unsigned int PAK_PREFIX_SIZE = 8;
constexpr unsigned int PAK_HEADER_SIZE = 20;
constexpr unsigned int PAK_ENTRY_SIZE = 76;
constexpr unsigned int PAK_NAME_SIZE = 64;
constexpr unsigned int PAK_V10_ALIGNMENT = 4096;
constexpr int PAK_IMAGE_ALIGNMENT = 0x10000;

class CPAKFile {
public:
    static constexpr int ERROR_SIZE = 160;

    CPAKFile() = default;
    ~CPAKFile() { Invalidate(); }
    CPAKFile(const CPAKFile&) = delete;
    CPAKFile& operator=(const CPAKFile&) = delete;

    // false when the path cannot be opened for reading, or when the archive is refused at once
    // (szGetError says why); otherwise allocates the image in the current block and starts
    // reading the prefix.
    bool bLoadAsync(const char* szPath);
    // false while a read is in flight.
    bool bLoadAsyncComplete();
    // Waits for the reads, descrambles and parses. false when the archive is refused
    // (szGetError says why); the image is then freed.
    bool FinishLoadAsync();
    const char* szGetError() const { return m_szError; }

    // Index of the first entry named szName (any case), or -1.
    int iFindFile(const char* szName) const;
    // The file's bytes, or null for an index out of range.
    unsigned char* pGetFile(int iIndex) const;
    int iGetFileCount() const { return m_pucDirectory ? static_cast<int>(m_uiFileCount) : 0; }
    const char* szGetFileName(int iIndex) const;
    unsigned int uiGetFileSize(int iIndex) const;
    // The entry's run-time word: (open-file slot + 1) << 16 once opened, else 0.
    unsigned int uiGetRunTime(int iIndex) const;
    void SetRunTime(int iIndex, unsigned int uiValue);

    // Frees the image.
    void Invalidate();

private:
    // Frees the image and records why the archive is refused. → false.
    bool Refuse(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    bool Parse();
    void FreeImage();
    unsigned char* Entry(int iIndex) const;

    unsigned char* m_pucImage = nullptr;
    STRM_NgcDVD m_oStream;
    int m_iState = 0;  // 0 idle, 1 prefix read in flight, 2 payload read in flight
    unsigned int m_auiPrefix[2] = {0, 0};  // tag, payload size
    // The run-time words of the payload's header, held here: directory and data area addresses.
    unsigned char* m_pucDirectory = nullptr;
    unsigned char* m_pucData = nullptr;
    unsigned int m_uiFileCount = 0;
    unsigned int m_uiFileLength = 0;
    const char* m_szError = nullptr;
    char m_szErrorText[ERROR_SIZE] = "";
};

class CPAKFileMgr {
public:
    static constexpr int MAX_OPEN_FILES = 4096;
    static constexpr int NAME_SIZE = 64;
    static constexpr int UNIFIED_NAME_SIZE = 1024;

    struct TPAKNode {
        char szName[NAME_SIZE];
        CPAKFile oPAK;
        TPAKNode* poNext;
        int iMemBlock;
    };
    // Loose disc files keep their whole normalised name, so that a long name is found again.
    struct TDiskNode {
        char szName[UNIFIED_NAME_SIZE];
        unsigned char* pucData;
        TDiskNode* poNext;
        unsigned short usSlot;  // open-file slot + 1, 0 for none
        int iMemBlock;
    };

    static void Init();
    // false when the archive is not on the disc or is refused (szGetRefusal says why).
    static bool AddPAKFile(const char* szPath);
    // true when the read started; false when the archive is not on the disc or is refused at once.
    static bool AddPAKFileAsync(const char* szPath);
    static bool bLoadAsyncComplete();
    static bool bFinishLoadAsync();
    static void DelPAKFile(const char* szPath);
    static void Invalidate(int iBlock);
    static CMFile* poLoad(const char* szName);
    static bool bExists(const char* szName);
    static bool bIsDiskFile(const char* szName);
    // The bytes (iSize of them, allocated in m_iMemBlock, freed with the node) become a
    // disc-cache file with an open-file slot, found by later loads when disc files are tried.
    static void AddDiskFile(const char* szName, unsigned char* pucData, int iSize);
    static void DeleteFile(const char* szName);
    static CPAKFile* poGetPAKFile(const char* szName);
    // Why the last archive added was refused; null when it was not (added, or not on the disc).
    static const char* szGetRefusal();

    static int m_iMemBlock;
    static bool m_bTryDiskFiles;
    static bool m_bLogging;
    // A refused archive is told to the user in one line ("PAKFileMgr: archive NAME refused: WHY",
    // ERR_Notice); a caller that reports it itself turns this off (the line is then debug text).
    static bool m_bNoticeRefusals;

    static CMFile oCMF[MAX_OPEN_FILES];
    // Owners of the open-file slots: 0 free, -1 a loose file, k + 1 the archive at position k.
    static int iFFE[MAX_OPEN_FILES];

    static TPAKNode* poFirstPAKFile;
    static TPAKNode* poLastPAKFile;
    static TPAKNode* poAsyncPAKFile;
    static TDiskNode* poFirstDiskFile;
    static TDiskNode* poLastDiskFile;

private:
    static void NoteRefusal(const char* szPath, const char* szReason);
    static void Normalise(const char* szName);
    static int iTakeSlot(int iOwner);
    static TDiskNode* poFindDiskFile(const char* szUnified);
    static void DestroyPAK(TPAKNode* poNode);
    static void RemovePAK(TPAKNode* poPrev, TPAKNode* poNode, int iPosition);
    static void RemoveDisk(TDiskNode* poPrev, TDiskNode* poNode);
    static CMFile* poLoadDiskFile();
};

extern char gsszUnifiedFilename[CPAKFileMgr::UNIFIED_NAME_SIZE];
