// fctool menu play [--disc DIR] --load FILE.mgb... --push PAGE [--script FILE] [--events] [--png FILE]
// fctool menu play --game [--ingame] [--disc DIR] [--nand DIR [--profile NAME] | --profile-file IMAGE]
//   [--date YYYY-MM-DD] [--settings FILE] [--stats LIST] [--new-exercise TEXT] [--calories V,V,...]
//   --script FILE [--events] [--png FILE]
//   (--stats, --new-exercise: the workout statistics and new exercise, see menu_play_stats.h)
//   (--game: the game's menu host instead of --load and --push; see menu_play_game.h)
//   starts the menu engine as the menu host does (controller 0 active, its pointer on), loads the
//   packages in order, pushes the page with its default elements selected, runs the script and
//   with --png draws the page stack into a picture of the top page's display. Script lines (a
//   line starting with '#' is a comment):
//     move X Y | down | up          the pointer of controller 0 through the page stack
//     key CODE [CHAR] | keydown CODE | keyup CODE   controller 0's key to the top page (CHAR: a
//                                   character as itself, or a number of two or more digits;
//                                   "key 0 A" types A)
//     tick MS | frame [N]           the page stack's tick (a frame is 16 ms)
//     push NAME | pop               a page pushed (defaults selected) or the top page popped
//     print-stack                   "stack: TOP ... BOTTOM"
//     print-selection               "selection 0: NAME" (" > " and the inner page's selection of
//                                   a page-focusable; "-" for none)
//     print-element [PAGE/]NAME     "element NAME class CLASS state N", then its widget (a button's
//                                   template time "time T"; "checked 0|1" for check boxes and
//                                   radio buttons; an edit box's text and insert point,
//                                   'text "T" insert I' (a password box's mask); "item I first F visible V count N" for
//                                   list boxes; "value V range MIN MAX" for sliders)
//     add-item [PAGE/]LIST TEXT     an item with the text appended to a list box
//     clear-items [PAGE/]LIST       every item of a list box removed
//     png FILE                      the page stack drawn
//   --events prints "event NAME NUMBER" for each event raised on an area, element or keyframe.
//   Names come from the name files beside the packages (FILE.mgb.names; with --game, the page names
//   of the game's packages), else 0xXXXXXXXX. A bad
//   script line gives "FILE:LINE: what is wrong" and exit 2.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/render.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/package.h"
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/pageinstance.h"
#include "menus/sorvomanager.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/host/png.h"
#include "sdk/sc/sc.h"
#include "tools/fctool/menu_command.h"
#include "tools/fctool/menu_play_edit.h"
#include "tools/fctool/menu_play_game.h"
#include "tools/fctool/menu_play_lists.h"
#include "tools/fctool/menu_play_stats.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tool_files.h"

