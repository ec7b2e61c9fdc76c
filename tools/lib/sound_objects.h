// Writer of the sound engine's atomic objects (".bao" images, big-endian): the project settings,
// events of every type, resources and sound data. The tests' fixtures, the fuzz seeds and
// `fctool sound` build their objects here.
//
// An image is a 40-byte header (the object kind at byte 32) followed by the body. Each builder
// below gives the body; Bao() wraps it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sound_objects {

constexpr uint32_t kEventKind = 0x10000000;
constexpr uint32_t kResourceKind = 0x20000000;
constexpr uint32_t kSoundDataKind = 0x30000000;
constexpr uint32_t kStreamedSoundDataKind = 0x50000000;
constexpr uint32_t kProjectKind = 0x40000000;
constexpr uint32_t kProjectId = 0x40000000;
constexpr uint32_t kNone = 0xFFFFFFFF;

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& bytes, size_t at, uint32_t value);  // grows the bytes when needed
uint32_t GetWord(const Bytes& bytes, size_t at);
uint32_t FloatBits(float value);

// The image of a body: header (kind at byte 32, the other header bytes "SNDOBJ" and zeros), body.
Bytes Bao(uint32_t kind, const Bytes& body);
// "%08x.bao" of an identifier.
std::string FileName(uint32_t id);

// The project settings. Tables lie in the variable part in this order: the sound table of
// contents, reverb presets, occlusion presets, multitrack channels, sound textures, bank sets and
// their elements.
struct Project {
    uint32_t version = 0x001B0001;
    uint32_t nameLength = 32;
    std::string keyword = "ATOMIC";
    int32_t localised = 0;
    int32_t reverb = 0;
    uint32_t streams = 1;
    int32_t prefetch = 0x8000;  // 0.5 s
    uint32_t maxHwStreams = 2;
    std::array<int32_t, 6> fadeDurations{{0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000}};
    std::array<uint32_t, 6> fadeTypes{};
    std::array<float, 4> rollOff{{1.0f, 100.0f, 1.0f, 0.0f}};
    std::array<uint8_t, 16> titleId = MakeNoTitle();
    std::vector<uint32_t> tocCounts = std::vector<uint32_t>(256, 0);  // entries per bucket (44 zero bytes each)
    struct Reverb {
        int32_t id;
        std::array<int32_t, 6> values;
    };
    struct Occlusion {
        int32_t id;
        float attenuationDb, levelDb, cutoffHz;
    };
    struct Channel {
        std::string name;
        int32_t id;
    };
    struct Texture {
        uint32_t first, resourceId;
        float a, b;
    };
    std::vector<Reverb> reverbs;
    std::vector<Occlusion> occlusions;
    std::vector<Channel> channels;
    std::vector<Texture> textures;
    std::vector<uint32_t> bankSetElements;  // per bank set, its element count

    static std::array<uint8_t, 16> MakeNoTitle();
};
// The body: the 348-byte fixed part (its size word at 184 = 348), then the variable part.
Bytes ProjectBody(const Project& project);
// Fixed-part byte offsets of the (offset, count) words.
enum ProjectField : size_t {
    kReverbTable = 196,
    kOcclusionTable = 204,
    kChannelTable = 212,
    kTextureTable = 220,
    kBankSetTable = 228,
    kTocSize = 236,
    kTocOffset = 240,
    kFixedSize = 184,
};

// An event record: the 25 words of the 100-byte record and the event's variable data.
struct Event {
    std::array<uint32_t, 25> words{};
    Bytes extra;
};
// Types 1 to 12 with their defaults (fades at the default -1.0, static roll-off "none", no flags);
// the reference words hold kNone.
Event MakeEvent(uint32_t type, uint32_t editorId);
Event PlayEvent(uint32_t editorId, uint32_t resourceId);
Event StopEvent(uint32_t editorId, uint32_t eventId);
Event StopAndGoEvent(uint32_t editorId, uint32_t stopId, uint32_t goId);
struct SwitchElement {
    uint32_t eventId;
    int32_t value;
};
Event SwitchEvent(uint32_t editorId, uint32_t ownEventId, const std::vector<SwitchElement>& elements);
Event MultiEvent(uint32_t editorId, const std::vector<uint32_t>& eventIds);
Bytes EventBody(const Event& event);

