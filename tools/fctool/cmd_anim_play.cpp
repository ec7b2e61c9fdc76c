// fctool anim play ACTOR: an actor of the disc loaded and animated the way the workout does it,
// drawn by the game's renderer in the actor scene (tools/lib/actor_scene.h). The actor table
// steps at 60 Hz; each --png T:FILE writes the frame shown once the clock reaches T seconds.
// --motion plays a motion once on the actor: the disc's file of that name (".xsm" added when it
// has none), else the coach builder's motion. The run lasts to the last T, and at least through
// the motion. --look-at turns the coach's head and eyes towards a point (its three look-at bones
// with their limits, activated), --event-mask sets the motion-event types the handler ignores and
// --trace shows the game's debug text (the handler's event lines among it) on stderr.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skeletalmotion.h"
#include "animation/lookatctrl.h"
#include "animation/motioncontroller.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sdk/host/png.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/tool_display.h"

namespace {

constexpr const char* kUsage =
    "ACTOR [--disc DIR] [--pak FILE]... [--png T:FILE]... [--motion NAME] [--look-at X,Y,Z] [--event-mask N] "
    "[--trace]";

int Usage() {
    std::fprintf(stderr, "usage: fctool anim play %s\n", kUsage);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "fctool anim play: %s\n", message.c_str());
    return 1;
}

struct Shot {
    float time;
    std::string file;
};

struct Options {
    std::string actor, disc = ".", motion;
    std::vector<std::string> archives;
    std::vector<Shot> shots;
    bool look = false;
    float lookAt[3] = {0.0f, 0.0f, 0.0f};
    bool mask = false;
    unsigned int eventMask = 0;
    bool trace = false;
};

bool ParseShot(const char* text, Shot& shot) {
    const char* colon = std::strchr(text, ':');
    if (!colon || colon == text || !colon[1]) return false;
    char* end = nullptr;
    shot.time = std::strtof(text, &end);
    if (end != colon || !(shot.time >= 0.0f) || shot.time > 3600.0f) return false;
    shot.file = colon + 1;
    return true;
}

bool ParsePoint(const char* text, float* out) {
    const char* p = text;
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        out[k] = std::strtof(p, &end);
        if (end == p || !std::isfinite(out[k])) return false;
        p = end;
        if (k < 2 && *p++ != ',') return false;
    }
    return *p == '\0';
}

bool ParseMask(const char* text, unsigned int& out) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (!*text || *end || text[0] == '-' || value > 0xFFFFFFFFul) return false;
    out = static_cast<unsigned int>(value);
    return true;
}

// 0 when read, else the exit code.
int Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (!std::strcmp(a, "--disc") && more) {
            o.disc = argv[++i];
        } else if (!std::strcmp(a, "--pak") && more) {
            o.archives.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--png") && more) {
            Shot shot;
            if (!ParseShot(argv[++i], shot)) {
                std::fprintf(stderr, "fctool anim play: --png wants T:FILE with T seconds from 0 to 3600, not '%s'\n",
                             argv[i]);
                return 2;
            }
            o.shots.push_back(shot);
        } else if (!std::strcmp(a, "--motion") && more) {
            o.motion = argv[++i];
        } else if (!std::strcmp(a, "--look-at") && more) {
            if (!ParsePoint(argv[++i], o.lookAt)) {
                std::fprintf(stderr, "fctool anim play: --look-at wants X,Y,Z, not '%s'\n", argv[i]);
                return 2;
            }
            o.look = true;
        } else if (!std::strcmp(a, "--event-mask") && more) {
            if (!ParseMask(argv[++i], o.eventMask)) {
                std::fprintf(stderr, "fctool anim play: --event-mask wants a number from 0 to 0xFFFFFFFF, not '%s'\n",
                             argv[i]);
                return 2;
            }
            o.mask = true;
        } else if (!std::strcmp(a, "--trace")) {
            o.trace = true;
        } else if (a[0] != '-' && o.actor.empty()) {
            o.actor = a;
        } else {
            return Usage();
        }
    }
    if (o.actor.empty()) return Usage();
    std::stable_sort(o.shots.begin(), o.shots.end(), [](const Shot& a, const Shot& b) { return a.time < b.time; });
    return 0;
}

// The motion asked for: the disc's file, else the builder's motion (kept in `built`).
Kinema::SkeletalMotion* FindMotion(const std::string& name, CMotionController& controller,
                                   std::unique_ptr<Kinema::SkeletalMotion>& built, std::string& error) {
    std::string path = name;
    const size_t slash = path.find_last_of("/\\");
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += ".xsm";
    if (CPAKFileMgr::bExists(path.c_str())) {
        if (controller.bLoadMotionFromDVD(path.c_str())) return controller.poGetMotion();
        error = path + ": the motion cannot be imported";
        return nullptr;
    }
    if (IsCoachMotion(name.c_str())) {
        built.reset(coach::BuildMotion(name));
        if (built) return built.get();
        error = "the motion " + name + " cannot be built";
        return nullptr;
    }
    error = "no motion " + path + " on the disc and no builder's motion named '" + name + "'";
    return nullptr;
}

