/*
 * Keeps event descriptors in a balanced tree ordered by key and removes those listed for one map
 * on request. fn_bUnloadEventNameTableForSpecificMap resolves the table file's path; the converter
 * opens the file, finds the map's list through the directory at its start, and removes each listed
 * key from the tree. If the tree is empty afterwards, the converter itself is destroyed, so its
 * pointer must be fetched again after an unload. The tree ends its branches in one shared sentinel
 * node instead of null.
 */
#include "sound/engine/data/sndeventnames.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndproject.h"

namespace {

CEventNameConverter* s_pConverter = nullptr;

constexpr uint32_t kMaxMapName = 1023;

}  // namespace

template <typename T>
AATree<T>::AATree() {
    root = nullNode = ZorvExt::Memory::New<Node>();
    if (nullNode) {
        // The sentinel points to itself at level 0, so Skew and Split can read a child's level, or
        // a grandchild's, without null tests.
        nullNode->left = nullNode->right = nullNode;
        nullNode->level = 0;
    }
    lastNode = deletedNode = nullNode;
}

template <typename T>
AATree<T>::~AATree() {
    FreeTree();
    ZorvExt::Memory::Delete(nullNode);
}

template <typename T>
bool AATree<T>::Insert(const T& x) {
    return nullNode && Insert(x, root);
}

template <typename T>
bool AATree<T>::Insert(const T& x, Node*& t) {
    if (t == nullNode) {
        Node* pNode = ZorvExt::Memory::New<Node>();
        if (!pNode) return false;
        pNode->element = x;
        pNode->left = pNode->right = nullNode;
        pNode->level = 1;
        t = pNode;
        return true;
    }
    bool bAdded = false;
    // An equal key is refused and the stored value stays; false also stands for a failed
    // allocation.
    if (x.m_ulKey < t->element.m_ulKey)
        bAdded = Insert(x, t->left);
    else if (t->element.m_ulKey < x.m_ulKey)
        bAdded = Insert(x, t->right);
    else
        return false;
    // Skew comes first because its rotation can create the second right link on one level that
    // Split then lifts.
    Skew(t);
    Split(t);
    return bAdded;
}

template <typename T>
long AATree<T>::Remove(const T& x) {
    if (!nullNode) return 0;
    // A search that never turns right must not see the deleted node of an earlier removal.
    lastNode = deletedNode = nullNode;
    itemFound = 0;
    Remove(x, root);
    return itemFound;
}

template <typename T>
void AATree<T>::Remove(const T& x, Node*& t) {
    if (t == nullNode) return;
    // One descent finds both nodes: lastNode ends at the bottom, and deletedNode is the last node
    // where the search turned right, the only one that can hold the key. With 20 above 10 and 30,
    // removing 20 turns right at 20 and left at 30, so deletedNode is 20 and lastNode is 30, its
    // successor.
    lastNode = t;
    if (x.m_ulKey < t->element.m_ulKey) {
        Remove(x, t->left);
    } else {
        deletedNode = t;
        Remove(x, t->right);
    }
    if (t == lastNode) {
        if (deletedNode == nullNode || x.m_ulKey != deletedNode->element.m_ulKey) {
            itemFound = 0;
            return;
        }
        // The bottom node's content moves up and the bottom node is freed, so an element can
        // change its node.
        deletedNode->element.m_ulValue = t->element.m_ulValue;
        deletedNode->element.m_ulKey = t->element.m_ulKey;
        deletedNode = nullNode;
        // The bottom node has no left child, so its right link replaces it without loss.
        t = t->right;
        ZorvExt::Memory::Delete(lastNode);
        // Reset so that the calls above go on to the rebalancing and do not compare with a freed
        // node.
        lastNode = nullNode;
        itemFound = 1;
    } else if (t->left->level < t->level - 1 || t->right->level < t->level - 1) {
        // The node drops one level, and a right child left higher drops with it. In the example 30
        // now stands over 10 with nothing on its right: it goes from level 2 to 1, and Skew puts
        // 10 on top with 30 to its right.
        if (t->right->level > --t->level) t->right->level = t->level;
        Skew(t);
        Skew(t->right);
        Skew(t->right->right);
        Split(t);
        Split(t->right);
    }
}

template <typename T>
void AATree<T>::Skew(Node*& t) {
    if (t->left->level == t->level) RotateWithLeftChild(t);
}

template <typename T>
void AATree<T>::Split(Node*& t) {
    // Two right links on one level: 10, 20 and 30 in a chain at level 1 become 20 at level 2 over
    // 10 and 30.
    if (t->right->right->level == t->level) {
        RotateWithRightChild(t);
        ++t->level;
    }
}

