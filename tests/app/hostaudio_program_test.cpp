// The program's sound files: a seeded headless run writes the same television mix every time,
// 32000 frames a second of game time, and a file it cannot write stops it before the game.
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
    // The two runs side by side, each with its own flash storage.
    const std::string run = std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() +
                            " --headless --seed 1 --frames r300 --audio-wav " + m_files.Path();
    const CommandResult r = RunCommand("(" + run + "/a.wav --nand " + (m_files / "nand-a") + " & a=$!; " + run +
                                       "/b.wav --nand " + (m_files / "nand-b") + "; b=$?; wait $a && exit $b)");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string a = ReadFileText(m_files / "a.wav"), b = ReadFileText(m_files / "b.wav");
    EXPECT_EQ(a, b);
    WavSound wav;
    std::string error;
    ASSERT_TRUE(ReadWav(reinterpret_cast<const uint8_t*>(a.data()), a.size(), wav, error)) << error;
    EXPECT_EQ(wav.rate, 32000u);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.Frames(), 300u * 32000 / 60);  // 300 retraces of 1/60 s
}

TEST_F(HostAudioProgram, AnUnwritableSoundFileStopsTheProgramBeforeTheGame) {
    const CommandResult r = Run("--headless --frames 1 --audio-wav " + (m_files / "none/tv.wav"));
    EXPECT_EQ(r.status, 2);
    const std::string message = "fitcoach: --audio-wav " + (m_files / "none/tv.wav") + ": cannot write";
    EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
}

}  // namespace
