// fctool sound encode / decode: a WAV to a sample's data bytes (PCM, IMA ADPCM, Ogg Vorbis, or
// the mixer's ADPCM), and a sample's data bytes decoded by the engine (memory source and
// decoder, pulled N frames at a time) to a WAV.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/mfile.h"
#include "foundation/pakfile.h"

#include "sdk/ai/ai_wav.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/mixing/snddecoder.h"
#include "sound/engine/mixing/sndsource.h"
#include "sound/game/sndbinevtlist.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/sound_render.h"
#include "tools/lib/tool_disc.h"
#include "tools/lib/tool_files.h"
#include "tools/lib/voice_adpcm.h"
#include "tools/lib/wav_reader.h"

namespace cmd_sound_codec {

namespace {

// Converts between WAV files and the engine's sample data in both directions. Encoding reads and
// checks a 16-bit WAV, then writes either the bare encoded bytes or, through WriteObjects, three
// linked objects: data, resource and event. Decoding either pulls a file through a memory source
// and a decoder, or follows an event on a disc to its resource and data and renders it through the
// mixer. The compression numbers 1, 3 and 4 are chosen in both directions and must stay the same.
// The value here stands for a loop start that was not given, since 0 is a valid one.
constexpr uint32_t kNoLoop = 0xFFFFFFFF;

int EncodeUsage() {
    std::fprintf(stderr, "usage: fctool sound encode pcm|ima|vorbis|adpcm IN.wav OUT [--object [--id ID] [--loop-start SAMPLE]]\n");
    return 2;
}

// Reads base 16 with or without 0x, so 10 means 16. Zero, trailing characters and values above max
// are refused. errno is cleared first because strtoull sets it on overflow but does not reset it
// on success.
bool ParseHex(const char* s, uint32_t max, uint32_t& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s, &end, 16);
    if (end == s || *end || errno == ERANGE || v == 0 || v > max) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Decimal, and unlike ParseHex it accepts 0, since a loop may start at the first sample.
bool ParseFrame(const char* s, uint32_t& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (end == s || *end || errno == ERANGE || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// The sound data of the sample as an object at OUT, and beside it the resource that plays it and
// a play event, all of the editor id: a disc folder's "data/sound" for `sound decode --event`.
bool WriteObjects(const std::string& format, const WavSound& wav, uint32_t editor, uint32_t loopStart, const char* out,
                  std::string& error) {
    namespace so = sound_objects;
    // The kind fills the top four bits and the editor id the lower 28, which is why --id stops at
    // 0x0FFFFFFF. Id 5 gives data 0x30000005, resource 0x20000005 and event 0x10000005.
    const uint32_t dataId = so::kSoundDataKind | editor, resourceId = so::kResourceKind | editor;
    const bool loop = loopStart != kNoLoop;
    so::Resource resource;
    so::Bytes data;
    if (format == "adpcm") {
        so::HwSample sample;
        sample.rate = wav.rate;
        sample.loop = loop;
        for (size_t i = 0; i < wav.Frames(); ++i) {
            // Samples are interleaved: frame 3 of a stereo sound is samples 6 and 7. For mono the
            // index is the frame number and the right side stays empty.
            sample.left.push_back(wav.samples[i * wav.channels]);
            if (wav.channels == 2) sample.right.push_back(wav.samples[i * 2 + 1]);
        }
        // The comma stores the message and then yields false, so the failure and its reason leave
        // in one statement.
        if (loop) return error = "a sample on the mixer's voices loops from its start here; give no --loop-start", false;
        so::HwSampleObjects(resourceId, dataId, sample, resource, data);
    } else {
        // These numbers go into the resource's format, and RunSoundDecode passes the same ones to
        // the decoder: 1 for pcm, 3 for ima, 4 for vorbis.
        const uint32_t compression = format == "pcm" ? 1 : format == "ima" ? 3 : 4;
        const sample_writer::Encoded e = sample_writer::EncodeSample(wav.samples, wav.channels, wav.rate, compression, loop ? loopStart : 0);
        if (e.bytes.empty()) return error = "the encoder refuses the sample", false;
        so::SampleFormat f;
        f.rate = wav.rate;
        f.channels = wav.channels;
        f.compression = compression;
        // The encoder gets 0 both for no loop and for a loop from the first sample; this flag is
        // what tells the two apart in the resource.
        f.loop = loop ? 1 : 0;
        f.loopBytes = e.loopBytes;
        f.loopFrames = e.loopFrames;
        f.dataBytes = static_cast<uint32_t>(e.bytes.size());
        f.frames = e.frames;
        // Average encoded bytes per second: 22050 bytes for 44100 frames at 44100 Hz give 22050.
        // The product is taken in double because bytes times rate can exceed 32 bits.
        f.byteRate = static_cast<uint32_t>(std::llround(static_cast<double>(e.bytes.size()) * wav.rate / std::max<size_t>(1, wav.Frames())));
        resource = so::ToolSampleResource(resourceId, dataId, f);
        data = e.bytes;
    }
    // Empty when OUT is a bare file name, which puts the resource and the event in the current
    // directory.
    const std::filesystem::path folder = std::filesystem::path(out).parent_path();
    // Written in the order data, resource, event, stopping at the first failure, so an event is
    // not written unless what it refers to was. Files already written stay.
    return WriteBytesFile(out, so::Bao(so::kSoundDataKind, data), error) &&
           WriteBytesFile((folder / so::FileName(resourceId)).string(), so::Bao(so::kResourceKind, so::ResourceBody(resource)), error) &&
           WriteBytesFile((folder / so::FileName(so::kEventKind | editor)).string(),
                          so::Bao(so::kEventKind, so::EventBody(so::PlayEvent(editor, resourceId))), error);
}

int RunSoundEncode(int argc, char** argv) {
    if (argc < 4) return EncodeUsage();
    const std::string format = argv[1];
    if (format != "pcm" && format != "ima" && format != "vorbis" && format != "adpcm") return EncodeUsage();
    bool object = false;
    uint32_t editor = 1, loopStart = kNoLoop;
    for (int i = 4; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--object")) {
            object = true;
        } else if (!std::strcmp(argv[i], "--id") && value) {
            if (!ParseHex(argv[++i], 0x0FFFFFFF, editor)) return EncodeUsage();
        } else if (!std::strcmp(argv[i], "--loop-start") && value) {
            if (!ParseFrame(argv[++i], loopStart)) return EncodeUsage();
        } else {
            return EncodeUsage();
        }
    }
    // Bare data bytes have no place for an identifier or a loop start, so these options need
    // --object.
    if (!object && (editor != 1 || loopStart != kNoLoop)) return EncodeUsage();
    // Checked apart from the WAV reading so that a refused path returns its own status, while a
    // file with unusable contents returns 1.
    if (!CheckToolFileOrSay("sound encode", argv[2])) return kToolFileRefused;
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
    // The first reason that applies is the one reported. Later code relies on these checks: the
    // encoders take 16-bit samples, and at least one frame exists.
    const char* refused = wav.bits != 16 ? "its samples are not 16-bit PCM"
                          : wav.cutShort      ? "it is cut short: its data chunk runs past the end of the file"
                          : wav.Frames() == 0 ? "it holds no samples"
                                              : nullptr;
    if (refused) {
        std::fprintf(stderr, "fctool sound encode: %s: %s\n", argv[2], refused);
        return 1;
    }
    // The last valid start is the last frame: with 1000 samples, 999 passes and 1000 is refused.
    if (loopStart != kNoLoop && loopStart >= wav.Frames()) {
        std::fprintf(stderr, "fctool sound encode: the loop start %u is not inside the %zu samples\n", loopStart, wav.Frames());
        return 1;
    }
    // The object form is finished in this branch; the code below writes only bare data.
    if (object) {
        if (!WriteObjects(format, wav, editor, loopStart, argv[3], error)) {
            std::fprintf(stderr, "fctool sound encode: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %s object 0x%08x, %zu frames, %u channels, %u Hz; resource 0x%08x and event 0x%08x beside it\n",
                    argv[3], format.c_str(), sound_objects::kSoundDataKind | editor, wav.Frames(), wav.channels, wav.rate,
                    sound_objects::kResourceKind | editor, sound_objects::kEventKind | editor);
        return 0;
    }
    std::vector<uint8_t> out;
    if (format == "pcm") {
        out = sample_writer::EncodePcm(wav.samples);
    } else if (format == "ima") {
        out = sample_writer::EncodeIma(wav.samples, wav.channels);
    } else if (format == "vorbis") {
        out = sample_writer::EncodeVorbis(wav.samples, wav.channels, wav.rate);
        // An empty result is the encoder's way of refusing, and the WAV is already known to hold
        // samples.
        if (out.empty()) {
            std::fprintf(stderr, "fctool sound encode: the Vorbis encoder refuses %u Hz\n", wav.rate);
            return 1;
        }
    } else {
        // Each channel: its 64-byte record, then its frames.
        for (uint32_t c = 0; c < wav.channels; ++c) {
            // Picks one channel out of the interleaved samples: for channel 1 of a stereo sound,
            // frame 3 comes from sample 7. The channels end up one after the other in the output,
            // not interleaved.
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
    std::fprintf(stderr,
                 "usage: fctool sound decode FILE pcm|ima|vorbis --rate R --channels C [--request N] --wav OUT.wav\n"
                 "       fctool sound decode --event EVENT [--disc DIR] [--archive NAME]... --wav OUT.wav [--seconds S]\n");
    return 2;
}

// An object image's bytes from the disc (its loose files and the archives added).
bool ReadObject(uint32_t id, std::vector<uint8_t>& bytes) {
    const std::string name = "data/sound/" + sound_objects::FileName(id);
    CMFile* file = CPAKFileMgr::poLoad(name.c_str());
    // An empty file counts as a missing object.
    if (!file || file->iSize() <= 0) return false;
    file->Seek(0, 0);
    const uint8_t* data = static_cast<const uint8_t*>(file->pGetPointer());
    // Copied before Close, so the caller's bytes do not depend on the file's memory.
    bytes.assign(data, data + file->iSize());
    file->Close();
    return true;
}

// The event's sample: the engine's decoders or hardware voices play it from the disc's objects
// for the seconds (by default its length), and the mixer's output is written.
int RunDecodeEvent(const char* event, const char* disc, const std::vector<const char*>& archives, const char* wavPath,
                   double seconds) {
    namespace so = sound_objects;
    ToolGameDisc gameDisc;
    if (!so::OpenSoundDisc(gameDisc, disc, "decode")) return 1;
    // The result is not tested here, so a disc without this archive still works through its loose
    // files. Archives named on the command line must both be added and be found again.
    for (const char* archive : {DEMO_EVENT_ARCHIVE}) CPAKFileMgr::AddPAKFile(archive);
    for (const char* archive : archives)
        if (!CPAKFileMgr::AddPAKFile(archive) || !CPAKFileMgr::poGetPAKFile(archive)) {
            std::fprintf(stderr, "fctool sound decode: archive %s cannot be loaded\n", archive);
            return 1;
        }
    uint32_t id = 0;
    // The argument is an identifier only if it is all hexadecimal and its top four bits are the
    // event kind. A name such as deadbeef parses as a number, but its top digit is d, so it is
    // looked up in the event list.
    if (!ParseHex(event, 0xFFFFFFFF, id) || (id & 0xF0000000) != so::kEventKind) {
        CSndBinEvtList list;
        list.Init(DEMO_EVENT_LIST);
        const long found = list.iGetAtomicID(event);
        if (found == -1) {
            std::fprintf(stderr, "fctool sound decode: no event %s in the disc's event list\n", event);
            return 1;
        }
        id = static_cast<uint32_t>(found);
    }
    std::vector<uint8_t> eventImage, resourceImage, dataImage;
    // An image has a 40-byte header with its kind at byte 32, and its body is read as 32-bit words
    // from byte 40. Checking the kind ensures that the fixed positions read below belong to an
    // event.
    if (!ReadObject(id, eventImage) || so::GetWord(eventImage, 32) != so::kEventKind) {
        std::fprintf(stderr, "fctool sound decode: the event 0x%08x is not on the disc\n", id);
        return 1;
    }
    // Body word 1 is the event's type, and only type 1 names a resource to play; body word 2, at
    // byte 48, then holds that resource's id.
    if (so::GetWord(eventImage, 40 + 4) != 1) {
        std::fprintf(stderr, "fctool sound decode: the event 0x%08x plays no resource (type %u)\n", id, so::GetWord(eventImage, 44));
        return 1;
    }
    const uint32_t resourceId = so::GetWord(eventImage, 40 + 8);
    if (!ReadObject(resourceId, resourceImage) || so::GetWord(resourceImage, 32) != so::kResourceKind ||
        so::GetWord(resourceImage, 40 + 4) != 1) {
        std::fprintf(stderr, "fctool sound decode: the resource 0x%08x of the event is not a sample on the disc\n", resourceId);
        return 1;
    }
    // Reads word w of the resource's body: word 7 lies at byte 68.
    auto word = [&](size_t w) { return so::GetWord(resourceImage, 40 + 4 * w); };
    const uint32_t dataId = word(7);
    if (!ReadObject(dataId, dataImage)) {
        std::fprintf(stderr, "fctool sound decode: the sound data 0x%08x is not on the disc\n", dataId);
        return 1;
    }
    sound_render::Loaded loaded;
    loaded.name = "event";
    loaded.resourceId = resourceId;
    // Word 12 decides the whole route: zero sends the sample to the hardware voices, anything else
    // to the engine's decoders. The length formula and the event kind below follow it.
    loaded.hardware = word(12) == 0;
    loaded.loop = word(13) != 0;
    loaded.images = {{dataId, dataImage}, {resourceId, resourceImage}};
    // Zero means --seconds was not given, since RunSoundDecode refuses it as a typed value.
    if (seconds <= 0) {
        // Its length: frames and rate of a sample the tools mix; of one on the voices, its data.
        const double rate = std::max<uint32_t>(1, word(18));
        // On the voices, 16 nibbles of data hold 14 samples. With word 20 at 8000 bytes and one
        // channel, 16000 nibbles give 14000 frames; at 28000 Hz that is 0.5 s, and the next line
        // adds 0.1 s. Other samples store their frame count in word 24.
        const double frames = loaded.hardware ? word(20) * 2.0 * 14.0 / 16.0 / std::max<uint32_t>(1, word(17)) : word(24);
        seconds = frames / rate + 0.1;
    }
    sound_render::Script script;
    script.loaded.push_back(loaded);
    sound_render::Event play;
    play.kind = loaded.hardware ? sound_render::Event::HW : sound_render::Event::PATH;
    play.id = 1;
    play.name = loaded.name;
    script.events.push_back(play);
    std::vector<int16_t> out;
    std::string error;
    if (!sound_render::Render(script, seconds, out, error)) {
        std::fprintf(stderr, "fctool sound decode: %s\n", error.c_str());
        return 1;
    }
    AIHostWavWriter wav;
    // Opened only after rendering succeeded, so a failed render does not touch the output file.
    if (!wav.Open(wavPath, sound_render::kRate, 2, error)) {
        std::fprintf(stderr, "fctool sound decode: %s\n", error.c_str());
        return 1;
    }
    // The mixer's output is interleaved stereo and Write counts frames: 96000 values are 48000
    // frames.
    wav.Write(out.data(), static_cast<uint32_t>(out.size() / 2));
    wav.Close();
    std::printf("%s: event 0x%08x, %s %s sample 0x%08x, %.3f s at %u Hz\n", wavPath, id,
                loaded.loop ? "looping" : "one-shot", loaded.hardware ? "hardware" : "tool", resourceId, seconds,
                sound_render::kRate);
    return 0;
}

// Refusing 0 lets RunSoundDecode use 0 for a rate or channel count that was not given. An
// overflowing number becomes the largest unsigned long, which is above the limits passed here.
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
    const char* event = nullptr;
    const char* disc = nullptr;
    std::vector<const char*> archives;
    double seconds = 0;
    uint32_t rate = 0, channels = 0, request = 512;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--event") && value) {
            event = argv[++i];
        } else if (!std::strcmp(argv[i], "--disc") && value) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--archive") && value) {
            archives.push_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seconds") && value) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // Written as a negated range so that NaN is refused too, since every comparison with
            // it is false.
            if (*end || !(seconds > 0 && seconds <= 3600)) return DecodeUsage();
        } else if (!std::strcmp(argv[i], "--rate") && value) {
            if (!ParseCount(argv[++i], 192000, rate)) return DecodeUsage();
        } else if (!std::strcmp(argv[i], "--channels") && value) {
            if (!ParseCount(argv[++i], 2, channels)) return DecodeUsage();
        } else if (!std::strcmp(argv[i], "--request") && value) {
            if (!ParseCount(argv[++i], 65536, request)) return DecodeUsage();
        } else if (!std::strcmp(argv[i], "--wav") && value) {
            wavPath = argv[++i];
        } else if (!path && argv[i][0] != '-') {
            // The first bare word is the file and the second the format. A third one, or an option
            // without its value, ends in the usage text.
            path = argv[i];
        } else if (!format && argv[i][0] != '-') {
            format = argv[i];
        } else {
            return DecodeUsage();
        }
    }
    // The two forms exclude each other: an event takes its format, rate and channels from the
    // disc's objects, while a plain file needs them given and has no use for a disc, archives or a
    // duration.
    if (event) {
        if (path || format || !wavPath || rate || channels) return DecodeUsage();
        return RunDecodeEvent(event, disc, archives, wavPath, seconds);
    }
    if (disc || !archives.empty() || seconds > 0) return DecodeUsage();
    if (!path || !format || !wavPath || !rate || !channels) return DecodeUsage();
    const std::string f = format;
    // Zero marks an unknown format word.
    const uint32_t compression = f == "pcm" ? 1 : f == "ima" ? 3 : f == "vorbis" ? 4 : 0;
    if (!compression) return DecodeUsage();
    std::vector<uint8_t> bytes;
    if (!ReadToolFileOrSay("sound decode", path, bytes)) return kToolFileRefused;
    // A sound-data object (`sound encode --object`): its body.
    if (bytes.size() >= 40 && !std::memcmp(bytes.data(), "SNDOBJ", 6) &&
        sound_objects::GetWord(bytes, 32) == sound_objects::kSoundDataKind)
        bytes.erase(bytes.begin(), bytes.begin() + 40);

    sound_objects::StartDataSide(false);
    // Starts as failure; only a decode that runs to its end sets it to 0.
    int result = 1;
    {
        // The bytes get a new header here, so bare data and an object whose header was just
        // removed take the same path. The enclosing block ends before EndDataSide, so the handle
        // to the loaded object is gone before the data side is.
        const sound_objects::Bytes image = sound_objects::Bao(sound_objects::kSoundDataKind, bytes);
        SNDObjectHandle loaded = SND_LoadAtomicObject(0x30000001u, image.data(), static_cast<uint32_t>(image.size()));
        _SND_tdstToolSourceFormat sourceFormat = {};
        sourceFormat.ulDataOrHeadKept = loaded.GetIndex();
        // Counted as 16-bit PCM whatever the format: 48000 Hz stereo gives 192000.
        sourceFormat.ulByteRate = rate * channels * 2;
        sourceFormat.ulDataSize = static_cast<uint32_t>(bytes.size());
        CSource* source = nullptr;
        TDecoder* decoder = nullptr;
        AIHostWavWriter wav;
        std::string error;
        // The steps depend on each other, source, decoder, then joining them, and a negative
        // result stops the chain. The WAV is opened only afterwards, so an unusable format leaves
        // no output file.
        if (Create_SMemory(&source, sourceFormat, SND_tdhToolResource()) < 0 ||
            Create_TDecoder(&decoder, compression, {SND_C_TOOL_DATA_S16, channels, rate}, SND_tdhToolResource()) < 0 ||
            decoder->AddChild(source) < 0) {
            std::fprintf(stderr, "fctool sound decode: %s cannot be decoded as %s\n", path, format);
        } else if (!wav.Open(wavPath, rate, channels, error)) {
            std::fprintf(stderr, "fctool sound decode: %s\n", error.c_str());
        } else {
            // A request counts frames, so the buffer needs room for every channel: 512 stereo
            // frames take 1024 values.
            std::vector<int16_t> buffer(static_cast<size_t>(request) * channels);
            uint64_t frames = 0;
            int32_t status = SND_C_TOOL_DATA;
            while (status != SND_C_TOOL_END_OF_DATA && status != SND_C_TOOL_ERROR && status != SND_C_TOOL_FINISHED) {
                _SND_tdstToolBufferSample pull = {request, buffer.data()};
                // Reset for each pull, so one that reports no frames writes nothing from the
                // previous round.
                uint32_t count = 0;
                status = decoder->GetDataSample(&pull, &count, nullptr);
                // Written before the loop tests the status, so frames delivered together with the
                // end status are kept. Only count frames are valid, which may be fewer than
                // requested.
                wav.Write(buffer.data(), count);
                frames += count;
            }
            // Asked before Close, since afterwards the writer is no longer open in any case.
            const bool whole = wav.IsOpen();
            wav.Close();
            // Damaged data keeps the failure status, though frames decoded before the damage have
            // already gone to the WAV.
            if (status == SND_C_TOOL_ERROR)
                std::fprintf(stderr, "fctool sound decode: %s: the data is damaged\n", path);
            else if (whole) {
                std::printf("%s: %llu frames, %u channels, %u Hz\n", wavPath, static_cast<unsigned long long>(frames),
                            channels, rate);
                result = 0;
            }
        }
        // The decoder goes first because the source was added to it as a child. This point is
        // reached after failures as well.
        Destroy_TDecoder(&decoder);
        Destroy_Source(&source);
    }
    sound_objects::EndDataSide();
    return result;
}

}  // namespace

FCTOOL_SOUND_COMMAND(encode, "encode",
                     "pcm|ima|vorbis|adpcm IN.wav OUT [--object [--id ID] [--loop-start SAMPLE]]   a WAV (16-bit PCM) "
                     "to a sample's data bytes; --object: a sound-data object 0x3ID (its loop part from SAMPLE), with "
                     "the resource 0x2ID and the play event 0x1ID beside it",
                     RunSoundEncode);
FCTOOL_SOUND_COMMAND(decode, "decode",
                     "FILE pcm|ima|vorbis --rate R --channels C [--request N] --wav OUT.wav | --event EVENT [--disc DIR] "
                     "[--archive NAME]... --wav OUT.wav [--seconds S]   a sample's data (or sound-data object) decoded "
                     "by the engine; or the sample an event plays, through the engine's decoders or hardware voices, "
                     "for S seconds (a loop repeats)",
                     RunSoundDecode);

}  // namespace cmd_sound_codec
