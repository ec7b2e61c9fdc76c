// fctool sound music: the workout music run as the workout loop runs it, without a picture: sound
// started as the phase starts it (tools/lib/sound_play.h), the music blocks 20 and 21, the play
// list of a style, then every frame the front end, the mixer, the sound manager, the music and the
// load queue at 60 frames a second. Prints the debug text (the music's traces among it) and a line
// "frame F beat" or "frame F beat bar" for each frame that flags a beat; frames count the music's
// updates from 1.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/loadmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/random.h"
#include "sound/game/musicmgr.h"
#include "sound/game/qvzloadmgr.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/sound_play.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_music {

namespace {

// Fills a sound_play::Options from the arguments and gives it a callback, which does the music's
// work after each sound frame. The callback starts the music on its first call, then applies skips
// and the cool-down, updates the music and the load queue, and prints any beat. The disc, the
// event archive, the music blocks and the load manager have to be ready before Play runs, because
// the callback uses them from its first frame. The debug sink is set around the run, so traces and
// beat lines share standard output in the order they happen.
constexpr int kMusicBlocks[2] = {20, 21};
constexpr int kMusicBlockSize = 0x100000;
// 60 frames a second for 250 seconds, 15000 frames.
constexpr long kDefaultFrames = 60L * 250;  // past the second song's start at bar 128

const char kUsage[] =
    "usage: fctool sound music [--disc DIR] [--frames N] [--style S] [--skip FRAME[:previous]]... [--cooldown FRAME]\n"
    "                          [--state X] [--wav OUT.wav]\n"
    "  runs the workout music as the workout loop does (sound started as the phase starts it, the\n"
    "  music in blocks 20 and 21 through the load queue, 60 frames a second, no picture) for N\n"
    "  frames (15000 by default), the play list of style S (1 by default) drawn from generator\n"
    "  state X; --skip skips to the next song (the previous one) before the music's update of that\n"
    "  frame, --cooldown switches to style 2. Prints the debug text and \"frame F beat\" or \"frame F\n"
    "  beat bar\" for each frame that flags a beat, F counting the music's updates from 1; the mix\n"
    "  goes to OUT.wav (32000 Hz 16-bit stereo).\n";

int Usage(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "fctool sound music: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

// Base 0 lets the text choose its notation: "16" and "0x10" are both 16, while "010" is octal and
// gives 8.
bool ParseNumber(const char* text, unsigned long max, unsigned long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 0);
    // strtoul accepts a minus sign and wraps the value, so a leading one is refused here; *end
    // catches trailing characters and errno a number too big for the type.
    return *text && *text != '-' && !*end && errno == 0 && value <= max;
}

struct Skip {
    long frame;
    bool previous;
};

// "120:previous" gives frame 120 with previous set and "120" the same frame without it; "120:" and
// "120:next" are refused, as only the exact word may follow the colon.
bool ParseSkip(const std::string& text, Skip& skip) {
    std::string number = text;
    skip.previous = false;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        if (text.substr(colon + 1) != "previous") return false;
        skip.previous = true;
        number = text.substr(0, colon);
    }
    unsigned long frame = 0;
    // The limit of 216000 frames is an hour at 60 frames a second.
    if (!ParseNumber(number.c_str(), 60UL * 3600, frame) || frame < 1) return false;
    skip.frame = static_cast<long>(frame);
    return true;
}

void PrintDebug(const char* text) { std::fputs(text, stdout); }

bool MakeMusicBlocks() {
    for (int block : kMusicBlocks) {
        // A block that already exists is kept as it is, so only the absent ones are made.
        if (gpoMB[block]) continue;
        MEMSys_ForceSuperBlock(-1);
        if (!MemBlockInit(block, kMusicBlockSize, nullptr, MEM_POLICY_LIFO, nullptr)) return false;
    }
    return true;
}

