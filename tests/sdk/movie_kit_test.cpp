// The host video kit: opening from memory and from the disc, refusing damaged movies and every
// movie without FFmpeg's libraries, frames on the time base, skipping, going to a frame, pausing,
// disc faults, its allocations and its texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "sdk/av/av_host.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os_time.h"
#include "sdk/video/video.h"
#include "tests/support/test_support.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/texture_writer.h"

namespace {

// Encodes tiny movies in memory, plays them back through the Vid calls and compares what comes out
// with the grey that MovieFrameGrey gives for the same frame number. A movie is opened, asked for
// its buffer layout, given a texture set and registered with it; after that, VidDoFrame decodes
// the current frame and VidNextFrame moves on. Time moves only when a test advances it, so waits
// can be checked to the tick. The disc fixture adds a temporary folder mounted as the disc, while
// the pixel test hands raw one-frame movies straight to DecodeMovieFrame.
std::vector<uint8_t> Movie(int frames, int width, int height, int fps, bool audio = false, int bitRate = 400000) {
    MovieOptions o;
    o.frames = frames;
    o.width = width;
    o.height = height;
    o.fps = fps;
    o.audio = audio;
    o.bitRate = bitRate;
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A failed build is recorded and the bytes are returned as they are.
    EXPECT_TRUE(BuildMovie(o, bytes, error)) << error;
    return bytes;
}

// 12 frames of 64 x 48 at 10 a second: key frames at 1 and 11.
const std::vector<uint8_t>& SmallMovie() {
    // Encoded once, on the first call, and shared by the tests from then on, so references to it
    // stay valid for the whole run.
    static const std::vector<uint8_t> bytes = Movie(12, 64, 48, 10);
    return bytes;
}

// One frame period of SmallMovie in time base ticks: at 10 frames a second, frame n is due (n - 1)
// * kTenth after the start.
const OSTime kTenth = OS_TIMER_CLOCK / 10;

// The movie and its texture set are members so that TearDown releases them even when an ASSERT
// ends a test early. Tests that open into a local handle close it themselves.
class MovieKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        VidSetMemory(nullptr, nullptr);
    }
    void TearDown() override {
        // Both releases come before the memory pair is reset, so a test that installed its own
        // pair gets its blocks back through that pair.
        if (m_set.image) Free_Vid_textures(&m_set);
        if (m_vid) VidClose(m_vid);
        VidSetMemory(nullptr, nullptr);
    }

    // With VID_FROM_MEMORY the name argument carries a pointer to a VIDMEMORYFILE instead of a
    // path. The descriptor is a member, so it outlives this call, but it only points into bytes,
    // and the next call overwrites it.
    HVID OpenMemory(const std::vector<uint8_t>& bytes, u32 flags = VID_NO_FRAME_BUFFERS) {
        m_file = {bytes.data(), static_cast<u32>(bytes.size())};
        return VidOpen(reinterpret_cast<const char*>(&m_file), flags | VID_FROM_MEMORY);
    }

    // Opens the movie with a texture set registered.
    void Play(const std::vector<uint8_t>& bytes) {
        m_vid = OpenMemory(bytes);
        ASSERT_NE(m_vid, nullptr) << VidGetError();
        // The order matters: the movie describes the buffers it needs, the set allocates them, and
        // registering them connects the two so that decoded frames reach the texture.
        VidGetFrameBuffersInfo(m_vid, &m_set.vid_buffers);
        ASSERT_EQ(Create_Vid_textures(&m_set), 1);
        VidRegisterFrameBuffers(m_vid, &m_set.vid_buffers);
    }

    // The grey of the top-left corner of the frame in the texture.
    int CornerGrey() {
        Sync_Vid_textures(&m_set);
        // Tiles are four texels wide at two bytes a texel, so (1, 1) is texel 1 * 4 + 1 = 5, at
        // byte 10.
        const u8* texel = m_set.image + 2 * 5;  // texel (1, 1) of the first tile
        // The top five bits of a 5-6-5 texel are red, and red alone is enough because the picture
        // is grey.
        const int r = texel[0] >> 3;
        // Widens five bits to eight by repeating the top bits at the bottom, so that 31 gives 255
        // and not 248, and 16 gives 132.
        return (r << 3) | (r >> 2);
    }

    VIDMEMORYFILE m_file = {};
    HVID m_vid = nullptr;
    VIDTEXTURESET m_set = {};
};

