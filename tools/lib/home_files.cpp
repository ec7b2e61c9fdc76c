/*
 * Makes the contents of the home-button menu's folder in memory, drawing the icon and synthesising
 * the sounds from formulas. HomeFiles collects the results as name and bytes: the label table, the
 * icon that ProhibitedSign paints through Coverage and Blend, padded text placeholders, the sound
 * archive and a short configuration. HomeSoundArchive generates samples with Effect, encodes them
 * as ADPCM and packs them. No state is kept between calls.
 */
#include "tools/lib/home_files.h"

#include <algorithm>
#include <cmath>

#include "sdk/gx/gx_enum.h"
#include "sdk/hbm/hbm.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/tpl_writer.h"
#include "tools/lib/voice_adpcm.h"

namespace {

// Coverage of a pixel (4 x 4 samples) by a shape given as an inside test in icon units.
template <class Inside>
double Coverage(int x, int y, Inside inside) {
    // Samples lie at the centres of a 4 x 4 grid, 0.125, 0.375, 0.625 and 0.875 into the pixel, so
    // edges get one of 17 levels from 0 to 1.
    int n = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++n;
    return n / 16.0;
}

// Paints a colour over a pixel whose colour is not multiplied by its alpha, hence the division by
// the resulting alpha. Half coverage on a transparent pixel keeps the full colour and stores alpha
// 128. The early return also keeps that division from meeting 0.
void Blend(uint8_t* px, double a, int r, int g, int b) {
    if (a <= 0.0) return;
    const double under = px[3] / 255.0;
    const double out = a + under * (1.0 - a);
    auto mix = [&](uint8_t d, int s) {
        return static_cast<uint8_t>(std::lround((s * a + d * under * (1.0 - a)) / out));
    };
    px[0] = mix(px[0], r);
    px[1] = mix(px[1], g);
    px[2] = mix(px[2], b);
    px[3] = static_cast<uint8_t>(std::lround(out * 255.0));
}

TplPicture ProhibitedSign() {
    const int n = HOME_ICON_SIZE;
    // The centre is 28, so the outer radius of 27 leaves a transparent margin of one unit.
    const double c = n / 2.0, outer = 27.0, inner = 21.0, bar = 3.2;
    TplPicture p;
    p.width = p.height = n;
    p.rgba.assign(static_cast<size_t>(n) * n * 4, 0);
    auto disc = [&](double x, double y) { return std::hypot(x - c, y - c) <= inner; };
    auto house = [&](double x, double y) {
        // Offsets from the centre, with v growing downwards. The roof widens from a point at v =
        // -14 to 14.4 each side at v = -2, past the walls' 11. The door is cut out, so the disc
        // shows through it.
        const double u = x - c, v = y - c;
        const bool roof = v >= -14 && v <= -2 && std::fabs(u) <= (v + 14) * 1.2;
        const bool walls = v > -2 && v <= 13 && std::fabs(u) <= 11;
        const bool door = v > 4 && v <= 13 && std::fabs(u) <= 3;
        return (roof || walls) && !door;
    };
    auto ring = [&](double x, double y) {
        const double d = std::hypot(x - c, y - c);
        return d <= outer && d >= inner;
    };
    // The bar from top left to bottom right, inside the ring.
    auto slash = [&](double x, double y) {
        const double u = x - c, v = y - c;
        // |u - v| / sqrt(2) is the distance from the diagonal, which makes the bar 6.4 wide. It
        // runs half a unit into the ring so that no seam shows where they meet.
        return std::fabs(u - v) / std::sqrt(2.0) <= bar && std::hypot(u, v) <= inner + 0.5;
    };
    // Later shapes cover earlier ones, so the ring and the bar must come after the disc and the
    // house.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * n + x) * 4];
            Blend(px, Coverage(x, y, disc), 250, 250, 250);
            Blend(px, Coverage(x, y, house), 70, 80, 95);
            Blend(px, Coverage(x, y, ring), 215, 30, 35);
            Blend(px, Coverage(x, y, slash), 215, 30, 35);
        }
    return p;
}

std::vector<uint8_t> Placeholder(const std::string& what) {
    std::string text = "FCHB placeholder: " + what + "\n";
    // Rounds the length up to a multiple of 32 with spaces: "layout" gives 25 characters, padded
    // to 32, and "speaker sounds" gives 33, padded to 64.
    text.resize((text.size() + 31) / 32 * 32, ' ');
    return std::vector<uint8_t>(text.begin(), text.end());
}

