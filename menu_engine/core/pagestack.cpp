/*
 * Keeps the pages in one vector sorted by priority, with an index that splits it into hidden
 * entries below and visible ones from there up. A push or pop changes the vector, keeps that index
 * in step, tells the pages concerned and then replays the pointers, so hover states fit without a
 * mouse move. Removing a page or a package's pages fixes the index and the pointers without
 * showing pages again. Ticking and drawing start at the index. Pages may push or pop while they
 * answer, so the loops re-read the stack's size, and a tick walks a copy.
 */
#include "menu_engine/core/pagestack.h"

#include <algorithm>

#include "foundation/error.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/render.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"

namespace sorvo {

PageStack::PageStack(bool bRestartTime, bool bNotify) : m_bNotify(bNotify), m_bRestartTime(bRestartTime) {
    m_oPages.reserve(RESERVED_PAGES);
    m_oTickSnapshot.reserve(RESERVED_PAGES);
    m_oLastInputs.reserve(InputType::COUNT);
    m_oActiveControllers.Activate(InputType(0));
}

void PageStack::Push(Page* poPage, bool bTopLevel, signed char cPriority) {
    if (!poPage) return;
    if (m_pfPushPopHook && m_pfPushPopHook(poPage, true, 0) != 0) return;

    const bool bEmpty = m_oPages.empty();
    // Entries of equal priority stay below the new one: with priorities 0, 0, 5 a push at 0 lands
    // at index 2, under the 5.
    int iPosition = GetNbPages();
    while (iPosition > 0 && m_oPages[static_cast<std::size_t>(iPosition - 1)].cPriority > cPriority) --iPosition;
    bTopLevel = bTopLevel || bEmpty;

    if (m_bNotify) {
        // Bounded by the stack's size: a page's answer may push or pop pages.
        for (int i = iPosition - 1; i >= m_iFirstVisible && i < GetNbPages(); --i) {
            Page* poBelow = m_oPages[static_cast<std::size_t>(i)].poPage;
            if (bTopLevel)
                poBelow->Exit();
            else
                poBelow->Overlapped(*poPage);
        }
    }
    // Inserting at or under the first visible entry shifts that entry up by one, so the index
    // follows: first visible 2 and a push at 2 give 3, and the new page at 2 is hidden and gets no
    // Enter.
    if (iPosition <= m_iFirstVisible && !bEmpty) ++m_iFirstVisible;
    const bool bEnter = m_bNotify && (iPosition > m_iFirstVisible || bEmpty);

    // The pages told above may have popped others, and an insert position past the end would be
    // invalid.
    if (iPosition > GetNbPages()) iPosition = GetNbPages();
    m_oPages.insert(m_oPages.begin() + iPosition, ManagedPage{poPage, bTopLevel, cPriority});
    poPage->SetOnStack(true);
    if (bTopLevel && iPosition > m_iFirstVisible) m_iFirstVisible = iPosition;

    if (bEnter) poPage->Enter();
    if (m_bRestartTime) {
        poPage->SetTime(0, false, true);
        poPage->SetPlaying(true, false);
    }
    ReplayPointers(poPage);
}

void PageStack::ReportMissingPage(Id oPackage, Id oPage) const {
    if (m_pfMissingPageHook) {
        m_pfMissingPageHook(oPackage, oPage);
        return;
    }
    ERR_Notice("Menu page 0x%08X of package 0x%08X is not loaded: the page on top stays", oPage.GetValue(),
               oPackage.GetValue());
}

int PageStack::FindAtOrBelow(signed char cPriority, int iFrom, bool bTopLevelOnly) const {
    for (int i = iFrom; i >= 0; --i) {
        const ManagedPage& entry = m_oPages[static_cast<std::size_t>(i)];
        if (entry.cPriority <= cPriority && (entry.bTopLevel || !bTopLevelOnly)) return i;
    }
    return -1;
}

void PageStack::Pop(bool bGroup, signed char cPriority, bool bSilent) {
    if (m_pfPushPopHook && m_pfPushPopHook(nullptr, false, 0) != 0) return;

    const bool bTell = m_bNotify && !bSilent;
    bool bPopped = false;
    bool bTopLevelWent = false;
    int iRemovedAt = 0;
    do {
        const int i = FindAtOrBelow(cPriority, GetNbPages() - 1, false);
        // A group that runs out of candidates ends like any other pop.
        if (i < 0) break;
        const ManagedPage removed = m_oPages[static_cast<std::size_t>(i)];
        // The entry is gone and the page's flag cleared before the page hears of it, so a page
        // that looks at the stack from its answer no longer finds this entry.
        m_oPages.erase(m_oPages.begin() + i);
        removed.poPage->SetOnStack(false);
        bPopped = true;
        iRemovedAt = i;
        ForgetPointersIn(removed.poPage);
        if (bTell) removed.poPage->Exit();
        // With bGroup, a top-level A under overlays B and C goes in the order C, B, A, and the
        // entries beneath A stay.
        if (removed.bTopLevel) {
            bTopLevelWent = true;
            break;
        }
        if (bTell) {
            // The pages uncovered run down to the nearest top-level entry; what lies beneath that
            // one is hidden by it.
            for (int j = i - 1; j >= 0 && j < GetNbPages(); --j) {
                const ManagedPage& below = m_oPages[static_cast<std::size_t>(j)];
                below.poPage->UnOverlapped(*removed.poPage);
                if (below.bTopLevel) break;
            }
        }
    } while (bGroup);
    if (!bPopped) return;

    FindTopLevelPage();
    // The entries between the new first visible index and the removed one were hidden by it. With
    // A top-level, B, C top-level and D of higher priority, popping C gives the range 0 to 2: A
    // and B are shown again, while D, now at 2, was visible all along. If a higher top-level entry
    // still hides the place, the range is empty.
    if (bTopLevelWent) ShowAgain(m_iFirstVisible, iRemovedAt, bSilent);
    if (!m_oPages.empty()) ReplayPointers(m_oPages.back().poPage);
}

template <class Match>
void PageStack::RemoveWhere(Match match) {
    bool bRemoved = false;
    // From the top down, so an erase shifts just entries already checked.
    for (int i = GetNbPages() - 1; i >= 0; --i) {
        Page* poPage = m_oPages[static_cast<std::size_t>(i)].poPage;
        if (!match(poPage)) continue;
        m_oPages.erase(m_oPages.begin() + i);
        poPage->SetOnStack(false);
        ForgetPointersIn(poPage);
        bRemoved = true;
    }
    if (bRemoved) FindTopLevelPage();
}

void PageStack::RemovePagesOf(const Package* poPackage) {
    if (!poPackage) return;
    RemoveWhere([poPackage](const Page* poPage) { return poPage->RecursivelyFindParent(Package::Type) == poPackage; });
}

void PageStack::RemovePage(const Page* poPage) {
    if (!poPage) return;
    RemoveWhere([poPage](const Page* poEntry) { return poEntry == poPage; });
}

void PageStack::ShowAgain(int iFrom, int iTo, bool bSilent) {
    for (int i = iFrom; i < iTo && i < GetNbPages(); ++i) {
        Page* poPage = m_oPages[static_cast<std::size_t>(i)].poPage;
        if (m_bRestartTime) {
            poPage->SetTime(0, !bSilent, true);
            poPage->SetPlaying(true, false);
        }
        if (m_bNotify && !bSilent) poPage->Enter();
    }
}

Page* PageStack::Peek(bool bTopLevel, signed char cPriority) const {
    // No entry above the first visible one is top-level.
    const int iFrom = bTopLevel ? std::min(m_iFirstVisible, GetNbPages() - 1) : GetNbPages() - 1;
    const int i = FindAtOrBelow(cPriority, iFrom, bTopLevel);
    return i < 0 ? nullptr : m_oPages[static_cast<std::size_t>(i)].poPage;
}

void PageStack::FindTopLevelPage() {
    // Without a top-level entry the index stays 0 and the whole stack is visible.
    m_iFirstVisible = 0;
    for (int i = GetNbPages() - 1; i >= 0; --i) {
        if (m_oPages[static_cast<std::size_t>(i)].bTopLevel) {
            m_iFirstVisible = i;
            return;
        }
    }
}

unsigned int PageStack::SubStepLength(unsigned int uiMs) const {
    unsigned int uiStep = uiMs;
    const Engine* poEngine = Engine::S();
    if (!poEngine) return uiStep;
    const EngineRoot& root = poEngine->GetRootObject();
    for (int i = 0; i < root.GetNbPackages(); ++i) {
        const int iMin = root.GetPackage(i)->GetMinTimePerFrame();
        // One millisecond less than the frame time: a minimum of 21 gives steps of 20. Values of 1
        // or less are left out, as a step of 0 would keep the loop in Tick from ending.
        if (iMin > 1 && static_cast<unsigned int>(iMin - 1) < uiStep) uiStep = static_cast<unsigned int>(iMin - 1);
    }
    return uiStep;
}

void PageStack::Tick(unsigned int uiMs) {
    unsigned int uiStep = SubStepLength(uiMs);
    // The walk goes over a copy, so that pages pushed or popped by the tick's actions do not
    // disturb it; pages no longer on the stack are skipped.
    m_oTickSnapshot.assign(m_oPages.begin(), m_oPages.end());
    // Taken once with the copy, since a push or pop during the tick moves m_iFirstVisible.
    const std::size_t first = static_cast<std::size_t>(m_iFirstVisible);
    auto forEachWalked = [&](auto operation) {
        for (std::size_t i = first; i < m_oTickSnapshot.size(); ++i) {
            Page* poPage = m_oTickSnapshot[i].poPage;
            if (poPage->IsOnStack()) operation(poPage);
        }
    };
    for (unsigned int uiLeft = uiMs; uiLeft > 0;) {
        forEachWalked([&](Page* poPage) { poPage->Tick(uiStep, false); });
        uiLeft -= uiStep;
        // The last step is the remainder: 50 ms in steps of 20 runs as 20, 20 and 10.
        if (uiLeft < uiStep) uiStep = uiLeft;
    }
    forEachWalked([&](Page* poPage) { poPage->NotifyTick(uiMs); });
    forEachWalked([&](Page* poPage) { poPage->TickMouseCursor(uiMs); });
    // Hover states follow what moved during the tick.
    for (std::size_t i = 0; i < m_oLastInputs.size(); ++i) {
        const MouseInput input = (m_oLastInputs.begin() + static_cast<std::ptrdiff_t>(i))->second;
        UpdateFocusablesStates(input, false);
    }
}

void PageStack::Draw() {
    Render* poRender = Render::S();
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poRender || !poDisplay) return;
    // The display of the page's package; a page outside a package keeps the current one.
    auto useDisplayOf = [poDisplay](const Page* poPage, bool bOffset) {
        // The pointers are drawn at their raw positions, kept before a page's offset is applied,
        // so they need a zero offset.
        if (!bOffset) poDisplay->SetDisplayOffset(0, 0);
        const DisplayConfiguration* poConfiguration = cast<DisplayConfiguration>(poPage->GetParent());
        if (!poConfiguration) return;
        poDisplay->SetDisplaySize(poConfiguration->GetDisplayWidth(), poConfiguration->GetDisplayHeight());
        if (bOffset)
            poDisplay->SetDisplayOffset(poConfiguration->GetDisplayOffsetX(), poConfiguration->GetDisplayOffsetY());
    };

    poRender->BeginRendering(true);
    poDisplay->ClearMasks();
    poDisplay->ClearLastBlendingMode();
    poDisplay->ClearLastAddressingMode();
    for (int i = m_iFirstVisible; i < GetNbPages(); ++i) {
        Page* poPage = m_oPages[static_cast<std::size_t>(i)].poPage;
        useDisplayOf(poPage, true);
        poRender->BeginPageRendering();
        poPage->Draw();
        poRender->EndPageRendering();
    }
    if (!m_oPages.empty()) {
        Page* poTop = m_oPages.back().poPage;
        useDisplayOf(poTop, false);
        poRender->BeginPageRendering();
        for (unsigned int c = 0; c < InputType::COUNT; ++c)
            if (m_oPointerControllers.IsActive(InputType(c))) poTop->DrawMouseCursor(m_aoDevices[c].oPosition);
        poRender->EndPageRendering();
    }
    poRender->EndRendering();
}

}  // namespace sorvo
