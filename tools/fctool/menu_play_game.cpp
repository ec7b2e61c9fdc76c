/*
 * Runs the game's own menu manager on the tool's menu engine and plays script lines against it.
 * Start joins the two, loads the packages and hooks the page stack, so it comes before RunLine and
 * Bake, which use the manager and engine it keeps. The profile loaders fill the game's current
 * profile in place, either from a plain file or through the game's flash storage flows. Input goes
 * through the global controller state and cursor, and pushes and pops are printed from the stack's
 * hook. The destructor takes the hooks and the manager down again.
 */
#include "tools/fctool/menu_play_game.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "app/main.h"
#include "app/persistant.h"
#include "foundation/memblock.h"
#include "foundation/peripheral.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menus/actionregister.h"
#include "menus/actions/actiondirections.h"
#include "menus/actions/bodypartactions.h"
#include "menus/actions/bodyscanactions.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/playerdataactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/passwordactions.h"
#include "menus/actions/profileactions.h"
#include "menus/actions/workoutbuttonactions.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "render/cursor.h"
#include "render/display/dc_ngcgx.h"
#include "render/material/mattexunit.h"
#include "render/text/rasterfont.h"
#include "platform/rvl_control.h"
#include "platform/rvl_nandflow.h"
#include "progress/calendarpages.h"
#include "progress/resultpages.h"
#include "progress/charts.h"
#include "progress/creditactions.h"
#include "progress/statisticspages.h"
#include "progress/evolutionpages.h"
#include "sdk/nand/nand.h"
#include "sdk/wpad/wpad_host.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "tools/lib/menu/mgb_calendar.h"
#include "tools/lib/menu/mgb_common.h"
#include "menu_engine/core/variant.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/nand_runner.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/tool_files.h"
#include "workout/game.h"
#include "workout/loadsave.h"
#include "workout/profile.h"
#include "workout/profile_image.h"

