// Demo disc content: the body scan's pose envelope and its ribbon movie (1.5 s over the menus
// while the scanned model appears), in the menus' archive.
#include "tools/lib/demo_disc.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/scan_pattern.h"

namespace disc_morphscan {

namespace {

bool WriteMorphScan(DemoDisc& disc, std::string& error) {
    std::vector<uint8_t> tga;
    if (!BuildScanPattern(tga, error)) return false;
    disc.Add(SCAN_PATTERN_ARCHIVE, SCAN_PATTERN_PATH, std::move(tga));
    std::vector<uint8_t> texture;
    if (!BuildScanPatternTexture(texture, error)) return false;
    disc.Add(SCAN_PATTERN_ARCHIVE, SCAN_PATTERN_TEXTURE_PATH, std::move(texture));
    MovieOptions ribbon;
    ribbon.frames = 45;
    ribbon.width = 320;
    ribbon.height = 240;
    ribbon.label = "ribbon";
    std::vector<uint8_t> movie;
    if (!BuildMovie(ribbon, movie, error)) {
        error = "the body scan's ribbon movie: " + error;
        return false;
    }
    disc.Add(SCAN_PATTERN_ARCHIVE, "data/Menus/models/MorphScan/ribbon.VID", std::move(movie));
    return true;
}

}  // namespace

DEMO_DISC_WRITER(morph_scan, "body scan pose envelope and ribbon movie", 48, WriteMorphScan);

}  // namespace disc_morphscan
