// The menu host: the game's one owner of the menu engine. It makes the engine with its console
// back end, the package loader and the game's actions; feeds the page stack the first remote's
// pointer and A button (with an auto-repeat that menu actions arm); ticks the pages; bakes the
// page stack each frame into a colour and an alpha texture that the 3-D panels show; and keeps
// the user data, named values that menu actions and game code pass to each other.
//
// One host at a time is the singleton: the menu phase's and the in-workout menu's. A host whose
// engine could not be made stays without one, and then every entry point does nothing.
#pragma once
#include <string>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/variant.h"
#include "menus/sorvo3dcontroller.h"
#include "vision/shapeselectormat.h"

class CTex;
class GEOM_MatTexUnitManual;
class E3D_Color;

namespace sorvo {
class Element;
class EngineCorvane;
class Focusable;
class Page;
class PageStack;
}  // namespace sorvo

namespace SorvoCorvane {

class SorvoPackageLoader;

class SorvoManager {
public:
    static constexpr int SCREEN_WIDTH = 640;
    static constexpr int SCREEN_HEIGHT = 480;
    static constexpr const char* BACKGROUND = "data/menus/textures/bkg_menu";

    // User-data keys: the bytes of the common length, then the shorter first.
    struct KeyLess {
        bool operator()(const sorvo::BasicString<char>& a, const sorvo::BasicString<char>& b) const;
    };
    typedef sorvo::Map<sorvo::BasicString<char>, sorvo::Variant, KeyLess> UserDataMap;

    SorvoManager();
    ~SorvoManager();
    SorvoManager(const SorvoManager&) = delete;
    SorvoManager& operator=(const SorvoManager&) = delete;

    // Stores the host (replacing one already stored).
    static void CreateSingleton(SorvoManager* po);
    // The host, or null.
    static SorvoManager* GetSingleton() { return ms_poSingleton; }
    // Deletes the host and forgets it; nothing without one.
    static void DestroySingleton();

    // The engine in the block, its packages relative to the base path, the game's actions, the
    // render targets, the background and the panels. Nothing when an engine exists; a failed
    // engine allocation is reported and leaves the host without one.
    void Initialize(int iMemBlock, const char* szBasePath);
    // The two render targets and the background, in the current block (part of Initialize).
    void InitRenderTargets();
    // The body-part picker on the scene graph, in its own block.
    void Initialize3D(int iMemBlock);
    // Unloads every package and deletes the loader and the engine (the render targets and the
    // background go with the memory block).
    void Release();
    void Release3D();

    // Per frame: pending package requests while no panel animates, input, then the page tick.
    // The debug text says which pages the stack shows whenever they change ("Menu pages shown:
    // A B", bottom first; "none").
    void Update(unsigned int uiMs);
    // The names of the pages the stack shows (from its first visible entry up), bottom first,
    // separated by spaces; "" without an engine or a page.
    std::string ShownPageNames() const;
    // The pointer and the A button of the first remote.
    void UpdateInput(unsigned int uiMs);
    // Bakes the page stack into "(RTT_SORVOCOLOR)" over the background, then into
    // "(RTT_SORVOALPHA)" with the renderer's second alpha pass. The colour has no effect.
    void RenderTT(const E3D_Color& oColor);

    // A null page is ignored.
    void PushPage(sorvo::Page* poPage, bool bTopLevel, signed char cLayer);
    void PopPage(bool bGroup, signed char cLayer, bool bSilent);
    void EnableInput(bool b) { m_bInputEnabled = b; }
    bool bIsInputEnabled() const { return m_bInputEnabled; }

    void SetUserData(const sorvo::BasicString<char>& key, sorvo::Variant value);
    // False (value untouched) for an absent key; otherwise the value, the entry removed on request.
    bool GetUserData(const sorvo::BasicString<char>& key, sorvo::Variant& value, bool bRemove);
    const UserDataMap& roGetUserData() const { return m_oUserData; }

    // The page stack's push and pop hook: the panels take the push or pop over when they answer
    // true. False without a host or an engine.
    static int OnPushPop(sorvo::Page* poPage, bool bPush, int iUnused);

    // Arms the auto-repeat of held A on the element (menu actions; nothing while one is armed).
    void ArmRepeat(sorvo::Focusable* poTarget, unsigned int uiInterval, unsigned int uiMinInterval,
                   unsigned int uiStep);
    bool bIsRepeatArmed() const { return m_bRepeat; }
    unsigned int uiGetRepeatInterval() const { return m_uiRepeatInterval; }

    // The pointer position the engine gets for the cursor at (x, y) with input on and the cursor
    // visible: the 4:3 page laid over the middle of the 16:9 screen.
    static short sMapPointerX(float fX);