namespace menuplay {

namespace {

using SorvoCorvane::SorvoManager;

constexpr const char* kBase = "data\\menus\\common\\";
constexpr const char* kFrontEnd[] = {"Common.mgb", "Profile.mgb", "NewClient.mgb", "Credits.mgb"};
// Game time passed for each simulated frame, in milliseconds: a wait of 60 frames advances the
// menus by 960 ms.
constexpr unsigned int kFrameMs = 16;
constexpr int kButtonA = 7;  // the A button's input number
// The render targets' own block, as `fctool menu bake` makes it.
constexpr int kTargetBlock = 26;
constexpr int kTargetBlockSize = 0x400000;

// Page names by Id: those the front end's package writer gives its pages, then those found by name.
std::map<unsigned int, std::string>& Names() {
    // One table for the whole run: LearnNames and the push command fill it, PageName reads it.
    static std::map<unsigned int, std::string> names;
    return names;
}

// Each line is a page's Id in hexadecimal, one space and the name, which may itself hold spaces. A
// line whose number is not followed by a space is skipped.
void LearnNames(const std::string& nameFile) {
    std::istringstream in(nameFile);
    std::string line;
    while (std::getline(in, line)) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(line.c_str(), &end, 16);
        if (end && *end == ' ') {
            Names()[static_cast<unsigned int>(id)] = end + 1;
            // The host names the pages of its messages by them too.
            SorvoManager::NamePageByHash(end + 1);
        }
    }
}

// The names the package writers give the pages: the writers are built on the host heap, where
// their many small allocations cost nothing of the game's blocks.
void LearnPackageNames(bool inGame) {
    HostAllocScope host;
    for (const char* package : {"Common", "Profile", "NewClient", "Credits", "InGame"}) {
        if (!inGame && std::strcmp(package, "InGame") == 0) continue;
        menuwriter::PackageWriter writer(package);
        menuwriter::BuildGamePackage(package, writer);
        LearnNames(writer.NameFile());
    }
}

// Falls back on the manager's own naming for a page whose Id was neither learned nor pushed by
// name; "-" stands for no page.
std::string PageName(const sorvo::Page* page) {
    if (!page) return "-";
    const auto it = Names().find(page->GetId().GetValue());
    return it != Names().end() ? it->second : SorvoManager::PageName(page);
}

// The stack's push and pop: printed, and done at once (no panels).
int PrintPushPop(sorvo::Page* page, bool push, int) {
    // A push prints the page it is given, but a pop prints the page on top of the stack, so the
    // hook relies on the leaving page still being there when it is called. With an empty stack a
    // pop prints nothing.
    const SorvoManager* host = SorvoManager::GetSingleton();
    const sorvo::PageStack* stack = host ? host->poGetPageStack() : nullptr;
    if (push) {
        std::printf("push %s\n", PageName(page).c_str());
    } else if (stack && stack->GetNbPages() > 0) {
        std::printf("pop %s\n", PageName(stack->GetManagedPage(stack->GetNbPages() - 1).poPage).c_str());
    }
    return 0;
}

// Clears the first controller's whole entry before setting the three A flags, so no other button
// or value is left over from an earlier frame.
void SetA(bool pressed, bool down, bool released) {
    std::memset(&gaInput[0], 0, sizeof gaInput[0]);
    gaInput[0].m_aucPressed[kButtonA] = pressed;
    gaInput[0].m_aucDown[kButtonA] = down;
    gaInput[0].m_aucReleased[kButtonA] = released;
}

// The result is UTF-8, not just ASCII: each unit becomes one, two or three bytes by its size.
// Unlike DescribeEditBox, nothing is escaped.
std::string Ascii(const sorvo::BasicString<unsigned short>& text) {
    std::string out;
    for (unsigned short unit : text) {
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            out.push_back(static_cast<char>(0xC0 | unit >> 6)), out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | unit >> 12));
            out.push_back(static_cast<char>(0x80 | (unit >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return out;
}

// The middle of the points of the page where the element's widget answers a hit; false for none.
bool Centre(const sorvo::Element& element, short& x, short& y) {
    // Finds the spot by asking the widget itself, so it needs no knowledge of the element's shape
    // or layout. Every second point in both directions is tried and the hits are averaged: hits at
    // the even columns 100 to 198 give x = 149.
    const sorvo::Widget* widget = element.GetWidget();
    if (!widget) return false;
    long sumX = 0, sumY = 0, count = 0;
    for (short py = 0; py < SorvoManager::SCREEN_HEIGHT; py += 2)
        for (short px = 0; px < SorvoManager::SCREEN_WIDTH; px += 2)
            if (widget->HitTest(sorvo::Vector2D<short>(px, py))) sumX += px, sumY += py, ++count;
    // No hit at all also keeps the division below from dividing by zero.
    if (count == 0) return false;
    x = static_cast<short>(sumX / count), y = static_cast<short>(sumY / count);
    return true;
}

// The cursor's screen column whose pointer lands nearest the page column.
float ScreenX(short pageX) {
    // Inverts the manager's pointer mapping by trying all 640 columns, so it stays right if that
    // mapping changes. The strict comparison keeps the leftmost column when several land equally
    // near.
    float best = 0;
    int bestDistance = 1 << 30;
    for (int column = 0; column < 640; ++column) {
        const int distance = std::abs(SorvoManager::sMapPointerX(static_cast<float>(column)) - pageX);
        if (distance < bestDistance) bestDistance = distance, best = static_cast<float>(column);
    }
    return best;
}

// The target's picture as an opaque PNG.
bool WriteTarget(GEOM_MatTexUnitManual* target, const std::string& path, std::string& error) {
    return ToolWriteTexturePng(target ? target->m_poTexture : nullptr, path, error);
}

}  // namespace

namespace {

// The current profile from an image of `size` bytes; false with a message naming its source.
bool UseProfileImage(const unsigned char* image, size_t size, const std::string& source, std::string& error) {
    // The failing returns in these functions use the comma operator: the message is assigned to
    // error first, then false is the value returned.
    std::string reason;
    if (!bReadProfileImage(image, size, SorvoCorvane::KelvrinActionHelper::GetCurrentProfile(), &reason))
        return error = source + " is not a usable profile: " + reason, false;
    // The pages play as after a workout's end: a challenge the profile holds in its entry after
    // those counted is one that was measured.
    CGame::m_bPhysicalChallengeMeasured = true;
    return true;
}

// Gives malloc the unsigned int parameter the storage's allocation callback takes; its blocks are
// released by std::free, set beside it.
void* NandAlloc(unsigned int size) { return std::malloc(size); }

// The flash storage in the folder, started with the save data's names.
bool StartNand(const std::string& dir, std::string& error) {
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // folder.
    std::error_code ec;
    // The storage would make a missing folder: a mistyped one is refused instead.
    if (!std::filesystem::is_directory(dir, ec)) return error = "no flash storage folder " + dir, false;
    // The root, the registered names and both allocation callbacks are set before the storage
    // starts, and all callers go through here to get that order.
    if (!NANDHostSetRoot(dir, error)) return false;
    MAIN_RegisterNames();
    RVL_Nand::SetAllocCallback(NandAlloc);
    RVL_Nand::SetFreeCallback(std::free);
    if (RVL_Nand::Start() != NAND_CODE_OK) return error = "the flash storage in " + dir + " cannot be started", false;
    return true;
}

}  // namespace

bool GameHost::LoadProfile(const std::string& path, std::string& error) {
    if (!CheckToolFile(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot read the profile " + path, false;
    // One byte more than an image, so that a longer file is seen as such.
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE + 1);
    // A short file makes the read fail, but that is not checked: gcount gives the bytes really
    // read, and the image reader judges that size. A longer file shows as PROFILE_IMAGE_SIZE + 1.
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return UseProfileImage(image.data(), static_cast<size_t>(in.gcount()), path, error);
}

bool GameHost::LoadNandProfile(const std::string& dir, const std::string& name, std::string& error) {
    if (!StartNand(dir, error)) return false;
    // Static, so the helper is built once and outlives this call.
    static RVL_NandHelper s_helper;
    if (!s_helper.Init()) return error = "the flash storage in " + dir + " cannot be started", false;
    NandFlowRunner runner(s_helper);
    RVL_BootUpFlow boot;
    // The boot-up flow has to succeed before the helper is asked for a saved profile's file name.
    if (!runner.Run(boot, nullptr) || !boot.IsInitialized())
        return error = "the save data in " + dir + " cannot be used" +
                       (runner.error.empty() ? std::string() : ": " + runner.error), false;
    const char* file = s_helper.pszGetSavedFilename(name.c_str());
    if (!file) return error = "no profile named " + name + " in " + dir, false;
    // Copied, so the load flow does not depend on the helper's own pointer staying valid while it
    // runs.
    const std::string fileName = file;
    std::vector<unsigned char> image(PROFILE_IMAGE_SIZE);
    RVL_LoadFlow load;
    // The callback hands the helper the buffer to read into, so image must live until Run returns.
    if (!runner.Run(load, fileName.c_str(),
                    [&] { s_helper.AddReadPointer(image.data(), static_cast<unsigned long>(image.size())); }) ||
        !load.bIsLoadOK())
        return error = "the profile " + name + " cannot be read from " + dir, false;
    if (!UseProfileImage(image.data(), image.size(), "the saved profile " + name, error)) return false;
    // Chosen as the list page chooses: a saved player, locked while it has a password.
    CProfile* profile = SorvoCorvane::KelvrinActionHelper::GetCurrentProfile();
    // Both settings come after the image is read into the profile: the lock depends on the
    // password flag the image brought.
    profile->m_bVisitor = 0;
    SorvoCorvane::ProfileLock::Set(profile->m_bHasPassword != 0);
    return true;
}

bool GameHost::StartSaveSystem(const std::string& dir, std::string& error) {
    if (!StartNand(dir, error)) return false;
    // A screen of the save flows waits for A: the first remote presses it now and then.
    std::string script;
    // One press every 10 retraces, from 10 to 99990, which makes 9999 script lines.
    for (int retrace = 10; retrace < 100000; retrace += 10) script += "at " + std::to_string(retrace) + " remote 0 press a\n";
    std::vector<WPADScriptEvent> presses;
    if (!WPADHostParseScript(script, "answers", presses, error)) return false;
    // The presses are timed in retraces, so the clock is fixed and the script set before the save
    // system boots and starts waiting for them.
    OSHostSetFixedStep(true);
    WPADHostSetScript(presses);
    RVL_Control::Init();
    // As the game does: the save system in the persistent block.
    CMemBlockScope block(1);
    // The block scope lasts to the end of the function, so what BootUp allocates falls under it as
    // well.
    LoadSave::InitLoadSaveSystem();
    g_pLoadSave->BootUp();
    if (!g_pLoadSave->bIsVerified()) return error = "the save data in " + dir + " cannot be used", false;
    return true;
}

bool GameHost::SetDate(const std::string& date, std::string& error) {
    int year = 0, month = 0, day = 0, used = 0;
    // %n stores how many characters were read, so date[used] finds anything left after the day.
    // The month's range is tested before GetMaxDays is called with it; a month of 13 never gets
    // there.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || date[used] != '\0' ||
        year < 1 || month < 1 || month > 12 || day < 1 ||
        day > SorvoCorvane::KelvrinActionHelper::GetMaxDays(static_cast<unsigned int>(month), static_cast<unsigned int>(year)))
        return error = date + " is not a date (YYYY-MM-DD)", false;
    OSHostSetCalendarBase(year, month, day);
    return true;
}

bool GameHost::Bake(const std::string& colour, const std::string& alpha, std::string& error) {
    // The render targets are made at the first bake and reused by later ones, so a run that never
    // bakes does not take their 4 MiB block.
    if (!m_host->m_poColorRTT) {
        if (!gpoMB[kTargetBlock]) {
            MEMSys_ForceSuperBlock(0);
            MemBlockInit(kTargetBlock, kTargetBlockSize, "MENU BAKE", MEM_POLICY_LIST_FF, nullptr);
            MEMSys_ForceSuperBlock(-1);
        }
        // From here to the end of this branch the targets' block is the current one, so it must
        // exist already.
        CMemBlockScope block(kTargetBlock);
        m_host->m_iMemBlock = ToolMenuEngine::kiEngineBlock;
        m_host->InitRenderTargets();
    }
    // One rendering, cleared to transparent black, fills both targets, so the colour and alpha
    // pictures show the same moment.
    m_host->RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
    // An empty alpha path means only the colour picture is wanted. If the colour picture fails,
    // the alpha one is not tried.
    return WriteTarget(m_host->m_poColorRTT, colour, error) &&
           (alpha.empty() || WriteTarget(m_host->m_poAlphaRTT, alpha, error));
}

// The input state is global and outlives this object, so it is cleared even when Start never ran.
GameHost::~GameHost() {
    SetA(false, false, false);
    if (!m_host) return;
    // The hooks go first: they call into the manager, which is destroyed below, while the engine
    // and its page stack live on.
    if (m_engine) {
        m_engine->GetPageStack().SetPushPopHook(nullptr);
        m_engine->GetPageStack().SetMissingPageHook(nullptr);
    }
    // The loader was created by Start with the engine's address, so it is deleted here and its
    // pointer cleared before the manager goes.
    delete m_host->m_poPackageLoader;
    m_host->m_poPackageLoader = nullptr;
    m_host->m_poEngine = nullptr;  // the tool's engine goes with the tool
    SorvoManager::DestroySingleton();
}

bool GameHost::Start(sorvo::EngineCorvane& engine, bool inGame, std::string& error) {
    // The engine and manager are kept from the beginning, so the destructor can undo a start that
    // fails halfway.
    m_engine = &engine;
    CPersistant::InstallMenuActions();
    SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
    m_host = new SorvoManager;
    m_host->m_poEngine = &engine;
    m_host->m_poPackageLoader = new SorvoCorvane::SorvoPackageLoader(&engine, kBase);
    // The singleton must exist before the hooks are set, since PrintPushPop asks it for the page
    // stack.
    SorvoManager::CreateSingleton(m_host);
    engine.GetPageStack().SetPushPopHook(PrintPushPop);
    engine.GetPageStack().SetMissingPageHook(SorvoManager::OnMissingPage);
    LearnPackageNames(inGame);
    std::vector<const char*> packages(std::begin(kFrontEnd), std::end(kFrontEnd));
    // In the game, its one package replaces the front end's four rather than joining them,
    // although the names of all five are learned.
    if (inGame) packages = {"InGame.mgb"};
    for (const char* package : packages)
        if (!m_host->m_poPackageLoader->LoadPackage(kBase, package)) {
            // The first package that fails ends the start; those before it stay loaded until the
            // destructor deletes the loader.
            error = std::string("data/menus/common/") + package + " does not load";
            return false;
        }
    CCursor::m_fAlpha = 1.0f;
    // Raster text as the game has it: the default font, and the global font handed down to the
    // charts and current as the menus draw.
    RASTER_Init(gDC);
    CPersistant::InitGlobalFont();
    RASTER_SetFont(&goGlobalFont);
    return true;
}

// Reads the list in one pass; with null readings it only checks and counts. "10,20,30" gives a
// count of 3 and an empty list a count of 0, while the gap in "10,,20" is refused.
bool GameHost::ParseCalories(const std::string& list, int* readings, unsigned int& count, std::string& error) {
    count = 0;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || !end || *end || value < 0 || value > 1000000)
            return error = "--calories takes whole kilocalories from 0 to 1000000 separated by commas, not \"" + item +
                           "\"", false;
        // Tested before the write, so the index stays below kMaxCalorieReadings, the size of the
        // array PublishCalories passes.
        if (count == kMaxCalorieReadings) return error = "--calories takes at most 86400 readings", false;
        if (readings) readings[count] = static_cast<int>(value);
        ++count;
    }
    return true;
}

