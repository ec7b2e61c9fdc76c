/*
 * Reads a menu package from its file into live objects, from file names and readers up to the
 * visitor that fills the package. Bytes pass from a reader through ReadFileArchive and
 * BinaryReadSerializer to PackageStream, from which BinaryLoadVisitor reads all but the first five
 * bytes. Open must succeed before a package accepts the visitor; it checks the header and maps the
 * file's type slots to the engine's types. ReadObject lets the visitor fill a new object, then
 * hands it to its owner, or deletes it when Check finds a fault. The first refusal is kept and
 * stops the steps that follow.
 */
#include "menu_engine/loading/readers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "menu_engine/core/engine.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/font.h"
#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/util.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/censusvisitors.h"
#include "menu_engine/loading/cloningvisitors.h"
#include "menu_engine/loading/packagestream.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The text before the last separator; empty when there is none.
BasicString<char> FolderOf(const BasicString<char>& roName) {
    // The name menus\main\a.mgb gives menus\main, and that text given again yields menus, which is
    // how SetIdentifier climbs folder by folder.
    const std::size_t cut = roName.find_last_of("\\/");
    return cut == BasicString<char>::npos ? BasicString<char>() : roName.substr(0, cut);
}

// No end of text is looked for, so both texts must hold at least length characters; both callers
// compare the lengths first.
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
    // Erasing two characters leaves the second separator standing, so a\.\b becomes a\b. The
    // search starts over from the front each time, which also clears runs such as a\.\.\b.
    for (std::size_t at = m_oIdentifier.find("\\.\\"); at != BasicString<char>::npos; at = m_oIdentifier.find("\\.\\"))
        m_oIdentifier.erase(at, 2);
}

void FileNameStd::SetIdentifier(const char* szIdentifier) {
    m_oIdentifier = szIdentifier ? szIdentifier : "";
    Normalise();
}

// Resolves a name against the folder of another file, dropping one folder for each leading pair of
// dots with a separator. With the base menus\main\a.mgb, the name ..\common\b.mgb climbs from
// menus\main to menus and gives menus\common\b.mgb. Climbing past the top leaves the folder empty,
// and a null base starts with an empty folder.
void FileNameStd::SetIdentifier(const FileName* poBase, const char* szName) {
    BasicString<char> oFolder = poBase ? FolderOf(poBase->GetIdentifier()) : BasicString<char>();
    const char* szRelative = szName ? szName : "";
    // At least three characters are needed before the third is looked at; two dots alone are
    // therefore kept as a name.
    while (std::strlen(szRelative) > 2 && szRelative[0] == '.' && szRelative[1] == '.' && IsSeparator(szRelative[2])) {
        oFolder = FolderOf(oFolder);
        szRelative += 3;
    }
    // A name with nothing after its climbs names no file, so the identifier is emptied rather than
    // left as a folder.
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
    // Whatever follows the last dot counts as the extension, and only three characters can match:
    // x.MGB is FILETYPE_MGB, while x.mgbx is FILETYPE_NONE.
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
    if (!szIdentifier) return false;
    // A leading separator names the disc's root, as no folder does: "\x.mgb" is "x.mgb" (a name
    // resolved against a file at the root starts with one).
    const char* szOwn = m_oIdentifier.c_str();
    while (IsSeparator(*szOwn)) ++szOwn;
    while (IsSeparator(*szIdentifier)) ++szIdentifier;
    const std::size_t length = std::strlen(szOwn);
    if (std::strlen(szIdentifier) != length) return false;
    // Two comparisons follow one another: this one ignores letter case but takes separators as
    // they stand; the loop after it accepts either separator for the other but wants the letters
    // in the same case.
    if (EqualNoCase(szIdentifier, szOwn, length)) return true;
    for (std::size_t i = 0; i < length; ++i)
        if (szOwn[i] != szIdentifier[i] && !(IsSeparator(szOwn[i]) && IsSeparator(szIdentifier[i]))) return false;
    return true;
}

// ---- FileReaderMemory ----

void FileReaderMemory::Read(void* pvBuffer, unsigned int uiSize) {
    if (!m_bOpen) return;
    const unsigned int uiLeft = m_uiSize - m_uiPosition;
    // A read past the end copies what is left and leaves the rest of the buffer as it was;
    // BinaryReadSerializer::ReadValue counts on this to keep the bytes of a value that were not
    // delivered.
    const unsigned int uiCount = uiSize < uiLeft ? uiSize : uiLeft;
    if (uiCount) std::memcpy(pvBuffer, m_pucBytes + m_uiPosition, uiCount);
    m_uiPosition += uiCount;
}

// ---- FileReaderBuffered ----

FileReaderBuffered::~FileReaderBuffered() {
    // The reader owns its implementation, so Close has to run while that still exists. Release
    // frees the image even when the file is no longer open.
    if (m_bOpen) Close();
    Release();
    delete m_poImplementation;
}

// Forgets what belongs to one file, the cached size included, so that the next file is asked for
// its own size. Pointers given out by Take are dead after this.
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
    // A size of 0 stands for not asked yet, so the size of an empty file is asked for again at
    // each call.
    if (m_uiSize == 0 && m_poImplementation) m_uiSize = m_poImplementation->GetFileSize();
    return m_uiSize;
}

// Reads the whole file into memory the first time bytes are wanted and serves everything from
// there, which is what lets Take hand out pointers. An empty or unopened file gives false, and
// both Read and Take then deliver nothing.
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
    // Too few bytes are noted here and stay noted until Release; a read of 0 bytes has returned
    // above and is not short.
    if (uiCount < uiSize) m_bShort = true;
}

// Gives a pointer into the image instead of a copy, valid until the file is closed or opened
// again, and moves the position past those bytes. When fewer than uiSize are left it gives null
// and moves nothing, so a caller can still fall back to Read, as ReadValue does. The subtraction
// cannot wrap, since Read and Take both stop the position at the size.
const unsigned char* FileReaderBuffered::Take(unsigned int uiSize) {
    if (uiSize == 0 || !Load() || uiSize > m_uiSize - m_uiPosition) return nullptr;
    const unsigned char* pucBytes = m_pucImage + m_uiPosition;
    m_uiPosition += uiSize;
    return pucBytes;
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
    // The mark is taken over from the reader and stays set through later reads that succeed, until
    // the next Open clears it.
    if (m_poReader->IsShort()) m_bShort = true;
}

const unsigned char* ReadFileArchive::Take(unsigned int uiSize) {
    return m_bOpen && m_poReader ? m_poReader->Take(uiSize) : nullptr;
}

unsigned int ReadFileArchive::GetBytesLeft() {
    // A closed archive has nothing left, which PackageStream treats as a file cut short.
    if (!m_bOpen || !m_poReader) return 0;
    const unsigned int uiSize = m_poReader->GetFileSize();
    const unsigned int uiPosition = m_poReader->GetPosition();
    return uiPosition < uiSize ? uiSize - uiPosition : 0;
}

// ---- BinaryReadSerializer ----

namespace {

// Builds the number byte by byte, so the result does not depend on the machine's own order. The
// bytes 12 34 (hex) are shifted by 8 and 0 for big-endian, giving 0x1234, and by 0 and 8 for
// little-endian, giving 0x3412.
unsigned int DecodeValue(const unsigned char* pucBytes, unsigned int uiBytes, bool bLittle) {
    unsigned int uiResult = 0;
    for (unsigned int i = 0; i < uiBytes; ++i) {
        const unsigned int uiShift = 8 * (bLittle ? i : uiBytes - 1 - i);
        uiResult |= static_cast<unsigned int>(pucBytes[i]) << uiShift;
    }
    return uiResult;
}

}  // namespace

