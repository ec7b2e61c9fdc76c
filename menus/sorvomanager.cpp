/*
 * Hosts the menu engine and carries each frame through it. Update handles pending packages, turns
 * the cursor and the A button into mouse events for the page stack and ticks it; RenderTT draws
 * the stack twice, into a colour and an alpha texture. Pushes and pops go to the stack, whose
 * hook, OnPushPop, first offers them to the 3-D panels, so they may take effect later. The hook
 * and the static queries work through the singleton, which must be set before the first push;
 * Release comes before DestroySingleton.
 */
#include "menus/sorvomanager.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/peripheral.h"
#include "sdk/os/alloc_scope.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/filename.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/memorycorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/rendercorvane.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/text.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menus/actionregister.h"
#include "menus/sorvopackageloader.h"
#include "animation/actormgr.h"
#include "render/cursor.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/material/mattexunit.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "vision/visionhooks.h"

namespace SorvoCorvane {

namespace {

constexpr int kButtonA = 7;  // the A button's input number
constexpr unsigned int kPointerButton = 1;

}  // namespace

SorvoManager* SorvoManager::ms_poSingleton = nullptr;
// Called from UpdateInput with the page on top, or with null while input is off.
SorvoManager::HostTypingHook SorvoManager::ms_pfHostTyping = nullptr;

namespace {

// Page Ids to the names they were found by. The table outlives the phases and their memory
// blocks, so it lives on the host heap (see NamePage).
std::map<unsigned int, std::string>& PageNames() {
    static std::map<unsigned int, std::string> s_oNames;
    return s_oNames;
}

}  // namespace

void SorvoManager::NamePage(const sorvo::Page* poPage, const char* szName) {
    if (!poPage || !szName) return;
    // Not in the current memory block: a phase's end would take the entries with it.
    HostAllocScope oHost;
    PageNames()[poPage->GetId().GetValue()] = szName;
}

void SorvoManager::NamePageByHash(const char* szName) {
    if (!szName) return;
    HostAllocScope oHost;
    PageNames()[sorvo::Id::Hash(szName).GetValue()] = szName;
}

namespace {

// A name learned for the Id, else the Id in hex.
std::string NameOfId(unsigned int uiId) {
    const auto it = PageNames().find(uiId);
    if (it != PageNames().end()) return it->second;
    char szId[16];
    std::snprintf(szId, sizeof szId, "0x%08X", uiId);
    return szId;
}

}  // namespace

std::string SorvoManager::PageName(const sorvo::Page* poPage) {
    return poPage ? NameOfId(poPage->GetId().GetValue()) : "-";
}

namespace {

// A loaded package's file name without its folder and extension.
std::string PackageName(sorvo::Id oPackage) {
    const sorvo::Engine* poEngine = sorvo::Engine::S();
    const sorvo::Package* poPackage = poEngine ? poEngine->GetRootObject().FindPackage(oPackage) : nullptr;
    if (!poPackage || !poPackage->GetFileName()) return NameOfId(oPackage.GetValue());
    std::string oName = poPackage->GetFileName()->GetIdentifier().c_str();
    // The folder goes first, so a dot in it is not taken for the extension: menus.old/InGame.mgb
    // becomes InGame. A leading dot stays, since cutting there would leave an empty name.
    const size_t uiSlash = oName.find_last_of("/\\");
    if (uiSlash != std::string::npos) oName.erase(0, uiSlash + 1);
    const size_t uiDot = oName.rfind('.');
    if (uiDot != std::string::npos && uiDot > 0) oName.erase(uiDot);
    return oName;
}

}  // namespace

void SorvoManager::OnMissingPage(sorvo::Id oPackage, sorvo::Id oPage) {
    HostAllocScope oHost;
    ReportMissingPage(PackageName(oPackage), NameOfId(oPage.GetValue()));
}

void SorvoManager::ReportMissingPage(const std::string& oPackage, const std::string& oPage) {
    HostAllocScope oHost;
    static std::set<std::string> s_oReported;
    // insert fails for a pair already in the set, so a missing page is reported once, however
    // often it is asked for.
    if (!s_oReported.insert(oPackage + "/" + oPage).second) return;
    ERR_Notice("Menu page %s of package %s is not loaded: the page on top stays", oPage.c_str(), oPackage.c_str());
}

// Follows the link of the generic object with this name to its last object, which counts only if
// it is a page; otherwise the result is null. A page that is found has its name learned on the
// way, for PageName to give back.
sorvo::Page* SorvoManager::poFindPage(const char* szName) {
    sorvo::GenericObjectServer* poServer = sorvo::GenericObjectServer::S();
    sorvo::GenericObject* poObject = poServer && szName ? poServer->FindGenericObject(szName) : nullptr;
    sorvo::Page* poPage = poObject ? sorvo::cast<sorvo::Page>(poObject->GetLink().GetLastObject()) : nullptr;
    NamePage(poPage, szName);
    return poPage;
}

// Orders by bytes, then by length when one key begins the other: ab against abc has 2 equal bytes,
// then 2 < 3. Equal keys give false both ways, as a map's order requires.
bool SorvoManager::KeyLess::operator()(const sorvo::BasicString<char>& a, const sorvo::BasicString<char>& b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const int i = std::memcmp(a.data(), b.data(), n);
    return i != 0 ? i < 0 : a.size() < b.size();
}

SorvoManager::SorvoManager() = default;

// Only a host that is still the singleton clears the picker, so another instance going away leaves
// the live host's picker in place. DestroySingleton has cleared both before it deletes.
SorvoManager::~SorvoManager() {
    if (CVisionHooks::ms_pfnPicker && ms_poSingleton == this) CVisionHooks::ms_pfnPicker = nullptr;
}

// Takes ownership: DestroySingleton deletes the pointer, so it must come from new. The picker
// function reads ms_poSingleton at each call and gives null when there is no host.
void SorvoManager::CreateSingleton(SorvoManager* po) {
    check_expanded(ms_poSingleton == nullptr, ERR_FILE, __LINE__, "Singleton allready created!");
    ms_poSingleton = po;
    // The body-part pages' picker is the host's.
    CVisionHooks::ms_pfnPicker = [] {
        return ms_poSingleton ? &ms_poSingleton->m_oShapeSelectorMat : static_cast<CShapeSelectorMat*>(nullptr);
    };
}

void SorvoManager::DestroySingleton() {
    if (!ms_poSingleton) return;
    SorvoManager* po = ms_poSingleton;
    ms_poSingleton = nullptr;
    CVisionHooks::ms_pfnPicker = nullptr;
    delete po;
}

sorvo::PageStack* SorvoManager::poGetPageStack() const { return m_poEngine ? &m_poEngine->GetPageStack() : nullptr; }

// A second call does nothing. When no engine can be made, m_poEngine stays null, and Update,
// RenderTT, PushPage and PopPage then return at once. The menu memory is set up before the engine,
// and the engine becomes the singleton before the display and action services are asked for.
void SorvoManager::Initialize(int iMemBlock, const char* szBasePath) {
    if (m_poEngine) return;
    // Another host's engine keeps its memory and its services.
    if (sorvo::Engine::S()) {
        ERR_Notice("Menu host: a menu engine is already running; this host's menus are off");
        return;
    }
    m_iMemBlock = iMemBlock;
    MemBlockSet(iMemBlock);
    sorvo::InitializeSorvoMemory(static_cast<unsigned int>(iMemBlock));
    {
        const sorvo::ClientFactoryCorvane oClient;  // used by Initialize only
        m_poEngine = new sorvo::EngineCorvane(&oClient);
        check_expanded(m_poEngine != nullptr, ERR_FILE, __LINE__, "Error creating sorvo engine!");
        if (!m_poEngine) {
            // Nothing can go on without an engine: the host stays without one.
            ERR_Notice("Menu host: no memory for the menu engine in block %d; the menus are off", iMemBlock);
            return;
        }
        sorvo::Engine::CreateSingleton(m_poEngine);
    }
    if (sorvo::DisplayStack* poDisplay = sorvo::DisplayStack::S()) poDisplay->SetDisplaySize(SCREEN_WIDTH, SCREEN_HEIGHT);
    m_poPackageLoader = new SorvoPackageLoader(m_poEngine, szBasePath ? szBasePath : "");
    ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());

