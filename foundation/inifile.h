// INI files: sections in square brackets holding key = value lines.
//
// The file is read once into a writable copy of its text, which the parser terminates in place;
// every key is indexed by the CRC-32 of its lower-cased section and key names in one of 512
// buckets, so a typed lookup costs one hash and a probe of one bucket. Names match without
// regard to case; values keep their case. Only whole lines starting with '#', ';' or "//" are
// comments; text after a value belongs to the value. A key given again in its section is not
// indexed (the first answers every lookup); it is only kept for the visit of the entries. A file
// whose text or table the current block cannot hold is refused, with a notice naming it. A line
// that is neither a section, a key with its value nor a comment (a damaged file) is passed over;
// the first is named in a notice with its number.
#pragma once

class CINIFile {
public:
    static constexpr unsigned int BUCKET_COUNT = 512;
    static constexpr unsigned int BUCKET_MASK = BUCKET_COUNT - 1;
    // One entry: section, key and value as offsets into the text, and the CRC of the names.
    struct TEntry {
        unsigned int uiSection;
        unsigned int uiKey;
        unsigned int uiValue;
        unsigned int uiCRC;
    };
    static constexpr unsigned int LAYER_BYTES = BUCKET_COUNT * sizeof(TEntry);

    CINIFile();
    explicit CINIFile(const char* szPath);
    ~CINIFile();
    CINIFile(const CINIFile&) = delete;
    CINIFile& operator=(const CINIFile&) = delete;

    // Releases a previous content, then reads the file through the archive manager. A file that
    // does not exist or is refused leaves the object uninitialised: every getter then gives its
    // default.
    void Init(const char* szPath);
    // Releases a previous content, then parses a copy (in the current block) of the bytes, which
    // the caller keeps; the text ends at the first zero byte. Uninitialised when the block cannot
    // hold the text and its table.
    void InitFromMemory(const void* pvData, unsigned int uiSize);
    bool bIsInitialized() const { return m_bInitialized; }
    // The number of the first line (from 1) that is neither a section, a key with its value nor a
    // comment; 0 when every line is one of them.
    unsigned int uiGetFirstBadLine() const { return m_uiFirstBadLine; }

    // The value (valid while the object lives and is not re-initialised), or the default.
    const char* szGetString(const char* szSection, const char* szKey, const char* szDefault);
    // true when the value starts with 'T', 't' or '1'; false for any other value.
    bool bGetBool(const char* szSection, const char* szKey, bool bDefault);
    // A value whose second character is 'x' is hexadecimal ("0x1F" → 31); others are decimal,
    // read up to the first character that is not part of the number.
    int iGetInteger(const char* szSection, const char* szKey, int iDefault);
    float fGetFloat(const char* szSection, const char* szKey, float fDefault);

    // Inspection: the number of keys indexed, and a visit of every key, bucket by bucket, then
    // the repeated keys. The pointers are into the text, so their order is the order of the file.
    typedef void (*TVisitor)(void* pvContext, const char* szSection, const char* szKey, const char* szValue);
    unsigned int uiGetNbEntries() const { return m_uiNbEntries; }
    void VisitEntries(TVisitor pfVisitor, void* pvContext) const;
    // Layers allocated, and the layers bucket b uses.
    unsigned int uiGetNbLayers() const { return m_uiNbLayers; }
    unsigned int uiGetBucketCount(unsigned int uiBucket) const { return m_auiBucketCount[uiBucket & BUCKET_MASK]; }

    // The CRC under which a key is indexed: that of the lower-cased section followed by the
    // lower-cased key.
    static unsigned int uiKeyCRC(const char* szSection, const char* szKey);

private:
    void Release();
    // false when the block cannot hold the text or the table (the object is then released).
    bool bParseCopy(const void* pvData, unsigned int uiSize);
    bool bParse();
    bool bGrow();
    bool bStore(const char* szSection, const char* szKey, const char* szValue);
    bool bKeepRepeat(const TEntry& roEntry);
    const char* Find(const char* szSection, const char* szKey) const;
    const char* Find(unsigned int uiCRC, const char* szSection, const char* szKey) const;
    const char* Text(unsigned int uiOffset) const { return m_pcText + uiOffset; }

    TEntry* m_poTable = nullptr;
    unsigned int m_auiBucketCount[BUCKET_COUNT] = {};
    unsigned int m_uiNbLayers = 0;
    char* m_pcText = nullptr;
    bool m_bInitialized = false;
    unsigned int m_uiNbEntries = 0;
    TEntry* m_poRepeats = nullptr;
    unsigned int m_uiNbRepeats = 0;
    unsigned int m_uiRepeatCapacity = 0;
    unsigned int m_uiFirstBadLine = 0;
};