// Decodes straight from the archive's image when Take delivers. Otherwise the old value is first
// written into the buffer in file order, so a short read replaces just the leading bytes:
// 0x01020304 in big-endian with only AA BB left becomes 0xAABB0304. Without an archive the value
// comes back unchanged. uiBytes must not exceed 4, the size of the buffer.
unsigned int BinaryReadSerializer::ReadValue(unsigned int uiValue, unsigned int uiBytes) {
    if (!m_poArchive) return uiValue;
    const bool bLittle = InvertsBytes();
    if (const unsigned char* pucBytes = m_poArchive->Take(uiBytes)) return DecodeValue(pucBytes, uiBytes, bLittle);
    // Bytes the archive cannot deliver keep the value's own.
    unsigned char aucBytes[4];
    for (unsigned int i = 0; i < uiBytes; ++i) {
        const unsigned int uiShift = 8 * (bLittle ? i : uiBytes - 1 - i);
        aucBytes[i] = static_cast<unsigned char>(uiValue >> uiShift);
    }
    m_poArchive->Read(aucBytes, uiBytes);
    return DecodeValue(aucBytes, uiBytes, bLittle);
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
    // The float's bits travel as an integer through memcpy, so the byte order is handled as for an
    // unsigned int and no numeric conversion touches them.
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
    // The count is held to half the unsigned range before it is doubled, since a larger one would
    // wrap to a small size. When the image cannot give the whole run, the units are read one by
    // one and those past the end keep their values.
    const unsigned char* pucBytes = m_poArchive && uiCount > 0 && uiCount <= ~0u / 2 ? m_poArchive->Take(2 * uiCount) : nullptr;
    if (pucBytes) {
        const bool bLittle = InvertsBytes();
        for (unsigned int i = 0; i < uiCount; ++i) pusBuffer[i] = static_cast<unsigned short>(DecodeValue(pucBytes + 2 * i, 2, bLittle));
        return;
    }
    for (unsigned int i = 0; i < uiCount; ++i) *this >> pusBuffer[i];
}

// ---- BaseLoadVisitor ----

void BaseLoadVisitor::Refuse(const char* szReason, unsigned int uiOffset) {
    // The first refusal wins: later ones, which may merely follow from it, change neither reason
    // nor offset, while other error codes are replaced by 6. Only the pointer is kept, so the
    // reason must outlive the visitor; the calls here pass literals or the stream's reason, itself
    // a literal.
    if (m_iError == 6) return;
    m_iError = 6;
    m_szFaultReason = szReason;
    m_uiFaultOffset = uiOffset;
}

// ---- BinaryLoadVisitor ----

namespace {

constexpr unsigned char kucFormatMarker = 0xAB;
constexpr unsigned int kuiVersion = 0x001EAC58u;

// A census pool: the census index of its count and the fewest file bytes each of its objects
// stands for (a lower bound of its record, or of its share of one), which caps its chunk.
struct CensusPool {
    MemoryPoolImpl* poPool;
    unsigned int uiIndex;
    unsigned int uiMinBytes;
};

// Element and widget records are at least 16 bytes; states share their keyframe's bytes with the
// element's current state; an event executer of at most 9 bytes has up to 17 index lists.
const CensusPool s_aoCensusPools[] = {
    {&Area::ms_pool, 0, 16},
    {&Page::ms_pool, 1, 16},
    {&Button::ms_pool, 2, 16},
    {&CheckBox::ms_pool, 3, 16},
    {&Cursor::ms_pool, 4, 16},
    {&Element::ms_pool, 5, 16},
    {&Focusable::ms_pool, 6, 16},
    {&PageFocusable::ms_pool, 51, 16},
    {&Checkable::ms_pool, 7, 16},
    {&Radioable::ms_pool, 8, 16},
    {&ScaleState::ms_pool, 11, 4},
    {&RectState::ms_pool, 12, 4},
    {&TextState::ms_pool, 13, 4},
    {&ImageState::ms_pool, 15, 4},
    {&RectShapeState::ms_pool, 16, 4},
    {&Image::ms_pool, 17, 16},
    {&Text::ms_pool, 18, 16},
    {&RectShape::ms_pool, 20, 16},
    {&EditBox::ms_pool, 21, 16},
    {&ListBox::ms_pool, 22, 16},
    {&Slider::ms_pool, 23, 16},
    {&Placeholder::ms_pool, 24, 16},
    {&AreaInstance::ms_pool, 26, 16},
    {&AutonomousAreaInstance::ms_pool, 27, 16},
    {&ButtonInstance::ms_pool, 28, 16},
    {&CheckBoxInstance::ms_pool, 29, 16},
    {&RadioButtonInstance::ms_pool, 30, 16},
    {&PageInstance::ms_pool, 50, 16},
    {&Keyframe::ms_pool, 31, 8},
    {&StringResource::ms_pool, 49, 8},
    {&TActionsIndex::ms_pool, 64, 1},
    {&ActionExecuter::ms_pool, 55, 8},
    {&ActionExecuterEvent::ms_pool, 56, 8},
    {&ActionExecuterInputable::ms_pool, 57, 8},
    {&ActionExecuterFocusable::ms_pool, 58, 8},
    {&ActionExecuterPage::ms_pool, 59, 8},
};

// Sized before the package's user data: variant containers, full links and user-data items.
const CensusPool s_aoUserDataPools[] = {
    {&VariantContainer::ms_pool, 52, 8},
    {&FullLink::ms_pool, 53, 4},
    {&UserDataItem::ms_pool, 54, 8},
};

// A material record (id, texture name length, region) is 24 bytes at least.
constexpr unsigned int kuiMaterialMinBytes = 24;

}  // namespace

BinaryLoadVisitor::~BinaryLoadVisitor() {
    // Close leaves m_poDependency alone, as it is kept from one file to the next, so it is deleted
    // separately.
    Close();
    delete m_poDependency;
}

// Builds the chain of reader, archive, serializer and stream for one file and checks its header.
// The result is 2 when a link of the chain cannot be made or opened, 4 for a file too short or
// with a wrong signature, 5 for another version, and 6 for a wrong format marker or a type table
// cut short. An error closes the chain again; on success it stays open for VisitPackage.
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
    // The 13 bytes are the signature of 5 and the two u32 fields after it.
    if (m_poStream->GetBytesLeft() < 13) {
        m_iError = 4;
    } else {
        // The signature goes through the serializer before the stream's first own read, because
        // that read may take the rest of the archive's image for the stream. From the U32 below
        // on, the serializer must not be read directly.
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
        // Slot 0 has no entry in the file and stays 0, as does a slot whose id is 0; ReadType
        // refuses both. The table lets later records name a type with a single byte.
        for (unsigned int i = 1; i < m_uiTypeSlots; ++i) {
            const unsigned int uiId = m_poStream->U32();
            if (uiId != 0) m_aucTypeMap[i] = objecttypemanager::GetTypeIdFromId(Id(uiId));
        }
        if (m_poStream->Failed()) Refuse("type table cut short", m_poStream->GetFaultOffset());
    }
    if (m_iError != 0) Close();
    return m_iError;
}

// Sizes a pool's chunk from a count in the file, but no higher than the bytes left could describe:
// a count of 50000 with 1600 bytes left and records of at least 16 bytes reserves 100. A count of
// 0 or less reserves nothing and gives false.
bool BinaryLoadVisitor::AllocatePoolChunk(MemoryPoolImpl& roPool, int iCount, unsigned int uiMinBytes) {
    if (iCount <= 0 || !m_poStream) return false;
    const unsigned int uiRoom = m_poStream->GetBytesLeft() / uiMinBytes;
    const unsigned int uiCount = static_cast<unsigned int>(iCount) < uiRoom ? static_cast<unsigned int>(iCount) : uiRoom;
    return roPool.AllocateChunk(uiCount, nullptr);
}

void BinaryLoadVisitor::AllocateTexturePoolChunk(unsigned int uiCount) { Texture::ms_pool.AllocateChunk(uiCount, nullptr); }

void BinaryLoadVisitor::EnableTexturePool(bool bEnable) { Texture::ms_pool.Enable(bEnable); }

// VisitPackage calls this after a refusal as well as after a full read, so that no pool of the
// tables stays switched on for allocations made after the load.
void BinaryLoadVisitor::DisableCensusPools() {
    for (const CensusPool& roPool : s_aoUserDataPools) roPool.poPool->Enable(false);
    for (const CensusPool& roPool : s_aoCensusPools) roPool.poPool->Enable(false);
    Material::ms_pool.Enable(false);
    EnableTexturePool(false);
}

// The gate between reading and using. The stream gives zeros after its first fault, so a visit may
// read a whole group of fields and call this once before it sets them. It also turns the stream's
// fault into a refusal, and gives false after refusals the stream knows nothing of.
bool BinaryLoadVisitor::Check() {
    if (!m_poStream->Failed()) return m_iError == 0;
    Refuse(m_poStream->GetReason(), m_poStream->GetFaultOffset());
    return false;
}

