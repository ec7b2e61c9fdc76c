#include "menu_engine/loading/readers.h"

#include <cctype>
#include <cstring>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/loading/packagestream.h"

namespace sorvo {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The text before the last separator; empty when there is none.
BasicString<char> FolderOf(const BasicString<char>& roName) {
    const std::size_t cut = roName.find_last_of("\\/");
    return cut == BasicString<char>::npos ? BasicString<char>() : roName.substr(0, cut);
}

bool EqualNoCase(const char* szA, const char* szB, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(szA[i])) != std::tolower(static_cast<unsigned char>(szB[i])))
            return false;
    return true;
}

}  // namespace

// ---- FileNameStd ----

void FileNameStd::Normalise() {
    for (char& c : m_oIdentifier)
        if (c == '/') c = ms_pathSeparator;
    for (std::size_t at = m_oIdentifier.find("\\.\\"); at != BasicString<char>::npos; at = m_oIdentifier.find("\\.\\"))
        m_oIdentifier.erase(at, 2);
}

void FileNameStd::SetIdentifier(const char* szIdentifier) {
    m_oIdentifier = szIdentifier ? szIdentifier : "";
    Normalise();
}

void FileNameStd::SetIdentifier(const FileName* poBase, const char* szName) {
    BasicString<char> oFolder = poBase ? FolderOf(poBase->GetIdentifier()) : BasicString<char>();
    const char* szRelative = szName ? szName : "";
    while (std::strlen(szRelative) > 2 && szRelative[0] == '.' && szRelative[1] == '.' && IsSeparator(szRelative[2])) {
        oFolder = FolderOf(oFolder);
        szRelative += 3;
    }
    if (!*szRelative)
        m_oIdentifier.clear();
    else if (IsSeparator(*szRelative))
        m_oIdentifier = oFolder + szRelative;
    else
        m_oIdentifier = oFolder + ms_pathSeparator + szRelative;
    Normalise();
}

FileType FileNameStd::GetFileType() const {
    const std::size_t dot = m_oIdentifier.rfind('.');
    if (dot == BasicString<char>::npos) return FILETYPE_NONE;
    const char* szExtension = m_oIdentifier.c_str() + dot + 1;
    static const struct {
        const char* szExtension;
        FileType eType;
    } s_aTypes[] = {{"mgm", FILETYPE_MGM}, {"mgb", FILETYPE_MGB}, {"dds", FILETYPE_DDS},
                    {"tga", FILETYPE_TGA}, {"mft", FILETYPE_MFT}};
    for (const auto& roType : s_aTypes)
        if (std::strlen(szExtension) == 3 && EqualNoCase(szExtension, roType.szExtension, 3)) return roType.eType;
    return FILETYPE_NONE;
}

bool FileNameStd::IsEqual(const char* szIdentifier) const {
    if (!szIdentifier || std::strlen(szIdentifier) != m_oIdentifier.size()) return false;
    if (EqualNoCase(szIdentifier, m_oIdentifier.c_str(), m_oIdentifier.size())) return true;
    for (std::size_t i = 0; i < m_oIdentifier.size(); ++i)
        if (m_oIdentifier[i] != szIdentifier[i] && !(IsSeparator(m_oIdentifier[i]) && IsSeparator(szIdentifier[i])))
            return false;
    return true;
}

// ---- FileReaderMemory ----

void FileReaderMemory::Read(void* pvBuffer, unsigned int uiSize) {
    if (!m_bOpen) return;
    const unsigned int uiLeft = m_uiSize - m_uiPosition;
    const unsigned int uiCount = uiSize < uiLeft ? uiSize : uiLeft;
    if (uiCount) std::memcpy(pvBuffer, m_pucBytes + m_uiPosition, uiCount);
    m_uiPosition += uiCount;
}

// ---- FileReaderBuffered ----

FileReaderBuffered::~FileReaderBuffered() {
    if (m_bOpen) Close();
    Release();
    delete m_poImplementation;
}

void FileReaderBuffered::Release() {
    Free(m_pucImage);
    m_pucImage = nullptr;
    m_bLoaded = false;
    m_uiPosition = 0;
    m_uiSize = 0;
    m_bShort = false;
}

