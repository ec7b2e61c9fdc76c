// Faults of the host flash storage and the texts that name them.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sdk/nand/nand_internal.h"

namespace {

struct Pending {
    s32 result;
    NANDHostCall call;
    long at;  // the call count that the fault strikes
};

constexpr int kMaxPending = 64;
Pending s_pending[kMaxPending];
int s_numPending = 0;
// Counts per kind of call, running since start or the last NANDHostResetFaults.
long s_calls[NAND_CALL_COUNT] = {};

struct Name {
    const char* text;
    s32 result;
};
const Name kResults[] = {
    {"ok", NAND_RESULT_OK},
    {"access", NAND_RESULT_ACCESS},
    {"alloc", NAND_RESULT_ALLOC_FAILED},
    {"busy", NAND_RESULT_BUSY},
    {"corrupt", NAND_RESULT_CORRUPT},
    {"ecc", NAND_RESULT_ECC_CRIT},
    {"exists", NAND_RESULT_EXISTS},
    {"invalid", NAND_RESULT_INVALID},
    {"maxblocks", NAND_RESULT_MAXBLOCKS},
    {"maxfd", NAND_RESULT_MAXFD},
    {"maxfiles", NAND_RESULT_MAXFILES},
    {"noexists", NAND_RESULT_NOEXISTS},
    {"notempty", NAND_RESULT_NOTEMPTY},
    {"inuse", NAND_RESULT_OPENFD},
    {"auth", NAND_RESULT_AUTHENTICATION},
    {"other", NAND_RESULT_UNKNOWN},
    {"fatal", NAND_RESULT_FATAL_ERROR},
};
// The results a fault may answer.
const char* const kFaultResults[] = {"corrupt", "ecc", "auth", "maxblocks", "maxfiles", "busy", "inuse", "fatal", "other"};
const char* const kCalls[NAND_CALL_COUNT] = {"open", "read", "write", "close", "create", "delete", "length", "check"};

// The text isn't terminated after the name, so the length n is compared before the characters; a
// mere prefix of a name doesn't match.
bool ResultOfName(const char* text, size_t n, s32& result) {
    for (const char* f : kFaultResults) {
        if (std::strlen(f) != n || std::strncmp(f, text, n) != 0) continue;
        for (const Name& r : kResults)
            if (!std::strcmp(r.text, f)) result = r.result;
        return true;
    }
    return false;
}

bool ParseCount(const char* s, long& out) {
    // strtol alone would accept leading blanks and a sign, so the first character must be a digit.
    if (!s || *s < '0' || *s > '9') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // An overflowing number or trailing characters fail, and out keeps its old value.
    if (errno || *end) return false;
    out = v;
    return true;
}

}  // namespace

// Every call is counted, struck or not, and the count rises before the search, so the first call
// of a kind has count 1.
s32 NANDHostTakeFault(NANDHostCall call) {
    const long count = ++s_calls[call];
    for (int i = 0; i < s_numPending; ++i) {
        if (s_pending[i].call != call || s_pending[i].at != count) continue;
        const s32 result = s_pending[i].result;
        // The last entry fills the gap, so the list isn't kept in order. A fault strikes once and
        // is then gone.
        s_pending[i] = s_pending[--s_numPending];
        return result;
    }
    return NAND_RESULT_OK;
}

void NANDHostResetFaults() {
    s_numPending = 0;
    for (long& c : s_calls) c = 0;
}

void NANDHostScheduleFault(const NANDHostFault& fault) {
    if (s_numPending == kMaxPending || fault.result == NAND_RESULT_OK || fault.nth < 1) return;
    if (fault.call < 0 || fault.call >= NAND_CALL_COUNT) return;
    // The nth call is counted from now: with 5 reads behind it, nth 2 is stored as 7 and strikes
    // the second read to come.
    s_pending[s_numPending++] = {fault.result, fault.call, s_calls[fault.call] + fault.nth};
}

// The call counts run on, which is harmless to later faults because they are scheduled relative to
// them.
void NANDHostClearFaults() { s_numPending = 0; }

// Reads "result@call" with an optional "#n". In "ecc@read#3" the call name has length 4 and nth
// becomes 3; without the "#" part nth is 1. The fault is written only when the whole text is
// valid.
bool NANDHostParseFault(const char* text, NANDHostFault& fault) {
    if (!text) return false;
    const char* at = std::strchr(text, '@');
    if (!at) return false;
    s32 result = 0;
    if (!ResultOfName(text, static_cast<size_t>(at - text), result)) return false;
    const char* hash = std::strchr(at + 1, '#');
    const size_t n = hash ? static_cast<size_t>(hash - at - 1) : std::strlen(at + 1);
    int call = -1;
    for (int c = 0; c < NAND_CALL_COUNT; ++c)
        if (std::strlen(kCalls[c]) == n && !std::strncmp(kCalls[c], at + 1, n)) call = c;
    if (call < 0) return false;
    long nth = 1;
    if (hash && (!ParseCount(hash + 1, nth) || nth < 1)) return false;
    fault = {result, static_cast<NANDHostCall>(call), nth};
    return true;
}

// Reads "blocks:files", as in "100:20". The first number is copied out because ParseCount demands
// that the string end after the digits. If only the second number is bad, blocks has already been
// written.
bool NANDHostParseQuota(const char* text, long& blocks, long& files) {
    if (!text) return false;
    const char* colon = std::strchr(text, ':');
    if (!colon) return false;
    char head[32];
    const size_t n = static_cast<size_t>(colon - text);
    if (n == 0 || n >= sizeof head) return false;
    std::memcpy(head, text, n);
    head[n] = '\0';
    return ParseCount(head, blocks) && ParseCount(colon + 1, files);
}

const char* NANDHostResultName(s32 result) {
    for (const Name& r : kResults)
        if (r.result == result) return r.text;
    return "unknown";
}
