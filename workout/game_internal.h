// Helpers shared by the workout logic's source files.
#pragma once

#include "foundation/error.h"
#include "foundation/random.h"
#include "workout/exercise.h"
#include "workout/profile_whim.h"
#include "workout/script.h"

// Appends a coach statement to the coach script.
#define GAME_STATEMENT(...) CScript::bScriptCmd(false, ERR_FILE, __LINE__, __VA_ARGS__)
// Inserts a coach statement at the script's execution point, so that it is said next.
#define GAME_STATEMENT_NOW(...) CScript::bScriptCmd(true, ERR_FILE, __LINE__, __VA_ARGS__)

class CExercise;

namespace game_detail {

// The exercise's index in the exercise database (and in CGame::m_abUsedHelp), or -1.
int iExerciseIndex(const CExercise* poExercise);

// The coach's pose now.
eExPose eCurrentPose();
// The file name of an animation of the table, or null.
const char* szAnimFile(int iAnim);
// Today's whim of the workout's profile (of the current profile without one).
eWhim eWorkoutWhim();
// The pose's breathing idle; standing's for a pose outside the table.
const char* szBreathIdle(eExPose ePose);
// The whole number from a to b that a unit value u (0 <= u < 1) picks.
inline int iRandomOf(int a, int b, float u) { return a + static_cast<int>((static_cast<float>(b - a) + 0.99f) * u); }

// A random whole number from a to b with the shared generator.
inline int iRandom(int a, int b) { return iRandomOf(a, b, FM_fRandomUnit()); }

// Which random choice among a speech group's lines: the lines named "GROUP_..." (speech) or all
// lines whose names start with the group's name (sound).
enum eVariant { VARIANT_SPEECH, VARIANT_SOUND };

// Appends the statement (a format with one "%s") with a random line of the group, or inserts it
// at the script's execution point. A group with no line in the speech table says nothing
// (reported in the debug text) instead of stopping the program on a statement without a name.
void SayVariant(const char* szFormat, const char* szGroup, eVariant eKind, bool bInsert = false);

}  // namespace game_detail