// Gives a new link that the caller owns, or null after a fault, with the half-read link already
// deleted.
FullLink* BinaryLoadVisitor::ReadFullLink() {
    FullLink* poLink = new FullLink;
    if (!poLink) {
        m_poStream->Fail("out of memory");
        return nullptr;
    }
    VisitFullLink(poLink);
    // Both are tested because a bad type slot refuses the package without failing the stream.
    if (m_poStream->Failed() || m_iError != 0) {
        delete poLink;
        return nullptr;
    }
    return poLink;
}

// The record is a u16 count, then a type slot and that many ids; a count of 0 ends it at once and
// leaves the link as it was. The ids are weighed against the bytes left before space is reserved,
// so a count of 65535 near the end of the file reserves nothing.
void BinaryLoadVisitor::VisitFullLink(FullLink* poLink) {
    const unsigned int uiCount = m_poStream->U16();
    if (uiCount == 0 || m_poStream->Failed()) return;
    const BaseObject::ObjectTypeInfo* poType = ReadType(nullptr, "full link names no type");
    if (!poType) return;
    if (m_poStream->GetBytesLeft() / 4 < uiCount) {
        m_poStream->Fail("full link longer than the file");
        return;
    }
    poLink->SetLastObjectType(poType);
    poLink->ReserveNbId(uiCount);
    for (unsigned int i = 0; i < uiCount; ++i) poLink->AddId(Id(m_poStream->U32()));
}

// Reads the common head of the package, areas, elements, keyframes and actions: an id, then a list
// of items made of a key, a type and a value whose size depends on the type.
void BinaryLoadVisitor::VisitUserData(UserData* poUserData) {
    poUserData->SetId(Id(m_poStream->U32()));
    // An item takes 8 bytes at least, its key and its type.
    const unsigned int uiItems = m_poStream->Count(8, "more user-data items than the file holds");
    if (!Check()) return;
    poUserData->ReserveNbUserData(uiItems);
    for (unsigned int i = 0; i < uiItems && Check(); ++i) {
        const Id oKey(m_poStream->U32());
        const unsigned int uiType = m_poStream->U32();
        Variant oValue;
        FullLink* poLink = nullptr;
        switch (uiType) {
            case Variant::TYPE_INT32: oValue.SetInt32(m_poStream->I32()); break;
            case Variant::TYPE_FLOAT32: oValue.SetFloat32(m_poStream->F32()); break;
            case Variant::TYPE_BOOL: oValue.SetBool(m_poStream->I8() != 0); break;
            case Variant::TYPE_STRING: oValue.SetString(m_poStream->String()); break;
            case Variant::TYPE_STRING_RESOURCE: {
                // Read in a statement of its own: the order in which a call's arguments are
                // evaluated is not fixed, and the table id comes first in the file.
                const Id oTable(m_poStream->U32());
                oValue.SetStringResourceExternalId(StringResourceExternalId(oTable, Id(m_poStream->U32())));
                break;
            }
            // A pointer, like a type not listed here, has no value bytes in the record; the item
            // is still passed to AddUserData.
            case Variant::TYPE_POINTER: oValue.SetPointer(nullptr); break;
            case Variant::TYPE_AREA_LINK:
            case Variant::TYPE_ELEMENT_LINK:
            case Variant::TYPE_KEYFRAME_LINK:
                poLink = ReadFullLink();
                if (uiType == Variant::TYPE_AREA_LINK) oValue.SetAreaFullLink(poLink);
                if (uiType == Variant::TYPE_ELEMENT_LINK) oValue.SetElementFullLink(poLink);
                if (uiType == Variant::TYPE_KEYFRAME_LINK) oValue.SetKeyframeFullLink(poLink);
                break;
            default: break;
        }
        // After a fault ReadFullLink has deleted its link and given null, so leaving the loop here
        // leaks nothing.
        if (!Check()) break;
        poUserData->AddUserData(oKey, oValue);
        // A link no item took (a key of 0) is still the reader's.
        if (poLink) {
            const Variant* poStored = poUserData->GetUserData(oKey);
            const bool bHeld = poStored && (poStored->GetAreaFullLink() == poLink || poStored->GetElementFullLink() == poLink ||
                                             poStored->GetKeyframeFullLink() == poLink);
            if (!bHeld) delete poLink;
        }
    }
}

// Holds the new object while its record is read. Accept calls back the visit for the object's real
// kind, and keep, which passes the object to its owner, runs only when Check finds no fault. A
// visit may therefore return in the middle of a record: the half-filled object is deleted here.
template <class T, class Keep>
void BinaryLoadVisitor::ReadObject(T* poObject, Keep keep) {
    if (!poObject) {
        Refuse("out of memory", m_poStream->GetOffset());
        return;
    }
    poObject->Accept(*this);
    if (Check())
        keep(poObject);
    else
        delete poObject;
}

// Turns a slot byte into an engine type through the map Open filled. A slot past the table, one
// mapped to 0 and a type outside poFamily are refused at the slot's own offset; a null family
// accepts any type. Callers cast the result to the family's own type info without a further test,
// which this check makes valid.
const BaseObject::ObjectTypeInfo* BinaryLoadVisitor::ReadType(const BaseObject::ObjectTypeInfo* poFamily,
                                                              const char* szWhat) {
    const unsigned int uiAt = m_poStream->GetOffset();
    const unsigned char ucSlot = m_poStream->U8();
    if (m_poStream->Failed()) return nullptr;
    const unsigned char ucType = ucSlot < m_uiTypeSlots ? m_aucTypeMap[ucSlot] : 0;
    const BaseObject::ObjectTypeInfo* poType = ucType ? objecttypemanager::GetType(ucType) : nullptr;
    if (poType && (!poFamily || poType->IsKindOf(poFamily))) return poType;
    Refuse(szWhat, uiAt);
    return nullptr;
}

// An empty name means the package being read. Other names are resolved against m_poBase and looked
// up among the packages of the root object; nothing is loaded here, so a package has to be there
// before one that refers to it. The name object is made at the first need and reused.
Package* BinaryLoadVisitor::GetDependency(const BasicString<char>& name) {
    if (name.empty()) return m_poPackage;
    Factory* poFactory = Factory::S();
    if (!m_poDependency && poFactory) m_poDependency = poFactory->MakeFileName(FILECATEGORY_PACKAGE);
    if (!m_poDependency || !Engine::S()) return nullptr;
    m_poDependency->SetIdentifier(m_poBase, name.c_str());
    return Engine::S()->GetRootObject().FindPackage(*m_poDependency);
}

Font* BinaryLoadVisitor::LoadFont() {
    const unsigned int uiLength = m_poStream->Count(1, "font name longer than the file");
    // A length of 0 means no font and ends the record there, with no file name after it, so it is
    // not counted as unresolved.
    if (uiLength == 0) return nullptr;
    const BasicString<char> oName = m_poStream->Chars(uiLength);
    const BasicString<char> oFile = m_poStream->String();
    if (!Check()) return nullptr;
    Package* poPackage = GetDependency(oFile);
    Font* poFont = poPackage ? poPackage->GetFont(oName.c_str()) : nullptr;
    if (!poFont) ++m_uiUnresolved;
    return poFont;
}

void BinaryLoadVisitor::VisitFontFamily(FontFamily* poFamily) {
    poFamily->SetId(Id(m_poStream->U32()));
    if (Check()) poFamily->SetFont(LoadFont());
}

