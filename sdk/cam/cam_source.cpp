// Camera sources: their names on the command line, the default one, and the cameras that take
// pictures on the time base (synthetic and recorded).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sdk/cam/cam_internal.h"

namespace {

// Translates camera sources to and from their command line text, picks the default one and runs
// the cameras driven by the time base. CamTimedSource works out from the time since CamStartTime
// which picture is due, remembers the last index it gave and has the subclass's Picture make the
// new one. Pictures missed between two calls are therefore skipped, not queued. Open must come
// before Take, as it sets the picture size and restarts the count.
const char* const kRoutines[CAM_HOST_ROUTINE_COUNT] = {"follow", "still", "absent", "squat", "jacks", "scan"};
// Indexed by CAMHostLimb; the empty entry stands for CAM_HOST_NO_LIMB.
const char* const kLimbs[] = {"", "left-arm", "right-arm", "left-leg", "right-leg"};
constexpr float kMaxLag = 10.0f;

const char* const kForms =
    "--camera takes v4l2[:DEVICE], frames:DIR, synth[:ROUTINE][,lag=SECONDS][,limb=LIMB] or none "
    "(routines follow, still, absent, squat, jacks, scan; limbs left-arm, right-arm, left-leg, right-leg)";

bool Fail(const std::string& text, std::string& error) {
    error = std::string(kForms) + ", not '" + text + "'";
    return false;
}

bool ParseSynth(const std::string& items, CAMHostSource& source) {
    // ROUTINE, then ",lag=S" and ",limb=NAME" in any order; the routine may be left out.
    size_t start = 0;
    bool first = true;
    // With <=, a trailing comma still yields an empty last item, so "follow," is refused. Without
    // one, start ends at size + 1 and the loop stops.
    while (start <= items.size()) {
        size_t comma = items.find(',', start);
        if (comma == std::string::npos) comma = items.size();
        const std::string item = items.substr(start, comma - start);
        if (item.compare(0, 4, "lag=") == 0) {
            char* end = nullptr;
            const float lag = std::strtof(item.c_str() + 4, &end);
            // Written as !(lag >= 0) to turn away NaN too, which strtof accepts. A lag of exactly
            // 10 passes.
            if (end == item.c_str() + 4 || *end || !(lag >= 0.0f) || lag > kMaxLag) return false;
            source.lag = lag;
        } else if (item.compare(0, 5, "limb=") == 0) {
            // Starting at 1 skips the empty name, so "limb=" with nothing after it is refused.
            int limb = 1;
            while (limb < 5 && item.substr(5) != kLimbs[limb]) ++limb;
            if (limb == 5) return false;
            source.limb = static_cast<CAMHostLimb>(limb);
        } else if (first) {
            // A routine is accepted only as the first item: "squat,lag=1" parses, "lag=1,squat"
            // does not.
            int r = 0;
            while (r < CAM_HOST_ROUTINE_COUNT && item != kRoutines[r]) ++r;
            if (r == CAM_HOST_ROUTINE_COUNT) return false;
            source.routine = static_cast<CAMHostRoutine>(r);
        } else {
            return false;
        }
        first = false;
        start = comma + 1;
    }
    return true;
}

}  // namespace

bool CAMHostParseSource(const char* text, CAMHostSource& source, std::string& error) {
    const std::string s = text ? text : "";
    CAMHostSource out;
    if (s == "none") {
        out.kind = CAM_HOST_NONE;
    } else if (s == "v4l2" || s.compare(0, 5, "v4l2:") == 0) {
        out.kind = CAM_HOST_V4L2;
        // Both "v4l2" and "v4l2:" have at most 5 characters and get the default device.
        out.path = s.size() > 5 ? s.substr(5) : "/dev/video0";
    } else if (s.compare(0, 7, "frames:") == 0 && s.size() > 7) {
        out.kind = CAM_HOST_FRAMES;
        out.path = s.substr(7);
    } else if (s == "synth" || (s.compare(0, 6, "synth:") == 0 && s.size() > 6)) {
        out.kind = CAM_HOST_SYNTH;
        if (s.size() > 6 && !ParseSynth(s.substr(6), out)) return Fail(s, error);
    } else {
        return Fail(s, error);
    }
    source = out;
    return true;
}

const char* CAMHostRoutineName(CAMHostRoutine routine) {
    return routine >= 0 && routine < CAM_HOST_ROUTINE_COUNT ? kRoutines[routine] : "unknown";
}

