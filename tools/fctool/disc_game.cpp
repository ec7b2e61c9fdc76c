// Demo disc content: what a workout needs besides the exercise database. The workout
// configuration (the phase starts a generated workout), the tracking parameters, the physical
// challenge's workout, the workout's camera paths, a motion of the coach for every
// idle and transition of the animation table (the exercises' own motions are in their archives), the
// sound events of every speech line and feedback cue with each line's lip-sync, and the language
// archives the phase loads.
#include <sstream>
#include <string>
#include <vector>

#include "tools/fctool/demo_motions.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/cam_writer.h"
#include "tools/lib/demo_disc.h"

namespace disc_game {

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
const char kCommonArchive[] = "data/pak0.pak";
const char kMotionFolder[] = "data/actors/anims/";
const char kLipSyncFolder[] = "data/actors/anims/lipsync/";
constexpr size_t kMaxArchiveName = 64;  // with its terminator

const char kGameIni[] =
    "# Workout configuration of the demo disc: the workout phase starts a workout generated for\n"
    "# the current profile.\n"
    "[General]\n"
    "InitialGameState = WORKOUT\n"
    "CustomWorkout = false\n"
    "SkipFocusChanges = false\n"
    "CustomWorkoutFile = data/gamedata/workout.ini\n"
    "SkipRest = false\n";

// The coach picture is 80 x 60: her limbs are a cell or two wide, and a limb that moves towards the
// camera changes so few cells that the noise clearing takes them, while the player's edge delta of
// the camera picture keeps a cell more around every change. Scored against the biggest group with
// 200 misses, a player who copies the coach (even her own picture played as the camera) fails the
// marches and squats; scored against the play area with 1000, she passes every exercise of the
// demo workout while a player who stands still, or jumps where the coach marches, still fails.
const char kTrackingParams[] =
    "# Motion tracker parameters: the defaults, then the exercises that differ (zones: 3 arms, 6 legs).\n"
    "[Default]\n"
    "TrackingMethod = 0\n"
    "BadMisses = 1000\n"
    "FixedBox = true\n"
    "ZoneTop = 0\n"
    "ZoneBottom = 0\n"
    "SyncMethod = true\n"
    "CoachHead = true\n"
    "CamPosX = 0.0\n"
    "CamPosY = -450.0\n"
    "CamPosZ = 100.0\n"
    "ZoneSeparation = 0.5\n"
    "ZoneOrientation = 1\n"
    "\n"
    "[Push Ups]\n"
    "TrackingMethod = 1\n"
    "ZoneOrientation = 0\n"
    "\n"
    "[Jump Jacks]\n"
    "ZoneTop = 3\n"
    "ZoneBottom = 6\n"
    "\n"
    "[Squats]\n"
    "ZoneTop = 3\n"
    "ZoneBottom = 6\n";

// The physical challenge: one exercise per body area, 250 s in all, ending with the cool-down.
const char kPhysicalChallenge[] =
    "# The physical challenge: cardio, upper body, lower body and core, then the cool-down.\n"
    "[Workout]\n"
    "NumExercises = 6\n"
    "IndexOffset = 0\n"
    "\n[Exercise1]\nName = Jog In Place\nDuration = 30\nRest = 0\n"
    "\n[Exercise2]\nName = Jump Jacks\nDuration = 45\nRest = 0\n"
    "\n[Exercise3]\nName = Push Ups\nDuration = 45\nRest = 0\n"
    "\n[Exercise4]\nName = Squats\nDuration = 45\nRest = 0\n"
    "\n[Exercise5]\nName = Crunches\nDuration = 45\nRest = 0\n"
    "\n[Exercise6]\nName = Slow March\nDuration = 40\nRest = 0\n";

// Feedback cues the workout plays besides speech.
const char* const kCueEvents[] = {"FB_Countdown", "FB_negative", "FB_positive",
                                  "FB_streak_01", "FB_streak_02", "FB_streak_03"};

// Motions played by name that the animation table does not list.
const char* const kExtraMotions[] = {"ExerIdles/Idle_Stand"};

// The folder an idle or a transition of the animation table is played from; "" for the other
// motions (an exercise's own, in its archive).
std::string MotionFolder(const std::string& name) {
    if (name.rfind("Idle", 0) == 0) return "ExerIdles/";
    if (name.rfind("Trans", 0) == 0) return "ExerTransitions/";
    return "";
}

// The language-dependent archives the workout phase loads; nothing in them is used yet.
const char* const kLanguageArchives[] = {"$LANG$/data/gamedata/gamedata1.pak", "$LANG$/data/menus/ingame.pak"};

bool WriteGame(DemoDisc& disc, std::string& error) {
    disc.AddText(kArchive, "data/gamedata/game.ini", kGameIni);
    disc.AddText(kArchive, "data/gamedata/TrackingParams.ini", kTrackingParams);
    disc.AddText(kArchive, "data/gamedata/PhysicalChallenge.ini", kPhysicalChallenge);

    // The workout's camera paths: a move from a high wide view down into the workout view in the
    // first 3 s, held to 10 s; the travel from the coach to the virtual screen, which stands on
    // the coach's right (the viewer's left); and the two views of the failure. The scene's
    // automatic camera loads the first two in the menus as well: they go with the archive both
    // phases have.
    const CamPose wide = {0.0f, -700.0f, 260.0f, 0.0f, 0.0f, 80.0f, 0.0f, 50.0f};
    const CamPose workout = {0.0f, -400.0f, 100.0f, 0.0f, 0.0f, 100.0f, 0.0f, 60.0f};
    const CamPose screen = {-220.0f, -260.0f, 120.0f, -220.0f, 0.0f, 120.0f, 0.0f, 60.0f};
    disc.Add(kCommonArchive, "data/common/cameras/workout.cam",
             BuildBezierCamFile(EasedCamera({{0.0f, wide}, {3.0f, workout}, {10.0f, workout}})));
    disc.Add(kCommonArchive, "data/common/cameras/camera_16_9_C_to_VS.cam",
             BuildBezierCamFile(EasedCamera({{0.0f, workout}, {3.0f, screen}})));
    disc.Add(kArchive, "data/common/cameras/failed.cam",
             BuildCamFile(StillCamera(150.0f, -300.0f, 120.0f, 0.0f, 0.0f, 100.0f, 2.0f)));
    disc.Add(kArchive, "data/common/cameras/failed_rev.cam",
             BuildCamFile(StillCamera(-150.0f, -300.0f, 120.0f, 0.0f, 0.0f, 100.0f, 2.0f)));

    // A motion for every idle and transition of the table ("ANIM name file seconds", the file with
    // a four-character extension) whose path fits an archive's names; the coach skips the others
    // with a message.
    DemoMotions motions(disc);
    const std::vector<std::string> anims = disc.TableLines("data/gamedata/skelAnims.txt");
    if (anims.empty()) {
        error = "the animation table is missing";
        return false;
    }
    for (const std::string& line : anims) {
        std::istringstream words(line);
        std::string kind, name, file;
        if (!(words >> kind >> name >> file) || kind != "ANIM" || file.size() < 5 || MotionFolder(name).empty())
            continue;
        const std::string motion = MotionFolder(name) + file.substr(0, file.size() - 4);
        const std::string path = kMotionFolder + motion + ".xsm";
        if (path.size() >= kMaxArchiveName) {
            disc.Note("the motion " + path + " is skipped: its path is longer than an archive's names");
            continue;
        }
        std::vector<uint8_t> bytes = motions.Motion(motion, error);
        if (bytes.empty()) return false;
        disc.Add(kArchive, path, std::move(bytes));
    }
    for (const char* motion : kExtraMotions) {
        std::vector<uint8_t> bytes = motions.Motion(motion, error);
        if (bytes.empty()) return false;
        disc.Add(kArchive, std::string(kMotionFolder) + motion + ".xsm", std::move(bytes));
    }

    // Every speech line is an event, and so is every cue.
    const std::vector<std::string> speech = disc.TableLines("data/gamedata/SpeechHeader.txt");
    if (speech.empty()) {
        error = "the speech table is missing";
        return false;
    }
    // A speech line is loaded with the archive of the exercise that says it, the others with the
    // workout's language archive.
    for (const std::string& line : speech) disc.AddSoundEvents({DemoDisc::Speech(line)});
    // The lip-sync of every line.
    for (const std::string& line : speech) {
        const std::string path = kLipSyncFolder + line + ".xpm";
        if (path.size() >= kMaxArchiveName) {
            disc.Note("the lip-sync " + path + " is skipped: its path is longer than an archive's names");
            continue;
        }
        disc.Add(kArchive, path, animfile::WriteSpeechLipSyncFile(KCore::Endian::ENDIAN_BIG, line).bytes);
    }
    for (const char* cue : kCueEvents) disc.AddSoundEvents({DemoDisc::Effect(cue, kArchive)});
    disc.AddSoundEvents({DemoDisc::Effect(coach::kFootfallEvent, kArchive)});

    for (const std::string archive : kLanguageArchives)
        disc.AddText(archive, archive.substr(0, archive.size() - 4) + ".txt",
                     "A language archive of the demo disc: empty for now.\n");
    return true;
}

}  // namespace

DEMO_DISC_WRITER(game, "workout configuration", 40, WriteGame);

}  // namespace disc_game
