/*
 * Collects renderables into lists, sorts a list by depth on request and draws it.
 * RenderGroupManager keeps the groups in one static table that is filled on first use; callers add
 * renderables by group index, fetch a group, then call Sort and Render on it. The lists hold plain
 * pointers, so a renderable has to outlive its entry, up to the next ClearGroups or Reset.
 */
#include "render/scene/rendergroup.h"

#include <cmath>
#include <cstdlib>

#include "foundation/error.h"
#include "render/scene/renderable.h"

GraphCamera* RenderGroupSorter::m_poCurrentCamera = nullptr;
MEM_DynamicArray<RenderGroup> RenderGroupManager::m_aoGroups;
bool RenderGroupManager::m_bInitialized = false;

// ---- Groups -------------------------------------------------------------------------------------------------

RenderGroup::RenderGroup() : m_aoRenderables(500, 100) {}

RenderGroup::~RenderGroup() { m_aoRenderables.Reset(); }

Renderable* RenderGroup::poGetRenderable(int i) const {
    Renderable* const* ppoRenderable = m_aoRenderables.poGetAt(i);
    return ppoRenderable ? *ppoRenderable : nullptr;
}

void RenderGroup::Sort(GraphCamera* poCamera) {
    RenderGroupSorter oSorter;
    oSorter.QuickSortGroup(this, poCamera);
}

void RenderGroup::Render(ERenderGroup_SortMode eMode) {
    // The count is taken once: entries appended while drawing wait for the next call. The list
    // must not shrink meanwhile, since poGetRenderable gives null past the end.
    const int n = m_aoRenderables.iGetNbElem();
    if (eMode == RENDER_FORWARD) {
        for (int i = 0; i < n; ++i) poGetRenderable(i)->Render();
    } else if (eMode == RENDER_BACKWARD) {
        for (int i = n - 1; i >= 0; --i) poGetRenderable(i)->Render();
    }
}

// ---- Depth sort ---------------------------------------------------------------------------------------------

void RenderGroupSorter::QuickSortGroup(RenderGroup* poGroup, GraphCamera* poCamera) {
    // qsort passes no context to its comparer, so the camera travels in this static; only one sort
    // can run at a time.
    m_poCurrentCamera = poCamera;
    if (!poCamera || !poGroup || poGroup->iGetNbRenderables() < 2) return;
    std::qsort(poGroup->m_aoRenderables.poData(), static_cast<size_t>(poGroup->iGetNbRenderables()),
               sizeof(Renderable*), SortDepthComparer);
}

int RenderGroupSorter::SortDepthComparer(const void* pA, const void* pB) {
    if (!m_poCurrentCamera) return 0;
    Renderable* poA = *static_cast<Renderable* const*>(pA);
    Renderable* poB = *static_cast<Renderable* const*>(pB);
    // Asked anew at each comparison, so the depth must not change during the sort or the order
    // becomes inconsistent.
    const float fDepthA = poA->fGetSquaredDepth(m_poCurrentCamera);
    const float fDepthB = poB->fGetSquaredDepth(m_poCurrentCamera);
    const bool bTransparentA = poA->bGetTransparency(), bTransparentB = poB->bGetTransparency();
    // Opaque depths 4 and 9 with transparent depths 1 and 16 sort to T1, T16, O4, O9. Drawn
    // backward that is O9, O4, T16, T1: opaque first, then transparent from far to near.
    if (bTransparentA && !bTransparentB) return -1;
    if (bTransparentB && !bTransparentA) return 1;
    if (fDepthA < fDepthB) return -1;
    if (fDepthA > fDepthB) return 1;
    return 0;
}

// ---- The registry -------------------------------------------------------------------------------------------

void RenderGroupManager::Init() {
    // Each entry takes over the list of a local group, which only forgets it when it goes.
    for (int i = 0; i < NB_FIXED_GROUPS; ++i) m_aoGroups.iAdd(RenderGroup());
    // Set after the adds, which go straight to the table: CreateRenderGroup would enter Init again
    // while this is false.
    m_bInitialized = true;
}

int RenderGroupManager::CreateRenderGroup() {
    if (!m_bInitialized) Init();
    return m_aoGroups.iAdd(RenderGroup());
}

void RenderGroupManager::AddToGroup(Renderable* poRenderable, int iGroup) {
    if (!m_bInitialized) Init();
    if (iGroup < 0 || iGroup >= m_aoGroups.iGetNbElem()) {
        scr_printf("RenderGroupManager:: Renderable can't be added to group %d. Inexistent group.\r\n", iGroup);
        return;
    }
    // Duplicates are not checked: a renderable added twice is drawn twice.
    m_aoGroups.poGetAt(iGroup)->AddRenderable(poRenderable);
}

RenderGroup* RenderGroupManager::poGetGroup(int iGroup) {
    if (!m_bInitialized) Init();
    if (iGroup < 0 || iGroup >= m_aoGroups.iGetNbElem()) {
        error_expanded(ERR_FILE, __LINE__, "RenderGroupManager:: Group %d nonexistant. Index out of bounds", iGroup);
        return nullptr;
    }
    // Points into the table, whose growth moves the groups, so do not hold it across
    // CreateRenderGroup or Reset.
    return m_aoGroups.poGetAt(iGroup);
}

int RenderGroupManager::iGetNbGroups() {
    if (!m_bInitialized) Init();
    return m_aoGroups.iGetNbElem();
}

void RenderGroupManager::ClearGroups() {
    if (!m_bInitialized) Init();
    for (int i = 0; i < m_aoGroups.iGetNbElem(); ++i) m_aoGroups.poGetAt(i)->Reset();
}

void RenderGroupManager::Reset() {
    if (!m_bInitialized) return;
    for (int i = 0; i < m_aoGroups.iGetNbElem(); ++i) m_aoGroups.poGetAt(i)->~RenderGroup();
    m_aoGroups.Reset();
    m_bInitialized = false;
}
