// Camera faults on demand: their names, the frames they start at and how long they last.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/cam/cam_internal.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/vi/vi.h"

namespace {

// Turns texts such as "open@120+3" into fault records and answers whether one strikes now.
// Scheduled faults join one process-wide list, and both queries measure them against
// VIHostFrameCount. CamTakeFault uses up an occurrence with each hit, while CamUnplugged tests a
// window of frames and counts nothing. The names stand in the order of CAMHostFaultKind, because
// the parser casts the index of a match to the kind.
const char* const kNames[CAM_FAULT_KIND_COUNT] = {
    "init-busy", "init-error", "probe", "unplug", "open", "incomplete", "get", "put",
    "control-unsupported", "control-refused", "control-error"};

struct Pending {
    CAMHostFault fault;
    long used;  // occurrences so far
};

std::vector<Pending>& Faults() {
    static std::vector<Pending> faults;
    return faults;
}

bool ParseCount(const std::string& text, long& out) {
    // strtol would also take leading blanks and a sign, so the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

}  // namespace

bool CAMHostParseFault(const char* text, CAMHostFault& fault) {
    const std::string s = text ? text : "";
    const size_t at = s.find('@');
    if (at == std::string::npos) return false;
    const std::string name = s.substr(0, at);
    int kind = 0;
    while (kind < CAM_FAULT_KIND_COUNT && name != kNames[kind]) ++kind;
    if (kind == CAM_FAULT_KIND_COUNT) return false;
    const size_t plus = s.find('+', at);
    CAMHostFault f{static_cast<CAMHostFaultKind>(kind), 0, -1};
    // For "probe@100+5", at is 5 and plus is 9, so the frame text is the 3 characters "100".
    if (!ParseCount(s.substr(at + 1, plus == std::string::npos ? std::string::npos : plus - at - 1), f.frame))
        return false;
    if (plus != std::string::npos && (!ParseCount(s.substr(plus + 1), f.count) || f.count < 1)) return false;
    fault = f;
    return true;
}

void CAMHostScheduleFault(const CAMHostFault& fault) {
    HostAllocScope host;
    Faults().push_back({fault, 0});
}

void CAMHostClearFaults() {
    HostAllocScope host;
    Faults().clear();
}

bool CamTakeFault(CAMHostFaultKind kind) {
    const long frame = VIHostFrameCount();
    for (Pending& p : Faults()) {
        if (p.fault.kind != kind || frame < p.fault.frame) continue;
        // A used-up fault stays listed but is passed over, so a later one of the same kind can
        // strike.
        if (p.fault.count >= 0 && p.used >= p.fault.count) continue;
        ++p.used;
        return true;
    }
    return false;
}

bool CamUnplugged() {
    const long frame = VIHostFrameCount();
    for (const Pending& p : Faults()) {
        if (p.fault.kind != CAM_FAULT_UNPLUG || frame < p.fault.frame) continue;
        // unplug@100+50 holds for frames 100 to 149.
        if (p.fault.count < 0 || frame < p.fault.frame + p.fault.count) return true;
    }
    return false;
}
