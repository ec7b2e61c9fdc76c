/*
 * Turns the command line into one HostOptions record, and holds the program's shared record and
 * the help text. HostParseOptions walks the arguments from left to right, matches an option by its
 * whole name, takes the following argument where a value is needed and stores the result in the
 * caller's record at once. Values with an inner shape go through small parsers that accept only
 * text that fits as a whole. The first bad argument ends the walk with an error text, so the
 * record is complete only after HOST_PARSE_OK.
 */
#include "sdk/host/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The record is built with its default values on the first call and lives until the program ends;
// callers share it by reference, so a change made through one reference is seen through the
// others.
HostOptions& HostGetOptions() {
    static HostOptions opts;
    return opts;
}

namespace {

// Reads a whole decimal number and leaves out untouched on failure. An empty text is refused up
// front, because strtol would turn it into 0 with nothing left over. Leading blanks and a sign
// pass, as strtol takes them, so callers check for negative numbers themselves.
bool ParseLong(const char* s, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number fail.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // Text left after the digits refuses the number: "12x" stops at the x. Text without digits
    // fails here too, since end then stays at its start.
    if (errno || *end) return false;
    out = v;
    return true;
}

// Takes exactly YYYY-MM-DD. The length is tested first, so the fixed positions read below exist.
// The outputs are written before the range checks, so after a false they may hold the refused
// date.
bool ParseDate(const char* s, int& y, int& m, int& d) {
    if (std::strlen(s) != 10 || s[4] != '-' || s[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    // atoi stops at the dash: "2024-02-29" gives 2024, then 2 from "02-29", then 29.
    y = std::atoi(s);
    m = std::atoi(s + 5);
    d = std::atoi(s + 8);
    // February has 29 here so that the table lets a leap day through; the last line then refuses
    // it in other years. 2024-02-29 passes, 2023-02-29 does not. The month is checked before it
    // indexes the table.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 2000 || y > 2099 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return !(m == 2 && d == 29 && !leap);
}

// STATUS@FRAME[+RETRACES]: a drive status from -1 to 12, the frame it starts at and how long
// it lasts in retraces.
bool ParseDiscFault(const char* s, HostDiscFault& f) {
    // "4@100+60" gives status 4, frame 100 and 60 retraces. The plus is looked for only behind the
    // @, and each part is copied into its own string because ParseLong wants the text to end where
    // the number does. A missing part, as in "@100" or "4@", is an empty string and so refused.
    const char* at = std::strchr(s, '@');
    if (!at) return false;
    const char* plus = std::strchr(at + 1, '+');
    long status = 0;
    if (!ParseLong(std::string(s, at).c_str(), status) || status < -1 || status > 12) return false;
    if (!ParseLong(std::string(at + 1, plus ? plus : at + std::strlen(at)).c_str(), f.frame) || f.frame < 0)
        return false;
    // Without a plus the fault lasts for good. A typed -1 is refused below, so leaving the part
    // off is the one way to ask for that; +0 is accepted.
    f.retraces = -1;
    if (plus && (!ParseLong(plus + 1, f.retraces) || f.retraces < 0)) return false;
    f.status = static_cast<int>(status);
    return true;
}

}  // namespace

// A null program name falls back to a built-in one. The text is tied to the parser by hand alone:
// a new option or a changed range, such as the thread limit written out here as 64, has to be
// changed in both places.
std::string HostUsage(const char* program) {
    std::string p = program ? program : "fitcoach";
    return "Usage: " + p + " [options]\n"
        "  --disc DIR            the disc: a folder holding the game's data (default: the demo disc)\n"
        "  --nand DIR            flash storage folder for save data (default: $XDG_DATA_HOME/fitcoach)\n"
        "  --settings FILE       console settings (language, aspect, tv_format, progressive, ...)\n"
        "  --headless            no window and no audio device; implies --fixed-step\n"
        "  --fullscreen          start in fullscreen (F11 switches between a window and fullscreen)\n"
        "  --frames N            stop cleanly after N frames (passes of the main loop)\n"
        "  --frames rN           stop cleanly at video retrace N, also inside a system screen\n"
        "  --fixed-step          simulated 60 Hz time without real waits\n"
        "  --trace               write the game's debug text to stderr\n"
        "  --trace-times         --trace with each line led by the time of the sound written so far,\n"
        "                        in seconds (its place in --audio-wav's file)\n"
        "  --screenshot N:FILE   write the frame shown at frame N to FILE (PNG); repeatable\n"
        "  --screenshot rN:FILE  write the picture shown at video retrace N to FILE (PNG)\n"
        "  --page-shots DIR      at each press of an input script's page line, the picture (PNG) and the\n"
        "                        page's texts with their boxes, DIR/LINE.png and DIR/LINE.txt\n"
        "  --date YYYY-MM-DD     fixed calendar date\n"
        "  --seed N              fixed time-base start, so that two runs repeat exactly (without\n"
        "                        --date, the calendar is today at noon)\n"
        "  --threads N           rendering threads, 1 to 64 (default: one per core the program may\n"
        "                        use; one headless)\n"
        "  --disc-fault S@F[+R]  the disc drive reports status S (-1 to 12) from frame F, for R\n"
        "                        retraces or for good; repeatable\n"
        "  --disc-speed MBPS     disc reads take the time a drive reading MBPS megabytes (10^6 bytes)\n"
        "                        a second would\n"
        "  --tracker-script FILE the player of the workouts: tracker results, button presses and\n"
        "                        menu answers over workout time\n"
        "  --start STATE         start in STATE (APP_STATE_INTROINIT, APP_STATE_MENULOADSCR_INIT0,\n"
        "                        APP_STATE_GAMELOADSCR_INIT, ...) instead of the disc's QVZ2.ini's\n"
        "  --workout FILE        the workouts play the workout file FILE instead of a generated one\n"
        "  --nand-quota B:F      the flash storage has room for B more blocks of 16 KiB and F more files\n"
        "  --nand-fault R@C[#N]  the Nth call C (open, read, write, close, create, delete, length,\n"
        "                        check; default the first) of the flash storage answers R (corrupt, ecc,\n"
        "                        auth, maxblocks, maxfiles, busy, inuse, fatal, other); repeatable\n"
        "  --input-script FILE   the remotes and the console's buttons, retrace by retrace, in place\n"
        "                        of the window's devices; repeatable (merged by retrace)\n"
        "  --bindings FILE       keys and buttons of the window's devices (default:\n"
        "                        $XDG_CONFIG_HOME/fitcoach/input.ini, else built-in bindings)\n"
        "  --profile NAME        the player's profile for scripted runs, chosen on the menus' profile\n"
        "                        pages: read from the flash storage, else made and saved there\n"
        "                        (default: a guest, or whom the player chooses on the menus)\n"
        "  --audio-wav FILE      write the television's sound to FILE (WAV, 32000 Hz 16-bit stereo),\n"
        "                        headless too\n"
        "  --remote-wav N:FILE   write remote N's speaker (0 to 3) to FILE (WAV, 6000 Hz mono);\n"
        "                        repeatable\n"
        "  --camera SOURCE       the camera: v4l2[:DEVICE] (a webcam, default /dev/video0), frames:DIR\n"
        "                        (recorded .png and .yuv frames), synth[:ROUTINE][,lag=S][,limb=LIMB] (a\n"
        "                        synthetic player: follow, still, absent, squat, jacks, scan) or none\n"
        "                        (default: a webcam in a window when one is found, else synth:follow)\n"
        "  --camera-fault W@F[+N] the camera fails from frame F, N times or for good: W is init-busy,\n"
        "                        init-error, probe, unplug (N frames), open, incomplete, get, put,\n"
        "                        control-unsupported, control-refused or control-error; repeatable\n"
        "  --help                this text\n";
}

// Later options overwrite earlier ones of the same name, except the repeatable ones, which append
// in command-line order. Options read before an error or a help request stay stored in o. With no
// arguments the defaults stand and the result is HOST_PARSE_OK.
HostParseResult HostParseOptions(int argc, char** argv, HostOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Steps i onto the value, so the loop's own increment then passes over it: for "--seed 5"
        // at 1 and 2, i becomes 2 here and 3 in the loop. The next argument is taken whatever it
        // looks like, even with leading dashes. At the end of the line the error is set here, and
        // the caller only has to return.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Help ends the walk at once, so arguments behind it are not checked, while an error in
        // front of it is reported first. As the value of another option, "--help" is plain text.
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) return HOST_PARSE_HELP;
        if (!std::strcmp(a, "--disc")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.discDir = v;
        } else if (!std::strcmp(a, "--nand")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.nandDir = v;
        } else if (!std::strcmp(a, "--tracker-script")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.trackerScript = v;
        } else if (!std::strcmp(a, "--start")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // An empty text would equal the field's default, as if the option had not been given,
            // so it is reported instead.
            if (!*v) {
                error = "--start needs a state (APP_STATE_INTROINIT, APP_STATE_MENULOADSCR_INIT0, ...)";
                return HOST_PARSE_ERROR;
            }
            o.startState = v;
        } else if (!std::strcmp(a, "--workout")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.workoutFile = v;
        } else if (!std::strcmp(a, "--input-script")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.inputScripts.push_back(v);
        } else if (!std::strcmp(a, "--profile")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            if (!*v) {
                error = "--profile needs a name";
                return HOST_PARSE_ERROR;
            }
            o.profileName = v;
        } else if (!std::strcmp(a, "--audio-wav")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            if (!*v) {
                error = "--audio-wav needs a file";
                return HOST_PARSE_ERROR;
            }
            o.audioWav = v;
        } else if (!std::strcmp(a, "--remote-wav")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // The first colon splits the value, so the path may hold further colons: "2:a:b.wav"
            // is remote 2 and the file "a:b.wav". The tests run in order, as the colon must be
            // found before the text around it is read.
            const char* colon = std::strchr(v, ':');
            long remote = -1;
            if (!colon || colon[1] == '\0' || !ParseLong(std::string(v, colon).c_str(), remote) || remote < 0 ||
                remote > 3) {
                error = std::string("--remote-wav takes N:FILE with a remote N from 0 to 3, not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
            o.remoteWavs.push_back({static_cast<int>(remote), colon + 1});
        } else if (!std::strcmp(a, "--camera")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // Kept as typed; a malformed source is not noticed during parsing.
            o.camera = v;
        } else if (!std::strcmp(a, "--camera-fault")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.cameraFaults.push_back(v);
        } else if (!std::strcmp(a, "--bindings")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.bindingsFile = v;
        } else if (!std::strcmp(a, "--settings")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.settingsFile = v;
        } else if (!std::strcmp(a, "--headless")) {
            // No option sets fixedStep back to false, so the place of --headless on the command
            // line does not matter.
            o.headless = true;
            o.fixedStep = true;
        } else if (!std::strcmp(a, "--fullscreen")) {
            o.fullscreen = true;
        } else if (!std::strcmp(a, "--fixed-step")) {
            o.fixedStep = true;
        } else if (!std::strcmp(a, "--trace")) {
            o.trace = true;
        } else if (!std::strcmp(a, "--trace-times")) {
            o.trace = o.traceTimes = true;
        } else if (!std::strcmp(a, "--frames")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // "r600" sets retraces to 600 and leaves frames at -1; "600" does the reverse. The two
            // limits are separate fields, so giving the option once in each form sets both. A lone
            // "r" leaves an empty number and is refused, while 0 is a valid limit, distinct from
            // the default of -1.
            const bool retrace = v[0] == 'r';
            long n = 0;
            if (!ParseLong(v + (retrace ? 1 : 0), n) || n < 0) {
                error = std::string("--frames takes a whole number of frames N or of retraces rN, not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
            (retrace ? o.retraces : o.frames) = n;
        } else if (!std::strcmp(a, "--screenshot")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // "r120:out.png" gives frame 120, path "out.png" and retrace true. With a leading r
            // the colon can be no nearer than the second character, so the range of the number is
            // at worst empty, which ParseLong refuses.
            const char* colon = std::strchr(v, ':');
            const bool retrace = v[0] == 'r';
            long frame = 0;
            if (!colon || colon[1] == '\0' || !ParseLong(std::string(v + (retrace ? 1 : 0), colon).c_str(), frame) ||
                frame < 0) {
                error = std::string("--screenshot takes FRAME:FILE.png or rRETRACE:FILE.png, not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
            o.screenshots.push_back({frame, colon + 1, retrace});
        } else if (!std::strcmp(a, "--page-shots")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            o.pageShots = v;
        } else if (!std::strcmp(a, "--date")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // The date goes straight into the record's fields; hasDate follows only once it is
            // known to exist in the calendar.
            if (!ParseDate(v, o.year, o.month, o.day)) {
                error = std::string("--date takes a date YYYY-MM-DD from 2000 to 2099, not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
            o.hasDate = true;
        } else if (!std::strcmp(a, "--seed")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            long s = 0;
            // The sign is checked before the cast, since -1 would wrap to the largest 64-bit
            // value. The upper limit is that of a long, not of the unsigned field. As 0 is a valid
            // seed, hasSeed tells it from no seed.
            if (!ParseLong(v, s) || s < 0) {
                error = std::string("--seed takes a whole number, not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
            o.hasSeed = true;
            o.seed = static_cast<uint64_t>(s);
        } else if (!std::strcmp(a, "--threads")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            long t = 0;
            // 0 is refused because in the record it stands for the default choice. The range check
            // also makes the later cast to int lossless.
            if (!ParseLong(v, t) || t < 1 || t > HOST_MAX_THREADS) {
                error = "--threads takes a number from 1 to " + std::to_string(HOST_MAX_THREADS) + ", not '" + v + "'";
                return HOST_PARSE_ERROR;
            }
            o.threads = static_cast<int>(t);
        } else if (!std::strcmp(a, "--disc-fault")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // Filled apart from the record, so a half-parsed fault is not added to the list.
            HostDiscFault f{};
            if (!ParseDiscFault(v, f)) {
                error = std::string("--disc-fault takes STATUS@FRAME[+RETRACES] with a status from -1 to 12, not '") +
                        v + "'";
                return HOST_PARSE_ERROR;
            }
            o.discFaults.push_back(f);
        } else if (!std::strcmp(a, "--disc-speed")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            char* end = nullptr;
            const double speed = std::strtod(v, &end);
            // The end test refuses empty text and trailing characters. Written as !(speed > 0.0),
            // the check also catches a NaN, which strtod accepts as text, and the upper limit
            // catches infinity. 0 is refused, being the record's mark for reads that take no time.
            if (end == v || *end != '\0' || !(speed > 0.0) || speed > 1.0e6) {
                error = std::string("--disc-speed takes megabytes a second above 0, not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
            o.discSpeed = speed;
        } else if (!std::strcmp(a, "--nand-quota")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            // The flash storage library parses its own syntax and gets both fields of the record
            // to fill.
            if (!NANDHostParseQuota(v, o.nandQuotaBlocks, o.nandQuotaFiles)) {
                error = std::string("--nand-quota takes BLOCKS:FILES, not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
        } else if (!std::strcmp(a, "--nand-fault")) {
            const char* v = value(a);
            if (!v) return HOST_PARSE_ERROR;
            NANDHostFault f{};
            if (!NANDHostParseFault(v, f)) {
                error = std::string("--nand-fault takes RESULT@CALL[#N] (see --help), not '") + v + "'";
                return HOST_PARSE_ERROR;
            }
            o.nandFaults.push_back(f);
        } else {
            // Bare words end here as well, since there are no positional arguments, and so does
            // "--seed=5", because names are compared whole.
            error = std::string("unknown option '") + a + "' (see --help)";
            return HOST_PARSE_ERROR;
        }
    }
    return HOST_PARSE_OK;
}
