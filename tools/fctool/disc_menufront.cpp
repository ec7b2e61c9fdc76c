// Demo disc content: what the menus' front end plays around the pages. In the menu scene's
// archive, the menu camera's sequences (the still views of the places A to D, the travels between
// B and D, the view the welcome movie hands over from and the travel from it to A; every view
// looks along +y with a field of view of 60 and only its place differs) and the coach's menu
// motions (gestures, idles and the hand-over from the welcome movie); in every language folder
// the fourteen welcome movies (320 x 240, 5 s, each showing its name, the coach greeting the
// player by the time of day or the season as its sound); the coach's opening lines
// with their lip-sync in the menus' language archive.
#include <string>
#include <vector>

#include "tools/fctool/demo_motions.h"
#include "tools/fctool/demo_tracks.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/cam_writer.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/speech_synth.h"

namespace disc_menufront {

namespace {

const char kSceneArchive[] = "data/scenes/sceneMenu/sceneMenu.pak";
const char kMenuArchive[] = "$LANG$/data/menus/menus.pak";
const char kCameraFolder[] = "data/common/cameras/";

// Eye places; the target lies 400 further along +y at the eye's height.
CamPose View(float x, float y, float z) { return {x, y, z, x, y + 400.0f, z, 0.0f, 60.0f}; }

const CamPose kPlaceA = View(0.0f, -480.0f, 110.0f);
const CamPose kPlaceB = View(120.0f, -430.0f, 110.0f);
const CamPose kPlaceC = View(0.0f, -330.0f, 120.0f);
const CamPose kPlaceD = View(240.0f, -400.0f, 100.0f);
const CamPose kFromVideo = View(-20.0f, -230.0f, 140.0f);  // close on the coach's face
constexpr float kTravelSeconds = 2.0f;
constexpr float kStillSeconds = 2.0f;

std::vector<uint8_t> Still(const CamPose& p) {
    return BuildCamFile(StillCamera(p.eyeX, p.eyeY, p.eyeZ, p.targetX, p.targetY, p.targetZ, kStillSeconds));
}
std::vector<uint8_t> Travel(const CamPose& from, const CamPose& to) {
    return BuildBezierCamFile(EasedCamera({{0.0f, from}, {kTravelSeconds, to}}));
}

const char* const kMotions[] = {
    "Menus/100", "Menus/120", "Menus/300", "Menus/425", "MenusIdles/Idle_loop_100",
    "MenusIdles/Idle_loop_100_breathing", "MenusIdles/Idle_loop_200", "MenusIdles/Idle_loop_500_hands_back",
    "MenusIdles/from_video_to_3D_Nerya", "MenusIdles/from_video_to_3D_Nerya_static",
    "Menus/PresentingVirtualDisplay",
};

const char* const kWelcomeMovies[] = {
    "welcome_afternoon1", "welcome_afternoon2", "welcome_afternoon3", "welcome_evening1", "welcome_evening2",
    "welcome_evening3",   "welcome_morning1",   "welcome_morning2",   "welcome_morning3", "welcome_spring1",
    "welcome_summer1",    "welcome_fall1",      "welcome_winter1",    "welcome_holidays1",
};
constexpr int kWelcomeSeconds = 5;

const struct {
    const char* name;
    const char* text;
} kLines[] = {
    {"ConvOpen_01", "Hi, I'm your coach. Welcome to your training room!"},
    {"ConvOpen_02", "Welcome back! Good to see you again."},
    {"ProfIntro_01", "Let's start by making a profile for you."},
    {"S_ProfScreen_01", "Now let me show you something."},
    {"S_ProfScreen_02", "This is your virtual screen. It shows what the camera sees."},
    {"S_ProfScreen_03", "I use it to watch your moves during the workouts."},
    {"S_ProfScreen_04", "It will also help me measure your body shape."},
    {"S_ProfScreen_05", "Let's take your measurements now."},
    {"S_ProfMorphoScan", "Stand in front of the camera, please."},
    {"S_ProfMorphoScanA", "Turn to the side first, arms along your body."},
    {"S_ProfMorphoScanB", "Then face the camera and hold still."},
    {"S_ProfMorphoScanC", "Here you are!"},
    {"S_ProfMorphoScanD", "Now we know your shape."},
    // The coach's comment on a physical challenge's grade, three lines per grade.
    {"S_PROFLEVELAPLUS_01", "A plus! You are in top shape."},
    {"S_PROFLEVELAPLUS_A_01", "Outstanding result. Keep it up!"},
    {"S_PROFLEVELAPLUS_A_02", "A plus. It doesn't get much better."},
    {"S_PROFLEVELA_01", "An A! You are very fit."},
    {"S_PROFLEVELA_A_01", "Great result. A plus is within reach."},
    {"S_PROFLEVELA_A_02", "A. Your training is paying off."},
    {"S_PROFLEVELBPLUS_01", "B plus. You are in good shape."},
    {"S_PROFLEVELBPLUS_A_01", "Good result. Keep training for an A."},
    {"S_PROFLEVELBPLUS_A_02", "B plus. You are getting stronger."},
    {"S_PROFLEVELB_01", "A B. A solid base to build on."},
    {"S_PROFLEVELB_A_01", "Not bad at all. Let's aim higher."},
    {"S_PROFLEVELB_A_02", "B. Steady work will lift it."},
    {"S_PROFLEVELCPLUS_01", "C plus. We have good work ahead."},
    {"S_PROFLEVELCPLUS_A_01", "A fair start. You will improve quickly."},
    {"S_PROFLEVELCPLUS_A_02", "C plus. Every workout counts."},
    {"S_PROFLEVELC_01", "A C. This is where we begin."},
    {"S_PROFLEVELC_A_01", "Don't worry. We'll build you up together."},
    {"S_PROFLEVELC_A_02", "C. Let's start training and see it rise."},
};

bool WriteCameras(DemoDisc& disc) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cams[] = {
        {"camera_16_9_A.cam", Still(kPlaceA)},
        {"camera_16_9_B.cam", Still(kPlaceB)},
        {"camera_16_9_C.cam", Still(kPlaceC)},
        {"camera_16_9_D.cam", Still(kPlaceD)},
        {"camera_16_9_B_to_D.cam", Travel(kPlaceB, kPlaceD)},
        {"camera_16_9_D_to_B.cam", Travel(kPlaceD, kPlaceB)},
        {"cam_from_video_to_Nerya_static.cam", Still(kFromVideo)},
        {"cam_from_video_to_Nerya.cam", Travel(kFromVideo, kPlaceA)},
    };
    for (const auto& c : cams) disc.Add(kSceneArchive, std::string(kCameraFolder) + c.name, c.bytes);
    return true;
}

bool WriteMotions(DemoDisc& disc, std::string& error) {
    DemoMotions motions(disc);
    for (const char* motion : kMotions) {
        std::vector<uint8_t> bytes = motions.Motion(motion, error);
        if (bytes.empty()) return false;
        disc.Add(kSceneArchive, std::string("data/actors/anims/") + motion + ".xsm", std::move(bytes));
    }
    return true;
}

// The coach's greeting of a welcome movie, by the time of day or the season its name gives.
std::string Greeting(const std::string& name) {
    const struct {
        const char* word;
        const char* greeting;
    } greetings[] = {
        {"morning", "Good morning! Let's get moving."}, {"afternoon", "Good afternoon! Ready for a workout?"},
        {"evening", "Good evening! Let's finish the day strong."}, {"spring", "Hello! Spring is here, let's move."},
        {"summer", "Hello! A sunny day for a workout."}, {"fall", "Hello! Let's warm up this autumn day."},
        {"winter", "Hello! Let's keep warm and train."}, {"holidays", "Happy holidays! Let's keep fit."},
    };
    for (const auto& g : greetings)
        if (name.find(g.word) != std::string::npos) return g.greeting;
    return "Hello!";
}

bool WriteWelcomeMovies(DemoDisc& disc, std::string& error) {
    for (const char* name : kWelcomeMovies) {
        MovieOptions o;
        o.width = 320;
        o.height = 240;
        o.fps = 5;
        o.frames = o.fps * kWelcomeSeconds;
        o.bitRate = 60000;
        o.label = name;
        // Its sound: the coach's greeting, else a jingle.
        o.audio = true;
        o.audioChannels = 1;
        o.sound = DemoSpoken(disc, Greeting(name), std::string("welcome movie ") + name);
        o.audioRate = o.sound.empty() ? kJingleRate : static_cast<int>(speech_synth::kRate);
        if (o.sound.empty()) o.sound = DemoJingle(0);
        std::vector<uint8_t> bytes;
        if (!BuildMovie(o, bytes, error)) {
            error = std::string(name) + ": " + error;
            return false;
        }
        disc.Add("", std::string("$LANG$/data/intro/") + name + ".VID", std::move(bytes));
    }
    return true;
}

bool WriteMenuFront(DemoDisc& disc, std::string& error) {
    if (!WriteCameras(disc) || !WriteMotions(disc, error) || !WriteWelcomeMovies(disc, error)) return false;
    for (const auto& line : kLines) {
        disc.AddSoundEvents({DemoDisc::Speech(line.name, kMenuArchive, line.text)});
        disc.Add(kMenuArchive, std::string("data/actors/anims/lipsync/") + line.name + ".xpm",
                 animfile::WriteSpeechLipSyncFile(KCore::Endian::ENDIAN_BIG, line.name).bytes);
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(menu_front, "menu scene's cameras, coach motions, welcome movies and lines", 95, WriteMenuFront);

}  // namespace disc_menufront
