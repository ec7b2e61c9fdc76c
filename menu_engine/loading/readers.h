// The package reader's file objects and serializers: the standard file name (normalised with "\"
// separators, resolved against another file's folder), the buffered reader the engine wraps around
// the platform's reader, the archive pairing a name with a reader, the two binary read serializers
// (big-endian, and little-endian) and the binary package reader.
// Every read is served from one image of the whole file with one position; a read past the end
// copies what remains, leaves the rest of the destination as it was and marks the reader and the
// archive short until they are closed.
#pragma once
#include "menu_engine/core/filename.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

class Package;
class PackageStream;

// The kind of file a reader or name is made for.
enum FileCategory : int {
    FILECATEGORY_DEFAULT = 0,
    FILECATEGORY_PACKAGE = 1,
    FILECATEGORY_TEXTURE = 2,
    FILECATEGORY_FONT = 3,
};

class FileReaderBuffered : public FileReader {
    SORVO_HEAP_ALLOCATED
public:
    // Owns the platform's reader (null: nothing opens).
    explicit FileReaderBuffered(FileReader* poImplementation) : m_poImplementation(poImplementation) {}
    FileReaderBuffered(const FileReaderBuffered&) = delete;
    FileReaderBuffered& operator=(const FileReaderBuffered&) = delete;
    ~FileReaderBuffered() override;
    bool Open(const FileName* poName) override;
    void Close() override;
    // Copies the next bytes from the image (loaded whole on the first read); past the end only
    // what remains is copied and the reader becomes short.
    void Read(void* pvBuffer, unsigned int uiSize) override;
    unsigned int GetFileSize() override;
    bool IsShort() const override { return m_bShort; }
    bool IsLoaded() const { return m_bLoaded; }
    unsigned int GetPosition() const override { return m_uiPosition; }
    FileReader* GetImplementation() const { return m_poImplementation; }

private:
    bool Load();
    void Release();

    unsigned char* m_pucImage = nullptr;
    bool m_bLoaded = false;
    bool m_bOpen = false;
    bool m_bShort = false;
    unsigned int m_uiPosition = 0;
    unsigned int m_uiSize = 0;
    FileReader* m_poImplementation;
};

// A platform reader over bytes in memory (not owned), read in order; it serves the engine where no
// platform reader exists yet, and the tools and tests.
class FileReaderMemory : public FileReader {
    SORVO_HEAP_ALLOCATED
public:
    FileReaderMemory(const void* pvBytes, unsigned int uiSize)
        : m_pucBytes(static_cast<const unsigned char*>(pvBytes)), m_uiSize(uiSize) {}
    bool Open(const FileName*) override {
        m_uiPosition = 0;
        m_bOpen = m_pucBytes != nullptr;
        return m_bOpen;
    }
    void Close() override { m_bOpen = false; }
    void Read(void* pvBuffer, unsigned int uiSize) override;
    unsigned int GetFileSize() override { return m_bOpen ? m_uiSize : 0; }
    unsigned int GetPosition() const override { return m_uiPosition; }

private:
    const unsigned char* m_pucBytes;
    unsigned int m_uiSize;
    unsigned int m_uiPosition = 0;
    bool m_bOpen = false;
};

class FileNameStd : public FileName {
    SORVO_HEAP_ALLOCATED
public:
    static constexpr char ms_pathSeparator = '\\';

    void SetIdentifier(const char* szIdentifier) override;
    // The name resolved against the base's folder ("..\" climbs one folder).
    void SetIdentifier(const FileName* poBase, const char* szName) override;
    const BasicString<char>& GetIdentifier() const override { return m_oIdentifier; }
    FileType GetFileType() const override;
    // Equal without regard to case, or equal with "\" and "/" taken as one.
    bool IsEqual(const char* szIdentifier) const override;

private:
    void Normalise();

    BasicString<char> m_oIdentifier;
};

class SerializeArchive {
public:
    virtual ~SerializeArchive() = default;
    virtual bool IsOpen() const = 0;
    virtual bool Open() = 0;
    virtual void Close() = 0;
};

class ReadArchive : public SerializeArchive {
public:
    virtual void Read(void* pvBuffer, unsigned int uiSize) = 0;
    // True once a read passed the end of the file (until closed).
    virtual bool IsShort() const { return false; }
    // The bytes a reader of lengths from the file may still expect; the largest value when the
    // archive cannot tell.
    virtual unsigned int GetBytesLeft() { return ~0u; }
};

class ReadFileArchive : public ReadArchive {
    SORVO_HEAP_ALLOCATED
public:
    // Neither the name nor the reader is owned.
    ReadFileArchive(const FileName* poName, FileReader* poReader) : m_poName(poName), m_poReader(poReader) {}
    bool IsOpen() const override { return m_bOpen; }
    bool Open() override;
    void Close() override;
    void Read(void* pvBuffer, unsigned int uiSize) override;
    bool IsShort() const override { return m_bShort; }
    // The reader's size less its position; 0 when closed.
    unsigned int GetBytesLeft() override;

private:
    const FileName* m_poName;
    FileReader* m_poReader;
    bool m_bOpen = false;
    bool m_bShort = false;
};

