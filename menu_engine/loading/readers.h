// The package reader's file objects and serializers: the standard file name (normalised with "\"
// separators, resolved against another file's folder), the buffered reader the engine wraps around
// the platform's reader, the archive pairing a name with a reader, the two binary read serializers
// (big-endian, and little-endian) and the binary package reader.
// Every read is served from one image of the whole file with one position; a read past the end
// copies what remains, leaves the rest of the destination as it was and marks the reader and the
// archive short until they are closed.
#pragma once
#include "menu_engine/core/filename.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

class Area;
class AreaLink;
class Element;
class Font;
class FontFamily;
class IScrollable;
class MemoryPoolImpl;
class Package;
class PackageStream;
class WindowSection;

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
    const unsigned char* Take(unsigned int uiSize) override;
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
    // Equal without regard to case, or equal with "\" and "/" taken as one; leading separators
    // are not compared (a name at the root may have one).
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
    // The next uiSize bytes in place, read past, where the archive holds them all in memory; null,
    // and nothing read, otherwise (Read then serves them).
    virtual const unsigned char* Take(unsigned int uiSize) {
        (void)uiSize;
        return nullptr;
    }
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
    const unsigned char* Take(unsigned int uiSize) override;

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

// A reader of one package file, and the error it met (a LoadErrorId; 0 when none), with the
// passes that finish a package once its records are read: link resolution and duplication.
class BaseLoadVisitor : public Visitor {
    SORVO_HEAP_ALLOCATED
public:
    int GetError() const { return m_iError; }
    // Links of the package that name nothing, and links to an area of a kind their widget cannot
    // show (cleared).
    unsigned int GetUnresolvedCount() const { return m_uiUnresolved; }
    unsigned int GetInvalidCount() const { return m_uiInvalid; }
    void AddUnresolvedLink() { ++m_uiUnresolved; }
    // The class ids of actions no class is registered for (each once, in file order); such an
    // action is made inert.
    const Vector<Id>& GetUnregisteredActions() const { return m_oUnregisteredActions; }
    // Why the package was refused and the file offset of the field at fault (empty and 0 when not).
    const char* GetFaultReason() const { return m_szFaultReason; }
    unsigned int GetFaultOffset() const { return m_uiFaultOffset; }

    // A link asking for a private copy of its area is queued with the duplication manager.
    void VisitAreaLink(AreaLink* poLink) override;
    // The link solver, then the invalid-link solver, over the package; their counts add up here.
    void ResolveLinks(Package* poPackage);
    // Copies the queued areas, then resolves the full links, the copies' included.
    void PerformDuplication(Package* poPackage);
    // Called first and last by the area and element readers; nothing here.
    virtual void StartReadArea(Area* poArea) { (void)poArea; }
    virtual void EndReadArea() {}
    virtual void StartReadElement(Element* poElement) { (void)poElement; }
    virtual void EndReadElement() {}

protected:
    // Refuses the package with 6: the first reason and offset are kept.
    void Refuse(const char* szReason, unsigned int uiOffset);

    int m_iError = 0;
    const char* m_szFaultReason = "";
    unsigned int m_uiFaultOffset = 0;
    unsigned int m_uiUnresolved = 0;
    unsigned int m_uiInvalid = 0;
    Vector<Id> m_oUnregisteredActions;
};

