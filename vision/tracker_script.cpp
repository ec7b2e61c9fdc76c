/*
 * Reads a text script of timed tracker values, command presses and prepared answers into a
 * TTrackerScript. The loader takes in the whole file and hands it to the parser, which splits each
 * line into words and passes them to a reader chosen by the first word. The readers return false
 * with a reason, to which the parser adds the script's name and the line number. The first bad
 * line ends the parse, and the caller's script is replaced only when all lines were good.
 */
#include "vision/tracker_script.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/cmdbinder.h"

namespace {

struct TNamed {
    const char* szName;
    int iValue;
};

const TNamed kErrors[] = {{"none", 0},     {"notmoving", 1}, {"notanexercise", 2}, {"wrongexercise", 3},
                          {"bodypart", 4}, {"toofast", 5},   {"outofscreen", 6}};
const TNamed kParts[] = {{"armsandlegs", 1}, {"arms", 3}, {"rightarm", 4}, {"leftarm", 5},
                         {"legs", 6},        {"rightleg", 7}, {"leftleg", 8}};

// A decimal number (strtof alone would take "0x10" as 16).
bool bReadFloat(const std::string& s, float& out) {
    // The character test also shuts out "inf" and "nan". Text such as "1e" or "+" gets through it,
    // but strtof stops early and *end is then not the terminator. Too large a number such as 1e99
    // sets errno, which is why it is cleared first.
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const float f = std::strtof(s.c_str(), &end);
    if (errno || *end || !std::isfinite(f)) return false;
    out = f;
    return true;
}

bool bReadInt(const std::string& s, int iLow, int iHigh, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed, so "010" is ten. The output is written only after the range test, and a
    // failure leaves it as it was.
    const long l = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || l < iLow || l > iHigh) return false;
    out = static_cast<int>(l);
    return true;
}

// A name of the table or a number from iLow to iHigh.
template <size_t N>
bool bReadNamed(const std::string& s, const TNamed (&table)[N], int iLow, int iHigh, int& out) {
    // Names ignore case, so "legs", "LEGS" and "6" all give body part 6. Values that have no name
    // in the table, such as part 2, can be given only as numbers.
    for (const TNamed& e : table)
        if (strcasecmp(s.c_str(), e.szName) == 0) {
            out = e.iValue;
            return true;
        }
    return bReadInt(s, iLow, iHigh, out);
}

// Reads one "KEY=VALUE" of a tracker line into the key; false with what is wrong.
bool bReadTrackerValue(const std::string& word, TTrackerScriptKey& key, std::string& what) {
    // Splits at the first '='. An empty value, as in "part=", passes here and is refused by the
    // number readers.
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0) {
        what = "'" + word + "' is not KEY=VALUE";
        return false;
    }
    const std::string name = word.substr(0, eq);
    const std::string value = word.substr(eq + 1);
    bool ok = false;
    if (name == "performance") {
        ok = bReadFloat(value, key.fPerformance) && key.fPerformance >= 0.0f && key.fPerformance <= 1.0f;
        // The bit is set even for a bad value, which does no harm: the caller drops the whole key
        // on failure. The bits tell a value that was given from a default, and a name given twice
        // keeps its last value.
        key.uiSet |= TTrackerScriptKey::SET_PERFORMANCE;
        if (!ok) what = "performance is a number from 0 to 1, not '" + value + "'";
    } else if (name == "state") {
        ok = bReadInt(value, 0, 9, key.iState);
        key.uiSet |= TTrackerScriptKey::SET_STATE;
        if (!ok) what = "state is a whole number from 0 to 9, not '" + value + "'";
    } else if (name == "area") {
        ok = bReadFloat(value, key.fAreaRatio) && key.fAreaRatio >= 0.0f;
        key.uiSet |= TTrackerScriptKey::SET_AREA;
        if (!ok) what = "area is a number of 0 or more, not '" + value + "'";
    } else if (name == "error") {
        ok = bReadNamed(value, kErrors, 0, 6, key.iError);
        key.uiSet |= TTrackerScriptKey::SET_ERROR;
        if (!ok) what = "unknown error '" + value + "'";
    } else if (name == "part") {
        ok = bReadNamed(value, kParts, 1, 9, key.iBodyPart);
        key.uiSet |= TTrackerScriptKey::SET_PART;
        if (!ok) what = "unknown body part '" + value + "'";
    } else if (name == "fixed") {
        int i = 0;
        ok = bReadInt(value, 0, 1, i);
        key.bFixed = i != 0;
        key.uiSet |= TTrackerScriptKey::SET_FIXED;
        if (!ok) what = "fixed is 0 or 1, not '" + value + "'";
    } else {
        what = "unknown tracker value '" + name + "'";
    }
    return ok;
}

