// fctool tracker run: the motion tracker scoring a camera's player against the coach playing an
// exercise as in the workout (its start, repetitions and end at the reference tempo, the exercise
// fitted to the run's length), camera, coach and tracker stepped at 60 frames a second. The coach
// picture is drawn each frame and the synthetic player of `synth:follow` copies the coach.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/texture/manager/tex.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_camera.h"
#include "tools/lib/tool_disc.h"
#include "tools/lib/tool_display.h"
#include "vision/camera.h"
#include "vision/tracker.h"
#include "workout/coach.h"
#include "workout/exerarchive.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"
#include "workout/game.h"
#include "workout/trackingparams.h"

namespace fs = std::filesystem;

namespace {

// Runs the tracker on a camera's player while the coach plays one exercise, and prints the scores.
// RunTracker mounts a disc (a demo disc built for the run if none is named), loads the coach, the
// exercise and its motions, and sets up the tracker and the camera. Its loop then moves everything
// on by one fixed step a frame: start the next motion when one is due, take a camera picture, step
// the scene, update the tracker, print, save any picture that is due, and draw the coach for the
// next frame.
constexpr const char* kUsage =
    "usage: fctool tracker run [--disc DIR] --exercise NAME --camera SOURCE [--seconds S] [--png T:FILE]...\n"
    "The coach plays the exercise as in the workout (fitted to S seconds, 20 by default) while the tracker\n"
    "scores the camera's player (SOURCE as fitcoach --camera; synth:follow copies the coach) at 60 frames a\n"
    "second. Prints every 0.5 s 'T state S performance P energy E fault F part B', each change of state\n"
    "'T state S' and of fault 'T fault F part B'; --png writes the 80 x 60 coach picture of time T.\n";

// The run counts time in these steps, not by a clock, so t depends only on the frame number.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kBlend = 0.3f;
constexpr int kPrintFrames = 30;  // every 0.5 s

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "fctool tracker run: %s\n", text.c_str());
    return 1;
}

struct Shot {
    float at;
    std::string path;
};

// An empty disc asks for a temporary demo disc; the exercise and the camera have no default and
// must be given.
struct Args {
    std::string disc, exercise, camera;
    float seconds = 20.0f;
    std::vector<Shot> shots;
};

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 2; i < argc; ++i) {
        const std::string o = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        char* end = nullptr;
        errno = 0;
        if (o == "--disc") {
            a.disc = v;
        } else if (o == "--exercise") {
            a.exercise = v;
        } else if (o == "--camera") {
            a.camera = v;
        } else if (o == "--seconds") {
            a.seconds = std::strtof(v, &end);
            // Written as a negated range so that "nan", which fails every comparison, is refused
            // as well.
            if (errno || *end || end == v || !(a.seconds > 0.0f && a.seconds <= 3600.0f)) return false;
        } else if (o == "--png") {
            // The first colon ends the time, so the path may hold more of them: "1.5:a:b.png"
            // means the file a:b.png at 1.5 s.
            const char* colon = std::strchr(v, ':');
            if (!colon) return false;
            const float at = std::strtof(v, &end);
            // strtof has to stop exactly at the colon, which refuses "1.5s:a.png", and a path must
            // follow it.
            if (errno || end != colon || !(at >= 0.0f) || !std::isfinite(at) || !colon[1]) return false;
            a.shots.push_back({at, colon + 1});
        } else {
            return false;
        }
    }
    return !a.exercise.empty() && !a.camera.empty();
}

// The exercise's motions in the workout's order: the start, the repetitions, the end.
struct Motion {
    // One motion ready to play: the animation's handle, how often it repeats, and its speed as a
    // factor of the recorded speed.
    int handle = -1;
    int loops = 1;
    float speed = 1.0f;
};

