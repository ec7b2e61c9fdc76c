// The body scan's pose envelope: a 32-bit picture whose alpha is the synthetic player's scan pose
// grown on every side, cropped to the grown figure (the scanner maps the player's box onto the
// whole picture).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/texture_writer.h"

// How much the scan pose's parts are grown, in body units (the player's height is 1).
constexpr float SCAN_PATTERN_GROW = 0.08f;
// The disc path the scanner loads it from, and the archive it lives in.
constexpr const char* SCAN_PATTERN_PATH = "data/menus/models/MorphScan/pattern2.tga";
// The same envelope as a 32-bit texture: the menus load textures with TGA files turned off.
constexpr const char* SCAN_PATTERN_TEXTURE_PATH = "data/menus/models/MorphScan/pattern2.dmct";
constexpr const char* SCAN_PATTERN_ARCHIVE = "$LANG$/data/menus/menus.pak";

// The envelope painted at width x height (the figure as the synthetic camera would show it), then
// cropped to the grown figure's box.
Picture ScanPatternPicture(float grow = SCAN_PATTERN_GROW, int width = 320, int height = 240);
// Its TGA file (type 2, 32 bits, top-left origin).
bool BuildScanPattern(std::vector<uint8_t>& tga, std::string& error, float grow = SCAN_PATTERN_GROW);
// Its texture file (RGBA32, one level).
bool BuildScanPatternTexture(std::vector<uint8_t>& dmct, std::string& error);
