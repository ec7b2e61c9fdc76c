// The recorded camera: a folder of pictures and raw frames, played 30 a second, looping.
#include "sdk/cam/cam_frames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sdk/av/av_host.h"
#include "sdk/cam/cam_convert.h"
#include "sdk/cam/cam_internal.h"
#include "sdk/host/png.h"

namespace fs = std::filesystem;

namespace {

// Loads a folder of pictures and raw frames into memory and plays them as a camera.
// CamMakeFramesSource sorts and reads the files, and CAMHostReadFrameFiles lists their frames as
// entries that refer to a file by its index, so the file list must keep its order while the
// entries are in use. FramesSource owns both lists. Its base class decides which index is due and
// calls Picture, which has CAMHostFrameOf produce that one entry at the open size. PNG files are
// decoded once for checking and again each time they are shown, as only their size is kept.
enum FileKind { OTHER, PICTURE, RAW };

FileKind KindOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return OTHER;
    std::string ext = name.substr(dot + 1);
    // The cast to unsigned char matters: std::tolower is undefined for negative char values, which
    // bytes outside ASCII can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "png" ? PICTURE : ext == "yuv" ? RAW : OTHER;
}

// True, with why, when the picture lacks the camera's 4:3 shape (it would be shown stretched).
bool bWrongShape(int w, int h, std::string& why) {
    // Cross-multiplying avoids rounding: 640 x 480 gives 1920 on both sides, while 640 x 360 gives
    // 1920 against 1440.
    if (static_cast<long>(w) * 3 == static_cast<long>(h) * 4) return false;
    why = std::to_string(w) + " x " + std::to_string(h) + " is not a camera picture (4:3, as 320 x 240)";
    return true;
}

}  // namespace

bool CAMHostReadFrameFiles(const std::vector<CAMHostFrameFile>& files, std::vector<CAMHostFrameEntry>& frames,
                           std::vector<std::string>& warnings, std::string& error) {
    // Collected apart and moved out only on success, so a failure leaves the caller's frames
    // untouched; warnings may have grown by then.
    std::vector<CAMHostFrameEntry> found;
    std::string skipped;  // the pictures left out, each with why
    for (size_t i = 0; i < files.size(); ++i) {
        const CAMHostFrameFile& f = files[i];
        switch (KindOf(f.name)) {
            case OTHER: break;
            case RAW:
                // The empty file needs its own test, since 0 is a multiple of the frame size.
                if (f.bytes.empty() || f.bytes.size() % CAM_HOST_RAW_FRAME_BYTES != 0) {
                    error = f.name + ": " + std::to_string(f.bytes.size()) + " bytes is not a whole number of " +
                            std::to_string(CAM_HOST_RAW_WIDTH) + " x " + std::to_string(CAM_HOST_RAW_HEIGHT) +
                            " YUYV frames (" + std::to_string(CAM_HOST_RAW_FRAME_BYTES) + " bytes each)";
                    return false;
                }
                // A file of 307,200 bytes gives two entries, at offsets 0 and 153,600.
                for (size_t at = 0; at < f.bytes.size(); at += CAM_HOST_RAW_FRAME_BYTES) found.push_back({i, false, at, static_cast<int>(CAM_HOST_RAW_WIDTH), static_cast<int>(CAM_HOST_RAW_HEIGHT)});
                break;
            case PICTURE: {
                std::vector<u8> rgba;
                int w = 0, h = 0;
                std::string why;
                // The shape is tested only after a successful decode, because w and h are not
                // known before. Whichever step fails, why holds the reason.
                if (HostDecodePng(f.bytes.data(), f.bytes.size(), CAM_HOST_MAX_PICTURE_SIDE, rgba, w, h, why) &&
                    !bWrongShape(w, h, why)) {
                    found.push_back({i, true, 0, w, h});
                    break;
                }
                // A bad picture costs only itself, whereas a bad raw file ends the whole listing.
                // The reason is also kept in skipped, for the error if no frame is left at all.
                warnings.push_back(f.name + ": skipped, " + why);
                skipped += (skipped.empty() ? "" : "; ") + f.name + ": " + why;
                break;
            }
        }
    }
    if (found.empty()) {
        error = skipped.empty() ? "no frame (no .png picture or .yuv raw frames)" : "no frame (" + skipped + ")";
        return false;
    }
    frames = std::move(found);
    return true;
}