    InitRenderTargets();

    sorvo::PageStack& roStack = m_poEngine->GetPageStack();
    roStack.SetActiveController(0, true);
    roStack.EnableControllerPointer(0, true);
    m_iScanDisplay = 0;
    // Set up before the hook is installed, since from then on pushes and pops are offered to the
    // panels.
    m_o3DController.Init(m_poEngine, CActorMgr::m_poSceneGraph, m_iMemBlock);
    roStack.SetPushPopHook(OnPushPop);
    roStack.SetMissingPageHook(OnMissingPage);
}

void SorvoManager::InitRenderTargets() {
    CTexMgr::m_bTextureSharing = true;
    m_poColorRTT = new GEOM_MatTexUnitManual;
    m_poColorRTT->bInit("(RTT_SORVOCOLOR)", SCREEN_WIDTH, SCREEN_HEIGHT, 9, 1);
    m_poAlphaRTT = new GEOM_MatTexUnitManual;
    m_poAlphaRTT->bInit("(RTT_SORVOALPHA)", SCREEN_WIDTH, SCREEN_HEIGHT, 1, 1);
    m_poBackground = CTexMgr::poLoad(BACKGROUND, true);
    CTexMgr::m_bTextureSharing = true;
}

void SorvoManager::Initialize3D(int iMemBlock) {
    m_i3DMemBlock = iMemBlock;
    CMemBlockScope oBlock(iMemBlock);
    m_oShapeSelectorMat.Init(CActorMgr::m_poSceneGraph);
}