void BinaryLoadVisitor::ReadFonts(Package* poPackage) {
    FontServer* poServer = FontServer::S();
    if (!poServer) {
        Refuse("no font server", m_poStream->GetOffset());
        return;
    }
    if (m_poBase) poServer->SetRootFileName(m_poBase->GetIdentifier());
    // Entries: slot, name, substitution. A font that does not load is dropped and counted.
    const unsigned int uiEntries = m_poStream->Count(9, "more font entries than the file holds");
    for (unsigned int i = 0; i < uiEntries && Check(); ++i) {
        const BaseObject::ObjectTypeInfo* poType = ReadType(Font::Type, "font entry of no font kind");
        const BasicString<char> oName = m_poStream->String();
        const BasicString<char> oSubstitution = m_poStream->String();
        // ReadType gives null after a fault, so this test has to come before the type is used.
        if (!Check()) break;
        Font* poFont = poServer->MakeFont(static_cast<const Font::ObjectTypeInfo*>(poType));
        if (!poFont) continue;
        // The reference holds the font from here on, so one that fails to load is let go when the
        // round ends.
        RefPtr<Font> oFont(poFont);
        if (!poFont->Load(nullptr, oName.c_str(), poPackage)) {
            ++m_uiUnresolved;
            continue;
        }
        poFont->Accept(*this);
        poPackage->AddFontSubst(oSubstitution.c_str(), poFont);
    }
    // Requests: slot, name, file; the font server's font unless the package substitutes the name.
    const unsigned int uiRequests = Check() ? m_poStream->Count(9, "more font requests than the file holds") : 0;
    for (unsigned int i = 0; i < uiRequests && Check(); ++i) {
        const BaseObject::ObjectTypeInfo* poType = ReadType(Font::Type, "font request of no font kind");
        const BasicString<char> oName = m_poStream->String();
        const BasicString<char> oFile = m_poStream->String();
        // The three fields are read even for a name the package substitutes, so that the stream
        // stands at the next request when this one is passed over.
        if (!Check() || poPackage->GetFontSubst(oName.c_str())) continue;
        RefPtr<Font> oFont = poServer->RequestFont(oName.c_str(), oFile.c_str(),
                                                   static_cast<const Font::ObjectTypeInfo*>(poType), poPackage);
        if (!oFont.IsValid()) {
            ++m_uiUnresolved;
            continue;
        }
        oFont->Accept(*this);
        poPackage->AppendFont(oFont);
    }
    // Families come after both font lists because a family without a file name looks its font up
    // in this package. Their 8 bytes are the id and the length of an empty font name.
    const unsigned int uiFamilies = Check() ? m_poStream->Count(8, "more font families than the file holds") : 0;
    for (unsigned int i = 0; i < uiFamilies && Check(); ++i)
        ReadObject(poServer->MakeFontFamily(), [poPackage](FontFamily* poFamily) { poPackage->AppendFontFamily(poFamily); });
}

void BinaryLoadVisitor::VisitMaterial(Material* poMaterial) {
    poMaterial->SetId(Id(m_poStream->U32()));
    const BasicString<char> oTexture = m_poStream->String();
    const float fOffsetX = m_poStream->F32();
    const float fOffsetY = m_poStream->F32();
    const float fTilingX = m_poStream->F32();
    const float fTilingY = m_poStream->F32();
    if (!Check()) return;
    poMaterial->SetRegion(Region(fOffsetX, fOffsetY, fTilingX, fTilingY));
    // A material may come without a texture; its name is then empty and nothing is loaded.
    if (!oTexture.empty()) poMaterial->SetTexture(Material::LoadTexture(m_poBase, oTexture.c_str(), 1));
}

void BinaryLoadVisitor::ReadMaterials(Package* poPackage) {
    const unsigned int uiMaterials = m_poStream->Count(kuiMaterialMinBytes, "more materials than the file holds");
    const unsigned int uiTextures = m_poStream->U32();
    if (!Check()) return;
    AllocatePoolChunk(Material::ms_pool, static_cast<int>(uiMaterials), kuiMaterialMinBytes);
    // Textures are named by material records, so no more can be needed than records of 24 bytes
    // still fit: a count of 1000000 with 2400 bytes left reserves 100.
    const unsigned int uiTextureRoom = m_poStream->GetBytesLeft() / kuiMaterialMinBytes;
    AllocateTexturePoolChunk(uiTextures < uiTextureRoom ? uiTextures : uiTextureRoom);
    poPackage->ReserveNbMaterial(static_cast<int>(uiMaterials));
    Factory* poFactory = Factory::S();
    for (unsigned int i = 0; i < uiMaterials && Check(); ++i)
        ReadObject(poFactory ? poFactory->MakeMaterial() : nullptr,
                   [poPackage](Material* poMaterial) { poPackage->InsertMaterial(poMaterial); });
    // A refusal ends the loop without a return, so both pools are switched off in that case too.
    Material::ms_pool.Enable(false);
    EnableTexturePool(false);
}

void BinaryLoadVisitor::ReadCensus() {
    for (unsigned int i = 0; i < kuiCensusSize && !m_poStream->Failed(); ++i) {
        const unsigned int uiStart = m_poStream->GetOffset();
        m_aiCensus[i] = m_poStream->I32();
        // A negative count refuses the package without failing the stream, so the loop reads on;
        // the first refusal is the one kept.
        if (m_aiCensus[i] < 0) Refuse("negative census count", uiStart);
    }
    if (m_poStream->Failed()) Refuse(m_poStream->GetReason(), m_poStream->GetFaultOffset());
}

void BinaryLoadVisitor::AllocateDuplicationChunks(Package* poPackage) {
    // A dry run of the duplication counts what the copies will allocate; each pool gets one more
    // chunk of that size (a pool without room left falls back to the heap).
    InstanceCountVisitor oCensus;
    AreaCloningCountProcess oProcess(&oCensus);
    DuplicateRecursiveVisitor oWalker(&oProcess);
    DuplicateAreaVisitor oVisitor(&oWalker);
    poPackage->Accept(oVisitor);
    if (oWalker.HasFailed()) {
        // This refusal belongs to no single place in the file, hence the offset 0. It comes before
        // a pool is given a further chunk.
        Refuse("a template shows itself", 0);
        return;
    }
    // However many copies the dry run counts, one chunk holds at most 65536 objects: 70000 counted
    // copies still get a chunk of 65536.
    const unsigned int kuiMaxChunk = 1u << 16;
    const unsigned int auiFirst[] = {52, 53, 54};
    auto allocate = [&](const CensusPool& roPool) {
        const unsigned int uiCount = oCensus.GetCount(roPool.uiIndex);
        if (uiCount > 0) roPool.poPool->AllocateChunk(uiCount < kuiMaxChunk ? uiCount : kuiMaxChunk, nullptr);
    };
    // The order of the first chunks, with the string resources skipped and the user-data pools
    // moved before the event lists.
    for (const CensusPool& roPool : s_aoCensusPools) {
        if (roPool.uiIndex == 49 || roPool.uiIndex == 52 || roPool.uiIndex == 53 || roPool.uiIndex == 54) continue;
        if (roPool.uiIndex == 64)
            for (unsigned int uiIndex : auiFirst)
                for (const CensusPool& roUser : s_aoUserDataPools)
                    if (roUser.uiIndex == uiIndex) allocate(roUser);
        allocate(roPool);
    }
}

void BinaryLoadVisitor::AllocateCensusChunks() {
    for (const CensusPool& roPool : s_aoCensusPools)
        AllocatePoolChunk(*roPool.poPool, m_aiCensus[roPool.uiIndex], roPool.uiMinBytes);
}

// Reads the body in file order: census, user data, display size and offset, materials, fonts,
// areas, tables. Links, the circle check and the copies follow once everything is in memory. Each
// stage runs only while no refusal stands, so a refused package falls through to the last steps,
// which switch the pools off and free empty chunks.
void BinaryLoadVisitor::VisitPackage(Package* poPackage) {
    m_uiUnresolved = 0;
    m_uiInvalid = 0;
    if (!m_poStream || !poPackage) {
        Refuse("no file open", 0);
        return;
    }
    ReadCensus();
    if (m_iError == 0) {
        // The package's own user data already draws on these three pools, so they are sized first;
        // those of the areas are sized just before the areas are read.
        for (const CensusPool& roPool : s_aoUserDataPools)
            AllocatePoolChunk(*roPool.poPool, m_aiCensus[roPool.uiIndex], roPool.uiMinBytes);
        VisitUserData(poPackage);
    }
    if (Check()) {
        const short sWidth = m_poStream->I16();
        const short sHeight = m_poStream->I16();
        const short sOffsetX = m_poStream->I16();
        const short sOffsetY = m_poStream->I16();
        if (Check()) {
            poPackage->SetDisplaySize(sWidth, sHeight);
            poPackage->SetDisplayOffset(sOffsetX, sOffsetY);
            ReadMaterials(poPackage);
        }
    }
    if (Check()) ReadFonts(poPackage);
    if (Check()) AllocateCensusChunks();
    if (Check()) ReadAreas(poPackage);
    if (Check()) ReadTables(poPackage);
    if (Check()) {
        // The order matters: the circle check follows the area pointers that ResolveLinks sets,
        // and copies are made only once no circle has been found.
        ResolveLinks(poPackage);
        CheckAreaCycles(poPackage);
    }
    // The manager is shared between loads and holds the links VisitAreaLink queued. A refused
    // package makes no copies, so its links have to leave the queue, or a later load would find
    // them there.
    DuplicateAreaManager* poDuplicates = DuplicateAreaManager::S();
    if (Check() && poDuplicates && poDuplicates->GetNbAreaToDuplicate() > 0) AllocateDuplicationChunks(poPackage);
    if (Check())
        PerformDuplication(poPackage);
    else if (poDuplicates)
        // The queued links belong to the refused package.
        poDuplicates->ClearAreaToDuplicate();
    DisableCensusPools();
    MemoryPoolManager::FreeEmptyPoolChunks();
}

