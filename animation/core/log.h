// Logging of the animation core library.
//
// Log lines go to the log targets registered with the log manager of the system object; a
// target receives the lines whose level is in its mask. Levels are single bits. Lines are
// formatted into 4096-byte buffers and cut there.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace KCore {

enum ELogLevel : unsigned int {
    LOGLEVEL_ERROR = 2,
    LOGLEVEL_WARNING = 4,
    LOGLEVEL_INFO = 8,
    LOGLEVEL_DETAILEDINFO = 16,
};

// A receiver of log lines (the log manager owns the targets registered with it).
class LogTarget {
public:
    KCORE_MEMORY_CATEGORY(10)

    explicit LogTarget(unsigned int levelMask) : mLevelMask(levelMask) {}
    virtual ~LogTarget() {}
    virtual void WriteLine(const char* text, unsigned int level) = 0;
    unsigned int GetLevelMask() const { return mLevelMask; }

private:
    unsigned int mLevelMask;
};

class LogManager {
public:
    KCORE_MEMORY_CATEGORY(10)

    LogManager();
    ~LogManager();

    // Registers a target; the manager owns it from then on (and deletes it when destroyed).
    void AddLogTarget(LogTarget* target);
    // Unregisters a target without deleting it; false when it is not registered.
    bool RemoveLogTarget(LogTarget* target);
    unsigned int GetNumLogTargets() const { return mLogTargets.GetLength(); }
    unsigned int GetLevelMask() const { return mLevelMask; }
    // Hands a line to every target whose mask holds the level, in registration order.
    void LogMessage(const char* text, unsigned int level);

private:
    void UpdateLevelMask();

    Array<LogTarget*> mLogTargets;
    unsigned int mLevelMask;
};

// Formats (always) and hands the line out at the information level.
void LOG(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Each formats only when some target wants its level.
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDetailedInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace KCore