bool FileReaderBuffered::Open(const FileName* poName) {
    Release();
    m_bOpen = m_poImplementation && m_poImplementation->Open(poName);
    return m_bOpen;
}

void FileReaderBuffered::Close() {
    Release();
    m_bOpen = false;
    if (m_poImplementation) m_poImplementation->Close();
}

unsigned int FileReaderBuffered::GetFileSize() {
    if (m_uiSize == 0 && m_poImplementation) m_uiSize = m_poImplementation->GetFileSize();
    return m_uiSize;
}

bool FileReaderBuffered::Load() {
    if (m_bLoaded) return true;
    if (!m_bOpen || GetFileSize() == 0) return false;
    m_pucImage = static_cast<unsigned char*>(Malloc(m_uiSize, "FileReaderBuffered"));
    if (!m_pucImage) return false;
    m_poImplementation->Read(m_pucImage, m_uiSize);
    m_bLoaded = true;
    m_uiPosition = 0;
    return true;
}

void FileReaderBuffered::Read(void* pvBuffer, unsigned int uiSize) {
    if (uiSize == 0) return;
    unsigned int uiCount = 0;
    if (Load()) {
        const unsigned int uiLeft = m_uiSize - m_uiPosition;
        uiCount = uiSize < uiLeft ? uiSize : uiLeft;
        if (uiCount) std::memcpy(pvBuffer, m_pucImage + m_uiPosition, uiCount);
        m_uiPosition += uiCount;
    }
    if (uiCount < uiSize) m_bShort = true;
}

// ---- ReadFileArchive ----

bool ReadFileArchive::Open() {
    m_bShort = false;
    m_bOpen = m_poReader && m_poReader->Open(m_poName);
    return m_bOpen;
}

void ReadFileArchive::Close() {
    if (m_poReader) m_poReader->Close();
    m_bOpen = false;
}

void ReadFileArchive::Read(void* pvBuffer, unsigned int uiSize) {
    if (!m_poReader) {
        if (uiSize) m_bShort = true;
        return;
    }
    m_poReader->Read(pvBuffer, uiSize);
    if (m_poReader->IsShort()) m_bShort = true;
}

unsigned int ReadFileArchive::GetBytesLeft() {
    if (!m_bOpen || !m_poReader) return 0;
    const unsigned int uiSize = m_poReader->GetFileSize();
    const unsigned int uiPosition = m_poReader->GetPosition();
    return uiPosition < uiSize ? uiSize - uiPosition : 0;
}

// ---- BinaryReadSerializer ----

unsigned int BinaryReadSerializer::ReadValue(unsigned int uiValue, unsigned int uiBytes) {
    if (!m_poArchive) return uiValue;
    const bool bLittle = InvertsBytes();
    unsigned char aucBytes[4];
    for (unsigned int i = 0; i < uiBytes; ++i) {
        const unsigned int uiShift = 8 * (bLittle ? i : uiBytes - 1 - i);
        aucBytes[i] = static_cast<unsigned char>(uiValue >> uiShift);
    }
    m_poArchive->Read(aucBytes, uiBytes);
    unsigned int uiResult = 0;
    for (unsigned int i = 0; i < uiBytes; ++i) {
        const unsigned int uiShift = 8 * (bLittle ? i : uiBytes - 1 - i);
        uiResult |= static_cast<unsigned int>(aucBytes[i]) << uiShift;
    }
    return uiResult;
}

ReadSerializer& BinaryReadSerializer::operator>>(unsigned int& ruiValue) {
    ruiValue = ReadValue(ruiValue, 4);
    return *this;
}

ReadSerializer& BinaryReadSerializer::operator>>(int& riValue) {
    riValue = static_cast<int>(ReadValue(static_cast<unsigned int>(riValue), 4));
    return *this;
}

ReadSerializer& BinaryReadSerializer::operator>>(unsigned short& rusValue) {
    rusValue = static_cast<unsigned short>(ReadValue(rusValue, 2));
    return *this;
}

ReadSerializer& BinaryReadSerializer::operator>>(short& rsValue) {
    rsValue = static_cast<short>(ReadValue(static_cast<unsigned short>(rsValue), 2));
    return *this;
}

