// The remotes' speakers: the speaker codec, when a speaker is on, and playing what arrives in
// bursts without gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wenc/wenc.h"
#include "sdk/wpad/kpad.h"
#include "sdk/wpad/wpad.h"
#include "sdk/wpad/wpad_host.h"

namespace hostaudio_speaker_test {

namespace {

// Checks the speaker codec by itself, then the path from sent data to a remote's speaker. Encode
// turns 6000 Hz samples into 4-bit codes, 20 bytes for every 40 samples, and WENCHostDecode gives
// the samples they stand for. The Speaker tests send such pieces with WPADSendStreamData, step
// time by retraces and compare what WPADHostPlaySpeaker returns with that direct decoding.
const double kPi = 3.14159265358979323846;

std::vector<s16> Tone(double hz, size_t count, double amplitude) {
    std::vector<s16> s(count);
    for (size_t i = 0; i < count; ++i) s[i] = static_cast<s16>(std::lround(amplitude * std::sin(2 * kPi * hz * i / 6000.0)));
    return s;
}

// Encodes in the speaker feed's 40-sample pieces (the first piece from the initial state).
std::vector<u8> Encode(const std::vector<s16>& pcm) {
    // The encoder's state lives here and must carry over from piece to piece; only the first call
    // resets it.
    WENCInfo info{};
    std::vector<u8> out;
    // A tail shorter than 40 samples is dropped: 6000 samples give 150 pieces and 3000 bytes.
    for (size_t at = 0; at + 40 <= pcm.size(); at += 40) {
        u8 piece[20];
        EXPECT_EQ(WENCGetEncodeData(&info, at == 0 ? WENC_FLAG_FIRST : WENC_FLAG_CONT, &pcm[at], 40, piece), 20);
        out.insert(out.end(), piece, piece + 20);
    }
    return out;
}

TEST(SpeakerCodec, ARoundTripKeepsTonesAbove20DecibelsSignalToNoise) {
    const struct {
        double hz, amplitude;
    } cases[] = {{200, 30000}, {500, 16000}, {1000, 32767}, {1200, 20000}, {1500, 8000}, {2000, 20000}, {1000, 600}};
    for (const auto& c : cases) {
        const std::vector<s16> pcm = Tone(c.hz, 6000, c.amplitude);
        const std::vector<u8> codes = Encode(pcm);
        ASSERT_EQ(codes.size(), 3000u);
        WENCHostDecoder decoder;
        std::vector<s16> back(6000);
        // All the codes are decoded in one call although they were made in 150, so a state lost
        // between pieces would show as noise.
        WENCHostDecode(&decoder, codes.data(), static_cast<s32>(codes.size()), back.data());
        double signal = 0, noise = 0;
        // The first 120 samples (20 ms) are left out, as the codec still starts from its initial
        // state there.
        for (size_t i = 120; i < pcm.size(); ++i) {
            signal += static_cast<double>(pcm[i]) * pcm[i];
            noise += std::pow(static_cast<double>(back[i]) - pcm[i], 2.0);
        }
        // A ratio of powers: 20 dB allows noise at most a hundredth of the signal.
        EXPECT_GE(10 * std::log10(signal / noise), 20.0) << c.hz << " Hz at " << c.amplitude;
    }
}

TEST(SpeakerCodec, AnOddSampleFillsALowNibbleAndFirstStartsAfresh) {
    WENCInfo info{};
    const s16 pcm[3] = {4000, 8000, -8000};
    u8 a[2], b[2];
    EXPECT_EQ(WENCGetEncodeData(&info, WENC_FLAG_FIRST, pcm, 3, a), 2);
    // Two samples fill a byte, so the third stands alone in the second byte and its high nibble
    // stays zero.
    EXPECT_EQ(a[1] & 0xF0, 0);
    // This call moves the state on, so the equal bytes below prove that the next FIRST resets it.
    WENCGetEncodeData(&info, WENC_FLAG_CONT, pcm, 3, b);
    EXPECT_EQ(WENCGetEncodeData(&info, WENC_FLAG_FIRST, pcm, 3, b), 2);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(WENCGetEncodeData(&info, WENC_FLAG_FIRST, pcm, 0, b), 0);
}

class Speaker : public ::testing::Test {
protected:
    // Remotes, retraces and the fixed step outlast a test, so they are set here and put back in
    // TearDown.
    void SetUp() override {
        WPADHostReset();
        VIHostReset();
        OSHostSetFixedStep(true);
    }
    void TearDown() override {
        WPADHostReset();
        VIHostReset();
        OSHostSetFixedStep(false);
    }
};

TEST_F(Speaker, AConnectedRemotesSpeakerIsOnUntilAScriptTurnsItOff) {
    std::vector<WPADScriptEvent> events;
    std::string error;
    ASSERT_TRUE(WPADHostParseScript("at 2 remote 0 speaker off\nat 4 remote 0 speaker on\nat 3 remote 2 connect remote\n",
                                    "s", events, error))
        << error;
    WPADHostSetScript(events);
    KPADInit();
    const u8 data[20] = {0x31, 0x42};
    // A remote that is not connected gives NO_CONTROLLER, while a speaker turned off or a channel
    // out of range gives INVALID.
    const struct {
        u32 retrace;
        s32 chan;
        BOOL enabled;
        s32 sent;
    } cases[] = {
        {1, 0, TRUE, WPAD_ERR_NONE},  {1, 2, FALSE, WPAD_ERR_NO_CONTROLLER}, {2, 0, FALSE, WPAD_ERR_INVALID},
        {3, 2, TRUE, WPAD_ERR_NONE},  {4, 0, TRUE, WPAD_ERR_NONE},           {4, 7, FALSE, WPAD_ERR_INVALID},
    };
    // Time only moves forward, so the rows must stay in order of retrace.
    for (const auto& c : cases) {
        while (VIGetRetraceCount() < c.retrace) VIWaitForRetrace();
        EXPECT_EQ(WPADIsSpeakerEnabled(c.chan), c.enabled) << "remote " << c.chan << " at " << c.retrace;
        EXPECT_EQ(WPADSendStreamData(c.chan, data, sizeof data), c.sent) << "remote " << c.chan << " at " << c.retrace;
    }
}

TEST_F(Speaker, DataSentInBurstsAtRetracesPlaysWithoutGaps) {
    // As the game feeds it: at each retrace the output plays the frames due (18 speaker samples a
    // frame of 96), then the feed sends 40 samples for every 1/150 s passed.
    const std::vector<s16> pcm = Tone(440, 6000, 12000);
    const std::vector<u8> codes = Encode(pcm);
    WENCHostDecoder decoder;
    std::vector<s16> want(6000);
    WENCHostDecode(&decoder, codes.data(), static_cast<s32>(codes.size()), want.data());
    std::vector<s16> heard;
    size_t sent = 0, frames = 0;
    for (u32 retrace = 1; retrace <= 60; ++retrace) {
        // Integer division gives whole frames: 5 are due at retrace 1 (533 / 96) and 11 at retrace
        // 2 (1066 / 96).
        const size_t due = retrace * 32000 / 60 / 96;
        for (; frames < due; ++frames) {
            s16 out[18];
            WPADHostPlaySpeaker(0, out, 18);
            heard.insert(heard.end(), out, out + 18);
        }
        // Two pieces are sent by retrace 1, five by retrace 2 and all 150 by retrace 60.
        for (; sent < retrace * 150 / 60 && sent * 20 < codes.size(); ++sent)
            ASSERT_EQ(WPADSendStreamData(0, &codes[sent * 20], 20), WPAD_ERR_NONE);
    }
    // The opening silence has no fixed length, so the comparison starts at the first sound. This
    // relies on the first decoded sample not being zero.
    size_t start = 0;
    while (start < heard.size() && heard[start] == 0) ++start;
    ASSERT_LT(start, heard.size());
    // One lost, repeated or inserted sample would shift everything after it and fail here.
    for (size_t i = start; i < heard.size(); ++i) ASSERT_EQ(heard[i], want[i - start]) << "at " << i;
}

}  // namespace

}  // namespace hostaudio_speaker_test
