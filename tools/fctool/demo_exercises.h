// The demo disc's exercises, shared by the writers of the exercise database (with the animation
// and speech tables it names) and of the exercise archives.
#pragma once
#include <string>
#include <vector>

struct DemoExercise {
    const char* name;
    const char* focus;
    const char* difficulty;
    const char* equipment;
    const char* pose;
    int sets;
    int reps;  // 0: derived from the sets
    int tempo;
    int startBeats;
    int endBeats;
    const char* extra;  // further "key value" lines, separated by ';'
};

std::vector<DemoExercise> DemoExercises();
// The name without its blanks: the base of the exercise's animations and cues.
std::string DemoIdent(const char* name);
// The speech lines of the exercise's cues: the long and short set-up cues, the four repetition
// cues and the four form cues.
std::vector<std::string> DemoExerciseCues(const DemoExercise& e);
// The value of the extra line with that key ("animfix:"), or "".
std::string DemoExtra(const DemoExercise& e, const std::string& key);
