// The road as a player hears it, on two short roads of the demo disc checked by `fctool sound
// heard` over the game's sound and timed trace: the intro with its movies and the first pages of
// the menus, pressed through (every press clicks once, no movie is silent, nothing starts or
// stops with a click); and a short workout from its start through a set with the step to its
// cool-down (every line of the coach clear over the music and the set's ambience, stereo, no
// full-scale sample, the streak line praising and the equipment line naming the step, footfalls
// once a step, the music going on into the cool-down, one line a frame).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"

namespace {

// The game headless with its sound and timed trace, then the check over them.
struct HeardRoad {
    SharedRun run;
    CommandResult heard;
};

// The game's options name the files by "DIR/", the run's folder. The trace is what the game wrote
// to standard error (kept beside the folder).
HeardRoad Heard(const std::string& key, const std::vector<std::pair<std::string, std::string>>& files,
                const std::string& options) {
    HeardRoad road;
    road.run = RunShared(key, files, [&](const std::string& dir) {
        std::string line = std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand DIR/nand" +
                           " --headless --fixed-step --seed 1 --date 2026-05-20 --trace-times --audio-wav DIR/road.wav" +
                           options;
        for (size_t at = line.find("DIR/"); at != std::string::npos; at = line.find("DIR/", at)) {
            line.replace(at, 3, dir);
            at += dir.size();
        }
        return line;
    });
    road.heard = RunCommand(std::string(FC_FCTOOL) + " sound heard " + (road.run / "road.wav") + " " + road.run.dir +
                            ".err --disc " + DemoDiscPath());
    return road;
}

int Figure(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

TEST(RoadSound, TheIntroAndTheMenusPressedThroughSoundClean) {
    const HeardRoad road = Heard("roadsound-menus",
                                 {{"menus.input",
                                   "at 120 remote 0 press a\n"
                                   "at 260 remote 0 press a\n"
                                   "at 400 remote 0 press a\n"
                                   "on page STARTPAGE click BNewPlayer after 1\n"
                                   "on page P_NAME click KeyA after 0.5\n"
                                   "on page P_NAME click KeyN after 0.5\n"
                                   "on page P_NAME click OK after 0.5\n"
                                   "on page P_PASSWORD_CHOICE click BSkipPassword after 0.5\n"}},
                                 " --start APP_STATE_INTROINIT --frames r1260 --input-script DIR/menus.input");
    ASSERT_EQ(road.run.result.status, 0) << road.run.result.err.substr(0, 4000);
    EXPECT_EQ(road.heard.status, 0) << road.heard.out << road.heard.err;
    EXPECT_EQ(Figure(road.heard.out, "menu presses: "), 5) << road.heard.out;
    EXPECT_NE(road.heard.out.find("movie $LANG$/data/intro/welcome_"), std::string::npos) << road.heard.out;
}

TEST(RoadSound, AShortWorkoutIsHeardClearlyToItsCoolDown) {
    const HeardRoad road =
        Heard("roadsound-workout",
              {{"short.ini", WorkoutFileText({{"Basic Step", 16}, {"Slow March", 8}})},
               {"player.script", "at 0 tracker performance=0.95 state=0 area=1\nanswer feel 2 after 1.5\n"}},
              " --start APP_STATE_GAMELOADSCR_INIT --frames 2820 --workout DIR/short.ini --tracker-script DIR/player.script");
    ASSERT_EQ(road.run.result.status, 0) << road.run.result.err.substr(0, 4000);
    EXPECT_EQ(road.heard.status, 0) << road.heard.out << road.heard.err;
    EXPECT_GE(Figure(road.heard.out, "workout lines: "), 5) << road.heard.out;
    EXPECT_GE(Figure(road.heard.out, "streak lines: "), 1) << road.heard.out;
    EXPECT_NE(road.heard.out.find("equipment lines: 2 (of 2 changes)"), std::string::npos) << "the step brought and taken away\n"
                                                                                        << road.heard.out;
    EXPECT_NE(road.heard.out.find("cool-down at "), std::string::npos) << road.heard.out;
    EXPECT_GT(Figure(road.heard.out, "footfalls: "), 5) << road.heard.out;
}

}  // namespace
