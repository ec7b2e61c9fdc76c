/*
 * Plays a timed list of steps through the game's sound front end and writes a log line for each
 * step that is played. ParseStep turns a text into a Step, and Play sorts the steps, starts the
 * front end, resolves the event names and then runs the frames. Within a frame the steps come
 * first, then the updates, then the retrace that lets the audio layer go on. Two scope objects put
 * the time base back and end the front end, whichever way Play is left.
 */
#include "tools/lib/sound_play.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/memblock.h"
#include "sdk/ai/ai.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "sdk/vi/vi.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"

namespace sound_play {

namespace {

constexpr int kSoundBlock = 19;  // the workout phase's
constexpr int kSoundBlockSize = 0x100000;
constexpr const char* kEventList = "data/sound/velmora.bdel";

// A whole number of the text, from min to max.
bool ParseLong(const std::string& text, long min, long max, long& value) {
    // strtol would skip a leading blank and take a plus sign, so both are refused here. A minus
    // sign is let through and left to the range test.
    if (text.empty() || text[0] == '+' || text[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // The number has to use up the whole text; errno catches a value too large for a long, which
    // strtol would clamp.
    return !*end && errno == 0 && value >= min && value <= max;
}

bool ParseMetres(const std::string& text, float& value) {
    if (text.empty() || text[0] == ' ') return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", which the finiteness test refuses before the value is
    // narrowed to a float.
    if (*end || !std::isfinite(v) || std::fabs(v) > 1.0e6) return false;
    value = static_cast<float>(v);
    return true;
}

// "X,Y,Z" in metres.
bool ParsePlace(const std::string& place, Step& step) {
    // Without a first comma c2 takes the same "not found" value, so one test covers both. A third
    // comma ends up in the last part, where ParseMetres refuses it.
    const size_t c1 = place.find(','), c2 = c1 == std::string::npos ? c1 : place.find(',', c1 + 1);
    return c2 != std::string::npos && ParseMetres(place.substr(0, c1), step.x) &&
           ParseMetres(place.substr(c1 + 1, c2 - c1 - 1), step.y) && ParseMetres(place.substr(c2 + 1), step.z);
}

// The event's id: its name in the list, or "0x" and an event id.
long EventId(const std::string& event) {
    // "0x" alone is too short for this branch and is looked up as a name. A number that cannot be
    // read gives -1, which Play treats as an unknown event.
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
    // The earlier setting is kept and put back, so a caller that already runs in fixed steps is
    // left as it was.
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
    // This also runs when Start has failed. The front end ends before the capture is detached and
    // the output is shut.
    ~SoundPhase() {
        CQVZSndMgr::Finish();
        CSndSys::Finish();
        AIHostCapture(nullptr, nullptr);
        AIHostShutdown();
    }
    SoundPhase(const SoundPhase&) = delete;
    SoundPhase& operator=(const SoundPhase&) = delete;

    bool Start(std::string& error) {
        AIHostShutdown();  // the output's clock starts with this run
        // The block outlives the phase: a later run in the same process finds it and does not make
        // it again.
        if (!gpoMB[kSoundBlock]) {
            MEMSys_ForceSuperBlock(-1);  // where it fits: a test process may have filled MEM2
            if (!MemBlockInit(kSoundBlock, kSoundBlockSize, nullptr, MEM_POLICY_LIST_FF, nullptr))
                return error = "the sound block cannot be made", false;
        }
        if (CSndSys::Init(kSoundBlock, kEventList) != 0) return error = "sound did not start", false;
        CSndMixer::Init();  // the master mix at full
        CQVZSndMgr::Init();
        // The engine's threads wait for their first retrace, so that their passes fall on the
        // same retraces every run.
        while (VIHostWaitingThreads() == 0) OSYieldThread();
        return true;
    }
};

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Voice: return "voice ";
        case Kind::Music: return "music ";
        case Kind::Foley: return "foley ";
        default: return "";
    }
}

std::string PlayLine(const Step& step, long id, long request) {
    char text[200];
    // The stop is tested before the refusal, because PlayStep returns -1 for it and there is no
    // request to report.
    if (step.kind == Kind::StopVoice)
        std::snprintf(text, sizeof text, "%ld stopvoice\n", step.frame);
    else if (request == CSndSys::SND_FAILURE)
        std::snprintf(text, sizeof text, "%ld %s%s 0x%08lx line %d refused\n", step.frame, KindName(step.kind),
                      step.event.c_str(), static_cast<unsigned long>(id), step.line);
    else
        std::snprintf(text, sizeof text, "%ld %s%s 0x%08lx line %d request %ld\n", step.frame, KindName(step.kind),
                      step.event.c_str(), static_cast<unsigned long>(id), step.line, request);
    return text;
}

// The step played; → the request of its line.
long PlayStep(const Step& step, long id) {
    const MTH_CPoint3 place{step.x, step.y, step.z};
    switch (step.kind) {
        case Kind::Voice: CQVZSndMgr::PlayVoice(id); break;
        case Kind::Music: CQVZSndMgr::PlayMusic(id, step.line); break;
        case Kind::Foley: CQVZSndMgr::PlayFoley(id, place); break;
        case Kind::StopVoice: CQVZSndMgr::StopVoice(); return -1;
        case Kind::Event:
            return step.placed ? CSndSys::PlayEvent(id, place, step.line) : CSndSys::PlayEvent(id, step.line, -1);
    }
    // The manager's calls give no request here, so it is read from the slot of the line they play
    // on. This is why ParseStep must set the line to 1, 7 or 6 for voice, music and foley.
    return CQVZSndMgr::m_S32LineEventRequest[step.line];
}

std::string LevelsLine(long frame) {
    std::string line = "frame " + std::to_string(frame) + ":";
    char level[16];
    for (float db : CSndMixer::m_afLineDbs) {
        std::snprintf(level, sizeof level, " %.2f", static_cast<double>(db));
        line += level;
    }
    return line + "\n";
}

}  // namespace

bool ParseStep(const std::string& text, Step& step, std::string& error) {
    step = Step{};
    // The general message is set in advance, so the plain failures below just return false; the
    // successful ways out clear it.
    error = "'" + text + "' is no FRAME:EVENT[@X,Y,Z][:LINE]";
    const size_t colon = text.find(':');
    if (colon == std::string::npos || !ParseLong(text.substr(0, colon), 0, 0x7FFFFFFF, step.frame)) return false;
    std::string rest = text.substr(colon + 1);
    if (rest == "stopvoice") {
        step.kind = Kind::StopVoice;
        step.line = 1;
        error.clear();
        return true;
    }
    const struct {
        const char* prefix;
        Kind kind;
        int line;
    } kinds[] = {{"voice:", Kind::Voice, 1}, {"music:", Kind::Music, 7}, {"foley:", Kind::Foley, 6}};
    for (const auto& k : kinds) {
        if (rest.compare(0, std::strlen(k.prefix), k.prefix) != 0) continue;
        step.kind = k.kind;
        step.line = k.line;
        rest.erase(0, std::strlen(k.prefix));
        const size_t at = rest.find('@');
        if (k.kind == Kind::Foley) {
            if (at == std::string::npos || !ParsePlace(rest.substr(at + 1), step)) {
                error = "'" + text + "': foley plays at a place, foley:EVENT@X,Y,Z in metres";
                return false;
            }
            rest.erase(at);
        }
        // These kinds have a fixed line, so a colon left in the name, as in "voice:Hello:3", is an
        // error and not a line number.
        if (rest.empty() || rest.find_first_of("@:") != std::string::npos) {
            error = "'" + text + "' is no FRAME:" + k.prefix + "EVENT" + (k.kind == Kind::Foley ? "@X,Y,Z" : "");
            return false;
        }
        step.event = rest;
        error.clear();
        return true;
    }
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
        if (!ParsePlace(rest.substr(at + 1), step)) {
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
    // A stable sort keeps steps of the same frame in the order they were given.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    // Declared before the phase and therefore destroyed after it: the front end is finished before
    // the time base changes back.
    FixedStepScope fixedStep;
    SoundPhase phase;
    if (!phase.Start(error)) return false;
    std::vector<long> ids;
    // The names are resolved once the front end has loaded its list and before the first frame, so
    // an unknown event stops the run with nothing played. The ids stay parallel to the sorted
    // steps.
    for (const Step& step : steps) {
        ids.push_back(step.kind == Kind::StopVoice ? 0 : EventId(step.event));
        if (ids.back() == -1) return error = "no event " + step.event + " in the disc's event list", false;
    }
    {
        HostAllocScope host;
        if (!options.wavPath.empty() && !AIHostOpenWav(options.wavPath, error)) return false;
    }
    AIHostCapture(options.capture, nullptr);
    size_t next = 0;
    for (long frame = 0; frame < options.frames; ++frame) {
        // Steps that are due are played ahead of this frame's updates. A step at or after
        // options.frames is not reached and leaves no log line.
        for (; next < steps.size() && steps[next].frame <= frame; ++next)
            log += PlayLine(steps[next], ids[next], PlayStep(steps[next], ids[next]));
        const float dt = 1.0f / kFramesPerSecond;
        CSndSys::Update(dt);
        CSndMixer::Update(dt);
        CQVZSndMgr::Update(dt);
        if (options.levels) log += LevelsLine(frame);
        // The callback sees the state after the three updates and before the retrace.
        if (options.afterFrame) options.afterFrame(frame);
        VIWaitForRetrace();
    }
    return true;
}

}  // namespace sound_play
