// The program's sound files: a seeded headless run writes the same television mix every time,
// 32000 frames a second of game time, and bad sound options stop it before the game.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/wav_reader.h"

namespace {

class HostAudioProgram : public ::testing::Test {
protected:
    CommandResult Run(const std::string& args) {
        return RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (m_files / "nand") + " " +
                          args);
    }
    TempDir m_files;
};

TEST_F(HostAudioProgram, TwoSeededRunsWriteTheSameSoundOf32000FramesASecond) {
    for (const char* name : {"a.wav", "b.wav"}) {
        const CommandResult r = Run("--headless --seed 1 --frames r300 --audio-wav " + (m_files / name));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string a = ReadFileText(m_files / "a.wav"), b = ReadFileText(m_files / "b.wav");
    EXPECT_EQ(a, b);
    WavSound wav;
    std::string error;
    ASSERT_TRUE(ReadWav(reinterpret_cast<const uint8_t*>(a.data()), a.size(), wav, error)) << error;
    EXPECT_EQ(wav.rate, 32000u);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.Frames(), 300u * 32000 / 60);  // 300 retraces of 1/60 s
}

TEST_F(HostAudioProgram, BadSoundOptionsStopTheProgramBeforeTheGame) {
    const struct {
        std::string args, message;
    } cases[] = {
        {"--remote-wav 4:r.wav", "fitcoach: --remote-wav takes N:FILE with a remote N from 0 to 3, not '4:r.wav'"},
        {"--remote-wav 1", "fitcoach: --remote-wav takes N:FILE with a remote N from 0 to 3, not '1'"},
        {"--audio-wav " + (m_files / "none/tv.wav"), "fitcoach: --audio-wav " + (m_files / "none/tv.wav") + ": cannot write"},
        {"--remote-wav 2:" + (m_files / "none/r.wav"), "fitcoach: --remote-wav " + (m_files / "none/r.wav") + ": cannot write"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Run("--headless --frames 1 " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << ": " << r.err;
    }
}

}  // namespace