// Packages go while loader and engine still exist, and the loader, which was given the engine,
// goes before it. The null m_poEngine then makes a second call do nothing.
void SorvoManager::Release() {
    if (!m_poEngine) return;
    m_poEngine->UnloadAllPackages();
    delete m_poPackageLoader;
    m_poPackageLoader = nullptr;
    sorvo::Engine::DeleteSingleton();
    m_poEngine = nullptr;
    m_iMemBlock = -1;
}

void SorvoManager::Release3D() {
    m_oShapeSelectorMat.Finish();
    m_i3DMemBlock = -1;
}

void SorvoManager::Update(unsigned int uiMs) {
    m_iScanDisplay = 0;
    if (!m_poEngine) return;
    // Waits while a panel moves: a queued enter holds bare page pointers that must stay valid
    // until it pushes them.
    if (!m_o3DController.bIsAnimating()) m_poPackageLoader->HandlePending();
    UpdateInput(uiMs);
    m_poEngine->GetPageStack().Tick(uiMs);
    TraceShownPages();
}

std::string SorvoManager::ShownPageNames() const {
    if (!m_poEngine) return std::string();
    const sorvo::PageStack& roStack = m_poEngine->GetPageStack();
    HostAllocScope oHost;
    std::string oNames;
    for (int i = roStack.GetFirstVisibleIndex(); i >= 0 && i < roStack.GetNbPages(); ++i)
        oNames += (oNames.empty() ? "" : " ") + PageName(roStack.GetManagedPage(i).poPage);
    return oNames;
}

void SorvoManager::TraceShownPages() const {
    // Kept on the host heap: the phases' memory blocks come and go.
    HostAllocScope oHost;
    static std::string* s_poLast = new std::string;
    // Compared with the last line, so only a change is printed. The stored string starts empty, so
    // nothing appears before the first page.
    const std::string oShown = ShownPageNames();
    if (oShown == *s_poLast) return;
    *s_poLast = oShown;
    scr_printf("Menu pages shown: %s\n", oShown.empty() ? "none" : oShown.c_str());
}

