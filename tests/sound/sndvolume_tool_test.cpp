// fctool sound volume: the engine's conversions and curves, one line per value.
#include <gtest/gtest.h>

#include <string>

#include "sound/engine/data/sndvolume.h"
#include "tests/support/test_support.h"

namespace {

// Runs the volume tool as a separate process and compares its whole output with answers computed
// here by calling the engine's functions directly. Line builds each expected line from the value
// as typed and the raw fixed-point answer, so any difference in rounding or order fails.
std::string VolumeCommand(const std::string& args) { return std::string(FC_FCTOOL) + " sound volume " + args; }
CommandResult Volume(const std::string& args) { return RunCommand(VolumeCommand(args)); }

std::string Line(const std::string& input, SndReal answer) { return input + " " + std::to_string(answer) + "\n"; }

TEST(SndVolumeTool, EachValueGetsTheEnginesAnswer) {
    constexpr SndReal kDb = SND_C_REAL_ONE;
    // Joined with && so that the status is 0 only when all four commands succeed.
    const CommandResult r = RunCommand("(" + VolumeCommand("db2lin 0 -6 -100") + " && " + VolumeCommand("lin2db 100 50 0") +
                                       " && " + VolumeCommand("fade Linear 0 0.5 1 --from -96 --to 0") + " && " +
                                       VolumeCommand("fade 12 0.5") + ")");
    ASSERT_EQ(r.status, 0) << r.err;
    // The engine takes values scaled by 65536: 50 goes in as 3276800 and 0.5 as 32768. The last
    // line belongs to curve 12, run without --from and --to.
    const std::string expected =
        Line("0", 65536) + Line("-6", SND_fn_rConvertdB2LinearFractionnal(-6 * kDb)) + Line("-100", 0) +
        Line("100", SND_fn_rConvertLinearVolume2dB(6553600)) + Line("50", SND_fn_rConvertLinearVolume2dB(3276800)) +
        Line("0", -96 * kDb) +
        Line("0", fn_rGetVolFadeAttenuationFromTo(0, SND_E_FADE_LINEAR, -96 * kDb, 0)) +
        Line("0.5", fn_rGetVolFadeAttenuationFromTo(32768, SND_E_FADE_LINEAR, -96 * kDb, 0)) +
        Line("1", fn_rGetVolFadeAttenuationFromTo(65536, SND_E_FADE_LINEAR, -96 * kDb, 0)) + Line("0.5", -96 * kDb);
    EXPECT_EQ(r.out, expected);
}

TEST(SndVolumeTool, BadInputIsNamedAndNothingIsPrinted) {
    // In the first case -6 is valid and comes first, yet no output is expected: arguments are
    // checked before anything is printed.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"db2lin -6 loud", "loud is no number"},
        {"fade Bogus 0.5", "Bogus is no fade curve"},
        {"fade 0 0.5 --from -96", "--from and --to go together"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Volume(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

}  // namespace