// Takes the chain apart from its user end: the stream, which may point into the reader's image,
// goes first and the reader last. The pointers are nulled and the type map is cleared, so a second
// call does no harm; Open calls this at its start and again on an error. The error code, reason
// and offset stay readable afterwards.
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

// ---- Areas, elements, keyframes and states ----

namespace {

// The smallest records a count announces: an area entry (slot, caller, rate, frame, element
// count, box), an element entry (slot, caller, flags, mask, keyframe count, one keyframe), a
// keyframe (caller, frame, curve, State), an action (class id, user data).
constexpr unsigned int kuiAreaMinBytes = 30;
// Made up of the caller's 9 bytes (id, item count, executer flag), 4 for the frame, 4 for the
// curve and 8 for the flags and colour of a plain State.
constexpr unsigned int kuiKeyframeMinBytes = 25;
constexpr unsigned int kuiElementMinBytes = 11 + kuiKeyframeMinBytes;
// The class id, the action's own id and its item count, 4 bytes each.
constexpr unsigned int kuiActionMinBytes = 12;
// Bounds the keyframes of one element, whatever the size of the file.
constexpr int kiMaxKeyframes = 2048;

}  // namespace

// Reads an input type and, when pucDirection is given, a direction byte after it. Both are held to
// their ranges before the callers turn them into the enumerations, and a refusal carries the
// offset of the byte at fault, not that of the pair.
bool BinaryLoadVisitor::ReadInputType(unsigned char& rucInput, unsigned char* pucDirection) {
    const unsigned int uiAt = m_poStream->GetOffset();
    rucInput = m_poStream->U8();
    if (!Check()) return false;
    if (rucInput >= InputType::COUNT && rucInput != InputType::ANY) {
        Refuse("input type out of 0 to 7 and 255", uiAt);
        return false;
    }
    if (!pucDirection) return true;
    const unsigned int uiDirectionAt = m_poStream->GetOffset();
    *pucDirection = m_poStream->U8();
    if (!Check()) return false;
    if (*pucDirection > Direction::RIGHT) {
        Refuse("direction out of 0 to 3", uiDirectionAt);
        return false;
    }
    return true;
}

void BinaryLoadVisitor::ReadAreas(Package* poPackage) {
    const unsigned int uiAreas = m_poStream->Count(kuiAreaMinBytes, "more areas than the file holds");
    if (!Check()) return;
    poPackage->ReserveNbArea(static_cast<int>(uiAreas));
    Factory* poFactory = Factory::S();
    for (unsigned int i = 0; i < uiAreas && Check(); ++i) {
        const BaseObject::ObjectTypeInfo* poType = ReadType(Area::Type, "area of no area kind");
        if (!poType) break;
        ReadObject(poFactory ? poFactory->MakeArea(static_cast<const Area::ObjectTypeInfo*>(poType)) : nullptr,
                   [poPackage](Area* poArea) { poPackage->AppendArea(poArea); });
    }
    // Runs once, after the areas with their frame rates are all in the package.
    if (Check()) poPackage->UpdateMinTimePerFrame();
}

void BinaryLoadVisitor::ReadTables(Package* poPackage) {
    Factory* poFactory = Factory::S();
    if (m_poStream->I8() == 1 && Check()) {
        StringTable* poTable = poFactory ? poFactory->MakeStringTable() : nullptr;
        if (!poTable) {
            Refuse("out of memory", m_poStream->GetOffset());
            return;
        }
        // The package holds the table before its record is read, so a fault inside leaves nothing
        // to delete here, unlike the objects that go through ReadObject. The string server hears
        // of the table only when it has been read in full.
        poPackage->SetStringTable(poTable);
        poTable->Accept(*this);
        if (!Check()) return;
        if (StringServer::S()) StringServer::S()->RegisterStringTable(poTable);
    }
    if (m_poStream->I8() == 1 && Check())
        ReadObject(poFactory ? poFactory->MakeGenericObjectTable() : nullptr,
                   [poPackage](GenericObjectTable* poTable) { poPackage->SetGenericObjectTable(poTable); });
    const BasicString<char> oDefault = m_poStream->String();
    // The materials were read long before this, so the name can be looked up at once; an empty one
    // leaves the default as it is.
    if (Check() && !oDefault.empty()) poPackage->SetDefaultMaterial(poPackage->FindMaterial(oDefault));
}

void BinaryLoadVisitor::VisitActionCaller(ActionCaller* poCaller) {
    VisitUserData(poCaller);
    // A flag of 0 ends the record, so a caller without items and executer takes 9 bytes: id, item
    // count and flag.
    if (!Check() || m_poStream->I8() == 0 || !Check()) return;
    const BaseObject::ObjectTypeInfo* poType = ReadType(ActionExecuter::Type, "executer of no executer kind");
    if (!poType) return;
    Factory* poFactory = Factory::S();
    ReadObject(poFactory ? poFactory->MakeActionExecuter(static_cast<const ActionExecuter::ObjectTypeInfo*>(poType)) : nullptr,
               [poCaller](ActionExecuter* poExecuter) { poCaller->SetActionExecuter(poExecuter); });
}

// The class id was already read by VisitActionExecuter to make the action; what remains of its
// record is user data.
void BinaryLoadVisitor::VisitAction(Action* poAction) { VisitUserData(poAction); }

void BinaryLoadVisitor::VisitActionExecuter(ActionExecuter* poExecuter) {
    poExecuter->Init();
    const unsigned int uiActions =
        m_poStream->Count(kuiActionMinBytes, "more than 255 actions, or more than the file holds", ActionExecuter::MAX_ACTIONS);
    if (!Check()) return;
    poExecuter->ReserveNbActions(uiActions);
    Factory* poFactory = Factory::S();
    for (unsigned int i = 0; i < uiActions && Check(); ++i) {
        const Id oClass(m_poStream->U32());
        if (!Check()) return;
        const ActionServer* poServer = ActionServer::S();
        // A class without a registered creator is noted once, however often it occurs. The action
        // is still asked of the factory and its record read, so the stream stays in step.
        if (poServer && poServer->FindActionCreateFunc(oClass) < 0 &&
            std::find(m_oUnregisteredActions.begin(), m_oUnregisteredActions.end(), oClass) == m_oUnregisteredActions.end())
            m_oUnregisteredActions.push_back(oClass);
        Action* poAction = poFactory ? poFactory->MakeAction(oClass) : nullptr;
        // Either failure ends the load. The pointer may be null here, which delete accepts.
        if (!poAction || !poExecuter->InsertAction(poAction, nullptr, -1)) {
            delete poAction;
            Refuse("no action made", m_poStream->GetOffset());
            return;
        }
        // The executer owns the action from here, whatever its record holds.
        poAction->Accept(*this);
    }
}

// After the actions come index lists, one for each event, which name actions by their place in the
// list just read, so one action can serve several events. With 3 actions the indices 0 to 2 are
// accepted and 3 is refused.
void BinaryLoadVisitor::VisitActionExecuterEvent(ActionExecuterEvent* poExecuter) {
    VisitActionExecuter(poExecuter);
    const unsigned int uiEvents = Check() ? m_poStream->Count(4, "more events than the file holds") : 0;
    const unsigned int uiActions = poExecuter->GetNbActions();
    for (unsigned int uiEvent = 0; uiEvent < uiEvents && Check(); ++uiEvent) {
        const unsigned int uiIndices = m_poStream->Count(4, "more action indices than the file holds");
        if (!Check()) return;
        // Lists past the kind's events run nothing: read and left.
        const bool bKept = uiEvent < poExecuter->GetNbEvents();
        if (bKept) poExecuter->ReserveActionIndex(uiIndices, uiEvent);
        for (unsigned int k = 0; k < uiIndices; ++k) {
            const unsigned int uiAt = m_poStream->GetOffset();
            const unsigned int uiIndex = m_poStream->U32();
            if (!Check()) return;
            if (uiIndex >= uiActions) {
                Refuse("action index past the actions", uiAt);
                return;
            }
            if (bKept) poExecuter->AssociateActionIndexToEvent(uiEvent, uiIndex);
        }
    }
}

