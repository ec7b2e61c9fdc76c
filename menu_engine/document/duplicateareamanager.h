// The areas cloned for duplicate area instances: the links queued while a package is read (or
// for a list-box item), the copies made for them, by package and by item area, and their removal.
#pragma once
#include <map>

#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class Area;
class AreaLink;
class Element;
class InstanceCountVisitor;
class Package;

// What a duplication walk reports about one template: its start (which returns the area the
// walker visits as the copy), each of its elements, and its finish.
class DuplicateAreaProcessCallback {
public:
    virtual ~DuplicateAreaProcessCallback() = default;
    virtual Area* OnStartAreaToDuplicate(Package* poPackage, Area* poTemplate,
                                         const PointerVector<AreaLink*>* poLinks) = 0;
    virtual void OnFinishAreaToDuplicate() = 0;
    virtual void OnVisitNonDuplicatableElement(Element* poElement) = 0;
    virtual void OnVisitDuplicatableElement(Element* poElement) = 0;
};

// Makes the copies: a copy of the template's type named "<template Id>_copy" (made unique in the
// package), the links pointed at it, its actions and user data cloned, the duplicatable elements
// cloned and the others shared. One record per copy, in finishing order (nested copies first).
class AreaCloningProcess : public DuplicateAreaProcessCallback {
public:
    struct DuplicatedArea {
        SORVO_HEAP_ALLOCATED
    public:
        Package* m_poPackage = nullptr;
        Area* m_poArea = nullptr;
    };
    struct AreaNode {
        SORVO_HEAP_ALLOCATED
    public:
        Package* m_poPackage = nullptr;
        Area* m_poCopy = nullptr;
        Area* m_poTemplate = nullptr;
        const PointerVector<AreaLink*>* m_poLinks = nullptr;
    };

    explicit AreaCloningProcess(PointerVector<DuplicatedArea*>& roOutput) : m_roOutput(roOutput) {}
    ~AreaCloningProcess() override;

    Area* OnStartAreaToDuplicate(Package* poPackage, Area* poTemplate,
                                 const PointerVector<AreaLink*>* poLinks) override;
    void OnFinishAreaToDuplicate() override;
    void OnVisitNonDuplicatableElement(Element* poElement) override;
    void OnVisitDuplicatableElement(Element* poElement) override;

    void PushArea(Package* poPackage, Area* poCopy, Area* poTemplate, const PointerVector<AreaLink*>* poLinks);
    void PopArea();
    void GetCurrentArea(Package*& rpoPackage, Area*& rpoCopy, Area*& rpoTemplate) const;
    const PointerVector<AreaLink*>* GetCurrentAreaLinks() const;

private:
    PointerVector<AreaNode*> m_oStack;
    PointerVector<DuplicatedArea*>& m_roOutput;
};

class DuplicateAreaManager : public Singleton<DuplicateAreaManager> {
    SORVO_HEAP_ALLOCATED
public:
    typedef AreaCloningProcess::DuplicatedArea DuplicatedArea;
    typedef PointerVector<DuplicatedArea*> Records;

    DuplicateAreaManager() = default;
    virtual ~DuplicateAreaManager();
    virtual void Initialize() {}

    // Queues a link (not owned) of the package being read; it must live until duplication or
    // until the queue is cleared.
    void RegisterAreaToDuplicate(AreaLink* poLink) { m_oQueue.push_back(poLink); }
    int GetNbAreaToDuplicate() const { return static_cast<int>(m_oQueue.size()); }
    AreaLink* GetAreaToDuplicate(int i) const { return i >= 0 && i < GetNbAreaToDuplicate() ? m_oQueue[i] : nullptr; }
    // Forgets the queued links (a refused package takes them with it).
    void ClearAreaToDuplicate() { PointerVector<AreaLink*>().swap(m_oQueue); }
    void ClearAreasToDuplicate() { ClearAreaToDuplicate(); }
    // Copies the template of every queued link for it and empties the queue. The records go under
    // the package, or (bDynamic) under the copy the first queued link shows; an empty queue stores
    // nothing. False when a template shows itself (the package is invalid).
    bool PerformAreaDuplication(Package* poPackage, bool bDynamic);
    // Destroys the package's load-time copies, then the on-demand copies keyed by its areas.
    void RemoveDuplicatedAreas(Package* poPackage);
    void RemoveDuplicatedAreasDynamic(Package* poPackage);
    // Destroys the on-demand copies made for the key area; nothing for an unknown key.
    void RemoveDuplicatedAreasDynamic(Area* poKey);
    // Destroys each record's copy in order, the records and the vector.
    void RemoveDuplicatedAreas(const Records* poRecords);
    // Takes the shared elements (those whose parent is not the copy) out of the copy, removes
    // the copy from the package and destroys it.
    void RemoveDuplicatedAreas(Package* poPackage, Area* poCopy);

    const Records* GetPackageCopies(Package* poPackage) const;
    const Records* GetAreaCopies(Area* poKey) const;
    int GetNbDynamicEntries() const { return static_cast<int>(m_oPerArea.size()); }

private:
    // Destroys the copies of other packages that list elements of the package's templates.
    void RemoveCopiesSharingWith(Package* poPackage);

    PointerVector<AreaLink*> m_oQueue;
    std::map<Package*, Records*> m_oPerPackage;
    std::map<Area*, Records*> m_oPerArea;
};

}  // namespace sorvo