// Typed reads from an archive. A value the archive cannot deliver whole keeps the bytes it had
// where none were read.
class ReadSerializer {
    SORVO_HEAP_ALLOCATED
public:
    ReadSerializer() = default;
    ReadSerializer(const ReadSerializer&) = delete;
    ReadSerializer& operator=(const ReadSerializer&) = delete;
    virtual ~ReadSerializer() = default;
    virtual ReadSerializer& operator>>(int& riValue) = 0;
    virtual ReadSerializer& operator>>(unsigned int& ruiValue) = 0;
    virtual ReadSerializer& operator>>(short& rsValue) = 0;
    virtual ReadSerializer& operator>>(unsigned short& rusValue) = 0;
    virtual ReadSerializer& operator>>(signed char& rcValue) = 0;
    virtual ReadSerializer& operator>>(unsigned char& rucValue) = 0;
    virtual ReadSerializer& operator>>(float& rfValue) = 0;
    virtual ReadSerializer& operator>>(char& rcValue) = 0;
    virtual void ReadBuffer(char* pcBuffer, unsigned int uiCount) = 0;
    virtual void ReadBuffer(unsigned short* pusBuffer, unsigned int uiCount) = 0;
    void SetArchive(ReadArchive* poArchive) { m_poArchive = poArchive; }
    ReadArchive* GetArchive() const { return m_poArchive; }

protected:
    ReadArchive* m_poArchive = nullptr;
};

// Both binary serializers: values decoded from their bytes in one order (big-endian, or reversed
// to little-endian), never by casting.
class BinaryReadSerializer : public ReadSerializer {
public:
    ReadSerializer& operator>>(int& riValue) override;
    ReadSerializer& operator>>(unsigned int& ruiValue) override;
    ReadSerializer& operator>>(short& rsValue) override;
    ReadSerializer& operator>>(unsigned short& rusValue) override;
    ReadSerializer& operator>>(signed char& rcValue) override;
    ReadSerializer& operator>>(unsigned char& rucValue) override;
    ReadSerializer& operator>>(float& rfValue) override;
    ReadSerializer& operator>>(char& rcValue) override;
    void ReadBuffer(char* pcBuffer, unsigned int uiCount) override;
    void ReadBuffer(unsigned short* pusBuffer, unsigned int uiCount) override;
    // True when values are read least significant byte first.
    virtual bool InvertsBytes() const { return false; }

private:
    // Reads an unsigned value of uiBytes bytes (1, 2 or 4) over the value given.
    unsigned int ReadValue(unsigned int uiValue, unsigned int uiBytes);
};

class BinaryInvertReadSerializer : public BinaryReadSerializer {
public:
    bool InvertsBytes() const override { return true; }
};

// A reader of one package file, and the error it met (a LoadErrorId; 0 when none).
class BaseLoadVisitor : public Visitor {
    SORVO_HEAP_ALLOCATED
public:
    int GetError() const { return m_iError; }
    // Links of the package that name nothing, and records refused as invalid.
    unsigned int GetUnresolvedCount() const { return m_uiUnresolved; }
    unsigned int GetInvalidCount() const { return m_uiInvalid; }
    // Why the package was refused and the file offset of the field at fault (empty and 0 when not).
    const char* GetFaultReason() const { return m_szFaultReason; }
    unsigned int GetFaultOffset() const { return m_uiFaultOffset; }

protected:
    // Refuses the package with 6: the first reason and offset are kept.
    void Refuse(const char* szReason, unsigned int uiOffset);

    int m_iError = 0;
    const char* m_szFaultReason = "";
    unsigned int m_uiFaultOffset = 0;
    unsigned int m_uiUnresolved = 0;
    unsigned int m_uiInvalid = 0;
};

// The binary package reader. Open checks the file's header ("SORVO", a format word whose first
// byte is 0xAB, version 0x001EAC58) and reads its type table; every later read goes through one
// bounded stream. Stand-in until the body is read: the package's visit reads nothing more.
class BinaryLoadVisitor : public BaseLoadVisitor {
public:
    BinaryLoadVisitor(Package* poPackage, const FileName* poBase) : m_poPackage(poPackage), m_poBase(poBase) {}
    BinaryLoadVisitor(const BinaryLoadVisitor&) = delete;
    BinaryLoadVisitor& operator=(const BinaryLoadVisitor&) = delete;
    ~BinaryLoadVisitor() override;
    Package* GetPackage() const { return m_poPackage; }
    const FileName* GetBaseName() const { return m_poBase; }
    // Opens the file through the factory's package reader and checks its header: 0, or 2 when it
    // does not open, 4 for a wrong magic (or a header cut short), 6 for a wrong format byte, 5 for
    // a wrong version; on an error the file is closed again. A type table cut short gives 6.
    int Open(const FileName* poName);
    void Close();
    // The engine type id the file's type slot names: 0 for slot 0, a slot past the table, an empty
    // slot or an id no engine type has.
    unsigned char GetMappedTypeId(unsigned char ucSlot) const { return m_aucTypeMap[ucSlot]; }
    unsigned int GetTypeSlotCount() const { return m_uiTypeSlots; }

private:
    Package* m_poPackage;
    const FileName* m_poBase;
    FileReader* m_poReader = nullptr;
    ReadFileArchive* m_poArchive = nullptr;
    ReadSerializer* m_poSerializer = nullptr;
    PackageStream* m_poStream = nullptr;
    unsigned int m_uiTypeSlots = 0;
    unsigned char m_aucTypeMap[256] = {};
};

}  // namespace sorvo
