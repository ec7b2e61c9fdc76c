// Writer of texture-palette (TPL) files (the format sdk/tpl/tpl.h describes): one texture per
// picture, in one of the direct texel formats.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TplPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top first
};

// GX texture format of a name ("rgba8", "rgb5a3", "i8", "ia8"); false for another.
bool TplFormatFromName(const std::string& name, uint32_t& format);

// The file bytes: version, descriptors, one header per picture (clamped, linear, one level),
// texel data on 32-byte boundaries. False with a message for no picture, a picture larger
// than 1024 x 1024 or not matching its size, or a format that cannot be written.
bool BuildTpl(const std::vector<TplPicture>& pictures, uint32_t format, std::vector<uint8_t>& out,
              std::string& error);
bool WriteTplFile(const std::string& path, const std::vector<TplPicture>& pictures, uint32_t format,
                  std::string& error);