template <typename T>
void AATree<T>::RotateWithLeftChild(Node*& k2) {
    Node* k1 = k2->left;
    k2->left = k1->right;
    k1->right = k2;
    k2 = k1;
}

template <typename T>
void AATree<T>::RotateWithRightChild(Node*& k1) {
    Node* k2 = k1->right;
    k1->right = k2->left;
    k2->left = k1;
    k1 = k2;
}

template <typename T>
void AATree<T>::FreeTree() {
    if (!nullNode) return;
    FreeTree(root);
    root = nullNode;
}

template <typename T>
void AATree<T>::FreeTree(Node* t) {
    if (t == nullNode) return;
    FreeTree(t->left);
    FreeTree(t->right);
    ZorvExt::Memory::Delete(t);
}

// The template's bodies are in this source, so a tree of another type needs its own line here to
// link.
template class AATree<CEventIdDecriptor>;

CEventNameConverter::~CEventNameConverter() { bUnloadAllEvents(); }

long CEventNameConverter::bUnloadAllEvents() {
    FreeTree();
    return 1;
}

long CEventNameConverter::bOpenEventTableFile(const char* szName, SND_tdhFileHandle& hFile) {
    hFile = SND_fn_hOpenFileReadSnd(szName);
    if (hFile != SND_C_INVALID_FILE_HANDLE) return 1;
    char szText[SND_kPathSize + 96];
    std::snprintf(szText, sizeof szText, "Event table file name is invalid ! Cannot find the following file : %s",
                  szName ? szName : "");
    SND_fn_vDisplayErrorEx(12, szText);
    return 0;
}

// The directory is big-endian: its size (these 4 bytes included), the number of maps, then per map
// a 2-byte name length, the name without a final zero, and the offset and count of its list. A map
// named "ABC" takes 2 + 3 + 8 = 13 bytes.
SND_tdeEventTableFind SND_fn_eFindEventTableMap(const uint8_t* pucDirectory, uint32_t ulDirectorySize,
                                                uint32_t ulFileSize, const char* szMapName, uint32_t& ulOffset,
                                                uint32_t& ulCount) {
    if (!pucDirectory || ulDirectorySize < 8 || ulDirectorySize > ulFileSize ||
        SND_ulReadBE32(pucDirectory) != ulDirectorySize)
        return SND_E_ETABLE_DAMAGED;
    const uint32_t ulMaps = SND_ulReadBE32(pucDirectory + 4);
    uint32_t ulAt = 8;
    char szName[kMaxMapName + 1];
    for (uint32_t i = 0; i < ulMaps; ++i) {
        // ulAt never passes ulDirectorySize, so the subtraction cannot wrap; a map count too large
        // for the directory ends here as damaged.
        if (ulDirectorySize - ulAt < 2) return SND_E_ETABLE_DAMAGED;
        const uint32_t ulLength = static_cast<uint32_t>(pucDirectory[ulAt]) << 8 | pucDirectory[ulAt + 1];
        ulAt += 2;
        if (ulLength > kMaxMapName || ulDirectorySize - ulAt < ulLength + 8) return SND_E_ETABLE_DAMAGED;
        std::memcpy(szName, pucDirectory + ulAt, ulLength);
        szName[ulLength] = '\0';
        ulAt += ulLength;
        const uint32_t ulListOffset = SND_ulReadBE32(pucDirectory + ulAt);
        const uint32_t ulListCount = SND_ulReadBE32(pucDirectory + ulAt + 4);
        ulAt += 8;
        if (szMapName && strcasecmp(szName, szMapName) == 0) {
            if (!SND_bTableFits(ulListOffset, ulListCount, 8, ulFileSize)) return SND_E_ETABLE_DAMAGED;
            ulOffset = ulListOffset;
            ulCount = ulListCount;
            return SND_E_ETABLE_FOUND;
        }
    }
    return SND_E_ETABLE_ABSENT;
}

