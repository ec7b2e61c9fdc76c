// Demo disc content: the intro's strap pictures (a safety note, for 4:3 and wide screens) in every
// language folder, and its five movies (640 x 480, 30 frames a second, each showing its name and
// the frame numbers, with a short jingle as its sound track; the camera tutorial speaks its label
// when espeak-ng is there), all loose on the disc.
#include <algorithm>
#include <cmath>

#include "tools/fctool/demo_tracks.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/speech_synth.h"
#include "tools/lib/texture_writer.h"

namespace disc_intro {

namespace {

const char* const kStrapTitle = "Before you start";
const char* const kStrapLines[] = {"Warm up and move at your own pace.", "Stop if you feel pain, dizziness",
                                   "or shortness of breath.", "Keep the space around you clear.",
                                   "Press any button to go on."};

// The picture is stretched over the screen: 896 x 672 for a 4:3 screen, 1024 x 576 for a wide
// one, so that its letters keep their shape and stay sharp on either (and its file fits the
// game's loading buffer of 1.3 MB). A dark green field in a yellow frame, the title and the
// note's lines, each line at one size.
bool Strap(DemoDisc& disc, const std::string& name, bool wide, std::string& error) {
    Picture p;
    p.Resize(wide ? 1024 : 896, wide ? 576 : 672);
    constexpr int kFrame = 18;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            uint8_t* px = p.At(x, y);
            const bool frame = x < kFrame || y < kFrame || x >= p.width - kFrame || y >= p.height - kFrame;
            px[0] = frame ? 230 : 20;
            px[1] = frame ? 200 : 80;
            px[2] = frame ? 60 : 50;
            px[3] = 255;
        }
    }
    PictureTextOptions title;
    title.px = 64;
    title.maxWidth = p.width - 4 * kFrame;
    if (!DrawPictureText(p, kStrapTitle, p.width / 2, wide ? 90 : 105, title, error)) return false;
    PictureTextOptions line;
    line.px = wide ? 40 : 36;
    line.maxWidth = p.width - 4 * kFrame;
    const int step = wide ? 68 : 76;
    int y = wide ? 190 : 220;
    for (const char* text : kStrapLines) {
        if (!DrawPictureText(p, text, p.width / 2, y, line, error)) return false;
        y += step;
    }
    TgaOptions o;
    o.type = 2;
    o.depth = 16;
    std::vector<uint8_t> bytes;
    if (!BuildTga(p, o, bytes, error)) return false;
    disc.Add("", "$LANG$/data/intro/" + name + ".tga", std::move(bytes));
    return true;
}

const struct {
    const char* path;
    const char* label;
    int seconds;
    int root;  // the jingle's first note, in semitones from A 440 Hz
    const char* spoken;  // words the track speaks instead of the jingle, or null
} kMovies[] = {
    {"data/intro/emea_zelt_kelvrinlogo", "publisher and studio logos (Europe)", 2, -9, nullptr},
    {"data/intro/zeltlogo_480", "publisher logo", 2, -5, nullptr},
    {"$LANG$/data/intro/quennet", "partner logo (Europe)", 2, -2, nullptr},
    {"$LANG$/data/intro/kelvrinlogo_480", "studio logo", 2, 0, nullptr},
    {"$LANG$/data/intro/camera_tutorial", "camera tutorial: stand where the camera sees you", 3, 3,
     "Stand where the camera sees you."},
};

bool WriteIntro(DemoDisc& disc, std::string& error) {
    if (!Strap(disc, "strap_1", false, error) || !Strap(disc, "strap_1b", true, error)) return false;
    for (const auto& m : kMovies) {
        MovieOptions o;
        o.frames = 30 * m.seconds;
        o.label = m.label;
        o.audio = true;
        o.audioChannels = 1;
        if (m.spoken) o.sound = DemoSpoken(disc, m.spoken, "intro: the camera tutorial");
        if (!o.sound.empty()) {
            o.audioRate = static_cast<int>(speech_synth::kRate);
        } else {
            o.audioRate = kJingleRate;
            o.sound = DemoJingle(m.root);
        }
        std::vector<uint8_t> bytes;
        if (!BuildMovie(o, bytes, error)) {
            error = std::string(m.path) + ": " + error;
            return false;
        }
        disc.Add("", std::string(m.path) + ".VID", std::move(bytes));
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(intro, "intro pictures and movies", 10, WriteIntro);

}  // namespace disc_intro