// Builds the play list in table order: variant 2 is the start, 3 the repetitions and 4 the end.
// The start and the end are wanted only if the exercise gives them beats. A part without a name is
// passed over, and one that fails to load is reported and left out, so the run goes on with the
// rest.
std::vector<Motion> LoadMotions(CExercise& e) {
    struct Part {
        int variant;
        bool wanted;
        int loops;
        float tempo;
    } const parts[] = {{2, e.m_iStartBeats > 0, 1, e.m_fStartTempo},
                       {3, true, e.m_iReps, e.m_fRepTempo},
                       {4, e.m_iEndBeats > 0, 1, e.m_fEndTempo}};
    std::vector<Motion> motions;
    for (const Part& p : parts) {
        const char* name = p.wanted ? e.szGetName(p.variant) : nullptr;
        if (!name) continue;
        const std::string path = std::string("data/actors/anims/") + name;
        Motion m;
        m.handle = CAnimMgr::iLoadAnimation(path.c_str());
        if (m.handle < 0) {
            std::fprintf(stderr, "fctool tracker run: the motion %s cannot be loaded\n", path.c_str());
            continue;
        }
        // A repetition count of zero or less still plays once.
        m.loops = std::max(p.loops, 1);
        // A tempo at half the reference gives speed 2 and one equal to it gives 1; a tempo of zero
        // or less falls back to 1, which also avoids dividing by zero.
        m.speed = p.tempo > 0.0f ? CExercise::REFERENCE_BPM / p.tempo : 1.0f;
        motions.push_back(m);
    }
    return motions;
}

// Starts the motion: the seconds its play lasts (known once it plays).
float Play(const Motion& m) {
    // Loops, speed and blending are set before PlayAnimation, and the length is asked for after
    // it.
    CAnimMgr::SetNumLoops(m.loops);
    CAnimMgr::SetPlaySpeed(m.speed);
    CAnimMgr::SetBlendInTime(kBlend);
    CAnimMgr::SetBlendOutTime(kBlend);
    CAnimMgr::PlayAnimation(m.handle);
    // A 2 s animation looped 10 times at speed 2 lasts 2 * 10 / 2 = 10 s.
    return CAnimMgr::fGetAnimMaxTime(m.handle) * static_cast<float>(m.loops) / m.speed;
}

bool WritePicture(const std::string& path) {
    CTex* tex = CTracker::m_poCoachCamTexture;
    // Read as the tracker reads it: a picture drawn since is still in the hardware's layout.
    if (tex && CTracker::m_bCoachPictureBaked) tex->UnSwizzle();
    // With the flag cleared, a second shot taken in the same frame does not call UnSwizzle on this
    // picture again.
    CTracker::m_bCoachPictureBaked = false;
    // Null if the texture or its image is missing; that is reported as having no coach picture.
    const unsigned char* pixels = tex && tex->m_poImage ? tex->m_poImage->pucImage() : nullptr;
    std::string error;
    if (pixels && HostWritePng(path, pixels, CTracker::OPERATION_WIDTH, CTracker::OPERATION_HEIGHT, error)) return true;
    Fail(pixels ? error : "there is no coach picture");
    return false;
}

// Builds the demo disc into a temporary folder that goes with the object.
struct TempDisc {
    // Empty until Make has created the folder, so the destructor deletes only a folder this object
    // made.
    std::string dir;
    ~TempDisc() {
        // The error code form lets a failed removal pass without an exception leaving the
        // destructor.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    bool Make(std::string& error) {
        // mkdtemp replaces the six X characters in place, so it needs a string it can write to.
        std::string tmpl = (fs::temp_directory_path() / "fctool-disc-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error = "cannot make a folder for the demo disc";
            return false;
        }
        // Recorded before the disc is built, so a half-written one is removed too if the build
        // fails.
        dir = tmpl;
        DemoSoundOptions sound;
        sound.cacheDir = DemoSoundCacheBesideProgram();
        return BuildDemoDisc(dir, error, false, "workout", nullptr, sound);
    }
};