    sorvo::EngineCorvane* poGetEngine() const { return m_poEngine; }
    sorvo::PageStack* poGetPageStack() const;
    SorvoPackageLoader* poGetPackageLoader() const { return m_poPackageLoader; }
    Sorvo3DController& Get3DController() { return m_o3DController; }
    CShapeSelectorMat& GetShapeSelector() { return m_oShapeSelectorMat; }
    int iGetMemBlock() const { return m_iMemBlock; }

    // The page the package's generic object of the name links to, or null; the name is kept for
    // the page's trace lines.
    static sorvo::Page* poFindPage(const char* szName);
    // The page of the name on top of the stack: -1 when it is not (or there is no host or
    // engine), 0 when it takes no input yet (input off, the pointer faded), 1
    // when it does. The place (fX, fY) of the element of the name (0 to 1 across its box from the
    // top left) goes to (fX, fY) as a pointer position (-1 to 1 across the picture, y downwards,
    // through sMapPointerX's mapping) when the page is on top; false in bHasElement when the page
    // has no such element.
    static int iQueryTopPage(const char* szPage, const char* szElement, float& fX, float& fY, bool& bHasElement);
    // Its two halves: the page of the name on top (-1, 0 or 1 as above), and an element's centre
    // (or, with fAtX and fAtY, that place of its box) as a pointer position (false for an element
    // without a widget).
    static int iTopPageState(const char* szPage);
    // The name of the page on top of the stack (as PageName gives it); "" without a host, an
    // engine or a page.
    static std::string TopPageName();
    // The texts the page on top shows (its visible text elements that hold a text), a line each:
    // "LEFT TOP RIGHT BOTTOM TEXT", the box in the picture's pixels (640 x 480), characters
    // outside ASCII as '?'.
    static std::string TopPageTexts();
    static bool bElementToPointer(const sorvo::Page* poPage, const sorvo::Element* poElement, float& fX, float& fY,
                                  float fAtX = 0.5f, float fAtY = 0.5f);
    // The page position (page space, 640 x 480) as a pointer position.
    static void PageToPointer(float fPageX, float fPageY, float& fX, float& fY);

    // The page stack's hook for a push of a page no loaded package holds: the Ids by their names
    // (a loaded package by its file's name, the others as learned by NamePageByHash, else in hex).
    static void OnMissingPage(sorvo::Id oPackage, sorvo::Id oPage);
    // "Menu page PAGE of package PACKAGE is not loaded: the page on top stays", once for each
    // page in the process (a player who clicks again is told nothing new).
    static void ReportMissingPage(const std::string& oPackage, const std::string& oPage);

    // Names the page in the trace lines ("Menu page: push NAME" and "pop NAME" in the debug text
    // at each push and pop the page stack makes); a page never named shows its Id.
    static void NamePage(const sorvo::Page* poPage, const char* szName);
    // Names the page whose Id is the name's hash (a page reached through a link has that Id)
    // before it is ever pushed.
    static void NamePageByHash(const char* szName);
    static std::string PageName(const sorvo::Page* poPage);

    // The window's typing, set by the host program: called at each UpdateInput with the page on
    // top while the pages take input, else with null.
    typedef void (*HostTypingHook)(sorvo::Page* poTop);
    static HostTypingHook ms_pfHostTyping;

    int m_iMemBlock = -1;
    int m_i3DMemBlock = -1;
    sorvo::EngineCorvane* m_poEngine = nullptr;
    SorvoPackageLoader* m_poPackageLoader = nullptr;
    bool m_bInputEnabled = true;
    bool m_bButtonDown = false;
    bool m_bRepeat = false;
    unsigned int m_uiButtonTime = 0;
    unsigned int m_uiRepeatInterval = 0;
    unsigned int m_uiRepeatMinInterval = 0;
    unsigned int m_uiRepeatStep = 0;
    unsigned int m_uiRepeatElapsed = 0;
    sorvo::Focusable* m_poRepeatTarget = nullptr;
    Sorvo3DController m_o3DController;
    CShapeSelectorMat m_oShapeSelectorMat;
    GEOM_MatTexUnitManual* m_poColorRTT = nullptr;
    GEOM_MatTexUnitManual* m_poAlphaRTT = nullptr;
    CTex* m_poBackground = nullptr;
    int m_iScanDisplay = 0;  // 0 none, 1 the body-scan page, 2 the body-part page; cleared each Update
    UserDataMap m_oUserData;

private:
    void DisarmRepeat();
    void TraceShownPages() const;
    static SorvoManager* ms_poSingleton;
};

// The calories chart of the results page reads this record, published as "CaloriesChartData".
struct ActionDrawCaloriesChart {
    struct ChartData {
        int iMaxValue;        // the highest reading
        unsigned int uiCount;  // readings
        int* piValues;         // the readings, whole kilocalories
    };
};

}  // namespace SorvoCorvane
