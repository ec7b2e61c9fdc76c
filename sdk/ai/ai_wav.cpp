/*
 * Writes PCM samples to a WAV file whose header is valid between writes. Open writes a 44-byte
 * header, Write appends little-endian samples, and both finish through UpdateHeader, which
 * rewrites the two size fields from m_frames and returns to the end of the file. A null m_file
 * means closed: Write then does nothing, which is also the state after a failure.
 */
#include "sdk/ai/ai_wav.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Stores the lowest byte first whatever the host's byte order: 32000, or 0x7D00, becomes 00 7D 00
// 00.
void Le32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void Le16(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

// Data bytes a WAV file can say it holds.
constexpr u64 kMaxData = 0xFFFFFFFFull - 36;

}  // namespace

bool AIHostWavWriter::Open(const std::string& path, u32 rate, u32 channels, std::string& error) {
    // Finishes a file still open from an earlier call, whose handle would otherwise be lost.
    Close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    m_path = path;
    m_channels = channels;
    m_frames = 0;
    // The bytes not listed start as zero; the sizes at offsets 4 and 40 are filled in by
    // UpdateHeader.
    u8 h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Le32(h + 16, 16);
    Le16(h + 20, 1);  // integer PCM
    Le16(h + 22, channels);
    Le32(h + 24, rate);
    // Bytes per second, then bytes per frame: 128000 and 4 for 32000 Hz stereo, 12000 and 2 for
    // 6000 Hz mono.
    Le32(h + 28, rate * channels * 2);
    Le16(h + 32, channels * 2);
    Le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    if (std::fwrite(h, 1, sizeof h, m_file) != sizeof h || !UpdateHeader()) {
        // The reason is taken from errno before fclose, which may change it.
        error = path + ": cannot write: " + std::strerror(errno);
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

bool AIHostWavWriter::UpdateHeader() {
    // The limit leaves room for the 36 header bytes counted in the first size field, so neither
    // field wraps at 32 bits. For 96 stereo frames the data size is 384 and the first field 420.
    const u64 data = std::min<u64>(m_frames * m_channels * 2, kMaxData);
    u8 size[4];
    Le32(size, static_cast<u32>(data + 36));
    bool ok = std::fseek(m_file, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, m_file) == 4;
    Le32(size, static_cast<u32>(data));
    ok = ok && std::fseek(m_file, 40, SEEK_SET) == 0 && std::fwrite(size, 1, 4, m_file) == 4;
    // Back to the end, or the next Write would overwrite samples; the flush hands the data to the
    // system, so it outlasts a crash of the program.
    ok = ok && std::fseek(m_file, 0, SEEK_END) == 0 && std::fflush(m_file) == 0;
    return ok;
}

void AIHostWavWriter::Write(const s16* samples, u32 frames) {
    if (!m_file || frames == 0) return;
    // Tested before anything is written, so a block that would not fit is left out whole and the
    // file stays consistent.
    if ((m_frames + frames) * m_channels * 2 > kMaxData) {
        std::fprintf(stderr, "fitcoach: %s is full (4 GiB); the sound is no longer written\n", m_path.c_str());
        Close();
        return;
    }
    // Room for 1024 samples, that is 512 stereo or 1024 mono frames; longer blocks go out in
    // several rounds.
    u8 bytes[2 * 2 * 512];
    bool ok = true;
    for (u32 done = 0; ok && done < frames * m_channels;) {
        const u32 n = std::min<u32>(frames * m_channels - done, sizeof bytes / 2);
        for (u32 i = 0; i < n; ++i) Le16(bytes + 2 * i, static_cast<u16>(samples[done + i]));
        ok = std::fwrite(bytes, 2, n, m_file) == n;
        done += n;
    }
    // Counted before UpdateHeader, which derives the sizes from it. After a failed fwrite the
    // header is not touched and keeps the sizes of the last complete update.
    m_frames += frames;
    if (!ok || !UpdateHeader()) {
        std::fprintf(stderr, "fitcoach: %s: cannot write: %s; the sound is no longer written\n", m_path.c_str(),
                     std::strerror(errno));
        Close();
    }
}

// Nothing needs finishing here because the header is already current. The frame count stays
// readable until the next Open.
void AIHostWavWriter::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}
