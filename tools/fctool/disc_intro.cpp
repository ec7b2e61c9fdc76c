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

namespace {

const char* const kStrapLines[] = {"Before you start", "Warm up and move at your own pace.",
                                   "Stop if you feel pain, dizziness or shortness of breath.",
                                   "Keep the space around you clear.", "Press any button to go on."};

// 256 x 192 in 16-bit colour, stretched over the screen: a dark green field in a yellow frame, the note, and the
// picture's name.
bool Strap(DemoDisc& disc, const std::string& name, std::string& error) {
    Picture p;
    p.Resize(256, 192);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            uint8_t* px = p.At(x, y);
            const bool frame = x < 5 || y < 5 || x >= p.width - 5 || y >= p.height - 5;
            px[0] = frame ? 230 : 20;
            px[1] = frame ? 200 : 80;
            px[2] = frame ? 60 : 50;
            px[3] = 255;
        }
    }
    int y = 36;
    for (const char* line : kStrapLines) {
        PictureTextOptions t;
        t.px = y == 36 ? 22 : 12;
        t.maxWidth = p.width - 20;
        if (!DrawPictureText(p, line, p.width / 2, y, t, error)) return false;
        y += y == 36 ? 34 : 24;
    }
    PictureTextOptions tag;
    tag.px = 9;
    tag.rgba[0] = tag.rgba[1] = tag.rgba[2] = 170;
    if (!DrawPictureText(p, name, p.width / 2, p.height - 13, tag, error)) return false;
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
    if (!Strap(disc, "strap_1", error) || !Strap(disc, "strap_1b", error)) return false;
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