// The executer kinds from here on add nothing to the record; each passes to the visit of its base
// kind until the event executer reads it all.
void BinaryLoadVisitor::VisitActionExecuterInputable(ActionExecuterInputable* poExecuter) { VisitActionExecuterEvent(poExecuter); }
void BinaryLoadVisitor::VisitActionExecuterFocusable(ActionExecuterFocusable* poExecuter) {
    VisitActionExecuterInputable(poExecuter);
}
void BinaryLoadVisitor::VisitActionExecuterPage(ActionExecuterPage* poExecuter) { VisitActionExecuterInputable(poExecuter); }
void BinaryLoadVisitor::VisitActionExecuterEditbox(ActionExecuterEditbox* poExecuter) { VisitActionExecuterFocusable(poExecuter); }
void BinaryLoadVisitor::VisitActionExecuterListbox(ActionExecuterListbox* poExecuter) { VisitActionExecuterFocusable(poExecuter); }
void BinaryLoadVisitor::VisitActionExecuterPageInstance(ActionExecuterPageInstance* poExecuter) {
    VisitActionExecuterFocusable(poExecuter);
}
void BinaryLoadVisitor::VisitActionExecuterSlider(ActionExecuterSlider* poExecuter) { VisitActionExecuterFocusable(poExecuter); }

// Reads the part the area kinds share: caller, frame rate, current frame, elements and static box.
// Pages, buttons, check boxes and cursors call this first and read their own fields after it, so a
// change here shifts the start of theirs.
void BinaryLoadVisitor::VisitArea(Area* poArea) {
    StartReadArea(poArea);
    VisitActionCaller(poArea);
    if (!Check()) return;
    // The id and the actions were both read by VisitActionCaller just above, so neither this line
    // nor the next may move before it.
    poArea->SetOriginId(poArea->GetId());
    poArea->AssignActionsParent(poArea);
    const int iRate = m_poStream->Enum(1, 1000, "frame rate out of 1 to 1000");
    const int iFrame = m_poStream->I32();
    const unsigned int uiElements = m_poStream->SignedCount(kuiElementMinBytes, "more elements than the file holds");
    if (!Check()) return;
    poArea->SetFrameRate(iRate);
    poArea->SetCurrentFrame(iFrame, false);
    poArea->ReserveNbElement(static_cast<int>(uiElements));
    Factory* poFactory = Factory::S();
    for (unsigned int i = 0; i < uiElements && Check(); ++i) {
        const BaseObject::ObjectTypeInfo* poType = ReadType(Widget::Type, "element of no widget kind");
        if (!poType) return;
        Element* poElement = poFactory ? poFactory->MakeElement(static_cast<const Widget::ObjectTypeInfo*>(poType)) : nullptr;
        // An element joins the area only when its whole record has been read, and the area is set
        // to time 0 after each one.
        ReadObject(poElement, [poArea](Element* poRead) {
            poArea->AppendElement(poRead);
            poArea->SetTime(0, false, false);
        });
    }
    const short sLeft = m_poStream->I16();
    const short sRight = m_poStream->I16();
    const short sTop = m_poStream->I16();
    const short sBottom = m_poStream->I16();
    // A refused area returns before EndReadArea is called and is then deleted by ReadObject.
    if (!Check()) return;
    poArea->SetStaticBox(Rect2D<short>(sLeft, sRight, sTop, sBottom));
    EndReadArea();
}

void BinaryLoadVisitor::VisitPage(Page* poPage) {
    VisitArea(poPage);
    // An entry is 5 bytes, an input type and an element id.
    const unsigned int uiDefaults = Check() ? m_poStream->Count(5, "more default elements than the file holds") : 0;
    for (unsigned int i = 0; i < uiDefaults && Check(); ++i) {
        unsigned char ucInput = 0;
        if (!ReadInputType(ucInput, nullptr)) return;
        poPage->AddDefaultElementTag(InputType(ucInput), Id(m_poStream->U32()));
    }
    const bool bGlobal = m_poStream->I8() != 0;
    if (!Check()) return;
    poPage->SetGlobalSelectionMode(bGlobal);
    // While the elements are read their neighbours are kept as ids, since one may name an element
    // further on in the file. With the page complete, they can be resolved.
    Util::ResolveNeighbors(poPage);
    Util::ResolveSliderLinks(poPage);
}

void BinaryLoadVisitor::VisitButton(Button* poButton) {
    VisitArea(poButton);
    // At a fault I32 gives 0 and that index is still set, but the loop then ends and ReadObject
    // deletes the button.
    for (int i = 0; i < 6 && Check(); ++i) poButton->SetFrameIndex(i, m_poStream->I32());
}

void BinaryLoadVisitor::VisitCheckBox(CheckBox* poCheckBox) {
    VisitArea(poCheckBox);
    for (int i = 0; i < 12 && Check(); ++i) poCheckBox->SetFrameIndex(i, m_poStream->I32());
}

void BinaryLoadVisitor::VisitCursor(Cursor* poCursor) {
    VisitArea(poCursor);
    const short sX = m_poStream->I16();
    const short sY = m_poStream->I16();
    if (Check()) poCursor->SetHotSpot(Vector2D<short>(sX, sY));
}

// Reads the element's caller, flags, mask mode and keyframes, and then the widget's own part
// through the visit for its kind. The widget comes last because its current state is first taken
// from a keyframe.
void BinaryLoadVisitor::VisitElement(Element* poElement) {
    StartReadElement(poElement);
    Widget* poWidget = poElement->GetWidget();
    // The widget came with the element from MakeElement; without it there is no type to make
    // keyframes for.
    if (!poWidget) {
        Refuse("out of memory", m_poStream->GetOffset());
        return;
    }
    VisitActionCaller(poElement);
    if (!Check()) return;
    poElement->AssignActionsParent(poElement);
    // The file stores whether the element is hidden, the element whether it is visible, hence the
    // negation when it is set.
    const bool bHidden = m_poStream->I8() != 0;
    const bool bDuplicatable = m_poStream->I8() != 0;
    const int iMask = m_poStream->Enum(MASKMODE_NOMASK, MASKMODE_USEMASK_INVERTED, "mask mode out of 0 to 3");
    const unsigned int uiCountAt = m_poStream->GetOffset();
    const int iKeyframes = m_poStream->I32();
    if (!Check()) return;
    // At least one keyframe is needed because the current state is copied from keyframe 0. The
    // count is weighed against the bytes left before space is reserved: 2000 keyframes need 50000
    // bytes.
    if (iKeyframes < 1 || iKeyframes > kiMaxKeyframes ||
        static_cast<unsigned int>(iKeyframes) > m_poStream->GetBytesLeft() / kuiKeyframeMinBytes) {
        Refuse("keyframe count out of 1 to 2048, or more than the file holds", uiCountAt);
        return;
    }
    poElement->SetVisible(!bHidden);
    poElement->SetDuplicatable(bDuplicatable);
    poElement->SetMaskMode(static_cast<MaskMode>(iMask));
    poElement->ReserveNbKeyframe(iKeyframes);
    Factory* poFactory = Factory::S();
    // Keyframes are made for the widget's kind, which decides the kind of State they carry and so
    // the visit that reads it.
    const Widget::ObjectTypeInfo* poWidgetType = static_cast<const Widget::ObjectTypeInfo*>(poWidget->GetType());
    for (int i = 0; i < iKeyframes && Check(); ++i)
        ReadObject(poFactory ? poFactory->MakeKeyframe(poWidgetType) : nullptr,
                   [poElement](Keyframe* poKeyframe) { poElement->InsertKeyframe(poKeyframe); });
    if (!Check()) return;
    // The current state starts as the first keyframe's, reset to its defaults until the first
    // interpolation.
    State* poCurrent = poWidget->GetCurrentState();
    const Keyframe* poFirst = poElement->GetKeyframe(0);
    if (poCurrent && poFirst && poFirst->GetState()) {
        poCurrent->CopyFrom(poFirst->GetState());
        poCurrent->SetDefaultValues();
    }
    const unsigned int uiWidgetAt = m_poStream->GetOffset();
    poWidget->Accept(*this);
    if (!Check()) return;
    // A widget kind whose visit reads nothing would leave its bytes to be taken for the next
    // record, so an offset that has not moved is refused. A placeholder has no part of its own and
    // is let through.
    if (m_poStream->GetOffset() == uiWidgetAt && !cast<Placeholder>(poWidget)) {
        Refuse("widget kind without a reader", uiWidgetAt);
        return;
    }
    EndReadElement();
}

