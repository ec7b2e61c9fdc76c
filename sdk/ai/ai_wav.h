// WAV files of 16-bit samples, written as the mix goes: the header is brought up to date after
// every write, so the file is whole however the program ends.
#pragma once
#include <cstdio>
#include <string>

#include "sdk/os/types.h"

class AIHostWavWriter {
public:
    AIHostWavWriter() = default;
    ~AIHostWavWriter() { Close(); }
    AIHostWavWriter(const AIHostWavWriter&) = delete;
    AIHostWavWriter& operator=(const AIHostWavWriter&) = delete;

    // False with the reason when the file cannot be made.
    bool Open(const std::string& path, u32 rate, u32 channels, std::string& error);
    // Appends interleaved frames. A failed write says so once on stderr and closes the file.
    void Write(const s16* samples, u32 frames);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    u64 Frames() const { return m_frames; }

private:
    bool UpdateHeader();

    FILE* m_file = nullptr;
    std::string m_path;
    u32 m_channels = 0;
    u64 m_frames = 0;
};
