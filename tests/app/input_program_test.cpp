// The program's remotes: input scripts and bindings given on the command line, and a bound
// button pausing the demo workout.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

class InputProgram : public ::testing::Test {
protected:
    CommandResult Run(const std::string& args, const std::string& env = "") {
        return RunCommand(env + " " + FC_FITCOACH + " --disc " + DemoDiscPath() + " --nand " + (files / "nand") + " " +
                          args);
    }
    TempDir files;
};

TEST_F(InputProgram, TheButtonBoundToTheMenuCommandPausesTheWorkout) {
    // The demo disc binds ToggleMenuInGame to plus; the first exercise runs by retrace 1800.
    files.Write("pause.script", "# the player pauses\nat 1800 remote 0 press plus\n");
    CommandResult r = Run("--headless --seed 1 --trace --frames 1830 --input-script " + (files / "pause.script"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("GS_WORKOUT_EXERCISE -> GS_WORKOUT_PAUSE"), std::string::npos) << r.err;
    // Another button does not pause.
    files.Write("other.script", "at 1800 remote 0 press minus for 1\nat 1800 remote 0 press a\n");
    r = Run("--headless --seed 1 --trace --frames 1830 --input-script " + (files / "other.script"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("-> GS_WORKOUT_PAUSE"), std::string::npos) << r.err;
}

TEST_F(InputProgram, BadScriptsAndBindingsStopTheProgramBeforeTheGame) {
    files.Write("good.script", "at 5 remote 0 press a\n");
    files.Write("bad.script", "at 5 remote 0 press a\nat 6 remote 9 press a\n");
    files.Write("bad.ini", "[keyboard]\na = Return\n[joystick]\n");
    files.Write("config/fitcoach/input.ini", "[mouse]\nb = middle\n[wheel]\n");
    const struct {
        std::string args, env, message;
    } cases[] = {
        {"--headless --input-script " + (files / "good.script") + " --input-script " + (files / "bad.script"), "",
         "bad.script:2: expected a remote from 0 to 3 after 'remote'"},
        {"--headless --input-script " + (files / "none.script"), "", "none.script: cannot read the input script"},
        {"--headless --input-script", "", "--input-script needs a value"},
        {"--headless --bindings " + (files / "bad.ini"), "", "bad.ini:3: unknown section [joystick]"},
        {"--headless --bindings " + (files / "none.ini"), "", "none.ini: cannot read the bindings file"},
        // A window reads the user's bindings file.
        {"", "SDL_VIDEODRIVER=dummy XDG_CONFIG_HOME=" + (files / "config"), "input.ini:3: unknown section [wheel]"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Run("--frames 5 --trace " + c.args, c.env);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("App state"), std::string::npos) << r.err;
    }
    // A good script and the bindings of the user's file in a window run.
    EXPECT_EQ(Run("--frames 5 --headless --input-script " + (files / "good.script")).status, 0);
    // A misspelt key is named in one line, and the game runs with the built-in keys for it.
    files.Write("typo.ini", "[keyboard]\na = Return\nz = NoSuchKey\n");
    CommandResult typo = Run("--frames 5 --headless --bindings " + (files / "typo.ini"));
    EXPECT_EQ(typo.status, 0) << typo.err;
    EXPECT_EQ(typo.err, "fitcoach: " + (files / "typo.ini") + ":3: unknown key 'NoSuchKey': 'z' keeps its built-in keys\n");
    files.Write("config/fitcoach/input.ini", "[keyboard]\nreset = F1\n");
    const CommandResult r = Run("--frames 5 --fixed-step", "SDL_VIDEODRIVER=dummy XDG_CONFIG_HOME=" + (files / "config"));
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