void SorvoManager::PageToPointer(float fPageX, float fPageY, float& fX, float& fY) {
    // sMapPointerX backwards: the cursor's column, then the remote's pointer (the cursor is at
    // 320 (1 + x), 240 (1 + y)).
    const float fA = 1.7777778f;
    const float fW = SCREEN_WIDTH, fH = SCREEN_HEIGHT;
    // The cursor's range covers a 16:9 width with the page in its middle. On a 640 by 480 screen
    // that width is 853.3, with 106.7 on each side: page column 0 is cursor 80 and x = -0.75,
    // column 640 is cursor 560 and x = 0.75.
    const float fCursorX = (fPageX + 0.5f * (fA * fH - fW)) * fW / (fA * fH);
    fX = fCursorX / 320.0f - 1.0f;
    fY = fPageY / 240.0f - 1.0f;
}

// Gives -1 without a host, engine or top page, or when another page is on top; 0 when the page is
// on top but gets no pointer; 1 when it does. CMenuInGameClick presses A only at 1.
int SorvoManager::iTopPageState(const char* szPage) {
    SorvoManager* poHost = ms_poSingleton;
    if (!poHost || !poHost->m_poEngine || !szPage) return -1;
    const sorvo::Page* poTop = poHost->m_poEngine->GetPageStack().Peek(false, 127);
    {
        HostAllocScope oHost;
        // By its id too: pages reached through links have no learned name.
        if (!poTop || (PageName(poTop) != szPage && poTop->GetId().GetValue() != sorvo::Id::Hash(szPage).GetValue()))
            return -1;
    }
    // As UpdateInput: the pointer reaches the pages with input on and the cursor shown.
    return poHost->m_bInputEnabled && CCursor::m_fAlpha >= 0.5f ? 1 : 0;
}

std::string SorvoManager::TopPageName() {
    SorvoManager* poHost = ms_poSingleton;
    if (!poHost || !poHost->m_poEngine) return std::string();
    const sorvo::Page* poTop = poHost->m_poEngine->GetPageStack().Peek(false, 127);
    HostAllocScope oHost;
    return poTop ? PageName(poTop) : std::string();
}

// Gives one line for each visible text of the top page: left, top, right and bottom in cursor
// pixels, then the words. Units from 0x80 up become question marks, and line breaks become spaces
// because a newline ends the entry.
std::string SorvoManager::TopPageTexts() {
    SorvoManager* poHost = ms_poSingleton;
    if (!poHost || !poHost->m_poEngine) return std::string();
    const sorvo::Page* poTop = poHost->m_poEngine->GetPageStack().Peek(false, 127);
    HostAllocScope oHost;
    std::string oLines;
    if (!poTop) return oLines;
    float fOffsetX = 0.0f, fOffsetY = 0.0f;
    if (const sorvo::DisplayConfiguration* poDisplay = sorvo::cast<sorvo::DisplayConfiguration>(poTop->GetParent())) {
        fOffsetX = static_cast<float>(poDisplay->GetDisplayOffsetX());
        fOffsetY = static_cast<float>(poDisplay->GetDisplayOffsetY());
    }
    for (int i = 0; i < poTop->GetNbElement(); ++i) {
        const sorvo::Element* poElement = poTop->GetElement(i);
        const sorvo::TextBase* poText = poElement && poElement->IsVisible()
                                            ? sorvo::cast<sorvo::TextBase>(poElement->GetWidget())
                                            : nullptr;
        if (!poText) continue;
        std::string oText;
        for (unsigned short usUnit : poText->GetStringStr()) oText.push_back(usUnit < 0x80 ? static_cast<char>(usUnit) : '?');
        if (oText.find_first_not_of(" \n") == std::string::npos) continue;
        for (char& c : oText)
            if (c == '\n') c = ' ';
        sorvo::BoundingBox oBox;
        poText->GetBoundingBox(oBox);
        sorvo::Rect2D<short> oRect;
        oBox.GetRect(oRect);
        float afCorner[4];
        PageToPointer(oRect.left + fOffsetX, oRect.top + fOffsetY, afCorner[0], afCorner[1]);
        PageToPointer(oRect.right + fOffsetX, oRect.bottom + fOffsetY, afCorner[2], afCorner[3]);
        char acBox[64];
        // Back from pointer position to cursor pixels. The added 0.5 rounds: 79.9999 would be cut
        // to 79 but gives 80.
        std::snprintf(acBox, sizeof acBox, "%d %d %d %d ", static_cast<int>(320.0f * (1.0f + afCorner[0]) + 0.5f),
                      static_cast<int>(240.0f * (1.0f + afCorner[1]) + 0.5f),
                      static_cast<int>(320.0f * (1.0f + afCorner[2]) + 0.5f),
                      static_cast<int>(240.0f * (1.0f + afCorner[3]) + 0.5f));
        oLines += acBox + oText + "\n";
    }
    return oLines;
}

