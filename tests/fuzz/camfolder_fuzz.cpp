// The recorded camera's folder, from memory: the input is cut into files at each "\n--\n"; a
// file's first byte names its kind ('p' a .png picture, 'y' a .yuv raw file, else another file)
// and the rest is its content. A folder that reads has its first frames made at two sizes.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/cam/cam_convert.h"
#include "sdk/cam/cam_frames.h"
#include "sdk/host/png.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const char kCut[] = "\n--\n";

std::vector<uint8_t> PngBytes(int w, int h, uint8_t shade) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : shade + i / 40);
    const std::string path = FuzzHostFolder() + "/seed.png";
    std::string error;
    if (!HostWritePng(path, rgba.data(), w, h, error)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Append(std::vector<uint8_t>& input, char kind, const std::vector<uint8_t>& content) {
    if (!input.empty()) input.insert(input.end(), kCut, kCut + 4);
    input.push_back(static_cast<uint8_t>(kind));
    input.insert(input.end(), content.begin(), content.end());
}

}  // namespace

FUZZ_SEEDS(seeds) {
    const std::vector<uint8_t> png = PngBytes(8, 6, 40);
    std::vector<uint8_t> folder;
    Append(folder, 'p', png);
    Append(folder, 'y', std::vector<uint8_t>(CAM_HOST_RAW_FRAME_BYTES, 77));
    Append(folder, 't', {'h', 'i'});
    seeds.Add("folder", folder);
    std::vector<uint8_t> damaged;
    Append(damaged, 'p', std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    Append(damaged, 'p', PngBytes(3, 5, 200));
    seeds.Add("damaged", damaged);
    std::vector<uint8_t> partial;
    Append(partial, 'y', std::vector<uint8_t>(1000, 1));
    seeds.Add("partial", partial);
}

FUZZ_TARGET(data, size) {
    std::vector<CAMHostFrameFile> files;
    const uint8_t* end = data + size;
    const uint8_t* at = data;
    while (at < end && files.size() < 8) {
        const uint8_t* cut = std::search(at, end, kCut, kCut + 4);
        // A file cut right at its start has no kind byte: an empty other file.
        const char kind = cut == at ? 't' : static_cast<char>(*at);
        CAMHostFrameFile f;
        f.name = std::to_string(files.size()) + (kind == 'p' ? ".png" : kind == 'y' ? ".yuv" : ".txt");
        f.bytes.assign(cut == at ? cut : at + 1, cut);
        files.push_back(std::move(f));
        at = cut == end ? end : cut + 4;
    }
    std::vector<CAMHostFrameEntry> frames;
    std::vector<std::string> warnings;
    std::string error;
    if (!CAMHostReadFrameFiles(files, frames, warnings, error)) return;
    CAMHostScaler scaler;
    std::vector<u8> frame(320 * 240 * 2);
    for (size_t i = 0; i < frames.size() && i < 3; ++i) {
        CAMHostFrameOf(files, frames[i], 320, 240, scaler, frame.data(), error);
        CAMHostFrameOf(files, frames[i], 160, 120, scaler, frame.data(), error);
    }
}