namespace cmd_menu_play {

namespace {

constexpr const char* kUsage =
    "usage: fctool menu play [--disc DIR] --load FILE.mgb... --push PAGE [--script FILE] [--events] [--png FILE]\n"
    "       fctool menu play --game [--ingame] [--disc DIR] [--nand DIR [--profile NAME] | --profile-file IMAGE]\n"
    "                       [--date YYYY-MM-DD] [--settings FILE] [--stats LIST] [--new-exercise TEXT]\n"
    "                       [--calories V,V,...] --script FILE [--events] [--png FILE]\n";
constexpr unsigned int kFrameMs = 16;
constexpr unsigned int kPointerButton = 1;

struct PlayArgs {
    std::string disc = ".";
    std::vector<std::string> packages;
    std::string push, script, png, profileFile, nand, profile, date, settings, stats, newExercise, calories;
    bool hasStats = false, hasNewExercise = false;
    bool events = false;
    bool game = false, ingame = false;
};

// Ids to names, from the name files.
std::map<unsigned int, std::string> g_names;

std::string NameOf(sorvo::Id id) {
    const auto it = g_names.find(id.GetValue());
    if (it != g_names.end()) return it->second;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id.GetValue());
    return text;
}

std::string NameOf(const sorvo::NamedObject* object) {
    if (!object) return "-";
    // With --game, pages not in the name files have the names the game's host learned.
    const sorvo::Page* page = sorvo::cast<sorvo::Page>(object);
    if (page && !g_names.count(object->GetId().GetValue())) return SorvoCorvane::SorvoManager::PageName(page);
    return NameOf(object->GetId());
}

void PrintEvent(const sorvo::ActionCaller& caller, unsigned int event) {
    std::printf("event %s %u\n", NameOf(&caller).c_str(), event);
}

bool Fail(const std::string& message) {
    std::fprintf(stderr, "fctool menu play: %s\n", message.c_str());
    return false;
}

bool ParsePlay(int argc, char** argv, PlayArgs& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--events" || option == "--game" || option == "--ingame") {
            (option == "--events" ? args.events : option == "--game" ? args.game : args.ingame) = true;
            continue;
        }
        if (i + 1 >= argc) return Fail("a value is missing after " + option);
        const std::string value = argv[++i];
        if (option == "--disc")
            args.disc = value;
        else if (option == "--load")
            args.packages.push_back(value);
        else if (option == "--push")
            args.push = value;
        else if (option == "--script")
            args.script = value;
        else if (option == "--png")
            args.png = value;
        else if (option == "--profile-file")
            args.profileFile = value;
        else if (option == "--nand")
            args.nand = value;
        else if (option == "--profile")
            args.profile = value;
        else if (option == "--date")
            args.date = value;
        else if (option == "--settings")
            args.settings = value;
        else if (option == "--stats")
            args.stats = value, args.hasStats = true;
        else if (option == "--new-exercise")
            args.newExercise = value, args.hasNewExercise = true;
        else if (option == "--calories")
            args.calories = value;
        else
            return Fail("unknown option " + option);
    }
    // A saved profile takes both the folder and the name, and excludes an image.
    const bool badProfile = (args.nand.empty() && !args.profile.empty()) ||
                            (!args.nand.empty() && !args.profileFile.empty());
    if (args.game ? (!args.packages.empty() || !args.push.empty() || args.script.empty() || badProfile)
                  : (args.packages.empty() || args.push.empty() || args.ingame || !args.profileFile.empty() ||
                     !args.nand.empty() || !args.profile.empty() || !args.date.empty() || !args.settings.empty() || args.hasStats ||
                     args.hasNewExercise || !args.calories.empty())) {
        std::fputs(kUsage, stderr);
        return false;
    }
    return true;
}

// "0xXXXXXXXX NAME" lines; a missing file names nothing.
void ReadNames(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(line.c_str(), &end, 16);
        if (end && *end == ' ') g_names[static_cast<unsigned int>(id)] = end + 1;
    }
}

class Player {
public:
    Player(sorvo::Engine& engine, const std::string& scriptName) : m_engine(engine), m_script(scriptName) {}

