/*
 * Holds the console settings in one shared record and fills it from a text file of key and value
 * lines. The getters read that record, and SCHostGetSettings hands out a reference to it, so a
 * change made through the reference shows in the next getter call. Loading works on a copy and
 * replaces the record only after the whole file has been accepted.
 */
#include "sdk/sc/sc.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <map>

namespace {
SCHostSettings s_settings;

std::string Trim(const std::string& s) {
    // The casts to unsigned char matter because isspace is undefined for negative char values. A
    // string of blanks ends with b equal to e and gives an empty result.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Matches lower-case words only, so callers pass the value through Lower first. On a bad word out
// keeps its value.
bool ParseFlag(const std::string& v, u8& out) {
    if (v == "1" || v == "on" || v == "yes" || v == "true") { out = 1; return true; }
    if (v == "0" || v == "off" || v == "no" || v == "false") { out = 0; return true; }
    return false;
}
}  // namespace

void SCInit() {}
u32 SCCheckStatus() { return SC_STATUS_READY; }
u8 SCGetLanguage() { return s_settings.language; }
u8 SCGetAspectRatio() { return s_settings.aspect; }
u8 SCGetProgressiveMode() { return s_settings.progressive; }
u8 SCGetEuRgb60Mode() { return s_settings.eurgb60; }
u8 SCGetSoundMode() { return s_settings.soundMode; }
SCHostSettings& SCHostGetSettings() { return s_settings; }

bool SCHostLoadSettingsFile(const std::string& path, std::string& error) {
    // Checked first because a folder can open as a stream on some platforms and fail only when
    // read. For a missing path stat fails, and the open below reports it.
    struct stat st = {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "the settings file " + path + " is a folder, not a file";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the settings file " + path;
        return false;
    }
    static const std::map<std::string, u8> kLanguages = {
        {"japanese", SC_LANG_JAPANESE}, {"english", SC_LANG_ENGLISH}, {"german", SC_LANG_GERMAN},
        {"french", SC_LANG_FRENCH},     {"spanish", SC_LANG_SPANISH}, {"italian", SC_LANG_ITALIAN},
        {"dutch", SC_LANG_DUTCH}};
    static const std::map<std::string, u32> kFormats = {{"ntsc", 0}, {"pal", 1}, {"mpal", 2}, {"eurgb60", 5}};
    static const std::map<std::string, u8> kSound = {{"mono", 0}, {"stereo", 1}, {"surround", 2}};
    // Starting from the current settings means that keys absent from the file keep their values.
    // When a key appears twice, the later line wins.
    SCHostSettings s = s_settings;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string t = Trim(line);
        // Comments take whole lines only: in "aspect = 4:3 # tv" the value becomes "4:3 # tv" and
        // is refused.
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            error = path + ":" + std::to_string(n) + ": expected key = value";
            return false;
        }
        std::string key = Lower(Trim(t.substr(0, eq)));
        std::string val = Lower(Trim(t.substr(eq + 1)));
        bool ok = false;
        if (key == "language") {
            auto it = kLanguages.find(val);
            if (it != kLanguages.end()) { s.language = it->second; ok = true; }
            else if (val.size() == 1 && val[0] >= '0' && val[0] <= '6') { s.language = static_cast<u8>(val[0] - '0'); ok = true; }
        } else if (key == "aspect") {
            if (val == "4:3") { s.aspect = SC_ASPECT_RATIO_4x3; ok = true; }
            else if (val == "16:9") { s.aspect = SC_ASPECT_RATIO_16x9; ok = true; }
        } else if (key == "progressive") {
            ok = ParseFlag(val, s.progressive);
        } else if (key == "eurgb60") {
            ok = ParseFlag(val, s.eurgb60);
        } else if (key == "component_cable") {
            // ParseFlag writes a u8 while dtvStatus is a u32, hence the temporary.
            u8 f = 0;
            ok = ParseFlag(val, f);
            s.dtvStatus = f;
        } else if (key == "tv_format") {
            auto it = kFormats.find(val);
            if (it != kFormats.end()) { s.tvFormat = it->second; ok = true; }
        } else if (key == "sound_mode") {
            auto it = kSound.find(val);
            if (it != kSound.end()) { s.soundMode = it->second; ok = true; }
        } else {
            error = path + ":" + std::to_string(n) + ": unknown setting '" + key + "'";
            return false;
        }
        if (!ok) {
            error = path + ":" + std::to_string(n) + ": bad value '" + val + "' for " + key;
            return false;
        }
    }
    // Reaching the end of the file also stops getline but does not set bad; only a real read error
    // does, and then the settings read so far are dropped.
    if (in.bad()) {
        error = "cannot read the settings file " + path;
        return false;
    }
    s_settings = s;
    return true;
}
