// Texture helpers of the tools: a folder mounted as the disc the texture manager reads, and a
// texture's top level as the software graphics library decodes it after a bind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CTex;

// Makes dir the disc: loose files count, every ".pak" file below it but the actors' is added as
// an archive, the texture manager's table is emptied. False with a message when the folder or an
// archive cannot be used.
bool ToolMountTextureDisc(const std::string& dir, std::string& error);

// Binds the texture (its image converted to the tile layout, its palette converted and loaded as
// a bind does) and gives level 0 as RGBA texels. False with a message when it has no image.
bool ToolTextureTexels(CTex* texture, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);

// The texture's level 0 written as an opaque RGBA PNG (a grey texture's level in all three
// channels). False with a message when there is no texture or it cannot be written.
bool ToolWriteTexturePng(CTex* texture, const std::string& path, std::string& error);