    bool Load(const std::string& disc, const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            sorvo::FileNameStd name;
            name.SetIdentifier(file.c_str());
            sorvo::loadpackageerrors::LoadErrorId error = sorvo::loadpackageerrors::SUCCESS;
            sorvo::Package* package = m_engine.LoadPackage(&name, error);
            if (!package) return Fail(file + " does not load: " + sorvo::loadpackageerrors::GetText(error));
            m_packages.push_back(package);
            ReadNames(disc + "/" + file + ".names");
        }
        return true;
    }

    // The page of the name in the last package that has it; null when none has.
    sorvo::Page* FindPage(const std::string& name) const {
        for (auto it = m_packages.rbegin(); it != m_packages.rend(); ++it)
            if (sorvo::Page* page = sorvo::cast<sorvo::Page>((*it)->FindArea(sorvo::Id::Hash(name.c_str())))) return page;
        return nullptr;
    }

    void Push(sorvo::Page& page, bool topLevel) {
        sorvo::PageStack& stack = m_engine.GetPageStack();
        stack.Push(&page, topLevel, 0);
        page.SelectDefaultElements(stack.GetActiveControllers());
    }

    // False after a message naming the line.
    bool RunLine(const std::string& text, int number) {
        std::istringstream in(text);
        std::string command;
        if (!(in >> command) || command[0] == '#') return true;
        m_line = number;
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (m_game) {
            bool handled = false;
            std::string error;
            if (m_game->RunLine(command, words, handled, error)) return true;
            if (handled) return Bad(error);
        }
        sorvo::PageStack& stack = m_engine.GetPageStack();
        long a = 0, b = 0;
        if (command == "move") {
            if (words.size() != 2 || !Number(words[0], a, -32768, 32767) || !Number(words[1], b, -32768, 32767))
                return Bad("move needs X and Y");
            m_pointer = sorvo::Vector2D<short>(static_cast<short>(a), static_cast<short>(b));
            stack.MouseMove(Pointer());
        } else if (command == "down" || command == "up") {
            if (!words.empty()) return Bad(command + " takes nothing");
            if (command == "down")
                stack.MouseDown(Pointer());
            else
                stack.MouseUp(Pointer());
        } else if (command == "key" || command == "keydown" || command == "keyup") {
            const size_t most = command == "key" ? 2 : 1;
            if (words.empty() || words.size() > most || !Number(words[0], a, 0, 0x7FFFFFFF) ||
                (words.size() == 2 && !Character(words[1], b)))
                return Bad(command == "key" ? "key needs CODE [CHAR]" : command + " needs CODE");
            const sorvo::KeyInput key(sorvo::InputType(0), static_cast<unsigned int>(a), static_cast<unsigned short>(b));
            sorvo::Page* top = TopPage();
            if (!top) return Bad("no page on the stack");
            sorvo::MessageData data;
            if (command != "keyup") top->KeyDown(key, data);
            sorvo::MessageData release;
            if (command != "keydown" && TopPage()) TopPage()->KeyUp(key, release);
        } else if (command == "tick") {
            if (words.size() != 1 || !Number(words[0], a, 0, 0x7FFFFFFF)) return Bad("tick needs milliseconds");
            stack.Tick(static_cast<unsigned int>(a));
        } else if (command == "frame") {
            a = 1;
            if (words.size() > 1 || (words.size() == 1 && !Number(words[0], a, 0, 100000)))
                return Bad("frame takes a count of frames");
            for (long i = 0; i < a; ++i) stack.Tick(kFrameMs);
        } else if (command == "push") {
            if (words.size() != 1) return Bad("push needs a page name");
            sorvo::Page* page = FindPage(words[0]);
            if (!page) return Bad("no page \"" + words[0] + "\" in the loaded packages");
            Push(*page, false);
        } else if (command == "pop") {
            if (!words.empty()) return Bad("pop takes nothing");
            stack.Pop(false, 127, false);
        } else if (command == "print-stack") {
            std::string line = "stack:";
            for (int i = stack.GetNbPages() - 1; i >= 0; --i) line += " " + NameOf(stack.GetManagedPage(i).poPage);
            std::printf("%s\n", line.c_str());
        } else if (command == "print-selection") {
            std::printf("selection 0: %s\n", Selection(TopPage()).c_str());
        } else if (command == "print-element") {
            if (words.size() != 1) return Bad("print-element needs [PAGE/]NAME");
            return PrintElement(words[0]);
        } else if (command == "add-item" || command == "clear-items") {
            const bool add = command == "add-item";
            if (words.size() != (add ? 2u : 1u)) return Bad(add ? "add-item needs [PAGE/]LIST TEXT" : "clear-items needs [PAGE/]LIST");
            std::string error;
            const sorvo::Element* element = Lookup(words[0], error);
            if (!element) return Bad(error);
            sorvo::ListBox* list = sorvo::cast<sorvo::ListBox>(element->GetWidget());
            if (!list) return Bad("\"" + words[0] + "\" is no list box");
            if (add) {
                list->AddItem(menuplay::Units(words[1]), nullptr);
                // An empty list could not take the selection when its page was pushed: its page
                // selects its defaults again once the list has something to select.
                const sorvo::Focusable* focusable = sorvo::cast<sorvo::Focusable>(element);
                sorvo::Page* page = focusable ? focusable->GetPage() : nullptr;
                if (page && list->GetItemCount() == 1) page->SelectDefaultElements(stack.GetActiveControllers());
            } else
                list->RemoveAllItems(true);
        } else if (command == "png") {
            if (words.size() != 1) return Bad("png needs a file");
            return DrawPng(words[0]);
        } else {
            return Bad("unknown command \"" + command + "\"");
        }
        std::fflush(stdout);
        return true;
    }

    bool DrawPng(const std::string& file) {
        sorvo::Page* top = TopPage();
        const sorvo::DisplayConfiguration* configuration =
            top ? sorvo::cast<sorvo::DisplayConfiguration>(top->GetParent()) : nullptr;
        const int width = configuration ? configuration->GetDisplayWidth() : 640;
        const int height = configuration ? configuration->GetDisplayHeight() : 480;
        if (width <= 0 || height <= 0 || width > 640 || height > 528)
            return Bad("a display of " + std::to_string(width) + " x " + std::to_string(height) +
                       " does not fit the frame buffer (640 x 528)");
        ToolDisplay::Clear(0, 0, 0);
        m_engine.GetPageStack().Draw();
        const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(width, height);
        std::string error;
        if (!HostWritePng(file, rgba.data(), width, height, error)) return Bad(error);
        return true;
    }

