// The package reader's file objects and serializers: the buffered reader the engine wraps around
// the platform's reader, the standard file name, the two binary serializers (as stored, and with
// every value's bytes reversed) and the binary package reader.
// Stand-in until the readers are built: the buffered reader passes every call to the platform's
// reader, the file name keeps its identifier, and the serializers and the package reader keep
// what they are made with.
#pragma once
#include "menu_engine/core/filename.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

class Package;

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
    // Owns the platform's reader (null: every call does nothing).
    explicit FileReaderBuffered(FileReader* poImplementation) : m_poImplementation(poImplementation) {}
    FileReaderBuffered(const FileReaderBuffered&) = delete;
    FileReaderBuffered& operator=(const FileReaderBuffered&) = delete;
    ~FileReaderBuffered() override { delete m_poImplementation; }
    bool Open(const FileName* poName) override { return m_poImplementation && m_poImplementation->Open(poName); }
    void Close() override {
        if (m_poImplementation) m_poImplementation->Close();
    }
    void Read(void* pvBuffer, unsigned int uiSize) override {
        if (m_poImplementation) m_poImplementation->Read(pvBuffer, uiSize);
    }
    unsigned int GetFileSize() override { return m_poImplementation ? m_poImplementation->GetFileSize() : 0; }
    FileReader* GetImplementation() const { return m_poImplementation; }

private:
    FileReader* m_poImplementation;
};

class FileNameStd : public FileName {
    SORVO_HEAP_ALLOCATED
public:
    void SetIdentifier(const char* szIdentifier) override { m_oIdentifier = szIdentifier ? szIdentifier : ""; }
    // The base's folder (up to its last '/') followed by the name.
    void SetIdentifier(const FileName* poBase, const char* szName) override;
    const BasicString<char>& GetIdentifier() const override { return m_oIdentifier; }
    FileType GetFileType() const override;
    bool IsEqual(const char* szIdentifier) const override {
        return szIdentifier && m_oIdentifier == szIdentifier;
    }

private:
    BasicString<char> m_oIdentifier;
};

class BinaryReadSerializer {
    SORVO_HEAP_ALLOCATED
public:
    virtual ~BinaryReadSerializer() = default;
    // True when every value's bytes are reversed as they are read.
    virtual bool InvertsBytes() const { return false; }
};

class BinaryInvertReadSerializer : public BinaryReadSerializer {
public:
    bool InvertsBytes() const override { return true; }
};

class BinaryLoadVisitor : public Visitor {
    SORVO_HEAP_ALLOCATED
public:
    BinaryLoadVisitor(Package* poPackage, const FileName* poBase) : m_poPackage(poPackage), m_poBase(poBase) {}
    Package* GetPackage() const { return m_poPackage; }
    const FileName* GetBaseName() const { return m_poBase; }

private:
    Package* m_poPackage;
    const FileName* m_poBase;
};

}  // namespace sorvo
