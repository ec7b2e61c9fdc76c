/*
 * Walks the chunks of a WAV file in memory and converts the first data chunk to 16-bit samples.
 * ReadWav checks the header, lets ParseFormat validate the format chunk, which has to come before
 * the data, and then calls Sample for each stored value. ReadWavFile adds the loading of the file
 * and puts its path before parse errors.
 */
#include "tools/lib/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/lib/tool_files.h"

namespace {

uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

struct Format {
    uint32_t tag = 0;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t align = 0;
    uint32_t bits = 0;
};

bool ParseFormat(const uint8_t* p, uint32_t size, Format& f, std::string& error) {
    if (size < 16) {
        error = "its format chunk is too short";
        return false;
    }
    f.tag = Le16(p);
    f.channels = Le16(p + 2);
    f.rate = Le32(p + 4);
    f.align = Le16(p + 12);
    f.bits = Le16(p + 14);
    if (f.tag == 0xFFFE) {  // extensible: the sub-format's first two bytes are the tag
        if (size < 40) {
            error = "its extensible format chunk is too short";
            return false;
        }
        f.tag = Le16(p + 24);
    }
    const bool integer = f.tag == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool real = f.tag == 3 && f.bits == 32;
    if (!integer && !real) {
        error = "its samples are neither integer PCM of 8, 16, 24 or 32 bits nor 32-bit float (format " +
                std::to_string(f.tag) + ", " + std::to_string(f.bits) + " bits)";
        return false;
    }
    // ReadWav divides by align and steps by bits / 8, so both must be nonzero and agree: 16-bit
    // stereo needs an align of 4.
    if (f.channels == 0 || f.channels > 64 || f.rate == 0 || f.align != f.channels * (f.bits / 8)) {
        error = "its format chunk is inconsistent (" + std::to_string(f.channels) + " channels, " +
                std::to_string(f.rate) + " Hz, " + std::to_string(f.align) + " bytes a frame)";
        return false;
    }
    return true;
}

// Integer samples wider than 16 bits keep their top two bytes, dropping the rest without rounding.
// 8-bit samples are unsigned around 128, so 0, 128 and 255 become -32768, 0 and 32512.
int16_t Sample(const uint8_t* p, const Format& f) {
    switch (f.bits) {
        case 8: return static_cast<int16_t>((static_cast<int32_t>(p[0]) - 128) * 256);
        case 16: return static_cast<int16_t>(Le16(p));
        case 24: return static_cast<int16_t>(Le16(p + 1));
        default: break;
    }
    if (f.tag == 1) return static_cast<int16_t>(Le16(p + 2));
    float v;
    const uint32_t bits = Le32(p);
    std::memcpy(&v, &bits, 4);
    if (!std::isfinite(v)) v = 0;
    // The upper bound stops 1.0 from becoming 32768, which int16_t cannot hold; it gives 32767,
    // and 0.5 gives 16384.
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
}

}  // namespace

bool ReadWav(const uint8_t* bytes, size_t size, WavSound& out, std::string& error) {
    out = WavSound{};
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF WAVE header)";
        return false;
    }
    Format format;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = bytes + at;
        const uint32_t length = Le32(chunk + 4);
        // The loop condition leaves at least the 8 header bytes, so the subtraction cannot wrap,
        // and a length beyond the file is cut to what is there.
        const size_t available = std::min<size_t>(length, size - at - 8);
        if (!std::memcmp(chunk, "fmt ", 4)) {
            if (!ParseFormat(chunk + 8, static_cast<uint32_t>(available), format, error)) return false;
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            if (!haveFormat) {
                error = "its data chunk comes before its format chunk";
                return false;
            }
            // Bytes of an incomplete last frame are dropped: 10 bytes at an align of 4 give 2
            // frames.
            const size_t frames = available / format.align;
            out.rate = format.rate;
            out.channels = static_cast<uint16_t>(format.channels);
            out.bits = static_cast<uint16_t>(format.bits);
            out.cutShort = available < length;
            out.samples.resize(frames * format.channels);
            const uint32_t width = format.bits / 8;
            for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = Sample(chunk + 8 + i * width, format);
            return true;
        }
        // Chunks start on even offsets, so an odd length is followed by a pad byte: length 5
        // advances 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    error = haveFormat ? "it has no data chunk" : "it has no format chunk";
    return false;
}

bool ReadWavFile(const std::string& path, WavSound& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadToolFile(path, bytes, error)) return false;
    if (!ReadWav(bytes.data(), bytes.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
