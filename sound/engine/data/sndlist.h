// The sound engine's doubly linked list: one engine-heap node per element, the elements held by
// value (pointers to records in all but a few instances). A node that cannot be allocated leaves
// the list as it was and is reported (code 10 of the error display).
//
// Nodes are the list's positions: walk them with GetHeadNode() and pNext (or GetTailNode() and
// pPrev). Removing a node frees it, never what its element points to.
#pragma once

#include <cstdint>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"

// Equality of two elements for sndCList::Find.
template <typename T>
bool sndCompareElements(const T& a, const T& b) {
    return a == b;
}

template <typename T, typename ARG_T = const T&>
class sndCList {
public:
    struct Node {
        Node* pNext;
        Node* pPrev;
        T data;
    };

    sndCList() = default;
    ~sndCList() { RemoveAll(); }
    sndCList(const sndCList&) = delete;
    sndCList& operator=(const sndCList&) = delete;

    Node* GetHeadNode() const { return m_pHead; }
    Node* GetTailNode() const { return m_pTail; }
    int32_t GetCount() const { return m_lCount; }
    bool IsEmpty() const { return m_lCount == 0; }

    // The new node; null (the list unchanged, code 10 reported) without memory.
    Node* AddHead(ARG_T element) { return Link(element, nullptr, m_pHead); }
    Node* AddTail(ARG_T element) { return Link(element, m_pTail, nullptr); }
    // Before the node; with a null node, at the head.
    Node* InsertBefore(Node* pNode, ARG_T element) {
        return pNode ? Link(element, pNode->pPrev, pNode) : AddHead(element);
    }

    // The list must not be empty.
    T RemoveHead() { return Take(m_pHead); }
    T RemoveTail() { return Take(m_pTail); }
    void RemoveAt(Node* pNode) { Take(pNode); }
    // Frees every node (not what the elements point to).
    void RemoveAll() {
        while (m_pHead) {
            Node* pNext = m_pHead->pNext;
            Destroy(m_pHead);
            m_pHead = pNext;
        }
        m_pTail = nullptr;
        m_lCount = 0;
    }

    // The first node from pStart (from the head when null) whose element equals the value.
    Node* Find(ARG_T element, Node* pStart = nullptr) const {
        for (Node* p = pStart ? pStart : m_pHead; p; p = p->pNext)
            if (sndCompareElements<T>(p->data, element)) return p;
        return nullptr;
    }
    // The i-th node from the head; null when i is not below the count.
    Node* FindIndex(int32_t i) const {
        if (i < 0 || i >= m_lCount) return nullptr;
        Node* p = m_pHead;
        while (i-- > 0) p = p->pNext;
        return p;
    }

private:
    Node* Link(ARG_T element, Node* pPrev, Node* pNext) {
        void* pv = ZorvExt::Memory::Alloc(sizeof(Node), alignof(Node));
        if (!pv) {
            SND_fn_vDisplayError(10, "sndCList: no memory for a node");
            return nullptr;
        }
        Node* pNode = new (pv) Node{pNext, pPrev, element};
        (pPrev ? pPrev->pNext : m_pHead) = pNode;
        (pNext ? pNext->pPrev : m_pTail) = pNode;
        ++m_lCount;
        return pNode;
    }
    T Take(Node* pNode) {
        (pNode->pPrev ? pNode->pPrev->pNext : m_pHead) = pNode->pNext;
        (pNode->pNext ? pNode->pNext->pPrev : m_pTail) = pNode->pPrev;
        --m_lCount;
        T element = static_cast<T&&>(pNode->data);
        Destroy(pNode);
        return element;
    }
    static void Destroy(Node* pNode) {
        pNode->~Node();
        ZorvExt::Memory::Free(pNode);
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int32_t m_lCount = 0;
};
