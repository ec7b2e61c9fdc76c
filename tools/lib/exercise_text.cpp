/*
 * Builds text tables in memory: each writer puts the optional comment block first, with the marker
 * its format takes, then appends its lines. Names and values go in unescaped, so a newline inside
 * one would split its line.
 */
#include "tools/lib/exercise_text.h"

#include <cstdio>

namespace {

// Comment lines with the given prefix, one per line of the text.
std::string CommentLines(const std::string& prefix, const std::string& comment) {
    std::string out;
    size_t start = 0;
    // An empty comment yields nothing, and a final newline adds no extra line: "a\n" gives one
    // line, "a\n\nb" three, the middle one just the prefix.
    while (start < comment.size()) {
        size_t end = comment.find('\n', start);
        if (end == std::string::npos) end = comment.size();
        out += prefix + comment.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

// The record is a vector of pairs, so the caller's order and repeated keys survive.
void AppendRecord(std::string& out, const ExerciseRecordText& record) {
    out += "-\n";
    for (const auto& kv : record) out += kv.first + " " + kv.second + "\n";
}

}  // namespace

std::string ExercisesText(const ExerciseRecordText& defaults, const std::vector<ExerciseRecordText>& exercises,
                          const std::string& comment) {
    std::string out = CommentLines("# ", comment);
    AppendRecord(out, defaults);
    for (const ExerciseRecordText& record : exercises) AppendRecord(out, record);
    return out;
}

std::string SkelAnimsText(const std::vector<SkelAnimText>& anims, const std::string& comment) {
    std::string out = CommentLines("// ", comment);
    for (const SkelAnimText& a : anims) {
        char seconds[32];
        // Six significant digits without trailing zeros: 1.5 prints as "1.5", 2.0 as "2".
        std::snprintf(seconds, sizeof seconds, "%.6g", static_cast<double>(a.seconds));
        out += "ANIM " + a.name + " " + a.file + " " + seconds + "\n";
    }
    return out;
}

std::string SpeechHeaderText(const std::vector<std::string>& names, const std::string& comment) {
    std::string out = CommentLines("// ", comment);
    for (const std::string& name : names) out += name + "\n";
    // Written even when there are no names.
    out += "EOF\n";
    return out;
}
