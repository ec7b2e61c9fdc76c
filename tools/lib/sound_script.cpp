/*
 * Turns the text of a voice script into a list of events ordered by time, plus a run length. Parse
 * drives ForEachLine, which cuts the text into words and hands each non-blank line to ParseLine;
 * that one appends an event to the script or sets its length. Problems travel back as strings,
 * empty meaning success, and ForEachLine puts the name and line number in front. The first bad
 * line ends the parse, and the events of the lines before it stay in the script.
 */
#include "tools/lib/sound_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace sound_script {

namespace {

constexpr double kRate = 32000;
constexpr int kVoices = 96;

// The whole string must be one finite number: "3x", "inf" and "nan" fail. `out` is written even on
// failure, so callers must not use it then.
bool Number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod leaves `end` at the terminator for an empty string too, hence the separate test for
    // empty.
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

// "key=value" options of a voice line; what is wrong, or empty.
std::string VoiceOption(const std::string& word, Event& e) {
    const size_t eq = word.find('=');
    if (word == "loop") {
        e.loop = true;
        return "";
    }
    if (eq == std::string::npos) return "unknown voice option '" + word + "' (loop, ratio=, mix=, lpf=, auxa=, remote=)";
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    double v = 0;
    // Handled before the common number check below because its value is a pair, such as "0.5,1",
    // which Number would refuse.
    if (key == "mix") {
        const size_t comma = value.find(',');
        if (comma == std::string::npos || !Number(value.substr(0, comma), e.gainL) ||
            !Number(value.substr(comma + 1), e.gainR) || e.gainL < 0 || e.gainL > 1.99 || e.gainR < 0 || e.gainR > 1.99)
            return "mix= takes L,R gains from 0 to 1.99";
        return "";
    }
    if (!Number(value, v)) return key + "= takes a number, not '" + value + "'";
    if (key == "ratio") {
        if (v <= 0 || v > 8) return "ratio= takes a number above 0 (clamped to 1/512 .. 4)";
        e.ratio = v;
    } else if (key == "lpf") {
        if (v <= 0 || v > 16000) return "lpf= takes a corner from 1 to 16000 Hz";
        e.lpf = v;
    } else if (key == "auxa") {
        if (v < 0 || v > 1.99) return "auxa= takes a gain from 0 to 1.99";
        e.auxA = v;
    } else if (key == "remote") {
        // Checked to be whole and in range before the cast, so 1.5 is refused rather than cut to
        // 1.
        if (v != std::floor(v) || v < 0 || v > 3) return "remote= takes a remote from 0 to 3";
        e.remote = static_cast<int>(v);
    } else {
        return "unknown voice option '" + word + "' (loop, ratio=, mix=, lpf=, auxa=, remote=)";
    }
    return "";
}

// One line's words into an event (or the run length); what is wrong, or empty.
std::string ParseLine(const std::vector<std::string>& w, Script& script) {
    // A later 'run' line replaces the length set by an earlier one.
    if (w[0] == "run") {
        double s = 0;
        if (w.size() != 2 || !Number(w[1], s) || s <= 0 || s > 3600) return "'run' takes seconds from above 0 to 3600";
        script.seconds = s;
        return "";
    }
    double t = 0;
    if (w[0] != "at" || w.size() < 3 || !Number(w[1], t) || t < 0 || t > 3600)
        return "expected 'at SECONDS voice|stop|reverb ...' or 'run SECONDS'";
    Event e;
    // Seconds become the nearest sample at 32000 Hz: 0.5 gives 16000, and 1.00001 gives 32000, the
    // same as 1.
    e.at = static_cast<uint64_t>(std::llround(t * kRate));
    auto voiceId = [&](const std::string& s) {
        double v = 0;
        if (!Number(s, v) || v != std::floor(v) || v < 0 || v >= kVoices) return false;
        e.voice = static_cast<int>(v);
        return true;
    };
    if (w[2] == "voice") {
        // The word count comes first: the tests after it index up to w[7]. This branch leaves
        // e.kind at its default.
        if (w.size() < 8 || !voiceId(w[3]) || w[4] != "tone" || !Number(w[5], e.hz) || !Number(w[6], e.seconds) ||
            (w[7] != "pcm" && w[7] != "adpcm"))
            return "'voice' takes N tone HZ SECONDS pcm|adpcm [options] with N from 0 to 95";
        if (e.hz <= 0 || e.hz >= kRate / 2) return "the tone's frequency lies between 0 and 16000 Hz";
        if (e.seconds <= 0 || e.seconds > 60) return "the tone lasts from above 0 to 60 seconds";
        e.adpcm = w[7] == "adpcm";
        for (size_t i = 8; i < w.size(); ++i) {
            const std::string wrong = VoiceOption(w[i], e);
            if (!wrong.empty()) return wrong;
        }
    } else if (w[2] == "stop") {
        if (w.size() != 4 || !voiceId(w[3])) return "'stop' takes a voice from 0 to 95";
        e.kind = Event::STOP;
    } else if (w[2] == "reverb") {
        if (w.size() == 4 && w[3] == "off") {
            e.kind = Event::REVERB_OFF;
        } else {
            e.kind = Event::REVERB;
            if (w.size() != 9) return "'reverb' takes TIME PREDELAY COLORATION DAMPING MIX CROSSTALK, or off";
            for (int i = 0; i < 6; ++i)
                if (!Number(w[3 + i], e.reverb[i])) return "'reverb' takes six numbers, not '" + w[3 + i] + "'";
        }
    } else {
        return "unknown instruction '" + w[2] + "' (voice, stop, reverb)";
    }
    script.events.push_back(e);
    return "";
}

}  // namespace

bool ForEachLine(const std::string& text, const std::string& name,
                 const std::function<std::string(const std::vector<std::string>&, int)>& parseLine, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so messages give the line's number
        // in the text.
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        // ParseLine reads w[0] unchecked and relies on this skip.
        if (w.empty()) continue;
        const std::string wrong = parseLine(w, number);
        if (!wrong.empty()) {
            error = name + ":" + std::to_string(number) + ": " + wrong;
            return false;
        }
    }
    return true;
}

bool Parse(const std::string& text, const std::string& name, Script& script, std::string& error) {
    if (!ForEachLine(text, name, [&script](const std::vector<std::string>& w, int) { return ParseLine(w, script); }, error))
        return false;
    // A negative length means no 'run' was seen, as accepted ones are above 0; the caller's script
    // must start out negative for this to work.
    if (script.seconds < 0) {
        error = name + ": no 'run SECONDS' line";
        return false;
    }
    // Stable, so events on the same sample keep their order in the text: a 'stop 3' written before
    // a 'voice 3' at the same time stays before it.
    std::stable_sort(script.events.begin(), script.events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
    return true;
}

}  // namespace sound_script
