// The archives of the exercises: each exercise's motions and cue sounds live in an archive of
// their own, loaded into one of the two exercise memory blocks while the workout runs.
#pragma once

#include <cstddef>

// Size of an archive path, with its terminator.
constexpr size_t EXERCISE_ARCHIVE_PATH_SIZE = 256;

// The archive of an exercise: "<language folder>/data/actors/anims/exercises/<name>.pak" with
// every blank of the name replaced by "_". False, with an empty text, when the path does not fit
// in uiSize characters with its terminator.
bool bExerciseArchivePath(char* szOut, size_t uiSize, const char* szLanguage, const char* szExerciseName);
