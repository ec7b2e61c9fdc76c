// Writers of the particle content: the particle table ("newparts.dat", layout in
// render/effects/particles.h) from a text, and the 37 particle textures painted as ".dmct".
//
// Table text: "type N" starts the record of type N (0..349); each following line
// "field = value" sets one field of it; "#" starts a comment. Types not given stay all zero
// (life 0: inert). Fields, by offset:
//   unused0 unused1 texture life childcount childtype rate
//   red1 green1 blue1 alpha1 red2 green2 blue2 alpha2
//   posx posx_range velx velx_random accx accx_range   (and the same for y and z)
//   size size_range sizespeed sizespeed_range sizeacc sizeacc_range
//   angle angle_range spin spin_range spinacc spinacc_range
//   blend flags frames framerate distance
// Whole-number fields take decimal or 0x hexadecimal, the others decimal fractions.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Picture;

struct ParticleField {
    const char* name;
    int offset;
    int kind;  // 'i' int32, 'f' float, 'h' int16, 'b' uint8, 'c' int8
};
const std::vector<ParticleField>& ParticleFields();

// The 70000-byte table. False with "line N: ..." for a line the writer cannot take.
bool BuildParticleTable(const std::string& text, std::vector<uint8_t>& out, std::string& error);

// Texture i (0..36) of the particle textures: white or coloured shapes on transparent pixels
// (smoke puffs, debris, flares, leaves, sparkles and figures, a sheet of 4 x 2 smileys).
void PaintParticleTexture(int index, Picture& out);
// The 37 textures as RGBA ".dmct" files under their disc paths ("data/others/fx/...").
bool BuildParticleTextureFiles(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                               std::string& error);