ReadSerializer& BinaryReadSerializer::operator>>(unsigned char& rucValue) {
    rucValue = static_cast<unsigned char>(ReadValue(rucValue, 1));
    return *this;
}

ReadSerializer& BinaryReadSerializer::operator>>(signed char& rcValue) {
    rcValue = static_cast<signed char>(ReadValue(static_cast<unsigned char>(rcValue), 1));
    return *this;
}

ReadSerializer& BinaryReadSerializer::operator>>(char& rcValue) {
    rcValue = static_cast<char>(ReadValue(static_cast<unsigned char>(rcValue), 1));
    return *this;
}

ReadSerializer& BinaryReadSerializer::operator>>(float& rfValue) {
    unsigned int uiBits;
    std::memcpy(&uiBits, &rfValue, sizeof uiBits);
    uiBits = ReadValue(uiBits, 4);
    std::memcpy(&rfValue, &uiBits, sizeof uiBits);
    return *this;
}

void BinaryReadSerializer::ReadBuffer(char* pcBuffer, unsigned int uiCount) {
    if (m_poArchive && uiCount > 0) m_poArchive->Read(pcBuffer, uiCount);
}

void BinaryReadSerializer::ReadBuffer(unsigned short* pusBuffer, unsigned int uiCount) {
    for (unsigned int i = 0; i < uiCount; ++i) *this >> pusBuffer[i];
}

// ---- BaseLoadVisitor ----

void BaseLoadVisitor::Refuse(const char* szReason, unsigned int uiOffset) {
    if (m_iError == 6) return;
    m_iError = 6;
    m_szFaultReason = szReason;
    m_uiFaultOffset = uiOffset;
}

// ---- BinaryLoadVisitor ----

namespace {

constexpr unsigned char kucFormatMarker = 0xAB;
constexpr unsigned int kuiVersion = 0x001EAC58u;

}  // namespace

BinaryLoadVisitor::~BinaryLoadVisitor() { Close(); }

int BinaryLoadVisitor::Open(const FileName* poName) {
    Close();
    Factory* poFactory = Factory::S();
    m_poReader = poFactory ? poFactory->MakeFileReader(FILECATEGORY_PACKAGE) : nullptr;
    m_poArchive = m_poReader && poName ? new ReadFileArchive(poName, m_poReader) : nullptr;
    m_poSerializer = m_poArchive ? poFactory->MakeReadSerializer() : nullptr;
    if (!m_poSerializer || !m_poArchive->Open()) {
        Close();
        return m_iError = 2;
    }
    m_poSerializer->SetArchive(m_poArchive);
    m_poStream = new PackageStream(m_poSerializer, m_poReader->GetFileSize());
    char acMagic[5] = {};
    if (m_poStream->GetBytesLeft() < 13) {
        m_iError = 4;
    } else {
        m_poSerializer->ReadBuffer(acMagic, 5);
        const unsigned int uiFormat = m_poStream->U32();
        const unsigned int uiVersion = m_poStream->U32();
        if (std::memcmp(acMagic, "SORVO", 5) != 0)
            m_iError = 4;
        else if (uiFormat >> 24 != kucFormatMarker)
            m_iError = 6;
        else if (uiVersion != kuiVersion)
            m_iError = 5;
    }
    if (m_iError == 0) {
        m_poStream->I8();
        m_uiTypeSlots = m_poStream->U8();
        for (unsigned int i = 1; i < m_uiTypeSlots; ++i) {
            const unsigned int uiId = m_poStream->U32();
            if (uiId != 0) m_aucTypeMap[i] = objecttypemanager::GetTypeIdFromId(Id(uiId));
        }
        if (m_poStream->Failed()) Refuse("type table cut short", m_poStream->GetFaultOffset());
    }
    if (m_iError != 0) Close();
    return m_iError;
}

void BinaryLoadVisitor::Close() {
    delete m_poStream;
    m_poStream = nullptr;
    delete m_poSerializer;
    m_poSerializer = nullptr;
    if (m_poArchive) m_poArchive->Close();
    delete m_poArchive;
    m_poArchive = nullptr;
    delete m_poReader;
    m_poReader = nullptr;
    m_uiTypeSlots = 0;
    std::memset(m_aucTypeMap, 0, sizeof m_aucTypeMap);
}

}  // namespace sorvo
