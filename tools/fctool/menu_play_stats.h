// `fctool menu play --game --stats LIST --new-exercise TEXT`: the workout statistics the results
// pages read. LIST is comma-separated KEY=VALUE items: calories=C, metres=M and kg=K (numbers),
// and the performances whole, warmup, cardio, upper, core and lower as SUM/SAMPLES (a sum over its
// sample count). Keys not given stay 0 (a performance without samples).
#pragma once
#include <string>

namespace menuplay {

// False with a message naming the item that is wrong; the check sets nothing, so that a wrong
// list is refused before the disc is mounted.
bool CheckWorkoutStats(const std::string& list, std::string& error);
bool SetWorkoutStats(const std::string& list, std::string& error);
void SetNewExercise(const std::string& text);

}  // namespace menuplay
