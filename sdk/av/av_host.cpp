/*
 * Loads FFmpeg's shared libraries with dlopen and fills a table of function pointers that AVHost
 * hands out. AVHostLoad runs Load once per process and remembers its outcome, success or failure,
 * for later callers. While a test names a missing library, a separate Load into a throwaway table
 * comes first, so the remembered outcome and the shared table stay untouched by it.
 */
#include "sdk/av/av_host.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "sdk/os/alloc_scope.h"

namespace {

// Two steps are needed because # does not expand its operand: AV_HOST_SONAME expands the version
// macro first, so that 59 and not the macro's name is turned into text, giving "libavcodec.so.59".
#define AV_HOST_STRING(x) #x
#define AV_HOST_SONAME(name, major) "lib" name ".so." AV_HOST_STRING(major)
// Indexed by AVHostLibrary, so the order here must match the enum; a swapped pair would send
// lookups to the wrong library.
const char* const kSonames[AV_HOST_LIBRARIES] = {
    AV_HOST_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    AV_HOST_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    AV_HOST_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    AV_HOST_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    AV_HOST_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef AV_HOST_SONAME
#undef AV_HOST_STRING

AVHostCalls s_calls = {};
std::once_flag s_once;
// This and s_failure are written only inside call_once, so a thread that has returned from it can
// read them without a lock.
bool s_loaded = false;
std::string s_failure;
std::atomic<const char*> s_missing{nullptr};

// Opens the libraries (`missing` under a name that does not exist) and fills `calls`. The
// libraries stay loaded to the end of the process, also after a failure.
bool Load(const char* missing, AVHostCalls& calls, std::string& error) {
    // What their static objects allocate lives as long as the process, never in a game block.
    HostAllocScope host;
    void* handles[AV_HOST_LIBRARIES] = {};
    for (int i = 0; i < AV_HOST_LIBRARIES; ++i) {
        std::string name = kSonames[i];
        // Compares the whole part before the first dot: "libavcodec" turns "libavcodec.so.59" into
        // "libavcodec.so.59.missing".
        if (missing && name.compare(0, name.find('.'), missing) == 0) name += ".missing";
        // RTLD_NOW makes unresolved symbols fail here and not at some later call; RTLD_LOCAL keeps
        // the library's symbols from being used to resolve those of libraries loaded later.
        handles[i] = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handles[i]) {
            error = std::string("cannot load ") + dlerror();
            return false;
        }
    }
// Expanded once for each entry of AV_HOST_CALLS. The first name not found ends Load, leaving the
// pointers before it set and those after it as they were.
#define AV_HOST_LOOKUP(library, name)                                                         \
    calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(handles[library], #name));  \
    if (!calls.name) {                                                                        \
        error = std::string(kSonames[library]) + " lacks " #name;                             \
        return false;                                                                         \
    }
    AV_HOST_CALLS(AV_HOST_LOOKUP)
#undef AV_HOST_LOOKUP
    return true;
}

}  // namespace

bool AVHostLoad(std::string& error) {
    if (const char* missing = s_missing.load()) {
        AVHostCalls unused;
        if (!Load(missing, unused, error)) return false;
    }
    // A failure is final too: later calls return the same text without trying the libraries again.
    std::call_once(s_once, [] { s_loaded = Load(nullptr, s_calls, s_failure); });
    if (!s_loaded) error = s_failure;
    return s_loaded;
}

// The table is static and so all null until a load fills it; calling through it earlier would call
// a null pointer.
const AVHostCalls& AVHost() { return s_calls; }

AVHostMissingScope::AVHostMissingScope(const char* library) { s_missing.store(library); }
AVHostMissingScope::~AVHostMissingScope() { s_missing.store(nullptr); }