// fAtX and fAtY pick the spot as fractions of the widget's box: with left 100, right 300 and fAtX
// 0.25 the column is 150. For a missing page, element or widget it returns false and leaves fX and
// fY alone, so the null of poFindButton can be passed straight in.
bool SorvoManager::bElementToPointer(const sorvo::Page* poPage, const sorvo::Element* poElement, float& fX, float& fY,
                                     float fAtX, float fAtY) {
    const sorvo::Widget* poWidget = poElement ? poElement->GetWidget() : nullptr;
    if (!poPage || !poWidget) return false;
    sorvo::BoundingBox oBox;
    poWidget->GetBoundingBox(oBox);
    sorvo::Rect2D<short> oRect;
    oBox.GetRect(oRect);
    float fPageX = static_cast<float>(oRect.left) + fAtX * static_cast<float>(oRect.right - oRect.left);
    float fPageY = static_cast<float>(oRect.top) + fAtY * static_cast<float>(oRect.bottom - oRect.top);
    if (const sorvo::DisplayConfiguration* poDisplay = sorvo::cast<sorvo::DisplayConfiguration>(poPage->GetParent())) {
        fPageX += static_cast<float>(poDisplay->GetDisplayOffsetX());
        fPageY += static_cast<float>(poDisplay->GetDisplayOffsetY());
    }
    PageToPointer(fPageX, fPageY, fX, fY);
    return true;
}

// fX and fY bring in the fractions of the element's box and take out the pointer position; they
// change only when bHasElement comes back true. The state is returned whether or not the element
// is found.
int SorvoManager::iQueryTopPage(const char* szPage, const char* szElement, float& fX, float& fY, bool& bHasElement) {
    bHasElement = false;
    const int iState = iTopPageState(szPage);
    if (iState < 0 || !szElement) return iState;
    // A state of 0 or 1 means that host, engine and top page exist, so they are not tested again.
    const sorvo::Page* poTop = ms_poSingleton->m_poEngine->GetPageStack().Peek(false, 127);
    const float fAtX = fX, fAtY = fY;
    bHasElement = bElementToPointer(poTop, poTop->FindElement(sorvo::Id::Hash(szElement)), fX, fY, fAtX, fAtY);
    return iState;
}

// The inverse of PageToPointer for columns, apart from the cuts to whole numbers. On a 640 by 480
// screen cursor 320 becomes 426.7, cut to 426; less 106.7 that is 319.3, so 319. Cursor 0 gives
// -106, left of the page.
short SorvoManager::sMapPointerX(float fX) {
    const float fA = 1.7777778f;
    const float fW = SCREEN_WIDTH, fH = SCREEN_HEIGHT;
    const short sX = static_cast<short>(fX);
    const short sX1 = static_cast<short>(fA * sX * fH / fW);
    return static_cast<short>(sX1 - 0.5f * (fA * fH - fW));
}

void SorvoManager::DisarmRepeat() {
    if (!m_bRepeat) return;
    m_bRepeat = false;
    m_poRepeatTarget = nullptr;
    m_uiRepeatInterval = m_uiRepeatMinInterval = m_uiRepeatStep = m_uiRepeatElapsed = 0;
}