int RunMusic(int argc, char** argv) {
    const char* disc = nullptr;
    sound_play::Options options;
    options.frames = kDefaultFrames;
    // A cooldown of 0 means that none was asked for, which works because the option refuses 0.
    unsigned long style = 1, state = 0, cooldown = 0;
    // A separate flag is needed because 0 is a state that can be asked for.
    bool setState = false;
    std::vector<Skip> skips;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        unsigned long n = 0;
        if (!std::strcmp(argv[i], "--disc") && value && !disc) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--wav") && value && options.wavPath.empty()) {
            options.wavPath = argv[++i];
            if (options.wavPath.empty()) return Usage("--wav needs a file");
        } else if (!std::strcmp(argv[i], "--frames") && value) {
            if (!ParseNumber(argv[++i], 60UL * 3600, n) || n < 1)
                return Usage("--frames takes a number from 1 to 216000");
            options.frames = static_cast<long>(n);
        } else if (!std::strcmp(argv[i], "--style") && value) {
            if (!ParseNumber(argv[++i], 0xFFFFFFFF, style)) return Usage("--style takes a number");
        } else if (!std::strcmp(argv[i], "--state") && value) {
            if (!ParseNumber(argv[++i], 0x3FFFFFFF, state)) return Usage("--state takes a number below 2^30");
            setState = true;
        } else if (!std::strcmp(argv[i], "--cooldown") && value) {
            if (!ParseNumber(argv[++i], 60UL * 3600, cooldown) || cooldown < 1)
                return Usage("--cooldown takes a frame from 1");
        } else if (!std::strcmp(argv[i], "--skip") && value) {
            Skip skip;
            if (!ParseSkip(argv[++i], skip)) return Usage("--skip takes FRAME or FRAME:previous, FRAME from 1");
            // Skips add up: two for the same frame move the play list on twice in that frame.
            skips.push_back(skip);
        } else {
            return Usage((std::string("bad argument ") + argv[i]).c_str());
        }
    }
    if (style >= MUSIC_NUM_STYLES) {
        std::fprintf(stderr, "fctool sound music: Invalid Sylte Idx: the styles are 0 to %u\n", MUSIC_NUM_STYLES - 1);
        return 1;
    }
    ToolGameDisc gameDisc;
    if (!sound_objects::OpenSoundDisc(gameDisc, disc, "music")) return 1;
    if (CPAKFileMgr::bExists(DEMO_EVENT_ARCHIVE)) CPAKFileMgr::AddPAKFile(DEMO_EVENT_ARCHIVE);
    if (!MakeMusicBlocks()) {
        std::fprintf(stderr, "fctool sound music: the music blocks cannot be made\n");
        return 1;
    }
    CLoadMgr::Init();
    const float dt = 1.0f / sound_play::kFramesPerSecond;
    // Captures by reference, so the locals it uses, such as skips and dt, have to live until Play
    // returns, as they do here.
    options.afterFrame = [&](long soundFrame) {
        // Play's count is taken to start at 0; the music's frames, and those in the options and
        // the output, start at 1.
        const long frame = soundFrame + 1;
        if (frame == 1) {
            // Set immediately before Init, so that the play list is drawn from the requested state
            // and a run can be repeated.
            if (setState) FM_giXn_1 = static_cast<unsigned int>(state);
            CQVZMusicMgr::Init(kMusicBlocks[0], kMusicBlocks[1], static_cast<int>(style));
        }
        // Skips and the cool-down come before the update, so they take effect in the very frame
        // that was named; even frame 1 works, as Init has already run.
        for (const Skip& skip : skips)
            if (skip.frame == frame) CQVZMusicMgr::AdvanceOneTrack(skip.previous);
        if (cooldown && static_cast<long>(cooldown) == frame) CQVZMusicMgr::SetStyle(2);
        CQVZMusicMgr::Update(dt);
        CQVZLoadMgr::Update(dt);
        // Read after the update that sets it. The bar flag only adds to a beat's line and prints
        // nothing by itself.
        if (CQVZMusicMgr::m_bSyncBeat)
            std::printf("frame %ld beat%s\n", frame, CQVZMusicMgr::m_bSyncBar ? " bar" : "");
    };
    ERR_SetDebugSink(PrintDebug);
    std::string log, error;
    const bool played = sound_play::Play(options, log, error);
    // Runs whether or not Play succeeded, and before the sink is removed, so that debug text from
    // the shutdown is still printed.
    CLoadMgr::Finish();
    std::fflush(stdout);
    ERR_SetDebugSink(nullptr);
    return ReportSoundPlay("music", played, options, error);
}

}  // namespace

FCTOOL_SOUND_COMMAND(music, "music",
                     "[--disc DIR] [--frames N] [--style S] [--skip FRAME[:previous]]... [--cooldown FRAME] "
                     "[--state X] [--wav OUT.wav]   the workout music run as the workout loop runs it, its traces "
                     "and a line a beat",
                     RunMusic);

}  // namespace cmd_sound_music