// A resource: the 31 words of its 124-byte disc record and its variable data.
struct Resource {
    std::array<uint32_t, 31> words{};
    Bytes extra;
};
struct WaveMarker {
    std::string name;
    float seconds;
};
// A sample (kind 1, or another kind given) playing the sound data (byte 0x1C); a kind-1 one is
// mixed by the tools (word 12, see SampleFormat), with no format, and pinned to no loudspeaker
// (its header word 6: 7). A streamed one (a
// kind-5 identifier) may keep its head in memory: the kind-3 sound data of the same editor id,
// given as companionId (kNone: none), which sets the memory-head flag (a sample's word 11; kind
// 6: word 15). The markers go in the variable data: 8-byte records {name offset, seconds} in
// increasing time, their count and offset in a sample's words 26 and 27 (kind 6: words 22 and 23).
Resource SampleResource(uint32_t id, uint32_t soundDataId, uint32_t companionId = kNone,
                        const std::vector<WaveMarker>& markers = {}, uint32_t kind = 1);
// The words of a resource record that hold its wave-marker count and offset.
constexpr size_t kSampleMarkerCount = 26, kSampleMarkerOffset = 27;
constexpr size_t kMultiTrackMarkerCount = 22, kMultiTrackMarkerOffset = 23;
// A sample mixed by the tools (disc word 12 set): loop flag (13), compression (14), loop point in
// bytes and frames (15, 16), channels (17), rate (18), a streamed one's offset in its file (19),
// data bytes (20 and 21), frames (24), the streaming word (25: 1 for data in a streamed sound
// data), byte rate (28) and the size of the head kept in memory (29); the wave markers as
// SampleResource places them.
struct SampleFormat {
    uint32_t rate = 32000;
    uint32_t channels = 1;
    uint32_t compression = 1;  // 1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis
    uint32_t loop = 0;
    uint32_t loopBytes = 0;
    uint32_t loopFrames = 0;
    uint32_t dataBytes = 0;
    uint32_t frames = 0;
    uint32_t streamOffset = 0;  // where the data starts in a streamed sound data's file
    uint32_t byteRate = 0;
    uint32_t headBytes = 0;     // of a streamed one, kept in memory (its companion)
    uint32_t auxSend = 0;       // sent to the reverb (aux A)
    uint32_t speaker = 7;       // the loudspeaker it is pinned to (word 6: 0 to 5; 7 none)
};
Resource ToolSampleResource(uint32_t id, uint32_t soundDataId, const SampleFormat& format, uint32_t companionId = kNone,
                            const std::vector<WaveMarker>& markers = {});
// A silence (kind 8) of the duration (word 7, float seconds).
Resource SilenceResource(uint32_t id, float seconds);
// A sample that plays on the mixer's voices: 16-bit samples encoded as the mixer's ADPCM, each
// channel's 64-byte header in the resource's variable data (disc word 3 its offset), the
// channels' frames in the sound data (the second channel from disc word 2, a nibble offset, on a
// whole frame). Flags: stereo pan (word 8), aux-A send (9), loop (13), remote speaker (30); the
// software-mixing word (12) is 0; channels (17), rate (18) and the data bytes (20); the
// loudspeaker it is pinned to (6: 0 to 5, 7 none).
struct HwSample {
    uint32_t rate = 32000;
    uint32_t speaker = 7;
    bool stereoPan = false, loop = false, auxSend = false, remote = false;
    std::vector<int16_t> left, right;  // right empty: mono
};
void HwSampleObjects(uint32_t id, uint32_t soundDataId, const HwSample& sample, Resource& resource, Bytes& soundData);
// A container (kinds 2, 3, 4, 5, 7) of the resources, with element sizes 4, 8, 16, 20 and 28:
// word 3 the table offset, word 7 the count (a sequence's word 11, without a loop or length); a
// theme is ThemeResource's of plain parts played once, with extraPartId its outro when not kNone.
Resource ContainerResource(uint32_t id, uint32_t kind, const std::vector<uint32_t>& resourceIds,
                           uint32_t extraPartId = kNone);
