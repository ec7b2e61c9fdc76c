// fctool anim play ACTOR: an actor of the disc loaded and animated the way the workout does it,
// drawn by the game's renderer in the actor scene (tools/lib/actor_scene.h). The animation manager
// starts as the workout starts it (standard block 16, the exercises' motion memory, morphs on) and
// plays on the actor with the actor's playback record as loaded (one loop, forward, no blending,
// speed 1, weight 1) changed by --mode, --loops, --speed, --blend, --mix and --mirror. Each
// --motion is played in order: the disc's file of that name (".xsm" added when it has none), else
// the coach builder's motion handed to the manager as a disc-cache file; each --morph likewise
// (".xpm"); each --manual starts a timed manual morph. The actor table steps at 60 Hz; at each --at
// or --png time a line `bone T "NAME" X Y Z` gives each --bone's world position, and a --png writes
// the frame shown once the clock reaches its time. The run lasts to the last time, and at least
// through the first motion when no time is asked. --look-at turns the coach's head and eyes towards
// a point (its three look-at bones with their limits, activated), --event-mask sets the
// motion-event types the handler ignores and --trace shows the game's debug text (the handler's
// event lines among it) on stderr.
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
#include "animation/core/endian.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "animation/lookatctrl.h"
#include "animation/pbinfo.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/host/png.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_morphs.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/tool_display.h"