// Ignored while a repeat runs, so a target that asks again from a repeated MouseDown keeps the
// interval shortened so far. The target is a bare pointer and must live until DisarmRepeat. The
// step must not exceed the minimum, as the interval is unsigned.
void SorvoManager::ArmRepeat(sorvo::Focusable* poTarget, unsigned int uiInterval, unsigned int uiMinInterval,
                             unsigned int uiStep) {
    if (m_bRepeat) return;
    m_bRepeat = true;
    m_poRepeatTarget = poTarget;
    m_uiRepeatInterval = uiInterval;
    m_uiRepeatMinInterval = uiMinInterval;
    m_uiRepeatStep = uiStep;
    m_uiRepeatElapsed = 0;
}

void SorvoManager::UpdateInput(unsigned int uiMs) {
    if (!m_poEngine) return;
    if (ms_pfHostTyping) ms_pfHostTyping(m_bInputEnabled ? m_poEngine->GetPageStack().Peek(false, 127) : nullptr);
    sorvo::Vector2D<short> oPosition(0, 0);
    // With input off or the pointer faded the events are still sent, but at (0, 0).
    if (m_bInputEnabled && CCursor::m_fAlpha >= 0.5f)
        oPosition = sorvo::Vector2D<short>(sMapPointerX(CCursor::fGetX()), static_cast<short>(CCursor::fGetY()));
    const sorvo::MouseInput oEvent(0, kPointerButton, oPosition);
    sorvo::PageStack& roStack = m_poEngine->GetPageStack();
    roStack.MouseMove(oEvent);

    const IPT_Inputs& roInput = gaInput[0];
    if (roInput.m_aucPressed[kButtonA]) {
        m_bButtonDown = true;
        m_uiButtonTime = 0;
        // Disarmed before the page sees the press: ArmRepeat is ignored while a repeat runs, and
        // the pressed element may want its own.
        DisarmRepeat();
        roStack.MouseDown(oEvent);
    } else if (roInput.m_aucReleased[kButtonA] || (!roInput.m_aucDown[kButtonA] && m_bButtonDown)) {
        // Also reached when the button is up but m_bButtonDown is still set, so a release edge
        // that was missed still ends the press.
        m_bButtonDown = false;
        m_uiButtonTime = 0;
        DisarmRepeat();
        roStack.MouseUp(oEvent);
    } else if (m_bButtonDown) {
        m_uiButtonTime += uiMs;
        if (!m_bRepeat) return;
        m_uiRepeatElapsed += uiMs;
        // Shortened every frame, not every repeat. With interval 400, minimum 100, step 10 and 16
        // ms frames the first repeat comes in frame 16, at 256 ms against an interval of 240.
        // Shrinking stops once it is below the minimum, here at 90.
        if (m_uiRepeatInterval >= m_uiRepeatMinInterval) m_uiRepeatInterval -= m_uiRepeatStep;
        if (m_uiRepeatElapsed < m_uiRepeatInterval) return;
        m_uiRepeatElapsed = 0;
        if (!m_poRepeatTarget) return;
        sorvo::MessageData oUp, oDown;
        // A repeat is a release and a new press sent to the target itself, past the page stack.
        m_poRepeatTarget->MouseUp(oEvent, oUp);
        m_poRepeatTarget->MouseDown(oEvent, oDown);
    }
}

