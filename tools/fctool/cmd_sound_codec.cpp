// fctool sound encode / decode: a WAV to a sample's data bytes (PCM, IMA ADPCM, Ogg Vorbis, or
// the mixer's ADPCM), and a sample's data bytes decoded by the engine (memory source and
// decoder, pulled N frames at a time) to a WAV.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/ai/ai_wav.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/mixing/snddecoder.h"
#include "sound/engine/mixing/sndsource.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/voice_adpcm.h"
#include "tools/lib/wav_reader.h"

namespace {

int EncodeUsage() {
    std::fprintf(stderr, "usage: fctool sound encode pcm|ima|vorbis|adpcm IN.wav OUT\n");
    return 2;
}

int RunSoundEncode(int argc, char** argv) {
    if (argc != 4) return EncodeUsage();
    const std::string format = argv[1];
    if (format != "pcm" && format != "ima" && format != "vorbis" && format != "adpcm") return EncodeUsage();
    WavSound wav;
    std::string error;
    if (!ReadWavFile(argv[2], wav, error)) {
        std::fprintf(stderr, "fctool sound encode: %s\n", error.c_str());
        return 1;
    }
    if (wav.channels != 1 && wav.channels != 2) {
        std::fprintf(stderr, "fctool sound encode: %s has %u channels (1 or 2)\n", argv[2], wav.channels);
        return 1;
    }
    std::vector<uint8_t> out;
    if (format == "pcm") {
        out = sample_writer::EncodePcm(wav.samples);
    } else if (format == "ima") {
        out = sample_writer::EncodeIma(wav.samples, wav.channels);
    } else if (format == "vorbis") {
        out = sample_writer::EncodeVorbis(wav.samples, wav.channels, wav.rate);
        if (out.empty()) {
            std::fprintf(stderr, "fctool sound encode: the Vorbis encoder refuses %u Hz\n", wav.rate);
            return 1;
        }
    } else {
        // Each channel: its 64-byte record, then its frames.
        for (uint32_t c = 0; c < wav.channels; ++c) {
            std::vector<int16_t> one(wav.Frames());
            for (size_t i = 0; i < one.size(); ++i) one[i] = wav.samples[i * wav.channels + c];
            const voice_adpcm::Channel channel = voice_adpcm::Encode(one.data(), static_cast<uint32_t>(one.size()));
            out.insert(out.end(), channel.header, channel.header + voice_adpcm::kHeaderSize);
            out.insert(out.end(), channel.data.begin(), channel.data.end());
        }
    }
    if (!WriteBytesFile(argv[3], out, error)) {
        std::fprintf(stderr, "fctool sound encode: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %s, %zu frames, %u channels, %u Hz, %zu bytes\n", argv[3], format.c_str(), wav.Frames(),
                wav.channels, wav.rate, out.size());
    return 0;
}

int DecodeUsage() {
    std::fprintf(stderr, "usage: fctool sound decode FILE pcm|ima|vorbis --rate R --channels C [--request N] --wav OUT.wav\n");
    return 2;
}

bool ParseCount(const char* s, unsigned long max, uint32_t& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 10);
    if (end == s || *end || v == 0 || v > max) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

int RunSoundDecode(int argc, char** argv) {
    const char* path = nullptr;
    const char* format = nullptr;
    const char* wavPath = nullptr;
    uint32_t rate = 0, channels = 0, request = 512;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--rate") && value) {
            if (!ParseCount(argv[++i], 192000, rate)) return DecodeUsage();
        } else if (!std::strcmp(argv[i], "--channels") && value) {
            if (!ParseCount(argv[++i], 2, channels)) return DecodeUsage();
        } else if (!std::strcmp(argv[i], "--request") && value) {
            if (!ParseCount(argv[++i], 65536, request)) return DecodeUsage();
        } else if (!std::strcmp(argv[i], "--wav") && value) {
            wavPath = argv[++i];
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else if (!format && argv[i][0] != '-') {
            format = argv[i];
        } else {
            return DecodeUsage();
        }
    }
    if (!path || !format || !wavPath || !rate || !channels) return DecodeUsage();
    const std::string f = format;
    const uint32_t compression = f == "pcm" ? 1 : f == "ima" ? 3 : f == "vorbis" ? 4 : 0;
    if (!compression) return DecodeUsage();
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "fctool sound decode: cannot open %s\n", path);
        return 1;
    }
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);

    sound_objects::StartDataSide(false);
    int result = 1;
    {
        const sound_objects::Bytes image = sound_objects::Bao(sound_objects::kSoundDataKind, bytes);
        SNDObjectHandle loaded = SND_LoadAtomicObject(0x30000001u, image.data(), static_cast<uint32_t>(image.size()));
        _SND_tdstToolSourceFormat sourceFormat = {};
        sourceFormat.ulDataOrHeadKept = loaded.GetIndex();
        sourceFormat.ulByteRate = rate * channels * 2;
        sourceFormat.ulDataSize = static_cast<uint32_t>(bytes.size());
        CSource* source = nullptr;
        TDecoder* decoder = nullptr;
        AIHostWavWriter wav;
        std::string error;
        if (Create_SMemory(&source, sourceFormat, SND_tdhToolResource()) < 0 ||
            Create_TDecoder(&decoder, compression, {SND_C_TOOL_DATA_S16, channels, rate}, SND_tdhToolResource()) < 0 ||
            decoder->AddChild(source) < 0) {
            std::fprintf(stderr, "fctool sound decode: %s cannot be decoded as %s\n", path, format);
        } else if (!wav.Open(wavPath, rate, channels, error)) {
            std::fprintf(stderr, "fctool sound decode: %s\n", error.c_str());
        } else {
            std::vector<int16_t> buffer(static_cast<size_t>(request) * channels);
            uint64_t frames = 0;
            int32_t status = SND_C_TOOL_DATA;
            while (status != SND_C_TOOL_END_OF_DATA && status != SND_C_TOOL_ERROR && status != SND_C_TOOL_FINISHED) {
                _SND_tdstToolBufferSample pull = {request, buffer.data()};
                uint32_t count = 0;
                status = decoder->GetDataSample(&pull, &count, nullptr);
                wav.Write(buffer.data(), count);
                frames += count;
            }
            const bool whole = wav.IsOpen();
            wav.Close();
            if (status == SND_C_TOOL_ERROR)
                std::fprintf(stderr, "fctool sound decode: %s: the data is damaged\n", path);
            else if (whole) {
                std::printf("%s: %llu frames, %u channels, %u Hz\n", wavPath, static_cast<unsigned long long>(frames),
                            channels, rate);
                result = 0;
            }
        }
        Destroy_TDecoder(&decoder);
        Destroy_Source(&source);
    }
    sound_objects::EndDataSide();
    return result;
}

}  // namespace

FCTOOL_SOUND_COMMAND(encode, "encode", "pcm|ima|vorbis|adpcm IN.wav OUT   a WAV to a sample's data bytes",
                     RunSoundEncode);
FCTOOL_SOUND_COMMAND(decode, "decode",
                     "FILE pcm|ima|vorbis --rate R --channels C [--request N] --wav OUT.wav   a sample's data "
                     "decoded by the engine",
                     RunSoundDecode);