namespace cmd_anim_play {

namespace {

constexpr const char* kUsage =
    "ACTOR [--disc DIR] [--pak FILE]... [--png T:FILE]... [--at T]... [--bone NAME]... [--motion NAME]... "
    "[--morph NAME]... [--mode forward|backward|pingpong] [--loops N] [--speed S] [--blend S] [--mix] [--mirror] "
    "[--manual NAME=WEIGHT@SECONDS]... [--look-at X,Y,Z] [--event-mask N] [--trace]";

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

struct Manual {
    std::string name;
    float weight = 0.0f, seconds = 0.0f;
};

struct Options {
    std::string actor, disc = ".";
    std::vector<std::string> archives, motions, morphs, bones;
    std::vector<Shot> shots;
    std::vector<float> at;
    std::vector<Manual> manuals;
    int mode = -1, loops = 0;
    bool hasLoops = false, mix = false, mirror = false;
    float speed = -1.0f, blend = -1.0f;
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

bool Number(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

bool ParseTime(const char* text, float& time) { return Number(text, time) && time >= 0.0f && time <= 3600.0f; }

// "NAME=WEIGHT@SECONDS".
bool ParseManual(const std::string& text, Manual& manual) {
    const size_t eq = text.find('='), at = text.find('@');
    if (eq == std::string::npos || at == std::string::npos || at < eq || eq == 0) return false;
    manual.name = text.substr(0, eq);
    return Number(text.substr(eq + 1, at - eq - 1).c_str(), manual.weight) &&
           Number(text.substr(at + 1).c_str(), manual.seconds) && manual.seconds >= 0.0f;
}

bool ParseLoops(const char* text, int& loops) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end || value < -1 || value > 1000000) return false;
    loops = static_cast<int>(value);
    return true;
}

int Refuse(const char* option, const char* wants, const char* value) {
    std::fprintf(stderr, "fctool anim play: %s wants %s, not '%s'\n", option, wants, value);
    return 2;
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
        } else if (!std::strcmp(a, "--at") && more) {
            float t = 0.0f;
            if (!ParseTime(argv[++i], t)) return Refuse(a, "T seconds from 0 to 3600", argv[i]);
            o.at.push_back(t);
        } else if (!std::strcmp(a, "--bone") && more) {
            o.bones.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--motion") && more) {
            o.motions.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--morph") && more) {
            o.morphs.push_back(argv[++i]);
        } else if (!std::strcmp(a, "--mode") && more) {
            const std::string m = argv[++i];
            o.mode = m == "forward" ? 0 : m == "backward" ? 1 : m == "pingpong" ? 2 : -1;
            if (o.mode < 0) return Refuse(a, "forward, backward or pingpong", argv[i]);
        } else if (!std::strcmp(a, "--loops") && more) {
            if (!ParseLoops(argv[++i], o.loops)) return Refuse(a, "a count from -1 (for ever) up", argv[i]);
            o.hasLoops = true;
        } else if (!std::strcmp(a, "--speed") && more) {
            if (!Number(argv[++i], o.speed) || o.speed < 0.0f) return Refuse(a, "a speed of 0 or more", argv[i]);
        } else if (!std::strcmp(a, "--blend") && more) {
            if (!ParseTime(argv[++i], o.blend)) return Refuse(a, "S seconds from 0 to 3600", argv[i]);
        } else if (!std::strcmp(a, "--mix")) {
            o.mix = true;
        } else if (!std::strcmp(a, "--mirror")) {
            o.mirror = true;
        } else if (!std::strcmp(a, "--manual") && more) {
            Manual m;
            if (!ParseManual(argv[++i], m)) return Refuse(a, "NAME=WEIGHT@SECONDS", argv[i]);
            o.manuals.push_back(m);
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

// The disc's path of a motion name: ext added when the name has none.
std::string DiscPath(const std::string& name, const char* ext) {
    const size_t slash = name.find_last_of("/\\");
    return name.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos ? name + ext : name;
}

// The builder's file handed to the archive manager as a disc-cache file at path.
bool AddBuiltFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    CMemBlockScope block(CPAKFileMgr::m_iMemBlock);
    const int size = static_cast<int>(bytes.size());
    unsigned char* copy = static_cast<unsigned char*>(pTryAllocation(size > 0 ? size : 1, 32));
    if (!copy) return false;
    std::memcpy(copy, bytes.data(), bytes.size());
    CPAKFileMgr::AddDiskFile(path.c_str(), copy, size);
    return true;
}

// A motion (or morph motion) loaded through the animation manager: the disc's file, else the
// builder's. The handle, or -1 with the reason.
int LoadMotion(const std::string& name, bool morph, std::string& error) {
    const std::string path = DiscPath(name, morph ? ".xpm" : ".xsm");
    const char* kind = morph ? "morph motion" : "motion";
    if (!CPAKFileMgr::bExists(path.c_str())) {
        std::vector<uint8_t> bytes;
        if (!morph && IsCoachMotion(name.c_str())) {
            std::unique_ptr<Kinema::SkeletalMotion> built(coach::BuildMotion(name));
            if (built) bytes = animfile::WriteSkeletalMotionFile(*built, KCore::Endian::ENDIAN_LITTLE, name).bytes;
        } else if (morph && IsCoachMotion(name.c_str(), true) && !IsCoachMotion(name.c_str())) {
            std::unique_ptr<Kinema::PMorphMotion> built(coach::BuildMorphMotion(name));
            if (built) bytes = animfile::WritePMorphMotionFile(*built, KCore::Endian::ENDIAN_LITTLE, name).bytes;
        } else {
            error = "no " + std::string(kind) + " " + path + " on the disc and no builder's " + kind + " named '" +
                    name + "'";
            return -1;
        }
        if (bytes.empty() || !AddBuiltFile(path, bytes)) {
            error = "the " + std::string(kind) + " " + name + " cannot be built";
            return -1;
        }
    }
    // By its file name: the manager adds no extension to a name of four characters or fewer.
    const int handle = morph ? CAnimMgr::iLoadMorph(path.c_str()) : CAnimMgr::iLoadAnimation(path.c_str());
    if (handle < 0) error = "the " + std::string(kind) + " '" + name + "' cannot be loaded";
    return handle;
}

// The actor's playback record as loaded, changed by the options, then what they ask played.
// 0 or the exit code.
int Start(const Options& o, int actor, float& length) {
    std::string error;
    CAnimMgr::SetActor(actor);
    PBInfo info = *CActorMgr::poGetPBInfo(actor);
    if (o.hasLoops) info.iNumLoops = o.loops;
    if (o.mode >= 0) info.iPlayMode = o.mode;
    if (o.speed >= 0.0f) info.fPlaySpeed = o.speed;
    if (o.blend >= 0.0f) info.fBlendInTime = info.fBlendOutTime = o.blend;
    info.bMix = o.mix;
    info.bMirror = o.mirror;
    CAnimMgr::SetPlaybackInfo(info);
    for (const std::string& name : o.motions) {
        const int handle = LoadMotion(name, false, error);
        if (handle < 0) return Fail(error);
        CAnimMgr::PlayAnimation(handle);
        const float seconds = CAnimMgr::fGetAnimMaxTime(handle);
        if (&name == &o.motions.front()) length = std::max(length, seconds);
        std::printf("motion %s: %g s\n", name.c_str(), seconds);
    }
    for (const std::string& name : o.morphs) {
        const int handle = LoadMotion(name, true, error);
        if (handle < 0) return Fail(error);
        CAnimMgr::PlayMorph(handle, false);
    }
    for (const Manual& m : o.manuals) {
        if (CAnimMgr::iRegisterManualMorph(m.name.c_str()) < 0 ||
            !CAnimMgr::bSetManualMorph(m.name.c_str(), m.weight, m.seconds))
            return Fail("the manual morph " + m.name + " cannot be set on " + o.actor);
    }
    return 0;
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

// The bone lines of time t.
void PrintBones(const Options& o, CAnimatedModel& model, float t) {
    for (const std::string& bone : o.bones) {
        const MTH_CPoint3 p = model.oGetBonePos(bone.c_str());
        std::printf("bone %g \"%s\" %.6g %.6g %.6g\n", t, bone.c_str(), p.x, p.y, p.z);
    }
}

int Play(const Options& o) {
    std::string error;
    if (o.trace) ERR_SetDebugSink(ERR_StderrDebugSink);
    if (!ActorSceneMountDisc(o.disc, o.archives, error)) return Fail(error);
    ToolDisplay display;
    ActorScene scene;
    if (!scene.Start(error)) return Fail(error);
    // As the workout starts it; morphs on for the coach's face.
    CAnimMgr::Init(ACTOR_SCENE_MAIN_BLOCK);
    CAnimMgr::m_bEnableMorphs = true;
    CAnimMgr::m_bInExercises = true;
    if (o.mask) CAnimMgr::m_oEventHandler.m_uiIgnoreMask = o.eventMask;

    const int handle = scene.Load(o.actor.c_str());
    if (handle < 0) {
        CAnimMgr::Finish();
        return Fail(o.actor + " cannot be loaded");
    }
    ActorScene::SetCoach(handle);
    CAnimatedModel* model = CActorMgr::poGetActorModel(handle);
    std::printf("%s: actor %d, %d entities\n", o.actor.c_str(), handle, model->iGetNbEntities());

    // The times asked, in order: the bone lines at each, the pictures at theirs.
    std::vector<float> times = o.at;
    for (const Shot& shot : o.shots) times.push_back(shot.time);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    float length = o.at.empty() && o.shots.empty() ? 0.0f : times.back();
    int result = Start(o, handle, length);
    CLookAtController look;
    if (result == 0 && o.look) LookAt(look, *model, o.lookAt);

    // The pose of time 0, then a step per frame; the bones and pictures once the clock reaches
    // their time.
    if (result == 0) scene.Step(0.0f);
    size_t nextTime = 0, next = 0;
    for (int frame = 0; result == 0; ++frame) {
        const float clock = static_cast<float>(frame) / 60.0f;
        for (; nextTime < times.size() && clock + 1e-4f >= times[nextTime]; ++nextTime)
            PrintBones(o, *model, times[nextTime]);
        for (; next < o.shots.size() && clock + 1e-4f >= o.shots[next].time; ++next) {
            scene.Render();
            const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT);
            if (!HostWritePng(o.shots[next].file, rgba.data(), ACTOR_SCENE_WIDTH, ACTOR_SCENE_HEIGHT, error)) {
                result = Fail(error);
                break;
            }
            std::printf("%.3f s (frame %d): %s\n", clock, frame, o.shots[next].file.c_str());
        }
        if (result != 0 || (nextTime == times.size() && clock + 1e-4f >= length)) break;
        scene.Step();
    }
    // The controllers and the instance go before the motions they play.
    look.Finish();
    CAnimMgr::Finish();
    CActorMgr::Finish();
    ERR_SetDebugSink(nullptr);
    return result;
}

int RunPlay(int argc, char** argv) {
    Options options;
    if (const int code = Parse(argc, argv, options)) return code;
    return Play(options);
}

}  // namespace

FCTOOL_ANIM_COMMAND(play, "play", "ACTOR [--disc DIR] [--png T:FILE]... [--at T]... [--bone NAME]... "
                                  "[--motion NAME]... [options]   an actor animated through the animation manager "
                                  "and drawn as the workout does it", RunPlay);

}  // namespace cmd_anim_play