// The binary package reader. Open checks the file's header ("SORVO", a format word whose first
// byte is 0xAB, version 0x001EAC58) and reads its type table; every later read goes through one
// bounded stream. The package's visit reads the census of the package's objects and gives each
// census pool one chunk of its count, bounded by what the bytes left could hold (the census is a
// sizing hint: an object whose pool has no room comes from the heap); whatever happens after,
// the visit ends with every census pool disabled and the empty chunks freed.
// Every count is checked against the bytes left, every enumeration, type slot, input type and
// direction against its range, every float for being finite; the first fault refuses the package
// with its reason and offset, and whatever was made for it goes with it. After the records the
// links are resolved, a package whose areas show one another in a circle is refused, and the
// queued duplications run.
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

    static constexpr unsigned int kuiCensusSize = 65;
    void VisitPackage(Package* poPackage) override;
    // The object's id and user-data items: integers, floats, flags, strings, string references,
    // null pointers and full links; an item of another kind has no bytes. A key of 0 is ignored,
    // a repeated key replaces the item before; a new link is the reader's until an item holds it.
    void VisitUserData(UserData* poUserData) override;
    // Id, texture file (loaded against the root file name; empty for none) and region.
    void VisitMaterial(Material* poMaterial) override;
    // Id and font reference.
    void VisitFontFamily(FontFamily* poFamily) override;
    // Areas: the action caller, frame rate (1 to 1000), current frame, elements and static box;
    // a page adds its default elements and selection mode, a button its six state frames, a check
    // box its twelve, a cursor its hot spot.
    void VisitArea(Area* poArea) override;
    void VisitPage(Page* poPage) override;
    void VisitButton(Button* poButton) override;
    void VisitCheckBox(CheckBox* poCheckBox) override;
    void VisitCursor(Cursor* poCursor) override;
    // Action caller, visibility, duplicatable flag, mask mode, 1 to 2048 keyframes, the widget's
    // record (read by the widget's own visit: a widget kind with a record that reads nothing
    // refuses the package). The focusable kinds add neighbours and an input controller.
    void VisitElement(Element* poElement) override;
    void VisitFocusable(Focusable* poFocusable) override;
    void VisitPageFocusable(PageFocusable* poFocusable) override;
    void VisitCheckable(Checkable* poCheckable) override;
    void VisitRadioable(Radioable* poRadioable) override;
    void VisitKeyframe(Keyframe* poKeyframe) override;
    void VisitState(State* poState) override;
    void VisitRotationState(RotationState* poState) override;
    void VisitPosState(PosState* poState) override;
    void VisitScaleState(ScaleState* poState) override;
    void VisitRectState(RectState* poState) override;
    void VisitTextBaseState(TextBaseState* poState) override;
    void VisitTextState(TextState* poState) override;
    void VisitImageState(ImageState* poState) override;
    void VisitRectShapeState(RectShapeState* poState) override;
    // Timing strategy, package and area ids, the duplicated-area flag.
    void VisitAreaLink(AreaLink* poLink) override;
    // u16 id count; when not 0, the last object's type slot and the ids.
    void VisitFullLink(FullLink* poLink) override;
    void VisitStringTable(StringTable* poTable) override;
    void VisitStringResource(StringResource* poResource) override;
    void VisitAction(Action* poAction) override;
    // User data, then an executer when present.
    void VisitActionCaller(ActionCaller* poCaller) override;
    // At most 255 actions, each made by its class id (an unregistered one gives an inert action).
    void VisitActionExecuter(ActionExecuter* poExecuter) override;
    // Then the action indices of each event, each below the action count; lists past the kind's
    // events are read and ignored.
    void VisitActionExecuterEvent(ActionExecuterEvent* poExecuter) override;
    void VisitActionExecuterInputable(ActionExecuterInputable* poExecuter) override;
    void VisitActionExecuterFocusable(ActionExecuterFocusable* poExecuter) override;
    void VisitActionExecuterPage(ActionExecuterPage* poExecuter) override;
    void VisitActionExecuterEditbox(ActionExecuterEditbox* poExecuter) override;
    void VisitActionExecuterListbox(ActionExecuterListbox* poExecuter) override;
    void VisitActionExecuterPageInstance(ActionExecuterPageInstance* poExecuter) override;
    void VisitActionExecuterSlider(ActionExecuterSlider* poExecuter) override;
    void VisitGenericObjectTable(GenericObjectTable* poTable) override;
    void VisitGenericObject(GenericObject* poObject) override;
    // A material or font family reference: present byte (0: none), id, package file. A reference
    // that finds nothing counts one unresolved link.
    Material* LoadMaterial();
    FontFamily* LoadFontFamily();
    // An optional area link: present byte, then the link's record (read by its own visit).
    void ReadOptionalAreaLink(AreaLink& roLink);
    // The loaded package of the file name resolved against the root file name: the package being
    // read for an empty name; null when none is loaded.
    Package* GetDependency(const BasicString<char>& name);
    // A font reference: u32 length (0: none), the font name, the package file. A reference that
    // finds nothing counts one unresolved link.
    Font* LoadFont();
    PackageStream* GetStream() const { return m_poStream; }
    // The census count at uiIndex as read (0 before the package's visit).
    int GetCensus(unsigned int uiIndex) const { return uiIndex < kuiCensusSize ? m_aiCensus[uiIndex] : 0; }
    // Disables every pool the reader sizes, the texture pool with them.
    void DisableCensusPools();
    // The texture pool: the engine texture's here, the platform texture's in a platform reader.
    virtual void AllocateTexturePoolChunk(unsigned int uiCount);
    virtual void EnableTexturePool(bool bEnable);