// One effect at 32000 Hz: a tone gliding from `fromHz` to `toHz` (a second tone a fifth above
// when `bright`), quick attack, exponential fade.
std::vector<int16_t> Effect(double fromHz, double toHz, double seconds, bool bright) {
    constexpr double kRate = 32000.0;
    const size_t n = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = i / kRate, f = fromHz + (toHz - fromHz) * t / seconds;
        // The phase is summed sample by sample, so the wave stays continuous while its frequency
        // glides.
        phase += 2.0 * M_PI * f / kRate;
        // The attack rises over 4 ms, 128 samples, which avoids a click at the start; the fade
        // falls to about e^-4, or 2 %, at the end.
        const double envelope = std::min(1.0, t / 0.004) * std::exp(-4.0 * t / seconds);
        const double v = std::sin(phase) + (bright ? 0.5 * std::sin(1.5 * phase) : 0.0);
        // The two tones of a bright effect can add up to 1.5, so dividing by that keeps the peak
        // within 9000, well inside 16 bits.
        out[i] = static_cast<int16_t>(std::lround(9000.0 * envelope * v / (bright ? 1.5 : 1.0)));
    }
    return out;
}

}  // namespace

bool HomeSoundArchive(std::vector<uint8_t>& out, std::string& error) {
    // Indexed by sound id, as HBM_SOUND_NAMES is; the loop below relies on this to pair samples
    // with names.
    std::vector<int16_t> sounds[HBM_SOUND_COUNT];
    sounds[HBM_SOUND_OPEN] = Effect(660.0, 990.0, 0.30, true);
    sounds[HBM_SOUND_CLOSE] = Effect(990.0, 660.0, 0.30, true);
    sounds[HBM_SOUND_FOCUS] = Effect(1500.0, 1500.0, 0.05, false);
    sounds[HBM_SOUND_SELECT] = Effect(1320.0, 1320.0, 0.15, true);
    sounds[HBM_SOUND_CANCEL] = Effect(440.0, 330.0, 0.18, false);
    std::vector<PakEntry> entries;
    for (int id = 0; id < HBM_SOUND_COUNT; ++id) {
        const voice_adpcm::Channel c = voice_adpcm::Encode(sounds[id].data(), static_cast<uint32_t>(sounds[id].size()));
        PakEntry e;
        e.name = HBM_SOUND_NAMES[id];
        // An entry is the channel's header followed directly by its encoded data.
        e.bytes.assign(c.header, c.header + voice_adpcm::kHeaderSize);
        e.bytes.insert(e.bytes.end(), c.data.begin(), c.data.end());
        entries.push_back(std::move(e));
    }
    PakOptions o;
    o.minor = 1;
    o.alignment = 32;
    return BuildPak(entries, o, out, error);
}

std::string HomeLabelTable() {
    // The text holds Windows-1252 bytes as hex escapes. "\xDF" "en" is split because the `e` would
    // otherwise be read as another hex digit of the escape.
    return "# The home-button menu's labels, one row a message language (Windows-1252):\n"
           "# language,title,close,system menu,reset\n"
           "0,Men\xFA de inicio,Cerrar,Men\xFA del sistema,Reiniciar\n"
           "1,Home Menu,Close,System Menu,Reset\n"
           "2,Menu d'accueil,Fermer,Menu syst\xE8me,R\xE9initialiser\n"
           "3,Menu iniziale,Chiudi,Menu di sistema,Riavvia\n"
           "4,Startmen\xFC,Schlie\xDF" "en,Systemmen\xFC,Neustart\n"
           "5,Startmenu,Sluiten,Systeemmenu,Opnieuw starten\n"
           "6,Men\xFA de inicio,Cerrar,Men\xFA del sistema,Reiniciar\n"
           "7,Home Menu,Close,System Menu,Reset\n"
           "8,Menu d'accueil,Fermer,Menu syst\xE8me,R\xE9initialiser\n";
}

bool HomeIconTpl(std::vector<uint8_t>& out, std::string& error) {
    return BuildTpl({ProhibitedSign()}, GX_TF_RGBA8, out, error);
}

// Starts from an empty list. On failure `out` still holds the files made before the one that
// failed, so use it just when the result is true.
bool HomeFiles(std::vector<HomeFile>& out, std::string& error) {
    out.clear();
    const std::string table = HomeLabelTable();
    out.push_back({"home.csv", std::vector<uint8_t>(table.begin(), table.end())});
    std::vector<uint8_t> icon;
    if (!HomeIconTpl(icon, error)) return false;
    out.push_back({"homeBtnIcon.tpl", std::move(icon)});
    for (const char* layout : {"homeBtn", "homeBtn_ENG", "homeBtn_GER", "homeBtn_FRA", "homeBtn_SPA", "homeBtn_ITA",
                               "homeBtn_NED"})
        out.push_back({std::string(layout) + ".arc", Placeholder("layout")});
    out.push_back({"SpeakerSe.arc", Placeholder("speaker sounds")});
    std::vector<uint8_t> sounds;
    if (!HomeSoundArchive(sounds, error)) return false;
    out.push_back({"HomeButtonSe.arc", std::move(sounds)});
    const std::string config =
        "# Home-button menu configuration of the demo disc.\r\n"
        "[HomeButton]\r\n"
        "Version = 1\r\n";
    out.push_back({"config.txt", std::vector<uint8_t>(config.begin(), config.end())});
    return true;
}