// Both passes draw the same stack with no Tick between them, so the two pictures match. The colour
// argument is not used.
void SorvoManager::RenderTT(const E3D_Color&) {
    if (!m_poEngine || !gDC || !m_poColorRTT || !m_poAlphaRTT) return;
    const float fW = SCREEN_WIDTH, fH = SCREEN_HEIGHT;
    gDC->ResetContext();
    m_poColorRTT->bStartBaking(static_cast<E3D_TransferRectSource>(0), false);
    gDC->Disable(E3D_S_DEPTH_WRITE);
    gDC->Disable(E3D_S_ALPHA_WRITE);
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Enable(E3D_S_TEXTURE);
    gDC->Disable(E3D_S_TEXTURE);
    float afUV[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    RenderQUAD(m_poBackground, 0.0f, 0.0f, fW, fH, afUV, 0xFFFFFFFFu, 1.0f);
    gDC->Enable(E3D_S_DEPTH_WRITE);
    gDC->Enable(E3D_S_ALPHA_WRITE);
    sorvo::PageStack& roStack = m_poEngine->GetPageStack();
    {
        CMemBlockScope oBlock(m_iMemBlock);
        roStack.Draw();
    }
    m_poColorRTT->bEndBaking(true, static_cast<E3D_TransferRectSource>(0), false);

    m_poAlphaRTT->bStartBaking(static_cast<E3D_TransferRectSource>(0), false);
    // All four channels are read from alpha, so the pages' alpha lands in the colour channels of
    // the second texture.
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA);
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP2, GX_TEV_SWAP2);
    gDC->Disable(E3D_S_DEPTH_WRITE);
    RenderQUAD(nullptr, 0.0f, 0.0f, fW, fH, afUV, 0u, 0.0f);
    gDC->Enable(E3D_S_DEPTH_WRITE);
    sorvo::RenderCorvane::SetSecondPassAlphaEnable(true);
    {
        CMemBlockScope oBlock(m_iMemBlock);
        roStack.Draw();
    }
    sorvo::RenderCorvane::SetSecondPassAlphaEnable(false);
    // Stage 0 goes back to table 0; otherwise later drawing would go on reading alpha for every
    // channel.
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP0);
    m_poAlphaRTT->bEndBaking(true, static_cast<E3D_TransferRectSource>(0), false);
}

// The page may not be on the stack on return: the hook can hand it to the panels, which push it
// half-way through their animation. PopPage can be put off in the same way.
void SorvoManager::PushPage(sorvo::Page* poPage, bool bTopLevel, signed char cLayer) {
    if (!poPage || !m_poEngine) return;
    m_poEngine->GetPageStack().Push(poPage, bTopLevel, cLayer);
}

void SorvoManager::PopPage(bool bGroup, signed char cLayer, bool bSilent) {
    if (!m_poEngine) return;
    m_poEngine->GetPageStack().Pop(bGroup, cLayer, bSilent);
}

void SorvoManager::SetUserData(const sorvo::BasicString<char>& key, sorvo::Variant value) {
    m_oUserData[key] = value;
}

// On a miss, value stays as it was. With bRemove the entry goes with this read, so a value is
// handed over once.
bool SorvoManager::GetUserData(const sorvo::BasicString<char>& key, sorvo::Variant& value, bool bRemove) {
    const UserDataMap::iterator it = m_oUserData.find(key);
    if (it == m_oUserData.end()) return false;
    value = it->second;
    if (bRemove) m_oUserData.erase(it);
    return true;
}

// Returns 1 when the panels take the request, and the stack then leaves it alone; 0 lets the stack
// go ahead. A held push or pop passes here again when the panels make it, gets 0 and is logged
// only then.
int SorvoManager::OnPushPop(sorvo::Page* poPage, bool bPush, int) {
    check_expanded(ms_poSingleton != nullptr, ERR_FILE, __LINE__, "Invalid singleton pointer!");
    if (!ms_poSingleton || !ms_poSingleton->m_poEngine) return 0;
    Sorvo3DController& ro3D = ms_poSingleton->m_o3DController;
    const bool bTaken = bPush ? ro3D.OnPushPage(poPage, false, 0) : ro3D.OnPopPage(false, 0, false);
    if (bTaken) return 1;
    // The stack pushes or pops now.
    if (bPush) {
        scr_printf("Menu page: push %s\n", PageName(poPage).c_str());
    } else {
        const sorvo::PageStack& roStack = ms_poSingleton->m_poEngine->GetPageStack();
        // The page has not left the stack yet when the hook runs, so the top one is the page about
        // to go.
        const int iTop = roStack.GetNbPages() - 1;
        if (iTop >= 0) scr_printf("Menu page: pop %s\n", PageName(roStack.GetManagedPage(iTop).poPage).c_str());
    }
    return 0;
}

}  // namespace SorvoCorvane
