// fctool sound stream: reads a disc file through the sound engine's asynchronous streams, a
// chunk at a time, and writes the bytes delivered to standard output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/stream.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_thread.h"
#include "sound/engine/data/sndstrmfile.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_stream {

namespace {

// Opens a disc, creates one asynchronous stream for the file and pulls chunks from it until the
// stream ends, fails or stays idle too long. Standard output carries the file's bytes and nothing
// else, so usage, errors and the counts per state go to standard error. The game memory must be
// set up before the streams are started, and the stream is destroyed once Deliver returns,
// whatever the outcome. Only a stream that ends in SND_C_STREAM_LAST gives exit status 0.
const char kUsage[] =
    "usage: fctool sound stream [--disc DIR] FILE [--offset O] [--size N] [--chunk C] [--rate R]\n"
    "  reads FILE of the disc (the demo disc without --disc) through the engine's streams, C bytes\n"
    "  at a time (4096), from byte O (0), N bytes (to the end), with buffers for R bytes a second\n"
    "  (32768-byte buffers without it); the bytes go to standard output, a line `state S: COUNT`\n"
    "  per delivery state met to standard error\n";

// The engine's buffers hold this many seconds of data at the rate given.
constexpr float kPrefetchSeconds = 1.0f;
// Deliveries in a row without a byte before the stream is given up.
constexpr long kMaxIdlePolls = 10000000;

// Reads into a long long and checks the limits before narrowing, so a large number is refused
// rather than cut short. On failure value keeps its default.
bool ParseNumber(const char* text, long min, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end || errno == ERANGE || v < min || v > max) return false;
    value = static_cast<long>(v);
    return true;
}

struct Options {
    const char* disc = nullptr;
    const char* file = nullptr;
    long offset = 0;
    long size = -1;  // to the end of the file
    long chunk = 4096;
    long rate = SND_C_STREAM_RATE_SMALL;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        // Kept because i moves on to the value, and the message below should name the option.
        const char* a = argv[i];
        const bool value = i + 1 < argc;
        bool ok = true;
        if (!std::strcmp(a, "--disc") && value) {
            o.disc = argv[++i];
        } else if (!std::strcmp(a, "--offset") && value) {
            ok = ParseNumber(argv[++i], 0, 0x7FFFFFFF, o.offset);
        } else if (!std::strcmp(a, "--size") && value) {
            ok = ParseNumber(argv[++i], 0, 0x7FFFFFFF, o.size);
        } else if (!std::strcmp(a, "--chunk") && value) {
            // At least 1, since a chunk of 0 could never carry a byte.
            ok = ParseNumber(argv[++i], 1, 0x1000000, o.chunk);
        } else if (!std::strcmp(a, "--rate") && value) {
            // The one number that may be negative; the limits keep it within the int32_t it is
            // later cast to.
            ok = ParseNumber(argv[++i], -0x7FFFFFFF, 0x7FFFFFFF, o.rate);
        } else if (a[0] != '-' && !o.file) {
            o.file = a;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "fctool sound stream: bad argument %s\n%s", a, kUsage);
            return false;
        }
    }
    if (!o.file) std::fputs(kUsage, stderr);
    return o.file != nullptr;
}

// Delivers the whole stream to standard output; counts[state] counts the deliveries per state.
// → the last state.
int Deliver(SND_tdhStreamAsync stream, long chunk, std::vector<long>& counts) {
    std::vector<unsigned char> buffer(static_cast<size_t>(chunk));
    long idle = 0;
    for (;;) {
        uint32_t delivered = 0;
        const SND_tdeStreamAsyncState state =
            SND_fn_eSynchStreamAsyncSnd(stream, static_cast<uint32_t>(chunk), buffer.data(), &delivered);
        // The state is used directly as an index, so the caller must supply a counter for each
        // state.
        ++counts[state];
        // Written before the state is examined, so bytes that arrive together with the final state
        // are not lost.
        if (delivered) std::fwrite(buffer.data(), 1, delivered, stdout);
        // Counts empty deliveries in a row; a single byte starts the count again.
        idle = delivered ? 0 : idle + 1;
        // These three states mean more may follow. Any other ends the loop, and the caller judges
        // whether it was a good end.
        if (state != SND_C_STREAM_DELIVERED && state != SND_C_STREAM_PARTIAL && state != SND_C_STREAM_READING)
            return state;
        if (idle > kMaxIdlePolls) {
            std::fprintf(stderr, "fctool sound stream: the stream stopped delivering\n");
            return -1;
        }
        // Yields only when nothing arrived, giving other threads a chance to run before the next
        // poll.
        if (!delivered) OSYieldThread();
    }
}

int NotOnDisc(const char* file) {
    std::fprintf(stderr, "fctool sound stream: %s cannot be opened on the disc\n", file);
    return 1;
}

int RunStream(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) return 2;
    // Streams read the disc itself: a disc folder given needs nothing more than the game memory.
    ToolGameDisc demo;
    std::string error;
    bool opened;
    {
        // The scope ends with this block, so it covers the opening of the disc but not the game
        // memory set up further down.
        HostAllocScope host;
        opened = o.disc ? DVDHostSetRoot(o.disc, error) : demo.Open(nullptr, error);
    }
    if (!opened) {
        std::fprintf(stderr, "fctool sound stream: %s\n", error.c_str());
        return 1;
    }
    // Looks the path up first, so a wrong name ends the command before memory and streams are set
    // up.
    if (DVDConvertPathToEntrynum(o.file) < 0) return NotOnDisc(o.file);
    ToolInitGameMemory();
    OSHostSetGameThread(false);  // the tool's own memory stays with the host
    SND_fn_bInitStreamAsyncSnd(1, kPrefetchSeconds);
    const SND_tdhStreamAsync stream = SND_fn_hCreateStreamAsyncSnd(o.file, static_cast<int32_t>(o.rate));
    if (stream == SND_C_INVALID_STREAM) return NotOnDisc(o.file);
    long size = o.size;
    if (size < 0) {
        const unsigned long fileSize = SND_fn_pstGetStreamAsyncSnd(stream)->poStream->ulGetSize();
        // An offset at or past the end gives 0, where the unsigned subtraction would wrap to a
        // huge size. For a file of 1000 bytes, offset 200 leaves 800 and offset 1200 leaves 0.
        size = fileSize > static_cast<unsigned long>(o.offset) ? static_cast<long>(fileSize - o.offset) : 0;
    }
    SND_fn_vStartStreamAsyncSnd(stream, static_cast<uint32_t>(o.offset), static_cast<int32_t>(size));
    // One counter for each value from 0 to SND_C_STREAM_NONE, which must stay the highest state
    // for Deliver's indexing to hold.
    std::vector<long> counts(SND_C_STREAM_NONE + 1, 0);
    const int last = Deliver(stream, o.chunk, counts);
    SND_fn_vDestroyStreamAsyncSnd(stream);
    // Pushes the data out before the state lines are written to the other output.
    std::fflush(stdout);
    for (size_t s = 0; s < counts.size(); ++s)
        if (counts[s]) std::fprintf(stderr, "state %zu: %ld\n", s, counts[s]);
    return last == SND_C_STREAM_LAST ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(stream, "stream", "[--disc DIR] FILE [--offset O] [--size N] [--chunk C] [--rate R]   read a disc file through the engine's streams", RunStream);

}  // namespace cmd_sound_stream
