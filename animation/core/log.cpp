/*
 * Formats log lines and hands them to the registered targets. The logging functions format through
 * Emit, which reaches the manager by way of gKCore and leaves the choice of targets to LogMessage.
 * The manager keeps the union of its targets' masks, so Wanted can turn a line down before it is
 * formatted; that union has to be rebuilt whenever the list changes. Without a system object or a
 * manager, lines are dropped.
 */
#include "animation/core/log.h"

#include <cstdarg>
#include <cstdio>

#include "animation/core/system.h"

namespace KCore {

LogManager::LogManager() : mLogTargets(10), mLevelMask(0) {}

LogManager::~LogManager() {
    for (unsigned int i = 0; i < mLogTargets.GetLength(); ++i) delete mLogTargets[i];
    mLogTargets.Clear(true);
    UpdateLevelMask();
}

void LogManager::AddLogTarget(LogTarget* target) {
    if (!target) return;
    mLogTargets.Add(target);
    UpdateLevelMask();
}

bool LogManager::RemoveLogTarget(LogTarget* target) {
    const unsigned int i = mLogTargets.Find(target);
    if (i == Array<LogTarget*>::kNotFound) return false;
    mLogTargets.Remove(i);
    UpdateLevelMask();
    return true;
}

void LogManager::UpdateLevelMask() {
    mLevelMask = 0;
    // Targets with masks 2 and 12 give 14: level 8 is then wanted by some target, level 16 by
    // none.
    for (unsigned int i = 0; i < mLogTargets.GetLength(); ++i) mLevelMask |= mLogTargets[i]->GetLevelMask();
}

void LogManager::LogMessage(const char* text, unsigned int level) {
    for (unsigned int i = 0; i < mLogTargets.GetLength(); ++i)
        if (mLogTargets[i]->GetLevelMask() & level) mLogTargets[i]->WriteLine(text, level);
}

namespace {

LogManager* Manager() { return gKCore ? gKCore->GetLogManager() : nullptr; }

void Emit(unsigned int level, const char* format, va_list args) {
    char buffer[4096];
    // The terminating 0 takes one byte, so at most 4095 characters get through.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    if (LogManager* manager = Manager()) manager->LogMessage(buffer, level);
}

bool Wanted(unsigned int level) {
    const LogManager* manager = Manager();
    return manager && (manager->GetLevelMask() & level);
}

}  // namespace

void LOG(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(LOGLEVEL_INFO, format, args);
    va_end(args);
}

#define KCORE_LOG_AT(name, level)          \
    void name(const char* format, ...) {   \
        if (!Wanted(level)) return;        \
        va_list args;                      \
        va_start(args, format);            \
        Emit(level, format, args);         \
        va_end(args);                      \
    }

KCORE_LOG_AT(LogError, LOGLEVEL_ERROR)
KCORE_LOG_AT(LogWarning, LOGLEVEL_WARNING)
KCORE_LOG_AT(LogInfo, LOGLEVEL_INFO)
KCORE_LOG_AT(LogDetailedInfo, LOGLEVEL_DETAILEDINFO)

}  // namespace KCore

#undef KCORE_LOG_AT