TEST_F(MovieKitTest, OpensMoviesWithTheirFrameCountRateAndSize) {
    const struct {
        int frames, width, height, fps;
        bool audio;
    } cases[] = {{12, 64, 48, 10, false}, {30, 160, 120, 30, true}, {5, 100, 36, 25, false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = Movie(c.frames, c.width, c.height, c.fps, c.audio);
        // VID_AUDIO replaces the helper's default flag, so these movies open without
        // VID_NO_FRAME_BUFFERS, and their frames decode with no texture set registered.
        HVID vid = OpenMemory(bytes, VID_AUDIO);
        ASSERT_NE(vid, nullptr) << VidGetError();
        EXPECT_EQ(vid->Frames, static_cast<u32>(c.frames));
        EXPECT_EQ(vid->FrameRate, static_cast<u32>(c.fps));
        EXPECT_EQ(vid->FrameRateDiv, 1u);
        EXPECT_EQ(vid->Width, static_cast<u32>(c.width));
        EXPECT_EQ(vid->Height, static_cast<u32>(c.height));
        EXPECT_EQ(vid->FrameNum, 1u);
        EXPECT_EQ(VidGetVolume(vid, 0), VID_FULL_VOLUME);
        for (int n = 1; n <= c.frames; ++n) {  // audio decoded and dropped on the way
            ASSERT_EQ(VidDoFrame(vid), 0) << n;
            VidNextFrame(vid);
        }
        VidClose(vid);
    }
}

TEST_F(MovieKitTest, RefusesWhatIsNoMovieWithAMessage) {
    const std::vector<uint8_t>& good = SmallMovie();
    std::vector<uint8_t> garbage(4000);
    // A fixed formula instead of random numbers, so each run sees the same bytes; the cast keeps
    // the low eight bits, for example 276 becomes 20 at i = 39.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7 + i / 13);
    std::vector<uint8_t> scrambled = good;
    // The first 200 bytes stay intact, so the start still looks like a movie and the damage is met
    // further in.
    for (size_t i = 200; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"truncated to a half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"scrambled", scrambled},
    };
    for (const auto& c : cases) {
        HVID vid = OpenMemory(c.bytes);
        EXPECT_EQ(vid, nullptr) << c.name;
        EXPECT_STRNE(VidGetError(), "") << c.name;
        if (vid) VidClose(vid);
    }
    // A good open after a row of failures must also clear the message the last one left.
    HVID vid = OpenMemory(good);
    ASSERT_NE(vid, nullptr);
    EXPECT_STREQ(VidGetError(), "");
    VidClose(vid);
}

// Without one of FFmpeg's libraries no movie opens or is written, and the message names the
// library; once it is back, the same movie opens.
TEST_F(MovieKitTest, WithoutALibraryNoMovieOpensOrIsWrittenAndTheMessageNamesIt) {
    // Taken before any library goes missing: if the first call to SmallMovie came inside the scope
    // below, its static would keep a failed encoding for every later test.
    const std::vector<uint8_t>& good = SmallMovie();
    for (const char* library : {"libavutil", "libswresample", "libswscale", "libavcodec", "libavformat"}) {
        SCOPED_TRACE(library);
        // The text stops after ".so." so that any library version matches; finding it at position
        // 0 means the message starts with it.
        const std::string named = std::string("cannot load ") + library + ".so.";
        {
            // The library is missing only until the inner block ends, which is why the reopening
            // stands outside it.
            AVHostMissingScope missing(library);
            EXPECT_EQ(OpenMemory(good), nullptr);
            EXPECT_EQ(std::string(VidGetError()).find(named), 0u) << VidGetError();
            MovieOptions o;
            o.frames = 2;
            std::vector<uint8_t> bytes;
            std::string error;
            EXPECT_FALSE(BuildMovie(o, bytes, error));
            EXPECT_EQ(error.find(named), 0u) << error;
            Picture p;
            p.Resize(16, 16);
            EXPECT_FALSE(BuildJpegPicture(p, 2, bytes, error));
            EXPECT_EQ(error.find(named), 0u) << error;
        }
        HVID vid = OpenMemory(good);
        ASSERT_NE(vid, nullptr) << VidGetError();
        EXPECT_EQ(vid->Frames, 12u);
        VidClose(vid);
    }
}

TEST_F(MovieKitTest, DecodesFramesInOrderIntoTheTexture) {
    Play(SmallMovie());
    for (int n = 1; n <= 12; ++n) {
        ASSERT_EQ(VidDoFrame(m_vid), 0);
        EXPECT_EQ(m_vid->LastFrameNum, static_cast<u32>(n));
        // The margin of 8 takes up the loss from encoding and from the texture's five-bit red,
        // whose steps are about 8 apart.
        EXPECT_NEAR(CornerGrey(), MovieFrameGrey(n), 8) << n;
        VidNextFrame(m_vid);
    }
    EXPECT_EQ(m_vid->FrameNum, 1u);  // round again
    ASSERT_EQ(VidDoFrame(m_vid), 0);
    EXPECT_NEAR(CornerGrey(), MovieFrameGrey(1), 8);
}

TEST_F(MovieKitTest, WaitsForEachFrameOnTheTimeBaseAndTellsWhenBehind) {
    Play(SmallMovie());
    EXPECT_EQ(VidWait(m_vid), 0);  // frame 1 is due at once
    VidDoFrame(m_vid);
    VidNextFrame(m_vid);
    EXPECT_EQ(VidWait(m_vid), 1);
    // One tick short of frame 2's time, so that the single tick added next shows the exact moment
    // at which the wait ends.
    OSHostAdvanceTime(kTenth - 1);
    EXPECT_EQ(VidWait(m_vid), 1);
    OSHostAdvanceTime(1);
    EXPECT_EQ(VidWait(m_vid), 0);
    EXPECT_EQ(VidShouldSkip(m_vid), 0);
    OSHostAdvanceTime(kTenth);
    EXPECT_EQ(VidShouldSkip(m_vid), 1);  // frame 3 is due while 2 is not shown

    // Paused, the clock of the movie stands.
    EXPECT_EQ(VidPause(m_vid, 1), 1);
    // Paused, the movie says to wait even though frame 2 is already overdue.
    EXPECT_EQ(VidWait(m_vid), 1);
    // A whole second passes, but the movie's clock must still read two tenths afterwards. Frames 2
    // and 3 are then due and frame 4, at three tenths, is not, which the last VidWait checks; had
    // the pause counted, frame 4 would be overdue.
    OSHostAdvanceTime(10 * kTenth);
    EXPECT_EQ(VidPause(m_vid, 0), 0);
    EXPECT_EQ(VidWait(m_vid), 0);
    EXPECT_EQ(VidShouldSkip(m_vid), 1);
    VidDoFrame(m_vid);
    VidNextFrame(m_vid);
    VidDoFrame(m_vid);
    VidNextFrame(m_vid);
    EXPECT_EQ(VidWait(m_vid), 1);
}

TEST_F(MovieKitTest, GoesToAFrameThroughTheKeyFrameBeforeIt) {
    Play(SmallMovie());
    // With key frames at 1 and 11, this covers a target far from its key frame (7), a key frame
    // itself (11), a jump backwards (2), a frame just after a key frame (12) and the first frame.
    for (u32 frame : {7u, 11u, 2u, 12u, 1u}) {
        VidGoto(m_vid, frame, 2);
        EXPECT_EQ(m_vid->FrameNum, frame);
        EXPECT_EQ(VidWait(m_vid), 0);  // due now
        ASSERT_EQ(VidDoFrame(m_vid), 0);
        EXPECT_NEAR(CornerGrey(), MovieFrameGrey(static_cast<int>(frame)), 8) << frame;
    }
    // A frame past the end is held to the last one.
    VidGoto(m_vid, 99, 2);
    EXPECT_EQ(m_vid->FrameNum, 12u);
}

TEST_F(MovieKitTest, KeepsVolumesPerTrack) {
    Play(SmallMovie());
    VidSetVolume(m_vid, 0, 0);
    EXPECT_EQ(VidGetVolume(m_vid, 0), 0);
    // Setting track 0 leaves track 1 at its starting volume, and both are kept although this movie
    // was built without sound.
    EXPECT_EQ(VidGetVolume(m_vid, 1), VID_FULL_VOLUME);
    VidSetVolume(m_vid, 0, VID_FULL_VOLUME);
    EXPECT_EQ(VidGetVolume(m_vid, 0), VID_FULL_VOLUME);
    VidSetVolume(m_vid, 9, 0);  // no such track
    EXPECT_EQ(VidGetVolume(m_vid, 9), 0);
}

// Blocks not yet given back, and blocks handed out in all. They stand outside the test because the
// lambdas capture nothing and could not reach its locals.
int s_live = 0;
int s_allocations = 0;

TEST_F(MovieKitTest, AllocatesThroughItsPairAndFreesAll) {
    s_live = s_allocations = 0;
    VidSetMemory(
        [](u32 bytes) -> void* {
            ++s_live;
            ++s_allocations;
            // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 100
            // bytes become 128.
            return std::aligned_alloc(32, (bytes + 31u) & ~31u);
        },
        [](void* p) {
            --s_live;
            std::free(p);
        });
    Play(SmallMovie());
    EXPECT_GE(s_allocations, 4);  // the handle, its state, the linear picture and the texture
    Free_Vid_textures(&m_set);
    VidClose(m_vid);
    // Cleared so that TearDown does not close the movie a second time.
    m_vid = nullptr;
    EXPECT_EQ(s_live, 0);
    // A refused open must give back whatever it allocated before it failed.
    EXPECT_EQ(OpenMemory(std::vector<uint8_t>(100, 1)), nullptr);
    EXPECT_EQ(s_live, 0);
}

TEST_F(MovieKitTest, NoTextureForAPictureWiderThanATexture) {
    const std::vector<uint8_t> wide = Movie(2, 1040, 32, 10);
    m_vid = OpenMemory(wide);
    ASSERT_NE(m_vid, nullptr) << VidGetError();
    VidGetFrameBuffersInfo(m_vid, &m_set.vid_buffers);
    EXPECT_EQ(Create_Vid_textures(&m_set), 0);
    EXPECT_EQ(m_set.image, nullptr);
    EXPECT_EQ(VidDoFrame(m_vid), 0);  // decodes all the same
}

// ---- Pixel formats ---------------------------------------------------------------------------------

struct Yuv {
    int y, u, v;
};

// A one-frame 64 x 48 YUV4MPEG2 movie whose quadrants (top left, top right, bottom left, bottom
// right) hold the given samples. chroma: the header's colour tag ("mono", "420jpeg", "422",
// "444"); range: its colour range ("FULL", "LIMITED", empty for none).
std::vector<uint8_t> Y4mMovie(const std::string& chroma, const std::string& range, const Yuv (&quadrants)[4]) {
    const int w = 64, h = 48;
    std::string text = "YUV4MPEG2 W64 H48 F10:1 Ip A1:1 C" + chroma;
    if (!range.empty()) text += " XCOLORRANGE=" + range;
    text += "\nFRAME\n";
    // The member pointer picks which sample to write. The quadrant is found from the plane's own
    // size, so a halved chroma plane splits at the same place in the picture: in a 32 x 24 plane,
    // (20, 5) falls in quadrant 1.
    auto plane = [&](int pw, int ph, int Yuv::*sample) {
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) text += static_cast<char>(quadrants[(y >= ph / 2) * 2 + (x >= pw / 2)].*sample);
    };
    plane(w, h, &Yuv::y);
    if (chroma != "mono") {
        // 4:4:4 keeps chroma at full size, 4:2:2 halves its width (32 x 48) and 4:2:0 halves both
        // sides (32 x 24). Only the first three characters are compared, so that "420jpeg"
        // matches.
        const int cw = chroma == "444" ? w : w / 2, ch = chroma.compare(0, 3, "420") == 0 ? h / 2 : h;
        plane(cw, ch, &Yuv::u);
        plane(cw, ch, &Yuv::v);
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The colour the samples stand for (BT.601; limited range: luma 16 .. 235, chroma 16 .. 240).
std::array<double, 3> ColourOf(const Yuv& s, bool grey, bool full) {
    // Limited luma is stretched to 0 .. 255, so 195 becomes about 208.4; full range luma is taken
    // as it is.
    const double y = full ? s.y : (s.y - 16) * 255.0 / 219.0;
    const double k = full ? 1.0 : 255.0 / 224.0;
    const double u = grey ? 0 : (s.u - 128) * k, v = grey ? 0 : (s.v - 128) * k;
    std::array<double, 3> rgb = {y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.772 * u};
    // Rounded samples can land just outside the range: the limited red {81, 90, 240} gives a green
    // of about -0.5.
    for (double& c : rgb) c = std::min(255.0, std::max(0.0, c));
    return rgb;
}

TEST(MovieKitPixels, EveryPixelFormatDecodesToItsColours) {
    const Yuv greys[4] = {{195, 128, 128}, {40, 128, 128}, {128, 128, 128}, {235, 128, 128}};
    // Red, green, blue and a light grey.
    const Yuv colours[4] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {195, 128, 128}};
    // The same samples are decoded under both ranges. Luma 195 is 195 in full range and about 208
    // in limited, a gap of 13 against a tolerance of about 5.6, so reading the wrong range fails
    // the test.
    const struct {
        const char* chroma;
        const char* range;
        bool full;  // as the movie's format reads without a range given
    } cases[] = {
        {"mono", "", true},         {"mono", "FULL", true},     {"mono", "LIMITED", false},
        {"420jpeg", "", false},     {"420jpeg", "FULL", true},  {"422", "", false},
        {"422", "FULL", true},      {"444", "LIMITED", false},  {"444", "FULL", true},
    };
    // Within the rounding of the 5-6-5 texels (half a step) and a unit and a half of the conversion.
    const double tolerance[3] = {255.0 / 31 / 2 + 1.5, 255.0 / 63 / 2 + 1.5, 255.0 / 31 / 2 + 1.5};
    for (const auto& c : cases) {
        const std::string name = std::string(c.chroma) + " " + c.range;
        const bool grey = std::string(c.chroma) == "mono";
        const Yuv(&quadrants)[4] = grey ? greys : colours;
        Picture picture;
        std::string error;
        ASSERT_TRUE(DecodeMovieFrame(Y4mMovie(c.chroma, c.range, quadrants), 1, picture, error)) << name << ": " << error;
        ASSERT_EQ(picture.width, 64) << name;
        ASSERT_EQ(picture.height, 48) << name;
        for (int q = 0; q < 4; ++q) {
            const std::array<double, 3> want = ColourOf(quadrants[q], grey, c.full);
            for (const int dx : {-14, 0, 13}) {
                // Three points on a slant through each 32 x 24 quadrant, in the first one (2, 2),
                // (16, 12) and (29, 21). They keep two pixels away from the borders, where
                // subsampled chroma can mix neighbouring colours.
                const int x = 16 + 32 * (q & 1) + dx, y = 12 + 24 * (q >> 1) + dx * 3 / 4;
                const uint8_t* got = picture.At(x, y);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(got[ch], want[ch], tolerance[ch])
                        << name << ": quadrant " << q << " pixel " << x << "," << y << " channel " << ch;
            }
        }
    }
}

class MovieKitDiscTest : public MovieKitTest {
protected:
    void SetUp() override {
        MovieKitTest::SetUp();
        std::string error;
        m_disc.Write("data/movie.VID", "");
        ASSERT_TRUE(DVDHostSetRoot(m_disc.Path(), error)) << error;
    }
    void TearDown() override {
        // The movie is closed before the disc it reads from is reset.
        MovieKitTest::TearDown();
        DVDHostReset();
    }
    // Writes the movie first and mounts the folder again afterwards, so that the disc starts from
    // the finished file.
    void Put(const std::vector<uint8_t>& bytes) {
        m_disc.Write("data/movie.VID", std::string(bytes.begin(), bytes.end()));
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(m_disc.Path(), error)) << error;
    }
    TempDir m_disc;
};