// Sets everything up in order of dependence, runs the frame loop and shuts down. A missing coach,
// missing tracking parameters or a missing exercise archive only gives a message, and the run goes
// on without them; an unknown exercise, or a failure of the disc, scene, memory or camera, ends
// it.
int RunTracker(const Args& a) {
    std::string error;
    // Declared ahead of the display and the scene, so it is destroyed after them and the disc's
    // folder outlives both.
    TempDisc temp;
    std::string disc = a.disc;
    if (disc.empty()) {
        if (!temp.Make(error)) return Fail("cannot write the demo disc: " + error);
        disc = temp.dir;
    }
    if (!ActorSceneMountDisc(disc, {"data/gamedata/gamedata.pak"}, error)) return Fail(error);
    // The first of the coach's outfits the disc has.
    const unsigned int language = CLanguageMgr::uiGetLanguage();
    char coachArchive[256] = "", coachActor[256] = "";
    // Stops at the first outfit whose archive has an entry on the disc. If none has, the paths of
    // the last outfit tried remain, and the messages below name them.
    for (int outfit = 0; outfit < CCoachMgr::NUM_OUTFITS; ++outfit) {
        CCoachMgr::GetOutfitPath(coachArchive, sizeof coachArchive, outfit, language, "pak");
        CCoachMgr::GetOutfitPath(coachActor, sizeof coachActor, outfit, language, "xac");
        if (DVDConvertPathToEntrynum(coachArchive) >= 0) break;
    }
    if (!CPAKFileMgr::AddPAKFile(coachArchive))
        std::fprintf(stderr, "fctool tracker run: %s cannot be read: there is no coach\n", coachArchive);
    ToolGameDisc::GatherErrors();
    {
        // The scope ends with the braces, so of the calls here only the exercise database's Init
        // runs with the archive block selected.
        CMemBlockScope block(TOOL_ARCHIVE_BLOCK);
        CExerciseDB::Init();
    }
    if (!CGame::bLoadParams()) std::fprintf(stderr, "fctool tracker run: no tracking parameters: the defaults hold\n");
    // Needs the database set up just above; the pointer is used through the rest of the run.
    CExercise* exercise = CExerciseDB::poGetExercise(a.exercise.c_str());
    if (!exercise) return Fail("no exercise named '" + a.exercise + "' on the disc");
    char exerciseArchive[256];
    if (bExerciseArchivePath(exerciseArchive, sizeof exerciseArchive, CLanguageMgr::szGetLanguage(),
                             exercise->m_szName) &&
        !CPAKFileMgr::AddPAKFile(exerciseArchive))
        std::fprintf(stderr, "fctool tracker run: %s cannot be read: the coach does not move\n", exerciseArchive);
    // Done before LoadMotions reads the repetitions and tempos and before the tracker is given the
    // exercise, so both see it fitted to the run's length.
    exercise->SetDuration(a.seconds);

    ToolDisplay display;
    // The pictures are small: the drawing's worker threads would only wait.
    GXHostSetThreads(1);
    ActorScene scene;
    if (!scene.Start(error)) return Fail(error);
    CAnimMgr::Init(ACTOR_SCENE_MAIN_BLOCK);
    CAnimMgr::m_bInExercises = true;
    const int coach = scene.Load(coachActor);
    if (coach < 0) std::fprintf(stderr, "fctool tracker run: %s cannot be loaded: there is no coach\n", coachActor);
    ActorScene::SetCoach(coach);
    CAnimMgr::SetActor(coach);
    // Without a coach the list stays empty, and the loop below then never starts a motion.
    std::vector<Motion> motions = coach >= 0 ? LoadMotions(*exercise) : std::vector<Motion>();

    std::vector<unsigned char> picture(ToolCamera::WIDTH * ToolCamera::HEIGHT * 4);
    {
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        CTex* cameraTexture = CTexMgr::poCreate("tracker camera", ToolCamera::WIDTH, ToolCamera::HEIGHT, TEX_PF_RGBA32, 1);
        CTracker::Init(cameraTexture, CActorMgr::poGetActorModel(coach), &scene.Graph());
        // Both textures are tested after Init, so this one message covers a failure of either.
        if (!CTracker::m_poCoachCamTexture || !cameraTexture) return Fail("no memory for the tracker's images");
    }
    CTracker::m_pfExerciseFields = TrackerExerciseFields;
    CTracker::HostFollowCoach();
    // The camera manager is given the vector's own storage, and bFrame writes each new picture
    // into it, so the vector must not be resized while the run lasts.
    C2DCamMgr::m_frame_buffer = picture.data();

    ToolCamera camera;
    if (const int status = camera.iStartForTool("tracker run", a.camera)) return status;

    std::printf("exercise \"%s\": %.2f s, %d repetitions; tracking method %d, zones %d over %d\n", exercise->m_szName,
                exercise->fGetDuration(), exercise->m_iReps, exercise->m_iTrackingMethod, exercise->m_iZoneTop,
                exercise->m_iZoneBottom);
    CTracker::SetNewExercise(exercise);
    size_t next = 0;
    float motionLeft = 0.0f;
    std::vector<bool> shot(a.shots.size(), false);
    // Taken after SetNewExercise, so the state and fault it leaves are the starting point and only
    // later changes are printed.
    int state = CTracker::m_eState, fault = CTracker::m_eError;
    // 20 s gives 1200 steps. The loop includes both ends, so it makes 1201 passes, the last at t =
    // 20.00.
    const long frames = std::lround(a.seconds / kStep);
    for (long frame = 0; frame <= frames; ++frame) {
        // Multiplied out from the frame number, so rounding errors do not add up as they would in
        // a running sum.
        const float t = static_cast<float>(frame) * kStep;
        if (motionLeft <= 0.0f && next < motions.size()) {
            // Adding keeps the overshoot: if 0.005 s too much has passed, a 4 s motion is given
            // 3.995 s, and the sequence does not drift.
            motionLeft += Play(motions[next++]);
        }
        motionLeft -= kStep;
        // True when a new picture arrived in this step; the tracker is updated either way and is
        // told which case it is.
        const bool fresh = camera.bFrame(picture.data());
        scene.Step(kStep);
        CTracker::Update(fresh, kStep);
        // The assignment inside the call prints the new state and remembers it for the next
        // comparison.
        if (CTracker::m_eState != state) std::printf("%.2f state %d\n", t, state = CTracker::m_eState);
        if (CTracker::m_eError != fault)
            std::printf("%.2f fault %d part %d\n", t, fault = CTracker::m_eError, CTracker::m_eBadPerformanceBodyPart);
        // Frames 0, 30, 60 and so on, which are 0.00, 0.50 and 1.00 s.
        if (frame % kPrintFrames == 0)
            std::printf("%.2f state %d performance %.3f energy %.3f fault %d part %d\n", t, CTracker::m_eState,
                        CTracker::m_fExercisePerformance, CTracker::m_fExerciseEnergy, CTracker::m_eError,
                        CTracker::m_eBadPerformanceBodyPart);
        // The half step takes each shot at the frame nearest its time: 0.99 s is met at frame 59,
        // where 0.9833 + 0.0083 = 0.9917. It also keeps rounding in t from delaying a shot by a
        // frame. The flag makes each shot happen once.
        for (size_t i = 0; i < a.shots.size(); ++i)
            if (!shot[i] && t + 0.5f * kStep >= a.shots[i].at) {
                shot[i] = true;
                if (!WritePicture(a.shots[i].path)) return 1;
            }
        // Drawn last, so Update and WritePicture work on the coach picture drawn at the end of the
        // previous pass.
        CTracker::RenderOffscreen();
    }
    // A shot timed after the end is reported but does not change the exit status.
    for (size_t i = 0; i < a.shots.size(); ++i)
        if (!shot[i]) std::fprintf(stderr, "fctool tracker run: %s: the run ends before %g s\n",
                                   a.shots[i].path.c_str(), a.shots[i].at);
    if (!ToolGameDisc::Errors().empty()) std::fprintf(stderr, "fctool tracker run: %s", ToolGameDisc::Errors().c_str());
    // The pose hook is removed first so that nothing can call it during shutdown; the tracker then
    // finishes before the animation manager, the reverse of the order they were set up in.
    CTracker::m_pfCoachPose = nullptr;
    CTracker::Finish();
    CAnimMgr::Finish();
    return 0;
}

}  // namespace

// Stands outside the unnamed namespace so that the tracker command can link to it. It gets the
// whole argument list, with "run" at argv[1]. A lone --help has no value after it, so ParseArgs
// refuses it and the usage is printed.
int TrackerRun(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) return Usage();
    return RunTracker(a);
}
