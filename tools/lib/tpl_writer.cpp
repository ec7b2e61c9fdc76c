/*
 * Lays out a TPL texture file in memory and can write it to disk. A first pass checks each picture
 * and fixes where its pixels go; a second fills in the descriptors, headers and encoded pixels at
 * those offsets. Numbers are stored big-endian byte by byte, whatever the host's order. Every
 * refusal comes before the output buffer is touched.
 */
#include "tools/lib/tpl_writer.h"

#include <cstdio>

#include "sdk/gx/gx.h"
#include "sdk/tpl/tpl.h"

namespace {

void PutBe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v >> 24);
    out[at + 1] = static_cast<uint8_t>(v >> 16);
    out[at + 2] = static_cast<uint8_t>(v >> 8);
    out[at + 3] = static_cast<uint8_t>(v);
}

void PutBe16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

// Rounds up to a multiple of 32: 33 gives 64, while 32 stays 32.
size_t Align32(size_t n) { return (n + 31) & ~static_cast<size_t>(31); }

}  // namespace

bool TplFormatFromName(const std::string& name, uint32_t& format) {
    static const struct {
        const char* name;
        uint32_t format;
    } kFormats[] = {{"rgba8", GX_TF_RGBA8}, {"rgb5a3", GX_TF_RGB5A3}, {"i8", GX_TF_I8}, {"ia8", GX_TF_IA8}};
    for (const auto& f : kFormats)
        if (name == f.name) {
            format = f.format;
            return true;
        }
    return false;
}

bool BuildTpl(const std::vector<TplPicture>& pictures, uint32_t format, std::vector<uint8_t>& out,
              std::string& error) {
    if (pictures.empty()) {
        error = "no picture to write";
        return false;
    }
    // These are the formats TplFormatFromName can give; a new one has to be added in both places.
    if (format != GX_TF_RGBA8 && format != GX_TF_RGB5A3 && format != GX_TF_I8 && format != GX_TF_IA8) {
        error = "texture format " + std::to_string(format) + " cannot be written";
        return false;
    }
    const size_t n = pictures.size();
    const size_t descriptors = 12;
    // Descriptors take 8 bytes each after the 12-byte file header: with two pictures they start at
    // 12 and 20, and the texture headers at 28.
    const size_t headers = descriptors + 8 * n;
    size_t data = Align32(headers + TPL_TEXTURE_HEADER_SIZE * n);
    std::vector<size_t> dataOffsets;
    for (size_t i = 0; i < n; ++i) {
        const TplPicture& p = pictures[i];
        if (p.width < 1 || p.height < 1 || p.width > 1024 || p.height > 1024) {
            error = "picture " + std::to_string(i + 1) + " is " + std::to_string(p.width) + " x " +
                    std::to_string(p.height) + " (1 to 1024 pixels a side)";
            return false;
        }
        // The encoder is given only a pointer and the sizes, so the buffer must hold exactly four
        // bytes per pixel: 64 x 32 needs 8192.
        if (p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) {
            error = "picture " + std::to_string(i + 1) + " does not hold its pixels";
            return false;
        }
        dataOffsets.push_back(data);
        // Each picture starts on a 32-byte boundary. After the last one, data is the size of the
        // whole file.
        data = Align32(data + GXGetTexBufferSize(static_cast<u16>(p.width), static_cast<u16>(p.height), format,
                                                 GX_FALSE, 0));
    }
    // The zero fill also supplies the padding and each field not set below, such as the second
    // word of a descriptor.
    out.assign(data, 0);
    PutBe32(out, 0, TPL_VERSION);
    PutBe32(out, 4, static_cast<uint32_t>(n));
    PutBe32(out, 8, static_cast<uint32_t>(descriptors));
    for (size_t i = 0; i < n; ++i) {
        const TplPicture& p = pictures[i];
        const size_t h = headers + TPL_TEXTURE_HEADER_SIZE * i;
        PutBe32(out, descriptors + 8 * i, static_cast<uint32_t>(h));
        // Height is stored before width, the reverse of the usual argument order.
        PutBe16(out, h, static_cast<uint16_t>(p.height));
        PutBe16(out, h + 2, static_cast<uint16_t>(p.width));
        PutBe32(out, h + 4, format);
        PutBe32(out, h + 8, static_cast<uint32_t>(dataOffsets[i]));
        PutBe32(out, h + 12, GX_CLAMP);
        PutBe32(out, h + 16, GX_CLAMP);
        PutBe32(out, h + 20, GX_LINEAR);
        PutBe32(out, h + 24, GX_LINEAR);
        GXHostEncodeTexture(p.rgba.data(), static_cast<u16>(p.width), static_cast<u16>(p.height), format,
                            &out[dataOffsets[i]]);
    }
    return true;
}

bool WriteTplFile(const std::string& path, const std::vector<TplPicture>& pictures, uint32_t format,
                  std::string& error) {
    std::vector<uint8_t> bytes;
    // Built before the file is opened, so refused pictures do not empty a file already at that
    // path.
    if (!BuildTpl(pictures, format, bytes, error)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as well. It is called
    // first in the condition, which closes the file even after a short write.
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