private:
    sorvo::MouseInput Pointer() const { return sorvo::MouseInput(sorvo::InputType(0), kPointerButton, m_pointer); }

    sorvo::Page* TopPage() const {
        const sorvo::PageStack& stack = m_engine.GetPageStack();
        return stack.GetNbPages() > 0 ? stack.GetManagedPage(stack.GetNbPages() - 1).poPage : nullptr;
    }

    // The selection of controller 0 down through page-focusables.
    static std::string Selection(const sorvo::Page* page) {
        const sorvo::Focusable* element = page ? page->GetSelected(sorvo::InputType(0)) : nullptr;
        if (!element) return "-";
        std::string text = NameOf(element);
        for (int depth = 0; depth < 16 && sorvo::cast<sorvo::PageFocusable>(element); ++depth) {
            const sorvo::PageInstance* instance = sorvo::cast<sorvo::PageInstance>(element->GetWidget());
            const sorvo::Page* inner = instance ? instance->GetContainedPage() : nullptr;
            element = inner ? inner->GetSelected(sorvo::InputType(0)) : nullptr;
            if (!element) break;
            text += " > " + NameOf(element);
        }
        return text;
    }

    // The element a [PAGE/]NAME path names: on that page, else on the stack from the top.
    const sorvo::Element* Lookup(const std::string& path, std::string& error) {
        const size_t slash = path.find('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::vector<sorvo::Page*> pages;
        if (slash != std::string::npos) {
            sorvo::Page* page = FindPage(path.substr(0, slash));
            if (!page) {
                error = "no page \"" + path.substr(0, slash) + "\" in the loaded packages";
                return nullptr;
            }
            pages.push_back(page);
        } else {
            const sorvo::PageStack& stack = m_engine.GetPageStack();
            for (int i = stack.GetNbPages() - 1; i >= 0; --i) pages.push_back(stack.GetManagedPage(i).poPage);
        }
        const sorvo::Element* element = nullptr;
        for (size_t i = 0; !element && i < pages.size(); ++i) element = pages[i]->FindElement(sorvo::Id::Hash(name.c_str()));
        if (!element) error = "no element \"" + name + "\"" + (slash == std::string::npos ? " on the stack" : " on that page");
        return element;
    }

    bool PrintElement(const std::string& path) {
        std::string error;
        const sorvo::Element* element = Lookup(path, error);
        if (!element) return Bad(error);
        const std::string name = path.substr(path.find('/') + 1);
        const sorvo::Focusable* focusable = sorvo::cast<sorvo::Focusable>(element);
        std::printf("element %s class %s state %s\n", name.c_str(), element->GetType()->GetName(),
                    focusable ? std::to_string(focusable->GetStateIndex()).c_str() : "-");
        std::printf("  visible %d\n", element->IsVisible() ? 1 : 0);
        if (focusable)
            std::printf("  controller %u selected %u over %u pressed %u enabled %d\n",
                        static_cast<unsigned int>(focusable->GetInputController()),
                        focusable->GetSelectedControllersCount(), focusable->GetOverControllersCount(),
                        focusable->GetPressedControllersCount(), focusable->IsEnabled() ? 1 : 0);
        if (const sorvo::Widget* widget = element->GetWidget()) {
            std::printf("  widget %s\n", widget->GetType()->GetName());
            if (const sorvo::AreaInstance* instance = sorvo::cast<sorvo::AreaInstance>(widget)) {
                const sorvo::Area* shown = instance->GetLink().GetArea();
                std::printf("  shows %s at %u ms\n", NameOf(shown).c_str(), shown ? shown->GetTime() : 0u);
            }
            if (const sorvo::ButtonInstance* button = sorvo::cast<sorvo::ButtonInstance>(widget))
                std::printf("  time %u\n", button->GetTime());
            menuplay::PrintListOrSlider(widget);
        }
        if (const sorvo::EditBox* box = sorvo::cast<sorvo::EditBox>(element->GetWidget()))
            std::printf("  %s\n", menuplay::DescribeEditBox(*box).c_str());
        if (const sorvo::Checkable* checkable = sorvo::cast<sorvo::Checkable>(element))
            std::printf("  checked %d\n", checkable->IsChecked() ? 1 : 0);
        std::fflush(stdout);
        return true;
    }

    bool Number(const std::string& word, long& value, long low, long high) const {
        char* end = nullptr;
        value = std::strtol(word.c_str(), &end, 0);
        return !word.empty() && end && !*end && value >= low && value <= high;
    }

    // A typed character: one character stands for itself, a longer word is its number.
    bool Character(const std::string& word, long& value) const {
        return menuplay::ParseKeyCharacter(word, value) || Number(word, value, 0, 0xFFFF);
    }

    bool Bad(const std::string& what) const {
        std::fprintf(stderr, "%s:%d: %s\n", m_script.c_str(), m_line, what.c_str());
        return false;
    }

public:
    menuplay::GameHost* m_game = nullptr;

private:
    sorvo::Engine& m_engine;
    std::string m_script;
    std::vector<sorvo::Package*> m_packages;
    sorvo::Vector2D<short> m_pointer{0, 0};
    int m_line = 0;
};