long CEventNameConverter::bGetEventListAndNbOfEvent(SND_tdhFileHandle hFile, const char* szMapName,
                                                    unsigned long& ulCount, signed char** ppList) {
    if (ppList) *ppList = nullptr;
    ulCount = 0;
    if (SND_fn_ulSeekFileSnd(hFile, 0, SND_C_SEEK_SET) != 0) return 0;
    uint8_t aucHead[8];
    if (SND_fn_ulReadFileSnd(hFile, 8, aucHead) != 8) return 0;
    const uint32_t ulFileSize = SND_fn_ulGetFileSize(hFile);
    const uint32_t ulDirectorySize = SND_ulReadBE32(aucHead);
    uint32_t ulOffset = 0, ulEvents = 0;
    // Damaged until the search says otherwise: a bad size or a short read skips the search and is
    // reported below.
    SND_tdeEventTableFind eFind = SND_E_ETABLE_DAMAGED;
    if (ulDirectorySize >= 8 && ulDirectorySize <= ulFileSize) {
        uint8_t* pucDirectory = static_cast<uint8_t*>(ZorvExt::Memory::Alloc(ulDirectorySize, 4, "EventTable"));
        if (!pucDirectory) return 0;
        SND_fn_ulSeekFileSnd(hFile, 0, SND_C_SEEK_SET);
        if (SND_fn_ulReadFileSnd(hFile, ulDirectorySize, pucDirectory) == ulDirectorySize)
            eFind = SND_fn_eFindEventTableMap(pucDirectory, ulDirectorySize, ulFileSize, szMapName, ulOffset, ulEvents);
        ZorvExt::Memory::Free(pucDirectory);
    }
    if (eFind == SND_E_ETABLE_DAMAGED) {
        SND_fn_vDisplayErrorEx(13, "The event table file is damaged.");
        return 0;
    }
    if (eFind == SND_E_ETABLE_ABSENT) return 0;
    if (SND_fn_ulSeekFileSnd(hFile, static_cast<int32_t>(ulOffset), SND_C_SEEK_SET) != ulOffset) return 0;
    if (ulEvents == 0) return 1;
    signed char* pcList = static_cast<signed char*>(ZorvExt::Memory::Alloc(ulEvents * 8, 4, "EventList"));
    if (!pcList) return 0;
    if (SND_fn_ulReadFileSnd(hFile, ulEvents * 8, pcList) != ulEvents * 8) {
        ZorvExt::Memory::Free(pcList);
        return 0;
    }
    ulCount = ulEvents;
    // The caller owns the list and frees it with ZorvExt::Memory::Free; without ppList only the
    // count is handed back.
    if (ppList)
        *ppList = pcList;
    else
        ZorvExt::Memory::Free(pcList);
    return 1;
}

long CEventNameConverter::bUnloadEventsForSpecificMap(const char* szMapName, const char* szTableFile) {
    SND_tdhFileHandle hFile = SND_C_INVALID_FILE_HANDLE;
    if (!bOpenEventTableFile(szTableFile, hFile)) {
        char szText[SND_kPathSize + 64];
        std::snprintf(szText, sizeof szText, "ERROR: %s is missing. We need it to work correctly",
                      szTableFile ? szTableFile : "");
        SND_fn_vDisplayErrorEx(12, szText);
        return 0;
    }
    unsigned long ulCount = 0;
    signed char* pcList = nullptr;
    if (!bGetEventListAndNbOfEvent(hFile, szMapName, ulCount, &pcList)) {
        SND_fn_vCloseFileSnd(hFile);
        return 0;
    }
    const uint8_t* pucRecord = reinterpret_cast<const uint8_t*>(pcList);
    // A key the tree does not hold is passed over, and the unload still answers 1.
    for (unsigned long i = 0; i < ulCount; ++i, pucRecord += 8)
        Remove(CEventIdDecriptor(SND_ulReadBE32(pucRecord + 4), SND_ulReadBE32(pucRecord)));
    ZorvExt::Memory::Free(pcList);
    SND_fn_vCloseFileSnd(hFile);
    return 1;
}

CEventNameConverter* SND_fn_pGetEventNameConverter() { return s_pConverter; }
void SND_fn_vSetEventNameConverter(CEventNameConverter* pConverter) { s_pConverter = pConverter; }

void fn_vGetEventNameTableFileName(char* szOut) {
    if (!szOut) return;
    char cPlatform = '7';
    SND_fn_bGetPlatformChar(&cPlatform);
    std::snprintf(szOut, 8, ".ET%c", cPlatform);
}

long fn_bUnloadEventNameTableForSpecificMap(const char* szMapName) {
    if (!SND_fn_bIsEventNameInBinaryModeEnabled() || !s_pConverter) return 1;
    char szName[16];
    fn_vGetEventNameTableFileName(szName);
    char szPath[SND_kPathSize];
    SND_fn_vResolveFileName(szName, szPath, sizeof szPath);
    const long lResult = s_pConverter->bUnloadEventsForSpecificMap(szMapName, szPath);
    // Tested even when the unload failed, so a converter that was already empty goes too.
    if (s_pConverter->IsEmpty()) {
        ZorvExt::Memory::Delete(s_pConverter);
        s_pConverter = nullptr;
    }
    return lResult;
}