// A theme (kind 5): 20-byte part entries {id, group start, group end, repeat count, 0} (word 3
// their offset, word 11 their count), the loop start (7) and count (8: passes over the table, 0
// for ever), the length (9, float seconds), the outro's entry behind the table (word 12: its
// offset from the table's start; kNone: none), the fade-in and fade-out durations (13, 15: 16.16
// seconds, -1.0 the configured default) and curves (14, 16), fade out at once (17), the
// notification flag and id (18, 19), the track mask (20) and the transition type (21: 3
// synchronised, else at the end of the part).
struct ThemePart {
    uint32_t resourceId;
    bool groupStart = false, groupEnd = false;
    int32_t repeat = 1;
};
struct Theme {
    std::vector<ThemePart> parts;
    uint32_t loopStart = 0, loopCount = 1;
    uint32_t outroId = kNone;
    float length = -1.0f;
    double fadeIn = -1, fadeOut = -1;  // seconds; -1: the configured default
    uint32_t fadeInCurve = 0, fadeOutCurve = 0;
    bool fadeOutAtOnce = false;
    uint32_t transition = 0, trackMask = 0;
    bool notify = false;
    uint32_t notifyId = 0;
};
Resource ThemeResource(uint32_t id, const Theme& theme);
// A sequence (kind 2): element ids (word 3 their table's offset, word 11 their count), the loop
// region (flag, first and last element, extra passes with 0 for ever: words 7 to 10) and the
// length (word 12, float seconds; -1.0 none).
struct SequenceLoop {
    bool on = false;
    uint32_t start = 0, end = 0, count = 0;
};
Resource SequenceResource(uint32_t id, const std::vector<uint32_t>& elementIds, const SequenceLoop& loop = {},
                          float length = -1.0f);
// A random (kind 4): 16-byte elements {id, weight (16.16), may repeat, 0} (word 7 their count),
// the silence probability (word 8, 16.16), whether silence may repeat (9), shuffle (10).
struct RandomElement {
    uint32_t resourceId;
    double weight;
    bool mayRepeat = false;
};
Resource RandomResource(uint32_t id, const std::vector<RandomElement>& elements, double silence = 0,
                        bool silenceMayRepeat = false, bool shuffle = false);
// A switch (kind 3): 8-byte elements {id, value}, the request's switch parameter it reads (word
// 8), the default value (9; -1 none) and whether it follows changes (10).
struct SwitchResourceElement {
    uint32_t resourceId;
    int32_t value;
};
Resource SwitchResource(uint32_t id, uint32_t parameter, int32_t defaultValue, bool dynamic,
                        const std::vector<SwitchResourceElement>& elements);
// A multilayer (kind 7): 28-byte layers {id, graph count, graph table offset, activation flag
// (-1 always active), inverted, 0, 0}, each graph 24 bytes {effect (0 volume dB, 1 pitch ratio,
// 2 pan 0 to 128), parameter, point count, point table offset, 0, 0}, each point two floats.
struct MultiLayerGraph {
    uint32_t effect;
    uint32_t parameter;
    std::vector<std::pair<float, float>> points;
};
struct MultiLayer {
    uint32_t resourceId;
    int32_t flag = -1;
    bool inverted = false;
    std::vector<MultiLayerGraph> graphs = {};
};
Resource MultiLayerResource(uint32_t id, const std::vector<MultiLayer>& layers);
// Moves every offset of the resource into its variable data by base (a bank lays all the
// resources' data in one block).
void RebaseResource(Resource& resource, size_t base);
// A multitrack (kind 6): its tracks' 48-byte records in the variable data (disc word 3 their
// offset, word 8 their count), the sound data (word 19: an MTT stream, mtt_writer.h; a streamed
// one's head size in word 20 and its in-memory head flag in word 15), the multitrack channel (7),
// the hardware-stream word (9), the loop flag (10), the streamed flag (11), the stream's byte
// rate (18) and its bytes (21), its wave markers behind the track records (words 22 and 23). A
// track's record: rate, channels, compression, static volume (16.16 dB), frames, 3D mode, then
// its loudspeaker, own roll-off flag and roll-off.
struct MultiTrackTrack {
    uint32_t rate = 32000;
    uint32_t channels = 1;
    uint32_t compression = 1;
    uint32_t frames = 0;
    uint32_t mode3D = 3;  // 0 loudspeaker bus, 1 user bus, 2 positioned, 3 not placed
    double staticDb = 0;
};
struct MultiTrack {
    std::vector<MultiTrackTrack> tracks;
    uint32_t channel = 0, hwStream = 0, loop = 0, streamed = 0, headKept = 0, headBytes = 0;
    uint32_t dataBytes = 0, byteRate = 0;
    std::vector<WaveMarker> markers = {};  // behind the tracks, as SampleResource places them
};
Resource MultiTrackResource(uint32_t id, uint32_t soundDataId, const MultiTrack& multiTrack);
Bytes ResourceBody(const Resource& resource);

// Sound data: 16-bit big-endian samples of a sine of hz at 32000 Hz.
Bytes ToneBody(double hz, double seconds);

}  // namespace sound_objects