// "answer feel|option N [after S]"; false with what is wrong.
bool bReadAnswer(const std::vector<std::string>& words, TTrackerScript& out, std::string& what) {
    // Three words, or five with the delay; without one the answer keeps its default fDelay.
    // Answers are stored in file order and are not sorted later.
    if (words.size() != 3 && words.size() != 5) {
        what = "an answer is 'answer feel|option N [after SECONDS]'";
        return false;
    }
    TTrackerScriptAnswer answer;
    const bool bFeel = words[1] == "feel";
    if (!bFeel && words[1] != "option") {
        what = "an answer is given to 'feel' or 'option', not '" + words[1] + "'";
        return false;
    }
    if (!bReadInt(words[2], 0, bFeel ? 2 : 99, answer.iValue)) {
        what = std::string(bFeel ? "a feel answer is 0, 1 or 2" : "an option is 0 to 99") + ", not '" + words[2] + "'";
        return false;
    }
    if (words.size() == 5) {
        if (words[3] != "after" || !bReadFloat(words[4], answer.fDelay) || answer.fDelay < 0.0f) {
            what = "an answer's delay is 'after SECONDS' with SECONDS 0 or more";
            return false;
        }
    }
    (bFeel ? out.feel : out.options).push_back(answer);
    return true;
}

// "at T tracker ..." or "at T press COMMAND"; false with what is wrong.
bool bReadTimed(const std::vector<std::string>& words, TTrackerScript& out, std::string& what) {
    float fTime = 0.0f;
    if (words.size() < 3 || !bReadFloat(words[1], fTime) || fTime < 0.0f) {
        what = "'at' takes a time of 0 or more seconds and an instruction";
        return false;
    }
    if (words[2] == "tracker") {
        if (words.size() < 4) {
            what = "a tracker line sets at least one value";
            return false;
        }
        TTrackerScriptKey key;
        key.fTime = fTime;
        // All values of a line share one key and one time: "at 12.5 tracker performance=0.2
        // error=notmoving" gives a key at 12.5 s with performance 0.2 and error 1. It is stored
        // only after every word was good.
        for (size_t i = 3; i < words.size(); ++i)
            if (!bReadTrackerValue(words[i], key, what)) return false;
        out.keys.push_back(key);
        return true;
    }
    if (words[2] == "press") {
        if (words.size() != 4 || words[3].size() > 31) {
            what = "a press names one command of at most 31 characters";
            return false;
        }
        const char* const* pszEnd = gaszDebugCommands + DEBUG_COMMAND_COUNT;
        const char* const* pszCommand = std::find_if(gaszDebugCommands, pszEnd, [&](const char* sz) {
            return strcasecmp(sz, words[3].c_str()) == 0;
        });
        if (pszCommand == pszEnd) {
            what = "unknown command '" + words[3] + "' (";
            // Lists the known commands, so that the message shows what could have been written.
            for (const char* const* p = gaszDebugCommands; p != pszEnd; ++p)
                what += std::string(p == gaszDebugCommands ? "" : ", ") + *p;
            what += ")";
            return false;
        }
        // Stores the table's spelling rather than the script's, since the search ignored case.
        out.presses.push_back({fTime, *pszCommand});
        return true;
    }
    what = "unknown timed instruction '" + words[2] + "'";
    return false;
}

}  // namespace

bool bParseTrackerScript(const std::string& text, const std::string& name, TTrackerScript& out, std::string& error) {
    // Filled in place of the caller's script, which a failure must leave untouched.
    TTrackerScript script;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message matches the file.
    for (int iLine = 1; std::getline(lines, line); ++iLine) {
        const size_t hash = line.find('#');
        // Cut before the line is split, so a comment may follow an instruction; no word can
        // contain '#'.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) continue;
        std::string what;
        bool ok = false;
        if (words[0] == "at")
            ok = bReadTimed(words, script, what);
        else if (words[0] == "answer")
            ok = bReadAnswer(words, script, what);
        else
            what = "unknown instruction '" + words[0] + "'";
        if (!ok) {
            error = name + ":" + std::to_string(iLine) + ": " + what;
            return false;
        }
    }
    // Stable, so that keys of equal time keep their order in the file.
    std::stable_sort(script.keys.begin(), script.keys.end(),
                     [](const TTrackerScriptKey& a, const TTrackerScriptKey& b) { return a.fTime < b.fTime; });
    std::stable_sort(script.presses.begin(), script.presses.end(),
                     [](const TTrackerScriptPress& a, const TTrackerScriptPress& b) { return a.fTime < b.fTime; });
    out = std::move(script);
    return true;
}

bool bLoadTrackerScript(const std::string& path, TTrackerScript& out, std::string& error) {
    std::error_code ec;
    std::ifstream file(path, std::ios::binary);
    // Opening a directory can succeed on some systems, so the file type is tested as well. The
    // overload with ec reports a failure without throwing.
    if (!std::filesystem::is_regular_file(path, ec) || !file) {
        error = "cannot read the tracker script " + path;
        return false;
    }
    std::ostringstream text;
    // An empty file is no error: it puts nothing into the text, leaves file.bad() false and yields
    // an empty script.
    text << file.rdbuf();
    if (file.bad()) {
        error = "cannot read the tracker script " + path;
        return false;
    }
    // The path serves as the name, so a message begins like "path:3: ".
    return bParseTrackerScript(text.str(), path, out, error);
}
