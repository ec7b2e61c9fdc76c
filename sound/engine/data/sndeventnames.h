// The event-name converter: per map, the {key, value} records of the event-name table (".ET7")
// kept in an AA tree ordered by key. This system only removes events: a map's events at its
// unloading, and all of them when the converter ends.
//
// Event-name table (big-endian): u32 size of the map directory (its two words and every map
// entry), u32 number of maps; per map: u16 name length, the name (no terminator, compared without
// regard to ASCII case), u32 file offset of its event list, u32 number of events; at each offset,
// number × {u32 key; u32 value}.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndfile.h"

class CEventIdDecriptor {
public:
    CEventIdDecriptor(uint32_t ulValue = 0, uint32_t ulKey = 0) : m_ulValue(ulValue), m_ulKey(ulKey) {}
    virtual ~CEventIdDecriptor() = default;
    uint32_t m_ulValue;
    uint32_t m_ulKey;
};

template <typename T>
struct BinaryNode {
    T element;
    BinaryNode* left;
    BinaryNode* right;
    int32_t level;
};

// Andersson's AA tree over descriptors ordered by key; nodes come from the engine heap. The null
// node is a sentinel whose children are itself and whose level is 0; an empty tree's root is it.
template <typename T>
class AATree {
public:
    typedef BinaryNode<T> Node;
    AATree();
    ~AATree();
    AATree(const AATree&) = delete;
    AATree& operator=(const AATree&) = delete;

    // Adds the descriptor; a key already present is kept as it was (false). False without memory.
    bool Insert(const T& x);
    // Removes the descriptor of x's key; → 1 when it was found, 0 (the tree unchanged) otherwise.
    long Remove(const T& x);
    bool IsEmpty() const { return root == nullNode; }
    void FreeTree();
    Node* Root() const { return root; }
    const Node* NullNode() const { return nullNode; }

protected:
    bool Insert(const T& x, Node*& t);
    void Remove(const T& x, Node*& t);
    void Skew(Node*& t);
    void Split(Node*& t);
    static void RotateWithLeftChild(Node*& k2);
    static void RotateWithRightChild(Node*& k1);
    void FreeTree(Node* t);

    Node* root;
    Node* nullNode;
    // The removal's shared state.
    Node* lastNode = nullptr;
    Node* deletedNode = nullptr;
    long itemFound = 0;
};

class CEventNameConverter : public AATree<CEventIdDecriptor> {
public:
    ~CEventNameConverter();
    // → 1 after removing the map's events; 0 when the table cannot be opened or read, or does
    // not name the map.
    long bUnloadEventsForSpecificMap(const char* szMapName, const char* szTableFile);
    long bUnloadAllEvents();
    // Opens the table; failure: code 12 with the name, the handle -1 and 0.
    static long bOpenEventTableFile(const char* szName, SND_tdhFileHandle& hFile);
    // The map's list (count × 8 bytes from the engine heap, null for 0 events): 1; a table that
    // does not name the map: 0 without a report; a damaged table: 0 with code 13.
    static long bGetEventListAndNbOfEvent(SND_tdhFileHandle hFile, const char* szMapName, unsigned long& ulCount,
                                          signed char** ppList);
};

// The engine's converter; null when there is none (nothing in this system creates one: the
// host's tests install one).
CEventNameConverter* SND_fn_pGetEventNameConverter();
void SND_fn_vSetEventNameConverter(CEventNameConverter* pConverter);

// Writes the table's file name: the project name (always empty), ".ET" and the platform character.
void fn_vGetEventNameTableFileName(char* szOut);
// 1 at once when event names in binary mode are off or there is no converter; otherwise the
// removal's result, and a converter left empty is destroyed.
long fn_bUnloadEventNameTableForSpecificMap(const char* szMapName);

// The map entry of an event-name table's directory, parsed from memory.
enum SND_tdeEventTableFind : int32_t { SND_E_ETABLE_DAMAGED = -1, SND_E_ETABLE_ABSENT = 0, SND_E_ETABLE_FOUND = 1 };
// pucDirectory holds ulDirectorySize bytes (its first word says the same); ulFileSize bounds the
// event lists. Names longer than 1023 bytes, entries past the directory and lists past the file
// make the table damaged.
SND_tdeEventTableFind SND_fn_eFindEventTableMap(const uint8_t* pucDirectory, uint32_t ulDirectorySize,
                                                uint32_t ulFileSize, const char* szMapName, uint32_t& ulOffset,
                                                uint32_t& ulCount);
