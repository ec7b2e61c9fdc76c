// fctool sound play: events of a disc played through the sound front end as a phase plays them
// (tools/lib/sound_play.h), the television's mix written with the host audio layer's WAV output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/pakfile.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/sound_play.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_play {

namespace {

// Turns the command line into sound_play::Options, opens the disc, adds the archives and lets
// sound_play::Play run the steps. The archives have to be in place before Play starts, as the
// steps' objects may come from them. Debug text reaches standard output while Play runs, and the
// collected log follows it. Bad arguments give 2 and a disc or archive that cannot be opened gives
// 1; after playing, ReportSoundPlay decides the exit status.
const char kUsage[] =
    "usage: fctool sound play [--disc DIR] [--archive NAME]... [--frames N] [--wav OUT.wav] [--levels] STEP...\n"
    "  starts sound as a phase does (the event list data/sound/velmora.bdel, the master mix at\n"
    "  full, the listener at the origin facing +Y) and plays each STEP at its frame (60 a second):\n"
    "  FRAME:EVENT[:LINE] at the listener, FRAME:EVENT@X,Y,Z[:LINE] at a place (metres); EVENT a\n"
    "  name of the event list or a hexadecimal id 0x..., LINE 0 to 8 (0 by default). Through the\n"
    "  sound manager: FRAME:voice:EVENT a coach line (line 1, foley and music ducked to 0.8 until\n"
    "  its end-of-phrase marker), FRAME:music:EVENT (line 7), FRAME:foley:EVENT@X,Y,Z (line 6),\n"
    "  FRAME:stopvoice. Each frame updates the front end, the mixer and the manager. The objects\n"
    "  come from the disc's loose files, data/pak0.pak and the archives NAME ($LANG$ allowed).\n"
    "  N frames run (by default until a second after the last step); the mix goes to OUT.wav\n"
    "  (32000 Hz 16-bit stereo). Prints the debug text and one line a play; with --levels also\n"
    "  one line a frame, \"frame F: DB0 ... DB8\", the nine lines' levels the mixer sent.\n";

// Prints the reason, if there is one, ahead of the usage text and returns the exit status, so that
// callers can return the call itself.
int Usage(const char* why = nullptr) {
    if (why) std::fprintf(stderr, "fctool sound play: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

void PrintDebug(const char* text) { std::fputs(text, stdout); }

int RunPlay(int argc, char** argv) {
    const char* disc = nullptr;
    std::vector<const char*> archives;
    sound_play::Options options;
    // Marks the length as not given; it is worked out once all steps are known.
    options.frames = -1;
    for (int i = 1; i < argc; ++i) {
        // False on the last argument, so an option lacking its value matches none of the option
        // branches and ends as a bad argument. A trailing --wav, for example, is reported as "bad
        // argument --wav".
        const bool value = i + 1 < argc;
        // A second --disc fails the last test here and is refused as a bad argument, whereas
        // --archive may be repeated and keeps its order.
        if (!std::strcmp(argv[i], "--disc") && value && !disc) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--archive") && value) {
            archives.push_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--wav") && value && options.wavPath.empty()) {
            options.wavPath = argv[++i];
            // An empty wavPath stands for an option not given, so an empty name cannot be accepted
            // as a value.
            if (options.wavPath.empty()) return Usage("--wav needs a file");
        } else if (!std::strcmp(argv[i], "--frames") && value) {
            char* end = nullptr;
            errno = 0;
            const char* v = argv[++i];
            options.frames = std::strtol(v, &end, 10);
            // Refuses empty text, trailing characters and overflow, which strtol reports through
            // errno alone; hence the reset before the call. The upper limit of 216000 is one hour
            // at 60 frames a second.
            if (!*v || *end || errno || options.frames < 1 || options.frames > 60L * 3600)
                return Usage("--frames takes a number from 1 to 216000");
        } else if (!std::strcmp(argv[i], "--levels")) {
            options.levels = true;
        } else if (argv[i][0] != '-') {
            sound_play::Step step;
            std::string error;
            if (!sound_play::ParseStep(argv[i], step, error)) return Usage(error.c_str());
            options.steps.push_back(step);
        } else {
            return Usage((std::string("bad argument ") + argv[i]).c_str());
        }
    }
    if (options.steps.empty()) return Usage("no STEP");
    if (options.frames < 0) {
        long last = 0;
        // Steps may come in any order, so the latest frame is searched for. Steps at frames 30 and
        // 120 give a run of 180 frames at 60 a second.
        for (const sound_play::Step& s : options.steps) last = s.frame > last ? s.frame : last;
        options.frames = last + sound_play::kFramesPerSecond;
    }
    ToolGameDisc gameDisc;
    if (!sound_objects::OpenSoundDisc(gameDisc, disc, "play")) return 1;
    // This archive is optional: its absence is passed over, while an archive named on the command
    // line must load or the command ends.
    if (CPAKFileMgr::bExists(DEMO_EVENT_ARCHIVE)) CPAKFileMgr::AddPAKFile(DEMO_EVENT_ARCHIVE);
    for (const char* name : archives) {
        const char* archive = CLanguageMgr::szProcessLanguageString(name);
        // The tests run in order, so an archive that does not exist is never added, and one that
        // was added must also be found again by name.
        if (!CPAKFileMgr::bExists(archive) || !CPAKFileMgr::AddPAKFile(archive) || !CPAKFileMgr::poGetPAKFile(archive)) {
            std::fprintf(stderr, "fctool sound play: archive %s cannot be loaded\n", archive);
            return 1;
        }
    }
    ERR_SetDebugSink(PrintDebug);
    std::string log, error;
    const bool played = sound_play::Play(options, log, error);
    std::fflush(stdout);
    // The sink is set around Play only, so PrintDebug receives nothing from the reporting that
    // follows.
    ERR_SetDebugSink(nullptr);
    std::fputs(log.c_str(), stdout);
    return ReportSoundPlay("play", played, options, error);
}

}  // namespace

FCTOOL_SOUND_COMMAND(play, "play",
                     "[--disc DIR] [--archive NAME]... [--frames N] [--wav OUT.wav] [--levels] STEP...   events played "
                     "through the sound front end as a phase plays them, STEP FRAME:EVENT[@X,Y,Z][:LINE], "
                     "FRAME:voice|music:EVENT, FRAME:foley:EVENT@X,Y,Z or FRAME:stopvoice",
                     RunPlay);

}  // namespace cmd_sound_play
