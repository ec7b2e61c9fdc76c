// fctool sound volume: the engine's volume conversions and fade curves, one value a line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "sound/engine/data/sndvolume.h"
#include "tools/fctool/sound_command.h"

namespace cmd_sound_volume {

namespace {

// Converts sound levels given as text with the engine's volume functions and prints each answer as
// a raw 16.16 integer. RunSoundVolume settles the mode first, then the curve when fading, and
// sorts the other arguments into inputs and the --from/--to pair. ParseReal turns the inputs into
// engine reals before any answer is printed, so one bad value gives an error and no partial
// output. Usage and parse failures return 2, a finished run 0.
const char kUsage[] =
    "usage: fctool sound volume db2lin DB... | lin2db PERCENT... | fade CURVE POSITION... [--from DB --to DB]\n"
    "  one line per value, `INPUT ANSWER`, the answer as the engine's 16.16 integer:\n"
    "  db2lin: the linear fraction of a level (65536 = full level)\n"
    "  lin2db: the level of a linear percentage (100 = full level), in dB\n"
    "  fade: the attenuation (dB) of curve CURVE (0 to 11 or its name) at each position (0 = start,\n"
    "  1 = end); with --from and --to, the level on the way from one level to the other\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A number as an engine real (16.16, rounded); false for text that is no number or out of range.
bool ParseReal(const char* text, SndReal& value) {
    // strtod leaves errno alone on success, so a stale ERANGE from an earlier call would refuse a
    // good number unless it is cleared here.
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text, &end);
    // *end refuses trailing text such as "3dB", and isfinite refuses the "inf" and "nan" that
    // strtod accepts. The bound keeps the scaled value in 32 bits: 32767 * 65536 = 2147418112.
    if (end == text || *end || errno == ERANGE || !std::isfinite(d) || std::fabs(d) >= 32767.0) return false;
    // Rounds to the nearest step: 0.1 gives 6553.6 and so 6554, where a plain cast would give
    // 6553.
    value = static_cast<SndReal>(std::lround(d * SND_C_REAL_ONE));
    return true;
}

// A curve by number (any integer: those outside 0..11 are the engine's silent curve) or by name.
bool ParseCurve(const char* text, _SND_tdeFadeType& curve) {
    // Names are tried before numbers and without regard to case; the index of the name is the
    // curve's number.
    for (int32_t i = 0; i < SND_C_NB_FADE_TYPES; ++i)
        if (!strcasecmp(text, g_a_szFadeTypeNames[i])) {
            curve = static_cast<_SND_tdeFadeType>(i);
            return true;
        }
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
    curve = static_cast<_SND_tdeFadeType>(n);
    return true;
}

int RunSoundVolume(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    const bool fade = mode == "fade";
    if (mode != "db2lin" && mode != "lin2db" && !fade) return Usage();

    _SND_tdeFadeType curve = SND_E_FADE_LINEAR;
    // Values start at argv[2], or at argv[3] in a fade, where argv[2] is the curve.
    int first = 2;
    if (fade) {
        if (!ParseCurve(argv[2], curve)) {
            std::fprintf(stderr, "fctool sound volume: %s is no fade curve (0 to 11 or a name: Linear, Log, ...)\n",
                         argv[2]);
            return 2;
        }
        first = 3;
    }
    bool hasFrom = false, hasTo = false;
    SndReal from = 0, to = 0;
    std::vector<const char*> inputs;
    for (int i = first; i < argc; ++i) {
        const bool isFrom = !std::strcmp(argv[i], "--from");
        // Outside fade mode "--from" lands among the inputs, and ParseReal then refuses it as no
        // number.
        if (fade && (isFrom || !std::strcmp(argv[i], "--to"))) {
            if (++i >= argc || !ParseReal(argv[i], isFrom ? from : to)) {
                std::fprintf(stderr, "fctool sound volume: %s takes a level in dB\n", argv[i - 1]);
                return 2;
            }
            (isFrom ? hasFrom : hasTo) = true;
        } else {
            inputs.push_back(argv[i]);
        }
    }
    if (inputs.empty()) return Usage();
    // The loop below looks at hasFrom alone, so a lone option has to be stopped here.
    if (hasFrom != hasTo) {
        std::fprintf(stderr, "fctool sound volume: --from and --to go together\n");
        return 2;
    }
    // Every value is checked before the first line is written.
    std::vector<SndReal> values;
    for (const char* text : inputs) {
        SndReal v = 0;
        if (!ParseReal(text, v)) {
            std::fprintf(stderr, "fctool sound volume: %s is no number within +-32767\n", text);
            return 2;
        }
        values.push_back(v);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        SndReal answer = 0;
        if (mode == "db2lin")
            answer = SND_fn_rConvertdB2LinearFractionnal(values[i]);
        else if (mode == "lin2db")
            answer = SND_fn_rConvertLinearVolume2dB(values[i]);
        else if (hasFrom)
            answer = fn_rGetVolFadeAttenuationFromTo(values[i], curve, from, to);
        else
            answer = fn_rGetVolFadeAttenuation(values[i], curve);
        // Prints the input as it was typed, not as it was rounded.
        std::printf("%s %d\n", inputs[i], static_cast<int>(answer));
    }
    return 0;
}

}  // namespace

FCTOOL_SOUND_COMMAND(volume, "volume",
                     "db2lin DB... | lin2db PERCENT... | fade CURVE POSITION... [--from DB --to DB]   the engine's "
                     "volume conversions and fade curves (answers as 16.16 integers)",
                     RunSoundVolume);

}  // namespace cmd_sound_volume
