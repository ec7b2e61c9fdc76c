/*
 * Builds the gallery's seven textures in memory and hands them back as pairs of path and TGA
 * bytes. Filled makes an opaque one-colour picture, Piece draws border lines over one, and the
 * public function adds a striped pattern, then encodes them all in one loop.
 */
#include "tools/lib/menu_gallery_textures.h"

#include "tools/lib/texture_writer.h"

namespace {

Picture Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    Picture picture;
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* c = picture.At(x, y);
            c[0] = r, c[1] = g, c[2] = b, c[3] = 255;
        }
    return picture;
}

// A window piece: a frame colour with a lighter line along the side that faces the outside.
Picture Piece(int width, int height, bool lineTop, bool lineLeft) {
    // The lines are two pixels wide and rewrite only the colour bytes, so the alpha of 255 from
    // Filled stays. With both flags set they meet in an L, as the corner needs.
    Picture picture = Filled(width, height, 40, 70, 150);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((lineTop && y < 2) || (lineLeft && x < 2)) {
                uint8_t* c = picture.At(x, y);
                c[0] = 230, c[1] = 230, c[2] = 90;
            }
    return picture;
}

}  // namespace

// Appends to files without clearing it. When an encoding fails, the entries added before it stay
// in the list.
bool BuildMenuGalleryTextures(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& error) {
    Picture picture, checker = Filled(2, 2, 240, 240, 240);
    if (!MakePattern("stripes", 256, 128, picture)) {
        error = "no stripes pattern";
        return false;
    }
    // i = 1 gives pixel (1, 0) and i = 2 gives (0, 1), the two dark squares.
    for (int i : {1, 2}) {
        uint8_t* c = checker.At(i & 1, i >> 1);
        c[0] = 30, c[1] = 30, c[2] = 30;
    }
    const std::pair<const char*, Picture> pictures[] = {
        {"picture.tga", picture},
        {"checker.tga", checker},
        {"white.tga", Filled(4, 4, 255, 255, 255)},
        {"corner.tga", Piece(16, 16, true, true)},
        {"across.tga", Piece(32, 8, true, false)},
        {"down.tga", Piece(8, 32, false, true)},
        {"fill.tga", [] {
             Picture fill = Filled(32, 32, 20, 30, 60);
             for (int i = 0; i < 32; ++i) fill.At(i, i)[1] = 160;  // a diagonal, so that the tiles show
             return fill;
         }()},
    };
    for (const auto& entry : pictures) {
        std::vector<uint8_t> bytes;
        if (!BuildTga(entry.second, TgaOptions(), bytes, error)) return false;
        files.emplace_back(std::string("textures/gallery/") + entry.first, std::move(bytes));
    }
    return true;
}


