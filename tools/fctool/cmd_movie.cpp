// fctool movie: writes test movies and reads movies through the game's video kit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "sdk/video/video.h"
#include "tools/fctool/command.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/texture_writer.h"
#include "tools/lib/tool_files.h"

namespace cmd_movie {

namespace {

constexpr const char* kUsage =
    "usage: fctool movie create OUT --frames N --size WxH --fps R [--audio]\n"
    "       fctool movie info FILE\n"
    "       fctool movie frame FILE N OUT.png\n";

// Returns the exit status 2, so that a caller can print the usage and leave in one statement.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Reads a whole decimal number from 0 to 1000000. Empty text, trailing characters as in "12x" and
// values out of range give false and leave value as it was; a number too big for long is clamped
// by strtol and then fails the upper limit.
bool Number(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < 0 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

int Create(int argc, char** argv) {
    if (argc < 3) return Usage();
    MovieOptions o;
    // These record which required options were given, since the fields of o alone cannot tell. An
    // option given twice keeps its last value.
    bool frames = false, size = false, fps = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches none of the branches below and ends
        // in the usage text.
        const bool hasValue = i + 1 < argc;
        if (a == "--audio") {
            o.audio = true;
        } else if (a == "--frames" && hasValue) {
            frames = Number(argv[++i], o.frames);
            if (!frames) return Usage();
        } else if (a == "--fps" && hasValue) {
            fps = Number(argv[++i], o.fps);
            if (!fps) return Usage();
        } else if (a == "--size" && hasValue) {
            const std::string v = argv[++i];
            const size_t x = v.find('x');
            // "320x240" splits at index 3 into 320 and 240. "320x" leaves an empty height and
            // "320x240x2" leaves "240x2", and Number refuses both.
            if (x == std::string::npos || !Number(v.substr(0, x).c_str(), o.width) ||
                !Number(v.substr(x + 1).c_str(), o.height))
                return Usage();
            size = true;
        } else {
            return Usage();
        }
    }
    if (!frames || !size || !fps) return Usage();
    std::vector<uint8_t> bytes;
    std::string error;
    // The movie is complete in memory before the file is opened for writing, so options that
    // BuildMovie refuses leave no output behind.
    if (!BuildMovie(o, bytes, error) || !WriteBytesFile(argv[2], bytes, error)) {
        std::fprintf(stderr, "fctool movie create: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d frames %dx%d at %d a second, %zu bytes\n", argv[2], o.frames, o.width, o.height, o.fps,
                bytes.size());
    return 0;
}

int Info(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::vector<uint8_t> bytes;
    if (!ReadToolFileOrSay("movie info", argv[2], bytes)) return kToolFileRefused;
    VIDMEMORYFILE file = {bytes.data(), static_cast<u32>(bytes.size())};
    // With VID_FROM_MEMORY the name argument carries the address of the descriptor instead of a
    // path, hence the cast. The descriptor points into bytes, so both have to live until VidClose.
    HVID vid = VidOpen(reinterpret_cast<const char*>(&file), VID_FROM_MEMORY | VID_AUDIO);
    if (!vid) {
        std::fprintf(stderr, "fctool movie info: %s: %s\n", argv[2], VidGetError());
        return 1;
    }
    // The rate is printed as a fraction, because it need not be whole: 30000/1001 would be about
    // 29.97 frames a second.
    std::printf("frames %u rate %u/%u size %ux%u\n", vid->Frames, vid->FrameRate, vid->FrameRateDiv, vid->Width,
                vid->Height);
    VidClose(vid);
    return 0;
}

int Frame(int argc, char** argv) {
    int n = 0;
    // The count is tested first, so argv[3] is read only when it exists. Number lets 0 through; a
    // frame the movie does not have is left to DecodeMovieFrame to report.
    if (argc != 5 || !Number(argv[3], n)) return Usage();
    std::vector<uint8_t> bytes;
    if (!ReadToolFileOrSay("movie frame", argv[2], bytes)) return kToolFileRefused;
    Picture p;
    std::string error;
    if (!DecodeMovieFrame(bytes, n, p, error) || !HostWritePng(argv[4], p.rgba.data(), p.width, p.height, error)) {
        std::fprintf(stderr, "fctool movie frame: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::printf("%s: frame %d, %dx%d\n", argv[4], n, p.width, p.height);
    return 0;
}

// The subcommands get the arguments unshifted, so in each of them argv[1] is its own name and
// argv[2] the movie file.
int RunMovie(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (!std::strcmp(argv[1], "create")) return Create(argc, argv);
    if (!std::strcmp(argv[1], "info")) return Info(argc, argv);
    if (!std::strcmp(argv[1], "frame")) return Frame(argc, argv);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(movie, "movie",
               "create OUT --frames N --size WxH --fps R [--audio] | info FILE | frame FILE N OUT.png  "
               "write a test movie; read one through the game's video kit",
               RunMovie);

}  // namespace cmd_movie
