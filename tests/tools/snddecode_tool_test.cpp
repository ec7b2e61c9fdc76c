// fctool sound encode and sound decode: a tone through the IMA ADPCM writer and the engine's
// decoder comes back at its level, every sample there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sdk/ai/ai_wav.h"
#include "tests/support/test_support.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/wav_reader.h"

namespace {

// Runs the fctool command line end to end: a 1000 Hz tone is written as a WAV file, encoded to IMA
// ADPCM, decoded into a second WAV file, then compared with the original by length and level. Each
// step reads what the one before wrote, so a failure stops the test. A last run expects the vorbis
// decoder to refuse the WAV file.
TEST(SndDecodeTool, AnImaToneComesBackAtItsLevel) {
    TempDir dir;
    const std::string in = dir.Path() + "/tone.wav", coded = dir.Path() + "/tone.ima", out = dir.Path() + "/back.wav";
    // One sample more than a whole second, so a tail that is dropped or padded shows in the frame
    // count below.
    const size_t frames = 32001;
    std::vector<int16_t> tone(frames);
    for (size_t i = 0; i < frames; ++i) tone[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 1000.0 * i / 32000)));
    {
        AIHostWavWriter wav;
        std::string error;
        ASSERT_TRUE(wav.Open(in, 32000, 1, error)) << error;
        wav.Write(tone.data(), static_cast<u32>(frames));
    }
    const std::string fctool = FC_FCTOOL;
    CommandResult r = RunCommand(fctool + " sound encode ima " + in + " " + coded);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(fctool + " sound decode " + coded + " ima --rate 32000 --channels 1 --request 333 --wav " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    WavSound back;
    std::string error;
    ASSERT_TRUE(ReadWavFile(out, back, error)) << error;
    ASSERT_EQ(back.channels, 1u);
    // Must hold before the views below are made: decoded takes its length from frames, not from
    // the samples read.
    ASSERT_EQ(back.Frames(), frames);
    const sound_measure::Channel original{tone.data(), frames, 1}, decoded{back.samples.data(), frames, 1};
    const double expected = sound_measure::ToneDb(original, 0, frames, 32000, 1000);
    EXPECT_NEAR(sound_measure::ToneDb(decoded, 0, frames, 32000, 1000), expected, 0.2);
    // The peak is 16384 / 32768, half of full scale, and 20 log10(0.5) is -6.02 dB. This pins the
    // measure itself, since an error common to both sides would pass the comparison above.
    EXPECT_NEAR(expected, -6.02, 0.1);

    r = RunCommand(fctool + " sound decode " + in + " vorbis --rate 32000 --channels 1 --wav " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("Input does not appear to be an Ogg bitstream."), std::string::npos) << r.out << r.err;
}

}  // namespace