void BinaryLoadVisitor::VisitFocusable(Focusable* poFocusable) {
    VisitElement(poFocusable);
    // A neighbour is 6 bytes: input type, direction and element id.
    const unsigned int uiNeighbours = Check() ? m_poStream->Count(6, "more neighbours than the file holds") : 0;
    for (unsigned int i = 0; i < uiNeighbours && Check(); ++i) {
        unsigned char ucInput = 0, ucDirection = 0;
        if (!ReadInputType(ucInput, &ucDirection)) return;
        const Id oElement(m_poStream->U32());
        // The id is filed under the pair of input type and direction, so one focusable can name a
        // different neighbour for each pair.
        if (Check())
            poFocusable->SetNeighborTag(
                ControllerDirectionKey(InputType(ucInput), static_cast<Direction::Type>(ucDirection)), oElement);
    }
    unsigned char ucController = 0;
    if (Check() && ReadInputType(ucController, nullptr)) poFocusable->SetInputController(InputType(ucController));
}

// These kinds have no fields of their own in the file; each goes on to the visit of its base kind.
void BinaryLoadVisitor::VisitPageFocusable(PageFocusable* poFocusable) { VisitFocusable(poFocusable); }
void BinaryLoadVisitor::VisitCheckable(Checkable* poCheckable) { VisitFocusable(poCheckable); }
void BinaryLoadVisitor::VisitRadioable(Radioable* poRadioable) { VisitCheckable(poRadioable); }

void BinaryLoadVisitor::VisitKeyframe(Keyframe* poKeyframe) {
    VisitActionCaller(poKeyframe);
    if (!Check()) return;
    poKeyframe->AssignActionsParent(poKeyframe);
    const int iFrame = m_poStream->I32();
    const int iCurve = m_poStream->Enum(Interpolation::NONE, Interpolation::CIRCLE_DECEL, "interpolation type out of 0 to 6");
    if (!Check()) return;
    poKeyframe->SetFrameIdx(iFrame);
    poKeyframe->SetInterpolationType(static_cast<Interpolation::TType>(iCurve));
    // Accept leads to the visit for the state's real kind, which reads the base parts before its
    // own fields.
    if (State* poState = poKeyframe->GetState())
        poState->Accept(*this);
    else
        Refuse("out of memory", m_poStream->GetOffset());
}

// Reads the 8 bytes the state records begin with. The derived visits call down to this one before
// they read, so a text state takes the fields of State, rotation, rect, text base and text in that
// order. A fault in a base part needs no test in between: later reads give 0, and the Check before
// the setters catches it.
void BinaryLoadVisitor::VisitState(State* poState) {
    const unsigned int uiFlags = m_poStream->U32();
    const unsigned int uiColour = m_poStream->U32();
    if (!Check()) return;
    poState->SetInterpolationFlags(uiFlags);
    poState->SetColor(ScreenColor(uiColour));
}

void BinaryLoadVisitor::VisitRotationState(RotationState* poState) {
    VisitState(poState);
    const float fRotation = m_poStream->F32();
    const short sX = m_poStream->I16();
    const short sY = m_poStream->I16();
    if (!Check()) return;
    poState->SetRotation(fRotation);
    poState->SetOrigin(Vector2D<short>(sX, sY));
}

void BinaryLoadVisitor::VisitPosState(PosState* poState) {
    VisitRotationState(poState);
    const short sX = m_poStream->I16();
    const short sY = m_poStream->I16();
    if (Check()) poState->SetPosition(Vector2D<short>(sX, sY));
}

void BinaryLoadVisitor::VisitScaleState(ScaleState* poState) {
    VisitPosState(poState);
    const float fX = m_poStream->F32();
    const float fY = m_poStream->F32();
    if (!Check()) return;
    poState->SetScaleX(fX);
    poState->SetScaleY(fY);
}

// A rect state builds on rotation, not on position: its four edges give both place and size. They
// are stored as left, right, top, bottom, not as two corners.
void BinaryLoadVisitor::VisitRectState(RectState* poState) {
    VisitRotationState(poState);
    const short sLeft = m_poStream->I16();
    const short sRight = m_poStream->I16();
    const short sTop = m_poStream->I16();
    const short sBottom = m_poStream->I16();
    if (Check()) poState->SetRect(Rect2D<short>(sLeft, sRight, sTop, sBottom));
}

void BinaryLoadVisitor::VisitTextBaseState(TextBaseState* poState) {
    VisitRectState(poState);
    const float fRelative = m_poStream->F32();
    const short sAbsolute = m_poStream->I16();
    if (!Check()) return;
    poState->SetRelativeOffsetY(fRelative);
    poState->SetAbsoluteOffsetY(sAbsolute);
}

void BinaryLoadVisitor::VisitTextState(TextState* poState) {
    VisitTextBaseState(poState);
    const unsigned int uiShadow = m_poStream->U32();
    const unsigned short usHeight = m_poStream->U16();
    const signed char cShadowX = m_poStream->I8();
    const signed char cShadowY = m_poStream->I8();
    const short sLeading = m_poStream->I16();
    const short sTracking = m_poStream->I16();
    if (!Check()) return;
    poState->SetShadowColor(ScreenColor(uiShadow));
    // The file holds a whole number from 0 to 65535, the state a float.
    poState->SetHeight(static_cast<float>(usHeight));
    poState->SetShadowOffsetX(cShadowX);
    poState->SetShadowOffsetY(cShadowY);
    poState->SetLeading(sLeading);
    poState->SetTracking(sTracking);
}

void BinaryLoadVisitor::VisitImageState(ImageState* poState) {
    VisitRectState(poState);
    const unsigned int uiShadow = m_poStream->U32();
    const signed char cShadowX = m_poStream->I8();
    const signed char cShadowY = m_poStream->I8();
    const float fTilingX = m_poStream->F32();
    const float fTilingY = m_poStream->F32();
    const float fOffsetX = m_poStream->F32();
    const float fOffsetY = m_poStream->F32();
    // Only the value 1 switches these three on, whereas an element's flags count as set for any
    // value but 0.
    const bool bFlipH = m_poStream->I8() == 1;
    const bool bFlipV = m_poStream->I8() == 1;
    const bool bActual = m_poStream->I8() == 1;
    unsigned int auiColours[4];
    // The four colours go into an array first, so that nothing of the state's own part is set
    // before the check below.
    for (unsigned int& ruiColour : auiColours) ruiColour = m_poStream->U32();
    if (!Check()) return;
    poState->SetShadowColor(ScreenColor(uiShadow));
    poState->SetShadowOffsetX(cShadowX);
    poState->SetShadowOffsetY(cShadowY);
    poState->SetTilingX(fTilingX);
    poState->SetTilingY(fTilingY);
    poState->SetOffsetX(fOffsetX);
    poState->SetOffsetY(fOffsetY);
    poState->SetFlipHorizontal(bFlipH);
    poState->SetFlipVertical(bFlipV);
    poState->SetActualSize(bActual);
    for (int i = 0; i < 4; ++i) poState->SetColor(i, ScreenColor(auiColours[i]));
}

void BinaryLoadVisitor::VisitRectShapeState(RectShapeState* poState) {
    VisitRectState(poState);
    const unsigned char ucWeight = m_poStream->U8();
    const unsigned int uiOutline = m_poStream->U32();
    unsigned int auiFill[4];
    for (unsigned int& ruiFill : auiFill) ruiFill = m_poStream->U32();
    const unsigned int uiShadow = m_poStream->U32();
    const signed char cShadowX = m_poStream->I8();
    const signed char cShadowY = m_poStream->I8();
    if (!Check()) return;
    poState->SetOutlineWeight(ucWeight);
    poState->SetOutlineColor(ScreenColor(uiOutline));
    // These four follow the outline colour in the file and come before the shadow's fields; the
    // setters may run in another order, the reads above may not.
    for (int i = 0; i < 4; ++i) poState->SetFillColor(i, ScreenColor(auiFill[i]));
    poState->SetShadowColor(ScreenColor(uiShadow));
    poState->SetShadowOffsetX(cShadowX);
    poState->SetShadowOffsetY(cShadowY);
}

