// Writers of the exercise database's text files: the exercise file "exercises.txt", the
// animation table "skelAnims.txt" and the speech table "SpeechHeader.txt".
#pragma once
#include <string>
#include <utility>
#include <vector>

// One record of the exercise file: its key and value lines in order ("anim:", "AnimBase"...).
using ExerciseRecordText = std::vector<std::pair<std::string, std::string>>;

// The exercise file: the default record first, then one record per exercise, each begun by a
// line "-". An optional comment heads the file.
std::string ExercisesText(const ExerciseRecordText& defaults, const std::vector<ExerciseRecordText>& exercises,
                          const std::string& comment = "");

struct SkelAnimText {
    std::string name;
    std::string file;  // with its four-character extension, e.g. "Squats_Rep.anm"
    float seconds;
};
// The animation table: one "ANIM name file seconds" line per animation.
std::string SkelAnimsText(const std::vector<SkelAnimText>& anims, const std::string& comment = "");

// The speech table: one name per line, then "EOF".
std::string SpeechHeaderText(const std::vector<std::string>& names, const std::string& comment = "");