protected:
    // One chunk of iCount objects for the pool, no more than the bytes left could hold at
    // uiMinBytes each; nothing for 0 or less. True when a chunk was added.
    bool AllocatePoolChunk(MemoryPoolImpl& roPool, int iCount, unsigned int uiMinBytes);

private:
    void ReadCensus();
    // A full-link record: u16 id count, then (when not 0) the last object's type slot and the ids.
    // Null on a fault.
    FullLink* ReadFullLink();
    void ReadMaterials(Package* poPackage);
    void ReadFonts(Package* poPackage);
    // Has a newly made object (null: out of memory) read its record, then hands it to keep; an
    // object whose record is refused goes.
    template <class T, class Keep>
    void ReadObject(T* poObject, Keep keep);
    // The type of a type slot, which must name a type of the family (any type for null); null,
    // with the package refused, otherwise.
    const BaseObject::ObjectTypeInfo* ReadType(const BaseObject::ObjectTypeInfo* poFamily, const char* szWhat);
    // Refuses the package with the stream's fault, if it has one; true when it has none.
    bool Check();
    void AllocateCensusChunks();
    // Runs the duplication dry run and gives each census pool a chunk for the copies.
    void AllocateDuplicationChunks(Package* poPackage);
    // The present byte, id and package file of a reference; false when absent or at a fault.
    bool ReadReference(Id& roId, Package*& rpoPackage);
    void ReadAreas(Package* poPackage);
    void ReadTables(Package* poPackage);
    // A u8 input type (0 to 7, or 255 for any) and, with the pointer, a u8 direction (0 to 3);
    // false with the package refused at the field otherwise.
    bool ReadInputType(unsigned char& rucInput, unsigned char* pucDirection);
    // Refuses a package whose areas show one another in a circle.
    void CheckAreaCycles(Package* poPackage);

    int m_aiCensus[kuiCensusSize] = {};
    FileName* m_poDependency = nullptr;
    Package* m_poPackage;
    const FileName* m_poBase;
    FileReader* m_poReader = nullptr;
    ReadFileArchive* m_poArchive = nullptr;
    ReadSerializer* m_poSerializer = nullptr;
    PackageStream* m_poStream = nullptr;
    unsigned int m_uiTypeSlots = 0;
    unsigned char m_aucTypeMap[256] = {};

    // ---- Widget records (binaryloadwidgets.cpp) ----
public:
    // Each reads its kind's widget record; the kinds below another read its record first through
    // the visitor's own slot. A placeholder's record is empty.
    void VisitTextBase(TextBase* poText) override;
    void VisitText(Text* poText) override;
    void VisitImage(Image* poImage) override;
    void VisitRectShape(RectShape* poShape) override;
    void VisitListBox(ListBox* poList) override;
    void VisitEditBox(EditBox* poBox) override;
    void VisitWindow(Window* poWindow) override;
    void VisitSlider(Slider* poSlider) override;
    void VisitAreaInstance(AreaInstance* poInstance) override;
    void VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) override;
    void VisitButtonInstance(ButtonInstance* poInstance) override;
    void VisitCheckBoxInstance(CheckBoxInstance* poInstance) override;
    void VisitRadioButtonInstance(RadioButtonInstance* poInstance) override;
    void VisitPageInstance(PageInstance* poInstance) override;

private:
    // A text or label: a byte (1: a string table and resource Id follow, true when read whole;
    // otherwise the text itself, false).
    bool ReadTextOrReference(StringResourceExternalId& roReference, BasicString<unsigned short>& roText);
    // A present byte, then (when not 0) the slider element's Id.
    void ReadSliderTag(IScrollable* poScrollable);
    void ReadWindowSection(WindowSection& roSection, bool bStretchable);
};

}  // namespace sorvo
