// Writers of the game's picture files: TGA images and ".dmct" textures (layouts in
// render/texture/image.h and render/texture/manager/tex.h), from a PNG file or a procedural
// picture. Every content writer that needs a texture goes through these.
//
//   Picture p;
//   MakePattern("checker", 64, 64, p);            // or ReadPicturePng("in.png", p, error)
//   DmctOptions o; o.format = 9; o.levels = 4;
//   BuildDmct(p, o, bytes, error);                  // or BuildTga(p, TgaOptions(), bytes, error)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// width x height pixels as R, G, B, A bytes, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    void Resize(int w, int h);
    uint8_t* At(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// The grey of a pixel (for the one-channel formats): (77 R + 150 G + 29 B) / 256.
uint8_t GreyOf(const uint8_t* rgba);

// Procedural pictures: "checker", "gradient", "stripes" (16 colours), "disc" (four colours with
// alpha falling off from the centre in 16 steps), "ramp" (grey). False for an unknown name.
bool MakePattern(const std::string& name, int width, int height, Picture& out);
const std::vector<std::string>& PatternNames();
bool ReadPicturePng(const std::string& path, Picture& out, std::string& error);

struct TgaOptions {
    int type = 2;       // 1 colour-mapped, 2 true colour, 3 grey; 9, 10, 11 their run-length forms
    int depth = 32;     // pixel bits: 8 for types 1 and 3; 16, 24 or 32 for type 2
    int mapBits = 32;   // colour-map entry bits (24 or 32)
    int origin = 2;     // corner of the first stored pixel: 0 bottom left, 1 bottom right, 2 top left, 3 top right
    int idLength = 0;   // bytes of identification field
    // Refusal fixtures: a colour map of that many entries (-1: the picture's colours), and a
    // file cut to that many bytes (-1: whole).
    int mapLength = -1;
    long truncateTo = -1;
};

// False with a message for options the writer cannot make (a type-1 picture of more than 256
// colours, an unknown type or depth).
bool BuildTga(const Picture& picture, const TgaOptions& options, std::vector<uint8_t>& out, std::string& error);

struct DmctOptions {
    unsigned format = 9;  // 1 GRAY8, 3 PAL8 + palette, 6 RGB1A16, 9 RGBA32, 16 S3TC (tiled), 18 ALPHA
    int levels = 1;       // each level halves the previous one (box filter)
    // Malformed files for refusal tests: other codes are written with zero pixels of their
    // level sizes; a header that states another width, height or level count than the levels
    // laid out (-1: the true one); a file cut to that many bytes (-1: whole).
    int storedWidth = -1;
    int storedHeight = -1;
    int storedLevels = -1;
    long truncateTo = -1;
};

bool BuildDmct(const Picture& picture, const DmctOptions& options, std::vector<uint8_t>& out, std::string& error);
// An 8 x 8 texture of one opaque colour, with the default options.
bool BuildFlatDmct(uint8_t red, uint8_t green, uint8_t blue, std::vector<uint8_t>& out, std::string& error);