bool CAMHostFrameOf(const std::vector<CAMHostFrameFile>& files, const CAMHostFrameEntry& entry, int width, int height,
                    CAMHostScaler& scaler, u8* frame, std::string& error) {
    if (entry.file >= files.size()) {
        error = "no such frame";
        return false;
    }
    const std::vector<u8>& bytes = files[entry.file].bytes;
    if (!entry.picture) {
        // An entry is just an index and an offset, so the whole frame must be shown to lie inside
        // the file before its bytes are read.
        if (entry.offset + CAM_HOST_RAW_FRAME_BYTES > bytes.size()) {
            error = "no such frame";
            return false;
        }
        const u8* raw = bytes.data() + entry.offset;
        // At its stored size a raw frame is already in the camera's format and is copied as it is,
        // without touching the scaler.
        if (width == static_cast<int>(CAM_HOST_RAW_WIDTH) && height == static_cast<int>(CAM_HOST_RAW_HEIGHT)) {
            std::memcpy(frame, raw, CAM_HOST_RAW_FRAME_BYTES);
            return true;
        }
        if (scaler.ScaleFrame(raw, CAM_HOST_RAW_WIDTH * 2, CAM_HOST_RAW_WIDTH, CAM_HOST_RAW_HEIGHT, frame, width, height))
            return true;
        error = "the frame cannot be scaled";
        return false;
    }
    std::vector<u8> rgba;
    int w = 0, h = 0;
    if (!HostDecodePng(bytes.data(), bytes.size(), CAM_HOST_MAX_PICTURE_SIDE, rgba, w, h, error)) return false;
    // Scaling happens on the RGBA pixels, before encoding. After the swap rgba holds width x
    // height pixels in either case, which the row size of width * 4 below relies on.
    if (w != width || h != height) {
        std::vector<u8> scaled(static_cast<size_t>(width) * height * 4);
        if (!scaler.ScaleRgba(rgba.data(), w, h, scaled.data(), width, height)) {
            error = "the picture cannot be scaled";
            return false;
        }
        rgba.swap(scaled);
    }
    CAMHostEncodePicture(rgba.data(), 4, width * 4, width, height, frame);
    return true;
}

namespace {

class FramesSource : public CamTimedSource {
public:
    FramesSource(std::string dir, std::vector<CAMHostFrameFile> files, std::vector<CAMHostFrameEntry> frames)
        : m_dir(std::move(dir)), m_files(std::move(files)), m_frames(std::move(frames)) {}
    bool Present() override { return true; }
    bool Open(int width, int height, int rate, std::string& error) override {
        // Frames of another size go through FFmpeg's scaler.
        const bool scaled = std::any_of(m_frames.begin(), m_frames.end(), [&](const CAMHostFrameEntry& e) {
            return e.width != width || e.height != height;
        });
        std::string why;
        // Loading the scaler here lets a missing library fail the open with a reason. Left to
        // Picture, it would show only as damaged frames.
        if (scaled && !AVHostLoad(why)) {
            error = m_dir + ": the frames cannot be scaled to " + std::to_string(width) + " x " + std::to_string(height) +
                    " (" + why + ")";
            return false;
        }
        return CamTimedSource::Open(width, height, rate, error);
    }
    std::string Name() const override { return "recorded camera " + m_dir; }

protected:
    bool Picture(long index, u8* frame) override {
        // The index keeps growing from the library's start, so it is wrapped: with 90 entries,
        // index 100 shows entry 10. The list must not be empty, which CAMHostReadFrameFiles
        // ensures by failing when it finds no frame.
        const CAMHostFrameEntry& e = m_frames[static_cast<size_t>(index) % m_frames.size()];
        std::string error;
        // The message is dropped here; a false result makes Take report the picture as damaged.
        return CAMHostFrameOf(m_files, e, m_width, m_height, m_scaler, frame, error);
    }
    std::string What() const override {
        return std::to_string(m_frames.size()) + " recorded frame" + (m_frames.size() > 1 ? "s" : "") + " from " + m_dir;
    }

private:
    std::string m_dir;
    std::vector<CAMHostFrameFile> m_files;
    std::vector<CAMHostFrameEntry> m_frames;
    CAMHostScaler m_scaler;
};

}  // namespace

std::unique_ptr<CamSource> CamMakeFramesSource(const std::string& dir, std::vector<std::string>& warnings,
                                               std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir + ": no such folder";
        return nullptr;
    }
    std::vector<std::string> names;
    // The error-code forms are used so that a folder that cannot be listed ends the loop and is
    // reported below instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (KindOf(it->path().filename().string()) != OTHER && it->is_regular_file(ec))
            names.push_back(it->path().filename().string());
    if (ec) {
        error = dir + ": " + ec.message();
        return nullptr;
    }
    // Directory order is unspecified, so sorting makes playback repeatable. Names compare
    // character by character: "10.png" plays before "2.png".
    std::sort(names.begin(), names.end());
    std::vector<CAMHostFrameFile> files;
    for (const std::string& name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        CAMHostFrameFile f{dir + "/" + name, {}};
        f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that does not open leaves the stream failed without eof, and this stops the whole
        // load.
        if (!in && !in.eof()) {
            error = f.name + ": cannot be read";
            return nullptr;
        }
        files.push_back(std::move(f));
    }
    std::vector<CAMHostFrameEntry> frames;
    std::string why;
    if (!CAMHostReadFrameFiles(files, frames, warnings, why)) {
        // Messages about a raw file already start with its path; only the "no frame" ones, known
        // by their first 8 characters, need the folder put in front.
        error = why.compare(0, 8, "no frame") == 0 ? dir + ": " + why : why;
        return nullptr;
    }
    return std::make_unique<FramesSource>(dir, std::move(files), std::move(frames));
}
