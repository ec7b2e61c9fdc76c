// fctool anim curve: samples a float key track through one of its interpolators.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "animation/library/bezierinterpolator.h"
#include "animation/library/hermiteinterpolator.h"
#include "animation/library/keytrack.h"
#include "animation/library/linearinterpolator.h"
#include "tools/fctool/anim_command.h"

namespace cmd_anim_curve {

namespace {

// Reads an interpolation kind, keys and sample times from the command line and prints each time
// with the track's value there. RunCurve has ParseKey split each key at its colons, and ParseKey
// has ParseFloat read each number. The keys wait in a vector of CurveKey until every argument has
// passed, and only then go into the library's track, so a bad argument leaves standard output
// empty.
struct CurveKey {
    float time, value;
    std::vector<float> extra;  // Bezier: control; TCB: tension, continuity, bias
};

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool anim curve linear|bezier|tcb KEY... --at T...\n"
                 "  KEY is time:value (bezier time:value:control; tcb time:value[:tension:continuity:bias])\n");
    return 2;
}

bool ParseFloat(const char* text, const char** end, float& value) {
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(text, &stop);
    // The limit lies just under the largest float, so the cast below stays finite: 1e39 fits a
    // double but is refused here. errno is cleared beforehand because strtod sets it only on a
    // range error.
    if (stop == text || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
    value = static_cast<float>(v);
    *end = stop;
    return true;
}

// time:value followed by exactly `extras` more fields (or, where allowed, none).
bool ParseKey(const char* text, unsigned int extras, bool extrasOptional, CurveKey& key) {
    std::vector<float> fields;
    const char* p = text;
    for (;;) {
        float v;
        // p can be both input and output because the text pointer is passed by value. After a
        // trailing colon, as in 1:2:, no number is left and the parse fails, so empty fields are
        // refused.
        if (!ParseFloat(p, &p, v)) return false;
        fields.push_back(v);
        if (*p == 0) break;
        if (*p != ':') return false;
        ++p;
    }
    // With tcb, extras is 3: 0:1 gives two fields and passes with no extras, 0:1:0:0:0 gives five
    // and passes, 0:1:0 gives three and fails.
    const bool full = fields.size() == 2 + extras;
    if (!full && !(extrasOptional && fields.size() == 2)) return false;
    key.time = fields[0];
    key.value = fields[1];
    key.extra.assign(fields.begin() + 2, fields.end());
    return true;
}

int RunCurve(int argc, char** argv) {
    if (argc < 2) return Usage();
    const char* kind = argv[1];
    const bool linear = !std::strcmp(kind, "linear"), bezier = !std::strcmp(kind, "bezier"),
               tcb = !std::strcmp(kind, "tcb");
    if (!linear && !bezier && !tcb) {
        std::fprintf(stderr, "fctool anim curve: unknown interpolation '%s' (linear, bezier or tcb)\n", kind);
        return 2;
    }
    std::vector<CurveKey> keys;
    std::vector<float> times;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--at"); ++i) {
        CurveKey key;
        if (!ParseKey(argv[i], bezier ? 1 : tcb ? 3 : 0, tcb, key)) {
            std::fprintf(stderr, "fctool anim curve: malformed key '%s'\n", argv[i]);
            return 2;
        }
        keys.push_back(key);
    }
    if (i == argc) return Usage();
    // The first --at ends the keys; a second one is read as a time and refused as malformed.
    for (++i; i < argc; ++i) {
        float t;
        const char* end;
        if (!ParseFloat(argv[i], &end, t) || *end) {
            std::fprintf(stderr, "fctool anim curve: malformed time '%s'\n", argv[i]);
            return 2;
        }
        times.push_back(t);
    }
    if (keys.empty() || times.empty()) return Usage();
    // The count is cast to unsigned short below, where 65536 would wrap to 0.
    if (keys.size() > 0xFFFF) {
        std::fprintf(stderr, "fctool anim curve: at most 65535 keys\n");
        return 2;
    }

    std::unique_ptr<Kinema::FloatKeyTrack> track(new Kinema::FloatKeyTrack());
    const unsigned short n = static_cast<unsigned short>(keys.size());
    track->SetNumKeys(n);
    for (unsigned short k = 0; k < n; ++k) track->SetKey(k, keys[k].time, keys[k].value);
    if (linear) {
        track->SetInterpolator(new Kinema::LinearInterpolator<float, float>());
    } else if (bezier) {
        auto* interpolator = new Kinema::BezierInterpolator<float, float>();
        for (unsigned short k = 0; k < n; ++k) interpolator->SetControlPoint(k, keys[k].extra[0]);
        track->SetInterpolator(interpolator);
    } else {
        auto* interpolator = new Kinema::TCBSplineInterpolator<float, float>();
        // Keys given as time:value alone have an empty extra, so they are skipped and keep the
        // parameters the interpolator started with.
        for (unsigned short k = 0; k < n; ++k)
            if (!keys[k].extra.empty())
                interpolator->SetParameters(k, keys[k].extra[0], keys[k].extra[1], keys[k].extra[2]);
        track->SetInterpolator(interpolator);
    }
    track->Init();
    for (float t : times) std::printf("%.6f %.6f\n", t, track->GetValueAtTime(t));
    return 0;
}

}  // namespace

FCTOOL_ANIM_COMMAND(curve, "curve", "linear|bezier|tcb KEY... --at T...   sample a float key track", RunCurve);

}  // namespace cmd_anim_curve