// Parses without storing, so a list is checked by the same rules as PublishCalories applies but
// nothing is published.
bool GameHost::CheckCalories(const std::string& list, std::string& error) {
    unsigned int count = 0;
    return ParseCalories(list, nullptr, count, error);
}

bool GameHost::PublishCalories(const std::string& list, std::string& error) {
    // The published value holds only a pointer to the record, and the record a pointer to the
    // readings, so both are static and outlive this call. A later call reuses the same storage.
    static int s_readings[kMaxCalorieReadings];
    static SorvoCorvane::ActionDrawCaloriesChart::ChartData s_record;
    unsigned int count = 0;
    if (!ParseCalories(list, s_readings, count, error)) return false;
    // Stays 0 for an empty list, which is published with a count of 0.
    int max = 0;
    for (unsigned int i = 0; i < count; ++i)
        if (i == 0 || s_readings[i] > max) max = s_readings[i];
    s_record = {max, count, s_readings};
    sorvo::Variant value;
    value.SetPointer(&s_record);
    SorvoCorvane::KelvrinActionHelper::SetUserData("CaloriesChartData", value);
    return true;
}

// Plays one script line. False with bHandled true is an error described in error; false with
// bHandled false means the command is not one of these, and error is left alone so the caller can
// tell the two apart.
bool GameHost::RunLine(const std::string& command, const std::vector<std::string>& words, bool& bHandled,
                       std::string& error) {
    bHandled = true;
    sorvo::PageStack& stack = m_engine->GetPageStack();
    // An element on the stack, from the top page down.
    auto find = [&](const std::string& name) -> sorvo::Element* {
        // Going from the top down, an element on an upper page wins over one of the same name
        // beneath it.
        for (int i = stack.GetNbPages() - 1; i >= 0; --i)
            if (sorvo::Element* element = stack.GetManagedPage(i).poPage->FindElement(sorvo::Id::Hash(name.c_str())))
                return element;
        error = "no element \"" + name + "\" on the stack";
        return nullptr;
    };
    // Reads an optional number: a missing word gives the fallback, and a present one must be whole
    // and from 0 to 100000. For "click X 3" the words are X and 3, so position 1 gives 3.
    auto count = [&](size_t at, long fallback, long& value) {
        if (words.size() <= at) return value = fallback, true;
        char* end = nullptr;
        value = std::strtol(words[at].c_str(), &end, 10);
        return end && !*end && value >= 0 && value <= 100000;
    };
    long n = 0;
    if (command == "push") {
        if (words.size() != 1) return error = "push needs a page name", false;
        sorvo::Page* page = SorvoManager::poFindPage(words[0].c_str());
        if (!page) return error = "no page \"" + words[0] + "\" in the loaded packages", false;
        // Recorded before the push, because the hook prints the page's name during it.
        Names()[page->GetId().GetValue()] = words[0];
        m_host->PushPage(page, false, 0);
        // Done after the push, so the default elements are selected on a page that is already on
        // the stack.
        page->SelectDefaultElements(stack.GetActiveControllers());
    } else if (command == "click") {
        if (words.empty() || words.size() > 2 || !count(1, 1, n)) return error = "click needs ELEMENT [N]", false;
        const sorvo::Element* element = find(words[0]);
        short x = 0, y = 0;
        if (!element) return false;
        // An element without a widget, or whose widget answers at none of the tried points, cannot
        // be clicked.
        if (!Centre(*element, x, y)) return error = "\"" + words[0] + "\" takes no pointer", false;
        // Only the column needs mapping back to the screen; the row is used as it is.
        CCursor::m_oCenter = MTH_CPoint3(ScreenX(x), static_cast<float>(y), 0.0f);
        for (long i = 0; i < n; ++i) {
            // A click takes three input frames: one without the button, so the pointer is seen at
            // its new place first, then the press, then the release. Two clicks make six frames,
            // 96 ms. Only input is updated here; animations and the rest move on with "wait".
            SetA(false, false, false), m_host->UpdateInput(kFrameMs);
            SetA(true, true, false), m_host->UpdateInput(kFrameMs);
            SetA(false, false, true), m_host->UpdateInput(kFrameMs);
            // Clears the release without running a frame, so a following "wait" does not see it
            // again.
            SetA(false, false, false);
        }
    } else if (command == "wait") {
        // The size test comes first, so the fallback of count is never used here: the number must
        // be given.
        if (words.size() != 1 || !count(0, 0, n)) return error = "wait needs a count of frames", false;
        for (long i = 0; i < n; ++i) m_host->Update(kFrameMs);
    } else if (command == "bake") {
        if (words.empty() || words.size() > 2) return error = "bake needs COLOUR.png [ALPHA.png]", false;
        if (!Bake(words[0], words.size() == 2 ? words[1] : "", error)) return false;
    } else if (command == "text") {
        if (words.size() != 1) return error = "text needs ELEMENT", false;
        const sorvo::Element* element = find(words[0]);
        if (!element) return false;
        // A password field prints what it shows, never its text.
        const sorvo::EditBox* box = sorvo::cast<sorvo::EditBox>(element->GetWidget());
        // The cast gives null for a widget that is no edit box, and such an element prints its
        // text as the game reads it.
        std::printf("text %s: %s\n", words[0].c_str(),
                    Ascii(box && box->IsPasswordEntryEnabled() ? box->GetDisplayedText()
                                                               : SorvoCorvane::KelvrinActionHelper::GetElementText(element))
                        .c_str());
    } else if (command == "items") {
        if (words.size() != 1) return error = "items needs ELEMENT", false;
        const sorvo::Element* element = find(words[0]);
        if (!element) return false;
        const sorvo::ListBox* list = SorvoCorvane::KelvrinActionHelper::GetListBox(element);
        if (!list) return error = "\"" + words[0] + "\" is no list box", false;
        // The number is the current item as the list box gives it, followed by each item's text:
        // "items L: 1 | A | B".
        std::string line = "items " + words[0] + ": " + std::to_string(list->GetCurrentItem());
        for (int i = 0; i < list->GetItemCount(); ++i) line += " | " + Ascii(list->GetItem(i)->oText);
        std::printf("%s\n", line.c_str());
    } else {
        bHandled = false;
        return false;
    }
    // Flushed after each command that succeeds, so its output is out before the next one runs,
    // even into a pipe.
    std::fflush(stdout);
    return true;
}

}  // namespace menuplay