TEST_F(MovieKitDiscTest, OpensFromTheDiscOnlyInsideIt) {
    Put(SmallMovie());
    m_vid = VidOpen("data/movie.VID", VID_NO_FRAME_BUFFERS);
    ASSERT_NE(m_vid, nullptr) << VidGetError();
    EXPECT_EQ(m_vid->Frames, 12u);
    EXPECT_EQ(VidOpen("data/none.VID", 0), nullptr);
    EXPECT_NE(std::string(VidGetError()).find("not on the disc"), std::string::npos);
    EXPECT_EQ(VidOpen("../movie.VID", 0), nullptr);
}

// A movie is read from its own bytes only: containers that name other files or addresses (a
// concatenation list, a playlist) open nothing beside it, whatever lies in the folder.
TEST_F(MovieKitDiscTest, AMovieNamingOtherFilesOpensNoneOfThem) {
    const std::vector<uint8_t>& real = SmallMovie();
    // A real, playable movie, so an open that followed the name would succeed and be noticed.
    m_disc.Write("other.mkv", std::string(real.begin(), real.end()));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Relative names are looked up from the working directory; standing in the disc's folder makes
    // "other.mkv" a name that can really be found.
    ASSERT_EQ(chdir(m_disc.Path().c_str()), 0);
    const std::string lists[] = {
        "ffconcat version 1.0\nfile other.mkv\n",
        "ffconcat version 1.0\nfile " + m_disc.Path() + "/other.mkv\n",
        "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.2,\nother.mkv\n#EXT-X-ENDLIST\n",
        "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.2,\nfile:" + m_disc.Path() + "/other.mkv\n#EXT-X-ENDLIST\n",
    };
    for (const std::string& list : lists) {
        const std::vector<uint8_t> bytes(list.begin(), list.end());
        HVID vid = OpenMemory(bytes);
        EXPECT_EQ(vid, nullptr) << list;
        if (vid) VidClose(vid);
        Put(bytes);
        vid = VidOpen("data/movie.VID", VID_NO_FRAME_BUFFERS);
        EXPECT_EQ(vid, nullptr) << list;
        if (vid) VidClose(vid);
    }
    // The working directory belongs to the whole process, so later tests need it put back.
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(MovieKitDiscTest, ADiscFaultRaisesTheReadErrorAndAReopenGoesOn) {
    // Read in several chunks: its sound makes it large.
    const std::vector<uint8_t> bytes = Movie(24, 160, 120, 10, true);
    // Guards the premise of the test: the movie must be too large to be read whole at the start,
    // or the open cover would never be noticed.
    ASSERT_GT(bytes.size(), 200000u);
    Put(bytes);
    m_vid = VidOpen("data/movie.VID", VID_NO_FRAME_BUFFERS);
    ASSERT_NE(m_vid, nullptr) << VidGetError();
    VidDoFrame(m_vid);
    VidNextFrame(m_vid);
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    u32 shown = 1;
    // Frames already read may still decode after the cover opens, so shown follows the last good
    // one until the error is raised. The bound ends the loop if it never is, since playback goes
    // round at the last frame.
    for (int i = 0; i < 24 && !m_vid->ReadError; ++i) {
        if (VidDoFrame(m_vid) == 0) shown = m_vid->LastFrameNum;
        VidNextFrame(m_vid);
    }
    EXPECT_EQ(m_vid->ReadError, 1u);
    EXPECT_LT(shown, 24u);
    EXPECT_EQ(VidDoFrame(m_vid), -1);  // nothing more until reopened

    DVDHostClearDriveStatus();
    VidClose(m_vid);
    m_vid = VidOpen("data/movie.VID", VID_NO_FRAME_BUFFERS);
    ASSERT_NE(m_vid, nullptr) << VidGetError();
    // The new handle knows nothing of earlier buffers, so a texture set is made and registered for
    // it before decoding.
    VidGetFrameBuffersInfo(m_vid, &m_set.vid_buffers);
    ASSERT_EQ(Create_Vid_textures(&m_set), 1);
    VidRegisterFrameBuffers(m_vid, &m_set.vid_buffers);
    // Goes on at the first frame that was not shown; shown is below 24, so the target still lies
    // within the movie.
    VidGoto(m_vid, shown + 1, 2);
    ASSERT_EQ(VidDoFrame(m_vid), 0);
    EXPECT_NEAR(CornerGrey(), MovieFrameGrey(static_cast<int>(shown + 1)), 8);
    EXPECT_EQ(m_vid->ReadError, 0u);
}

}  // namespace
