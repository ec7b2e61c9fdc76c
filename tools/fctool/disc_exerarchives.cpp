// Demo disc content: the archive of each exercise, in every language folder. It holds the motions
// the exercise's statements play (start, repetition and end, the turns of an exercise with a
// turn side, and the ball's motions of an exercise with the ball) under the names the coach
// script asks for, and the sound objects of the exercise's cue lines (the sound content writes
// them into each archive that loads them).
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/pakfile.h"
#include "tools/fctool/demo_exercises.h"
#include "tools/fctool/demo_motions.h"
#include "tools/lib/demo_disc.h"
#include "workout/exerarchive.h"
#include "workout/exercise.h"

namespace disc_exerarchives {

namespace {

const char kMotionFolder[] = "data/actors/anims/";
const char kLanguageMark[] = "$LANG$";
bool IsBall(const DemoExercise& e) {
    const int equipment = iTokenToEnum(e.equipment, ENUM_EQUIPMENT);
    return equipment == EXEQUIP_BALL || equipment == EXEQUIP_BALL_AND_WEIGHTS;
}

// The motions the exercise's statements name, as the game builds them.
std::vector<std::string> Motions(const DemoExercise& e) {
    const std::string id = DemoIdent(e.name);
    std::vector<std::string> motions = {"exercises/" + id + "_Start", "exercises/" + id + "_Rep",
                                        "exercises/" + id + "_End"};
    CExercise turns;
    turns.m_ePose = static_cast<eExPose>(iTokenToEnum(e.pose, ENUM_POSE));
    turns.m_iAnimFixSide = iSideFromText(DemoExtra(e, "animfix:").c_str(), EXSIDE_NONE);
    if (turns.m_iAnimFixSide != EXSIDE_NONE)
        for (int kind : {10, 11}) motions.push_back(turns.szGetName(kind));
    if (IsBall(e)) {
        const size_t count = motions.size();
        for (size_t i = 0; i < count; ++i) motions.push_back(motions[i] + "_withBall");
    }
    return motions;
}

bool WriteExerciseArchives(DemoDisc& disc, std::string& error) {
    DemoMotions motions(disc);
    for (const DemoExercise& e : DemoExercises()) {
        char archive[EXERCISE_ARCHIVE_PATH_SIZE];
        // The archive manager keeps names of 63 characters; "$LANG$" is as long as the longest
        // language folder.
        if (!bExerciseArchivePath(archive, sizeof archive, kLanguageMark, e.name) ||
            std::string(archive).size() >= static_cast<size_t>(CPAKFileMgr::NAME_SIZE)) {
            error = std::string("the archive name of ") + e.name + " is too long";
            return false;
        }
        // A motion whose path does not fit an archive's names is left out: the coach reports it.
        for (const std::string& motion : Motions(e)) {
            const std::string path = kMotionFolder + motion + ".xsm";
            if (path.size() >= PAK_NAME_SIZE) {
                disc.Note("the motion " + path + " is skipped: its path is longer than an archive's names");
                continue;
            }
            std::vector<uint8_t> bytes = motions.Motion(motion, error);
            if (bytes.empty()) return false;
            disc.Add(archive, path, std::move(bytes));
        }
        for (const std::string& cue : DemoExerciseCues(e)) {
            if (!disc.SoundEventId(cue)) {
                error = "the cue " + cue + " is not a sound event";
                return false;
            }
            disc.LoadSoundEventIn(cue, archive);
        }
    }
    return true;
}

}  // namespace

// After the sound events are numbered (the workout configuration's writer).
DEMO_DISC_WRITER(exercise_archives, "exercise archives", 45, WriteExerciseArchives);

}  // namespace disc_exerarchives