std::string CAMHostSourceText(const CAMHostSource& source) {
    switch (source.kind) {
        case CAM_HOST_NONE: return "none";
        case CAM_HOST_V4L2: return "v4l2:" + source.path;
        case CAM_HOST_FRAMES: return "frames:" + source.path;
        case CAM_HOST_SYNTH: break;
    }
    std::string text = std::string("synth:") + CAMHostRoutineName(source.routine);
    if (source.lag > 0.0f) {
        char lag[32];
        // %g leaves out trailing zeros: 0.5 gives ",lag=0.5" and 2 gives ",lag=2".
        std::snprintf(lag, sizeof lag, ",lag=%g", source.lag);
        text += lag;
    }
    if (source.limb != CAM_HOST_NO_LIMB) text += std::string(",limb=") + kLimbs[source.limb];
    return text;
}

CAMHostSource CAMHostDefaultSource(bool webcam) {
    CAMHostSource source;
    if (webcam) {
        const std::vector<std::string> found = CAMHostFindWebcams();
        if (!found.empty()) {
            source.kind = CAM_HOST_V4L2;
            source.path = found.front();
            return source;
        }
    }
    source.kind = CAM_HOST_SYNTH;
    source.routine = CAM_HOST_FOLLOW;
    return source;
}

// ---- Cameras on the time base ------------------------------------------------------------------

namespace {

struct ControlRange {
    s32 min, max, step, def;
};
// By control number; a zero step marks a control these cameras lack.
const ControlRange kRanges[CAM_CONTROL_COUNT] = {
    {0, 0, 0, 0},         {0, 255, 1, 128}, {0, 1, 1, 1},     {0, 255, 1, 32},  {0, 255, 1, 64},
    {-180, 180, 1, 0},    {0, 255, 1, 0},   {0, 7, 1, 2},     {100, 300, 1, 100}, {0, 2, 1, 1},
    {0, 2, 1, 1},         {2800, 6500, 10, 4600}, {1, 5000, 1, 156}, {0, 1, 1, 1}};

}  // namespace

CamTimedSource::CamTimedSource() {
    // Defaults are set once for each object; Open does not reset them, so changed controls survive
    // a reopened stream.
    for (int c = 0; c < CAM_CONTROL_COUNT; ++c) m_values[c] = kRanges[c].def;
}

bool CamTimedSource::Open(int width, int height, int rate, std::string& error) {
    m_width = width;
    m_height = height;
    m_rate = rate;
    // With -1, the first Take after an open delivers the picture due now, even if that index was
    // given before.
    m_last = -1;
    return true;
}

long CamTimedSource::DueIndex() const {
    const OSTime elapsed = OSGetTime() - CamStartTime();
    if (elapsed < 0) return -1;
    // Indexes count at 30 a second whatever the rate, and slower rates keep every step-th one: at
    // 15 the step is 2 and index 7 becomes 6. The rate must be 1 to 30, or a division by zero
    // follows here or in the remainder below.
    const long step = 30 / m_rate;
    // Multiplying before dividing keeps the fraction of a second: half a second gives 15, not 0.
    // The wide type gives the product room.
    const long index = static_cast<long>((static_cast<__int128>(elapsed) * 30) / OS_TIMER_CLOCK);
    return index - index % step;
}

// The same test as in Take, but nothing is marked as taken. Before the start DueIndex gives -1,
// which is never above m_last.
bool CamTimedSource::Due() const { return DueIndex() > m_last; }

s32 CamTimedSource::Take(u8* frame, bool& damaged) {
    const long index = DueIndex();
    if (index < 0 || index <= m_last) return 0;
    // Marked before it is made, so a picture that fails is delivered once as damaged and not tried
    // again.
    m_last = index;
    damaged = !Picture(index, frame);
    return 1;
}

s32 CamTimedSource::SetControl(u32 control, s32 value) {
    // Refusing a zero step here also protects the remainder below from dividing by zero.
    if (control >= CAM_CONTROL_COUNT || kRanges[control].step == 0) return CAM_ERR_UNSUPPORTED;
    const ControlRange& r = kRanges[control];
    // Steps count from min: in the range 2800 to 6500 by 10, 4600 passes and 4605 leaves 5 and is
    // refused. The range tests come first, so the subtraction cannot overflow.
    if (value < r.min || value > r.max || (value - r.min) % r.step != 0) return CAM_ERR_REFUSED;
    m_values[control] = value;
    return CAM_OK;
}

s32 CamTimedSource::GetControl(u32 control, CAMControlInfo& info) {
    if (control >= CAM_CONTROL_COUNT || kRanges[control].step == 0) return CAM_ERR_UNSUPPORTED;
    const ControlRange& r = kRanges[control];
    info = {r.min, r.max, r.step, r.def, m_values[control]};
    return CAM_OK;
}

std::string CamTimedSource::Describe() const {
    char text[64];
    std::snprintf(text, sizeof text, "yuy2 %dx%d %dfps", m_width, m_height, m_rate);
    // What() is joined as a string because it can hold a folder path longer than the 64-byte
    // buffer.
    return text + (" (" + What() + ")");
}
