#include "tools/lib/sound_play.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/memblock.h"
#include "sdk/ai/ai.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "sdk/vi/vi.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"

namespace sound_play {

namespace {

constexpr int kSoundBlock = 19;  // the workout phase's
constexpr int kSoundBlockSize = 0x100000;
constexpr const char* kEventList = "data/sound/velmora.bdel";

// A whole number of the text, from min to max.
bool ParseLong(const std::string& text, long min, long max, long& value) {
    if (text.empty() || text[0] == '+' || text[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !*end && errno == 0 && value >= min && value <= max;
}

bool ParseMetres(const std::string& text, float& value) {
    if (text.empty() || text[0] == ' ') return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end || !std::isfinite(v) || std::fabs(v) > 1.0e6) return false;
    value = static_cast<float>(v);
    return true;
}

// The event's id: its name in the list, or "0x" and an event id.
long EventId(const std::string& event) {
    if (event.size() > 2 && event[0] == '0' && (event[1] == 'x' || event[1] == 'X')) {
        char* end = nullptr;
        errno = 0;
        const unsigned long id = std::strtoul(event.c_str() + 2, &end, 16);
        return !*end && errno == 0 && id <= 0xFFFFFFFFul ? static_cast<long>(id) : -1;
    }
    return CSndSys::GetEventID(event.c_str());
}

// The time base moved by the retraces alone for the scope.
class FixedStepScope {
public:
    FixedStepScope() : m_fixed(OSHostIsFixedStep()) { OSHostSetFixedStep(true); }
    ~FixedStepScope() { OSHostSetFixedStep(m_fixed); }
    FixedStepScope(const FixedStepScope&) = delete;
    FixedStepScope& operator=(const FixedStepScope&) = delete;

private:
    bool m_fixed;
};

// The front end started as a phase starts it, finished with the scope; the output's files and
// capture end after it.
class SoundPhase {
public:
    SoundPhase() = default;
    ~SoundPhase() {
        CSndSys::Finish();
        AIHostCapture(nullptr, nullptr);
        AIHostShutdown();
    }
    SoundPhase(const SoundPhase&) = delete;
    SoundPhase& operator=(const SoundPhase&) = delete;

    bool Start(std::string& error) {
        AIHostShutdown();  // the output's clock starts with this run
        if (!gpoMB[kSoundBlock]) {
            MEMSys_ForceSuperBlock(-1);  // where it fits: a test process may have filled MEM2
            if (!MemBlockInit(kSoundBlock, kSoundBlockSize, nullptr, MEM_POLICY_LIST_FF, nullptr))
                return error = "the sound block cannot be made", false;
        }
        if (CSndSys::Init(kSoundBlock, kEventList) != 0) return error = "sound did not start", false;
        CSndMixer::Init();
        CSndMixer::Reset(0.0f, 0);  // the master mix at full
        for (int i = 0; i < CSndSys::NUM_LINES; ++i) CSndSys::SetLineDbs(i, 0.0f);
        // The engine's threads wait for their first retrace, so that their passes fall on the
        // same retraces every run.
        while (VIHostWaitingThreads() == 0) OSYieldThread();
        return true;
    }
};

std::string PlayLine(const Step& step, long id, long request) {
    char text[160];
    if (request == CSndSys::SND_FAILURE)
        std::snprintf(text, sizeof text, "%ld %s 0x%08lx line %d refused\n", step.frame, step.event.c_str(),
                      static_cast<unsigned long>(id), step.line);
    else
        std::snprintf(text, sizeof text, "%ld %s 0x%08lx line %d request %ld\n", step.frame, step.event.c_str(),
                      static_cast<unsigned long>(id), step.line, request);
    return text;
}

}  // namespace

bool ParseStep(const std::string& text, Step& step, std::string& error) {
    step = Step{};
    error = "'" + text + "' is no FRAME:EVENT[@X,Y,Z][:LINE]";
    const size_t colon = text.find(':');
    if (colon == std::string::npos || !ParseLong(text.substr(0, colon), 0, 0x7FFFFFFF, step.frame)) return false;
    std::string rest = text.substr(colon + 1);
    const size_t lineColon = rest.rfind(':');
    if (lineColon != std::string::npos) {
        long line = 0;
        if (!ParseLong(rest.substr(lineColon + 1), 0, CSndSys::NUM_LINES - 1, line)) {
            error = "'" + text + "': the line is a number from 0 to 8";
            return false;
        }
        step.line = static_cast<int>(line);
        rest.erase(lineColon);
    }
    const size_t at = rest.find('@');
    if (at != std::string::npos) {
        const std::string place = rest.substr(at + 1);
        const size_t c1 = place.find(','), c2 = c1 == std::string::npos ? c1 : place.find(',', c1 + 1);
        if (c2 == std::string::npos || !ParseMetres(place.substr(0, c1), step.x) ||
            !ParseMetres(place.substr(c1 + 1, c2 - c1 - 1), step.y) || !ParseMetres(place.substr(c2 + 1), step.z)) {
            error = "'" + text + "': the place is X,Y,Z in metres";
            return false;
        }
        step.placed = true;
        rest.erase(at);
    }
    if (rest.empty()) return false;
    step.event = rest;
    error.clear();
    return true;
}

bool Play(const Options& options, std::string& log, std::string& error) {
    std::vector<Step> steps = options.steps;
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    FixedStepScope fixedStep;
    SoundPhase phase;
    if (!phase.Start(error)) return false;
    std::vector<long> ids;
    for (const Step& step : steps) {
        ids.push_back(EventId(step.event));
        if (ids.back() == -1) return error = "no event " + step.event + " in the disc's event list", false;
    }
    {
        HostAllocScope host;
        if (!options.wavPath.empty() && !AIHostOpenWav(options.wavPath, error)) return false;
    }
    AIHostCapture(options.capture, nullptr);
    size_t next = 0;
    for (long frame = 0; frame < options.frames; ++frame) {
        for (; next < steps.size() && steps[next].frame <= frame; ++next) {
            const Step& step = steps[next];
            const MTH_CPoint3 place{step.x, step.y, step.z};
            const long request = step.placed ? CSndSys::PlayEvent(ids[next], place, step.line)
                                             : CSndSys::PlayEvent(ids[next], step.line, -1);
            log += PlayLine(step, ids[next], request);
        }
        CSndSys::Update(1.0f / kFramesPerSecond);
        VIWaitForRetrace();
    }
    return true;
}

}  // namespace sound_play