// ---- Links, references and tables ----

void BaseLoadVisitor::VisitAreaLink(AreaLink* poLink) {
    // Queues a link that asks for its own copy of an area; the copies are made at the end of
    // VisitPackage. The flag has to be set before this runs, as the binary visitor does. Without a
    // manager nothing is queued.
    if (poLink->IsUsingDuplicatedArea() && DuplicateAreaManager::S())
        DuplicateAreaManager::S()->RegisterAreaToDuplicate(poLink);
}

// Reads a link as ids: timing slot, package id, area id and the flag for a copy of its own. The
// area named may come later in the file, so the ids wait in the link's tags until ResolveLinks
// runs with all areas read.
void BinaryLoadVisitor::VisitAreaLink(AreaLink* poLink) {
    const BaseObject::ObjectTypeInfo* poTiming = ReadType(TimingStrategy::Type, "timing strategy of no timing kind");
    const Id oPackage(m_poStream->U32());
    const bool bHasArea = m_poStream->I8() != 0;
    // The id is in the file only when the flag is set; otherwise no bytes are read for it and 0 is
    // used.
    const Id oArea(bHasArea ? m_poStream->U32() : 0u);
    const bool bDuplicate = m_poStream->I8() != 0;
    if (!poTiming || !Check()) return;
    poLink->SetTimingStrategy(static_cast<const TimingStrategy::ObjectTypeInfo*>(poTiming));
    if (AreaLinkTags* poTags = poLink->GetLinkTags()) {
        poTags->SetPackageId(oPackage);
        poTags->SetAreaId(oArea);
    }
    poLink->SetUsingDuplicatedArea(bDuplicate);
    BaseLoadVisitor::VisitAreaLink(poLink);
}

void BinaryLoadVisitor::ReadOptionalAreaLink(AreaLink& roLink) {
    // With a flag of 0 no link record follows, and roLink stays as it is.
    if (m_poStream->I8() != 0 && Check()) roLink.Accept(*this);
}

// False means that no reference is stored, or that a fault was met. True means an id was read,
// though rpoPackage may be null when the file named is not loaded. The two loaders below count a
// reference that leads nowhere as unresolved, but not one that is absent.
bool BinaryLoadVisitor::ReadReference(Id& roId, Package*& rpoPackage) {
    if (m_poStream->I8() == 0) return false;
    roId = Id(m_poStream->U32());
    const BasicString<char> oFile = m_poStream->String();
    if (!Check()) return false;
    rpoPackage = GetDependency(oFile);
    return true;
}

Material* BinaryLoadVisitor::LoadMaterial() {
    Id oId;
    Package* poPackage = nullptr;
    if (!ReadReference(oId, poPackage)) return nullptr;
    Material* poMaterial = poPackage ? poPackage->FindMaterial(oId) : nullptr;
    if (!poMaterial) AddUnresolvedLink();
    return poMaterial;
}

FontFamily* BinaryLoadVisitor::LoadFontFamily() {
    Id oId;
    Package* poPackage = nullptr;
    if (!ReadReference(oId, poPackage)) return nullptr;
    FontFamily* poFamily = poPackage ? poPackage->FindFontFamily(oId) : nullptr;
    if (!poFamily) AddUnresolvedLink();
    return poFamily;
}

void BinaryLoadVisitor::VisitStringTable(StringTable* poTable) {
    poTable->SetId(Id(m_poStream->U32()));
    // A string takes 8 bytes at least, its id and its unit count.
    const unsigned int uiCount = m_poStream->SignedCount(8, "more strings than the file holds");
    Factory* poFactory = Factory::S();
    for (unsigned int i = 0; i < uiCount && Check(); ++i)
        ReadObject(poFactory ? poFactory->MakeStringResource() : nullptr,
                   [poTable](StringResource* poResource) { poTable->AppendStringResource(poResource); });
}

void BinaryLoadVisitor::VisitStringResource(StringResource* poResource) {
    poResource->SetId(Id(m_poStream->U32()));
    const BasicString<unsigned short> oText = m_poStream->Text();
    if (Check()) poResource->Initialize(oText);
}

void BinaryLoadVisitor::VisitGenericObjectTable(GenericObjectTable* poTable) {
    poTable->SetId(Id(m_poStream->U32()));
    // A generic object takes 6 bytes at least: its id and the u16 count of an empty link.
    const unsigned int uiCount = m_poStream->SignedCount(6, "more generic objects than the file holds");
    Factory* poFactory = Factory::S();
    for (unsigned int i = 0; i < uiCount && Check(); ++i)
        ReadObject(poFactory ? poFactory->MakeGenericObject() : nullptr,
                   [poTable](GenericObject* poObject) { poTable->AddToTable(poObject); });
}

void BinaryLoadVisitor::VisitGenericObject(GenericObject* poObject) {
    poObject->SetId(Id(m_poStream->U32()));
    // The link is part of the object and is filled in place, so unlike ReadFullLink there is
    // nothing to delete after a fault.
    if (Check()) VisitFullLink(&poObject->GetLink());
}

// ---- Checks after reading ----

void BinaryLoadVisitor::CheckAreaCycles(Package* poPackage) {
    // Depth-first over the package's areas along the areas their widgets show: an area met again
    // while it is still on the path closes a circle. Links only reach packages loaded before,
    // which never show this one, so the package's own areas are enough.
    enum Mark : unsigned char { NEW, ON_PATH, DONE };
    const int iAreas = poPackage->GetNbArea();
    // NEW areas have not been reached, ON_PATH ones are being walked and DONE ones are finished.
    // Meeting a DONE area again closes no circle, so two areas may show the same third one.
    Vector<unsigned char> oMarks(static_cast<std::size_t>(iAreas), NEW);
    // Where the walk stands in one area: the element and the link of its widget to look at next.
    // Keeping these in a list instead of recursing means a long chain of areas does not deepen the
    // call stack.
    struct Step {
        int iArea, iElement, iLink;
    };
    Vector<Step> oPath;
    for (int iStart = 0; iStart < iAreas && m_iError == 0; ++iStart) {
        if (oMarks[iStart] != NEW) continue;
        oMarks[iStart] = ON_PATH;
        oPath.push_back({iStart, 0, 0});
        while (!oPath.empty()) {
            Step& roStep = oPath.back();
            const Area* poArea = poPackage->GetArea(roStep.iArea);
            // With the last element passed, nothing this area shows has led back to the path, so
            // it is DONE and need not be walked again.
            if (roStep.iElement >= poArea->GetNbElement()) {
                oMarks[roStep.iArea] = DONE;
                oPath.pop_back();
                continue;
            }
            const Widget* poWidget = poArea->GetElement(roStep.iElement)->GetWidget();
            if (!poWidget || roStep.iLink >= poWidget->GetAreaLinkNb()) {
                ++roStep.iElement;
                roStep.iLink = 0;
                continue;
            }
            // The link index moves on before a shown area is pushed, so the walk resumes at the
            // next link when that area is finished. The push below may move the steps in memory,
            // so roStep must not be used after it.
            const AreaLink* poLink = poWidget->GetAreaLink(roStep.iLink++);
            int iNext = -1;
            // Links without an area and links into other packages are passed over; iNext then
            // stays -1.
            if (poLink && poLink->GetArea() && poLink->GetPackage() == poPackage)
                for (int i = 0; i < iAreas && iNext < 0; ++i)
                    if (poPackage->GetArea(i) == poLink->GetArea()) iNext = i;
            if (iNext < 0) continue;
            // If area 0 shows area 1 and area 1 shows area 0, then 0 is still ON_PATH when the
            // link of 1 is followed, and the package is refused. An area that shows itself is met
            // in the same way.
            if (oMarks[iNext] == ON_PATH) {
                Refuse("areas show one another in a circle", 0);
                return;
            }
            if (oMarks[iNext] == NEW) {
                oMarks[iNext] = ON_PATH;
                oPath.push_back({iNext, 0, 0});
            }
        }
    }
}

}  // namespace sorvo
