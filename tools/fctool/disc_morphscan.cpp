// Demo disc content: the body scan's pose envelope, in the menus' archive.
#include "tools/lib/demo_disc.h"
#include "tools/lib/scan_pattern.h"

namespace {

bool WriteMorphScan(DemoDisc& disc, std::string& error) {
    std::vector<uint8_t> tga;
    if (!BuildScanPattern(tga, error)) return false;
    disc.Add(SCAN_PATTERN_ARCHIVE, SCAN_PATTERN_PATH, std::move(tga));
    return true;
}

}  // namespace

DEMO_DISC_WRITER(morph_scan, "body scan pose envelope", 48, WriteMorphScan);