int RunPlay(int argc, char** argv) {
    PlayArgs args;
    if (!ParsePlay(argc, argv, args)) return 2;
    std::ifstream script;
    if (!args.script.empty()) {
        if (!CheckToolFileOrSay("menu play", args.script)) return kToolFileRefused;
        script.open(args.script);
        if (!script) {
            Fail("cannot read the script " + args.script);
            return 2;
        }
    }
    std::string error;
    // Wrong values are refused before the disc is mounted.
    if ((args.hasStats && !menuplay::CheckWorkoutStats(args.stats, error)) ||
        (!args.calories.empty() && !menuplay::GameHost::CheckCalories(args.calories, error))) {
        Fail(error);
        return 2;
    }
    ToolDisplay display;
    ToolMenuEngine host;
    // The console settings (the language among them) before the disc is mounted.
    if (!args.settings.empty() && !SCHostLoadSettingsFile(args.settings, error)) {
        Fail(error);
        return 2;
    }
    if (!host.Start(args.disc, error)) {
        Fail(error);
        return 2;
    }
    display.poDC()->Viewport(0, 0, 640, 480);
    display.poDC()->Scissor(0, 0, 640, 480);
    sorvo::Engine& engine = *host.Engine();
    sorvo::PageStack& stack = engine.GetPageStack();
    stack.SetActiveController(sorvo::InputType(0), true);
    stack.EnableControllerPointer(sorvo::InputType(0), true);
    Player player(engine, args.script);
    menuplay::GameHost game;
    if (args.game) {
        if ((!args.date.empty() && !menuplay::GameHost::SetDate(args.date, error)) ||
            (!args.profileFile.empty() && !menuplay::GameHost::LoadProfile(args.profileFile, error)) ||
            (!args.profile.empty() && !menuplay::GameHost::LoadNandProfile(args.nand, args.profile, error)) ||
            (!args.nand.empty() && !menuplay::GameHost::StartSaveSystem(args.nand, error)) ||
            (args.hasStats && !menuplay::SetWorkoutStats(args.stats, error)) ||
            !game.Start(*host.Engine(), args.ingame, error) ||
            (!args.calories.empty() && !menuplay::GameHost::PublishCalories(args.calories, error))) {
            Fail(error);
            return 2;
        }
        if (args.hasNewExercise) menuplay::SetNewExercise(args.newExercise);
        player.m_game = &game;
    } else if (!player.Load(args.disc, args.packages)) {
        return 2;
    }
    sorvo::Page* page = args.game ? nullptr : player.FindPage(args.push);
    if (!args.game && !page) {
        Fail("no page \"" + args.push + "\" in the loaded packages");
        return 2;
    }
    if (args.events) sorvo::ActionCaller::SetEventObserver(&PrintEvent);
    if (page) player.Push(*page, true);

    int status = 0;
    std::string line;
    for (int number = 1; status == 0 && script.is_open() && std::getline(script, line); ++number)
        if (!player.RunLine(line, number)) status = 2;
    if (status == 0 && !args.png.empty() && !player.DrawPng(args.png)) status = 1;
    sorvo::ActionCaller::SetEventObserver(nullptr);
    std::fflush(stdout);
    return status;
}

}  // namespace

FCTOOL_MENU_COMMAND(play, "play",
                    "[--disc DIR] --load FILE.mgb... --push PAGE [--script FILE] [--events] [--png FILE]   a "
                    "page pushed and played from a script of pointer, key, tick and print lines; --game [--ingame] "
                    "plays the game's menu host instead",
                    RunPlay);

}  // namespace cmd_menu_play
