/*
 * Writes, reads and decodes PNG pictures through libpng as tightly packed RGBA rows, 8 bits a
 * channel, top row first. Writing uses the row interface with its longjmp errors, kept inside one
 * helper, while both readers use the simplified png_image interface, which returns its failures.
 * Each public function answers false with a text in error.
 */
#include "sdk/host/png.h"

#include <png.h>

#include <cstdio>

namespace {

// libpng reports a fault by a longjmp back into this frame, so no C++ object lives in it.
bool bEncodePngRows(FILE* f, const uint8_t* rgba, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A fault in a later libpng call lands here with a nonzero setjmp and shares the cleanup of a
    // failed creation; the destroy call accepts null structs.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast comes first so that the offset is computed in size_t, not int. At a width of 1280,
    // row 1 starts at byte 5120.
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool HostWritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    if (!bEncodePngRows(f, rgba, width, height)) {
        std::fclose(f);
        error = "cannot encode " + path;
        return false;
    }
    // Closing flushes what stdio still buffers, so a full disk may show only here.
    bool ok = std::fclose(f) == 0;
    if (!ok) error = "cannot finish writing " + path;
    return ok;
}

bool HostReadPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // Must be set before the size is taken: PNG_IMAGE_SIZE depends on the format, 4 bytes a pixel
    // here, and the read converts other PNG kinds to it.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool HostDecodePng(const uint8_t* bytes, size_t size, int maxSide, std::vector<uint8_t>& rgba, int& width, int& height,
                   std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        error = std::string("not a PNG picture: ") + image.message;
        return false;
    }
    // Only the header has been read so far, so an oversized picture is refused before its pixel
    // buffer is allocated. With maxSide 1024, 1024 x 1024 passes and needs 4 MiB.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        error = "a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels (at most " + std::to_string(maxSide) + " a side)";
        // The finishing read would release libpng's state; leaving before it makes this call
        // necessary.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = std::string("damaged PNG picture: ") + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}
