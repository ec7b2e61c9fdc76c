// CStr: a copy-on-write, reference-counted string with its own printf-style formatter.
//
// Copies share one record until one of them is written. Buffers hold 4k - 1 characters plus
// the terminator; those under 320 bytes, and the records, are recycled through free lists kept
// for the whole run (CompactFree gives them back). A text longer than 65,530 characters, and
// the formatter's refused conversions, are errors ("CStr fatal %d" with 5, 3 for 'n', 4 for
// 'S'); when the error returns, the operation leaves the string as it was.
#pragma once
#include <cstdarg>
#include <cstddef>

class CStr {
public:
    static constexpr unsigned int kMaxLength = 65530;

    CStr(const char* szText = nullptr, unsigned short usCapacity = 0);
    CStr(const CStr& oOther);
    ~CStr();

    CStr& operator=(const CStr& oOther);
    CStr& operator=(const char* szText);

    // Length 0: an unshared record keeps its buffer.
    void Empty();
    bool IsEmpty() const;

    CStr& operator+=(const CStr& oOther);
    CStr& operator+=(const char* szText) { AddString(szText); return *this; }
    void AddString(const char* szText);

    // out becomes the first n characters.
    void GetLeft(unsigned short usCount, CStr& oOut) const;
    // out becomes the n characters from start, cut at the end of the string.
    void GetMiddle(unsigned short usStart, unsigned short usCount, CStr& oOut) const;
    void RemoveLeft(unsigned short usCount);
    void RemoveMiddle(unsigned short usStart, unsigned short usCount);
    // Remove leading / trailing characters of the set (spaces when the set is null).
    void LTrim(const char* szSet = nullptr);
    void Trim(const char* szSet = nullptr);

    // Replaces the content with the formatted text. Conversions: s (precision only), ! (a CStr*),
    // c C d i o u x X (integers), e E f g G (doubles), p; any other character stands for itself.
    // A width or precision from an argument ('*') is refused, as are n and S.
    void Format(const char* szFormat, ...);
    // Appends one conversion, the format just past its '%'; advances the format. 0 at the end of
    // the format or for a refused conversion, 1 otherwise.
    int FmtOneValue(const char*& szFormat, va_list& args);

    const char* GetString() const;
    operator const char*() const { return GetString(); }
    unsigned short GetLength() const;

    // Gives every block held by the free lists back to the memory blocks.
    static void CompactFree();

    friend bool operator==(const CStr& a, const CStr& b);
    friend bool operator==(const CStr& a, const char* b);

    struct TRecord;

private:
    static constexpr unsigned int kCacheEntries = 80;
    static constexpr unsigned int kCachedBelow = 320;  // bytes: smaller buffers are recycled

    static void* pGetBlock(unsigned int uiSize);
    static void ReleaseBlock(void* pBlock, unsigned int uiSize);
    static TRecord* NewFromString(const char* pcText, size_t length, size_t capacity);
    static void Release(TRecord* poRecord);

    bool bMakeRoom(size_t length);
    void AppendBytes(const char* pcText, size_t length);
    void SetBytes(const char* pcText, size_t length);
    template <class V>
    void AppendFormatted(const char* szSpec, V value);

    static void* m_Cache[kCacheEntries];  // entry k: released blocks of 4k bytes
    TRecord* m_poRecord;
};

CStr operator+(const char* szLeft, const CStr& oRight);
CStr operator+(const CStr& oLeft, const char* szRight);
inline bool operator!=(const CStr& a, const CStr& b) { return !(a == b); }
inline bool operator!=(const CStr& a, const char* b) { return !(a == b); }
