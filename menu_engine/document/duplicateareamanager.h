// The areas cloned for duplicate area instances, by package, and the links of the package being
// loaded that ask for a private copy of their area.
// Stand-in until area duplication is built: links asking for a copy are queued while a package is
// read, and duplication only empties the queue, so each of those links shows its template; no
// clone is ever made, so removing a package's clones does nothing.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class AreaLink;
class Package;

class DuplicateAreaManager : public Singleton<DuplicateAreaManager> {
    SORVO_HEAP_ALLOCATED
public:
    // Queues a link (not owned) of the package being read; it must live until duplication or
    // until the queue is cleared.
    void RegisterAreaToDuplicate(AreaLink* poLink) { m_oQueue.push_back(poLink); }
    int GetNbAreaToDuplicate() const { return static_cast<int>(m_oQueue.size()); }
    AreaLink* GetAreaToDuplicate(int i) const { return i >= 0 && i < GetNbAreaToDuplicate() ? m_oQueue[i] : nullptr; }
    // Forgets the queued links (a refused package takes them with it).
    void ClearAreaToDuplicate() { PointerVector<AreaLink*>().swap(m_oQueue); }
    // Copies the area of every queued link for it; here each link keeps showing its template.
    // The queue is empty after.
    void PerformAreaDuplication(Package* poPackage, bool bForce) {
        (void)poPackage;
        (void)bForce;
        ClearAreaToDuplicate();
    }
    // Destroys the clones made for the package's areas.
    void RemoveDuplicatedAreas(Package* poPackage) { (void)poPackage; }

private:
    PointerVector<AreaLink*> m_oQueue;
};

}  // namespace sorvo
