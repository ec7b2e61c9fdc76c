// The pictures of the "gallery" menu package (tools/lib/menu/mgb_gallery.h) as TGA files: a
// 256 x 128 picture of diagonal stripes, a 2 x 2 checker, a white square and the window's pieces (a
// 16 x 16 corner, 32 x 8 and 8 x 32 edges and a 32 x 32 fill), each a frame colour with a light
// line on its outer side.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// (path relative to the disc, "textures/gallery/NAME.tga"; bytes). False with a message.
bool BuildMenuGalleryTextures(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& error);