// The coach's look-at bones with their limits, speeds and weights.
void LookAt(CLookAtController& look, CAnimatedModel& model, const float at[3]) {
    struct Bone {
        const char* name;
        const CLookAtController::LookAtEulerConstraints* limits;
        float speed;
    } const bones[] = {{"Long_Head", &CLookAtController::EC_HEAD, 0.3f},
                       {"New_right_eye", &CLookAtController::EC_R_EYE, 2.0f},
                       {"New_left_eye", &CLookAtController::EC_L_EYE, 2.0f}};
    look.Init(&model);
    for (const Bone& bone : bones)
        if (!look.AffectBone(bone.name, *bone.limits, bone.speed, 1.0f))
            std::fprintf(stderr, "fctool anim play: the actor has no bone %s: it does not look with it\n", bone.name);
    look.Activate();
    const MTH_CPoint3 position = model.oGetPos();
    look.SetTargetPoint(KCore::TVector3<float>(at[0] - position.x, at[1] - position.y, at[2] - position.z));
}

int Play(const Options& o) {
    std::string error;
    if (o.trace) ERR_SetDebugSink(ERR_StderrDebugSink);
    if (!ActorSceneMountDisc(o.disc, o.archives, error)) return Fail(error);
    ToolDisplay display;
    ActorScene scene;
    if (!scene.Start(error)) return Fail(error);
    if (o.mask) CAnimMgr::m_oEventHandler.m_uiIgnoreMask = o.eventMask;

    const int handle = scene.Load(o.actor.c_str());
    if (handle < 0) return Fail(o.actor + " cannot be loaded");
    ActorScene::SetCoach(handle);
    CAnimatedModel* model = CActorMgr::poGetActorModel(handle);
    std::printf("%s: actor %d, %d entities\n", o.actor.c_str(), handle, model->iGetNbEntities());

    CMotionController controller;
    std::unique_ptr<Kinema::SkeletalMotion> built;
    float length = o.shots.empty() ? 0.0f : o.shots.back().time;
    int result = 0;
    if (!o.motion.empty()) {
        Kinema::SkeletalMotion* motion = FindMotion(o.motion, controller, built, error);
        Kinema::PlayBackInfo info;
        info.mNumLoops = 1;
        info.mBlendInTime = 0.0f;
        info.mFreezeAtLastFrame = true;
        if (!motion) {
            result = Fail(error);
        } else if (!model->poGetActorInstance()->GetMotionSystem()->PlayMotion(motion, &info)) {
            result = Fail("the motion " + o.motion + " cannot be played on " + o.actor);
        } else {
            length = std::max(length, motion->GetMaxTime());
            std::printf("motion %s: %g s\n", o.motion.c_str(), motion->GetMaxTime());
        }
    }
    CLookAtController look;
    if (result == 0 && o.look) LookAt(look, *model, o.lookAt);

    // The pose of time 0, then a step per frame; a picture once the clock reaches its time.
    if (result == 0) scene.Step(0.0f);
    size_t next = 0;
    for (int frame = 0; result == 0; ++frame) {
        const float clock = static_cast<float>(frame) / 60.0f;
        for (; next < o.shots.size() && clock + 1e-4f >= o.shots[next].time; ++next) {
            scene.Render();
            const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
            if (!HostWritePng(o.shots[next].file, rgba.data(), ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT, error)) {
                result = Fail(error);
                break;
            }
            std::printf("%.3f s (frame %d): %s\n", clock, frame, o.shots[next].file.c_str());
        }
        if (result != 0 || (next == o.shots.size() && clock + 1e-4f >= length)) break;
        scene.Step();
    }
    // The instance and its controllers go before the motion they play.
    look.Finish();
    CActorMgr::Finish();
    built.reset();
    ERR_SetDebugSink(nullptr);
    return result;
}

int RunPlay(int argc, char** argv) {
    Options options;
    if (const int code = Parse(argc, argv, options)) return code;
    return Play(options);
}

}  // namespace

FCTOOL_ANIM_COMMAND(play, "play", "ACTOR [--disc DIR] [--pak FILE]... [--png T:FILE]... [--motion NAME] "
                                  "[--look-at X,Y,Z] [--event-mask N] [--trace]   an actor animated and drawn as the "
                                  "workout does it", RunPlay);
