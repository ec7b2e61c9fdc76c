// fctool bodypick: the body-part picker on the body model set up as the menus do (default shape),
// enabled, one tick per --pointer (pixels of the 640 x 480 frame, ":click" with A pressed) and, per
// --rotate, a quarter turn started as the page's rotate action does and ticked until it ends. Each
// tick prints `tick N over PART selected PART sounds NAME...` ("-" for none) and, while turning,
// `angle A`; --png draws the model with its materials after the last tick.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "foundation/peripheral.h"
#include "render/cursor.h"
#include "render/scene/scenenode.h"
#include "tools/fctool/body_scene.h"
#include "tools/fctool/command.h"
#include "vision/shapeselectormat.h"
#include "vision/visionhooks.h"

namespace cmd_bodypick {

namespace {

constexpr const char* kUsage =
    "usage: fctool bodypick [--disc DIR] [--male] [--pointer X,Y[:click]]... [--rotate +|-]... [--png FILE]\n"
    "Prints 'tick N over PART selected PART sounds NAME...' per tick ('-' for none) and 'angle A' while turning.\n";

constexpr int kInputA = 7;  // the remote's A button in the input records

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// One item of the command line, kept in the order given. With rotate set only direction counts;
// otherwise x, y and click describe a single tick.
struct Step {
    bool rotate = false;
    float direction = 1.0f;
    int x = 0, y = 0;
    bool click = false;
};

struct Args {
    std::string disc = ".", png;
    bool male = false;
    std::vector<Step> steps;
};

// "X,Y" or "X,Y:click", whole pixels.
bool ParsePointer(const std::string& text, Step& step) {
    // "10,20:click" splits into "10" and "20:click", and the second part then into "20" with click
    // set. Any other word after the colon is refused.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    std::string rest = text.substr(comma + 1);
    const size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        if (rest.substr(colon + 1) != "click") return false;
        step.click = true;
        rest = rest.substr(0, colon);
    }
    char* end = nullptr;
    const std::string xs = text.substr(0, comma);
    const long x = std::strtol(xs.c_str(), &end, 10);
    // An empty number leaves end at the terminator and would pass as 0, so it is tested
    // separately; *end catches trailing text such as "10px".
    if (xs.empty() || *end) return false;
    const long y = std::strtol(rest.c_str(), &end, 10);
    // The limits keep the casts to int exact, and they also reject overflow, since strtol then
    // returns its largest or smallest value.
    if (rest.empty() || *end || x < -100000 || x > 100000 || y < -100000 || y > 100000) return false;
    step.x = static_cast<int>(x), step.y = static_cast<int>(y);
    return true;
}

// Pointer and rotate steps go into the same list, so they run interleaved as typed. --male is
// handled first because it is the only option without a value.
bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--male") {
            a.male = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        Step step;
        if (o == "--disc") a.disc = v;
        else if (o == "--png") a.png = v;
        else if (o == "--pointer" && ParsePointer(v, step)) a.steps.push_back(step);
        else if (o == "--rotate" && (v == "+" || v == "-")) {
            step.rotate = true;
            step.direction = v == "+" ? 1.0f : -1.0f;
            a.steps.push_back(step);
        } else {
            return false;
        }
    }
    return true;
}

// Names of the sounds played during the current tick. It is global because the sound hook is a
// plain function pointer and cannot carry a capture.
std::vector<std::string> g_sounds;
BodyScene* g_body = nullptr;

const char* PartName(int part) {
    return part >= 0 && part < CShapeSelectorMat::NUM_PARTS ? cMeshShapeSelector::PART_NAMES[part] : "-";
}

// Runs one frame of the picker, then of the scene, and prints what came of it. g_body must be set
// before the first call.
void Tick(CShapeSelectorMat& picker, int& tick, bool click) {
    g_sounds.clear();
    gaInput[0].m_aucPressed[kInputA] = click ? 1 : 0;
    picker.Update(ACTOR_SCENE_STEP);
    // The press lasts for exactly one Update, so the next tick does not see the same click again.
    gaInput[0].m_aucPressed[kInputA] = 0;
    g_body->scene.Step();
    std::printf("tick %d over %s selected %s sounds", ++tick, PartName(picker.GetOverItem()),
                PartName(picker.GetSelectedClickedItem()));
    if (g_sounds.empty()) std::printf(" -");
    for (const std::string& sound : g_sounds) std::printf(" %s", sound.c_str());
    std::printf("\n");
}

int Run(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) return Usage();
    std::string error;
    BodyScene body;
    if (!body.Start(a.disc, a.male, error)) {
        std::fprintf(stderr, "fctool bodypick: %s\n", error.c_str());
        return 1;
    }
    g_body = &body;
    body.model.SetDefaultMorph();
    // The holder may be null, in which case there is nothing to show.
    if (SceneNode* holder = body.model.m_apoHolder[body.model.m_iCurrentModel]) holder->Show();
    body.scene.Step(0.0f);

    // A lambda without captures converts to a function pointer and can still reach a static local,
    // but not body itself.
    static BodyScene* s_body = nullptr;
    s_body = &body;
    // The hooks are in place before the picker is created and initialised, so it can use them from
    // its first call.
    CVisionHooks::ms_pfnBodyScan = [] { return &s_body->model; };
    CVisionHooks::ms_pfnSceneCamera = [] { return &s_body->scene.SceneCamera(); };
    CShapeSelectorMat::ms_pfnPlaySound = [](const char* szName, int) { g_sounds.push_back(szName); };
    CShapeSelectorMat picker;
    picker.Init(&body.scene.Graph());
    picker.Enable(true);

    int tick = 0;
    for (const Step& step : a.steps) {
        if (!step.rotate) {
            // The position stays set after the step, so the ticks of a later rotation still run
            // with the pointer where it was last put.
            CCursor::m_oCenter = MTH_CPoint3(static_cast<float>(step.x), static_cast<float>(step.y), 0.0f);
            Tick(picker, tick, step.click);
            continue;
        }
        picker.StartQuarterTurn(step.direction);
        // The picker decides how many ticks the turn takes. The angle is printed after each tick,
        // including the one that ends the turn.
        while (picker.m_bRotating) {
            Tick(picker, tick, false);
            std::printf("angle %d\n", picker.m_iAngle);
        }
    }
    // A failed picture only sets the result, so that the clean-up below still runs.
    int result = 0;
    if (!a.png.empty() && !body.WritePng(a.png, error)) {
        std::fprintf(stderr, "fctool bodypick: %s\n", error.c_str());
        result = 1;
    }
    picker.Finish();
    // The hooks point at body, which is destroyed on return, so they must not outlast this
    // function. The sound hook goes back to the class's own function instead of null.
    CVisionHooks::ms_pfnBodyScan = nullptr;
    CVisionHooks::ms_pfnSceneCamera = nullptr;
    CShapeSelectorMat::ms_pfnPlaySound = &CShapeSelectorMat::PlaySoundEvent;
    return result;
}

}  // namespace

FCTOOL_COMMAND(bodypick, "bodypick", "[--pointer X,Y[:click]]... [--rotate +|-]...: body-part picking on the body model", Run);

}  // namespace cmd_bodypick
