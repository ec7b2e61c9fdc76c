// The recorded camera's folder (`frames:DIR`), read from memory: its ".png" pictures and raw
// ".yuv" files, taken in name order.
//
// A raw file holds whole camera frames of 320 x 240 YUYV (CAM_HOST_RAW_FRAME_BYTES each), as the
// camera sees them; a file of partial frames is refused. A PNG picture of the camera's 4:3 shape
// (any size up to CAM_HOST_MAX_PICTURE_SIDE a side) is one frame: the picture as the game shows
// it. Other files are ignored; a damaged picture or one of another shape is skipped with a
// warning.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "sdk/os/types.h"

constexpr u32 CAM_HOST_RAW_WIDTH = 320;
constexpr u32 CAM_HOST_RAW_HEIGHT = 240;
constexpr u32 CAM_HOST_RAW_FRAME_BYTES = CAM_HOST_RAW_WIDTH * CAM_HOST_RAW_HEIGHT * 2;
constexpr int CAM_HOST_MAX_PICTURE_SIDE = 4096;

struct CAMHostFrameFile {
    std::string name;
    std::vector<u8> bytes;
};

// One frame of the folder: a picture file, or the frame at `offset` of a raw file; its size as
// stored.
struct CAMHostFrameEntry {
    size_t file;
    bool picture;
    size_t offset;
    int width, height;
};

// Lists the frames of `files` (in the order given). False with "NAME: what is wrong" for a raw
// file of partial frames, or "no frame" when no usable frame is left (followed by the pictures left
// out, "(NAME: why; ...)"); a picture left out adds a warning "NAME: skipped, why".
bool CAMHostReadFrameFiles(const std::vector<CAMHostFrameFile>& files, std::vector<CAMHostFrameEntry>& frames,
                           std::vector<std::string>& warnings, std::string& error);

class CAMHostScaler;
// The camera frame (width x height x 2 bytes) of an entry; false with a message when its
// picture does not decode.
bool CAMHostFrameOf(const std::vector<CAMHostFrameFile>& files, const CAMHostFrameEntry& entry, int width, int height,
                    CAMHostScaler& scaler, u8* frame, std::string& error);
