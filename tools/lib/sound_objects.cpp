/*
 * Serialises sound objects into big-endian bytes. A builder fills a fixed array of words and
 * appends tables, names or headers to a growing byte vector, extra; EventBody and ResourceBody
 * then write the words first and extra behind them. Offsets recorded by the builders count from
 * the start of extra, so each is taken from its size just before the data is appended, and
 * RebaseResource shifts them when extra is to sit further into a shared block. ProjectBody works
 * directly on one buffer, counting offsets from the end of its fixed part. Bao puts the header in
 * front as the last step.
 */
#include "tools/lib/sound_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/lib/voice_adpcm.h"

namespace sound_objects {

namespace {

constexpr size_t kHeader = 40;
// Subtracted from buffer positions to give a project table's offset, which counts from the end of
// the fixed part.
constexpr size_t kFixedPart = 348;
// The two markers are encoded differently: this one is signed 16.16 fixed point (-65536 / 65536),
// the roll-off one is the bit pattern of an IEEE float. They cannot stand in for each other.
constexpr uint32_t kFadeDefault = 0xFFFF0000;  // -1.0
constexpr uint32_t kRollOffNone = 0xC0000000;  // -2.0f

// Bytes per table element of a container kind. Other kinds give 0, with which Container lays out
// no table at all.
size_t ElementSize(uint32_t kind) {
    switch (kind) {
        case 2: return 4;
        case 3: return 8;
        case 4: return 16;
        case 5: return 20;
        case 7: return 28;
        default: return 0;
    }
}

// Appends a table's records and writes its (offset, count) into the fixed part.
template <typename T, typename F>
void PutTable(Bytes& body, size_t field, const std::vector<T>& records, size_t stride, F write) {
    // The body must already hold the fixed part, or this subtraction wraps round. The position is
    // taken before any record is appended; an empty table gets offset 0 rather than the current
    // end.
    const size_t at = body.size() - kFixedPart;
    PutWord(body, field, records.empty() ? 0 : static_cast<uint32_t>(at));
    PutWord(body, field + 4, static_cast<uint32_t>(records.size()));
    for (const T& record : records) {
        const size_t start = body.size();
        // The record is zero-filled to its full stride first, so a writer may leave gaps and need
        // only set the fields it has.
        body.resize(start + stride, 0);
        write(body, start, record);
    }
}

}  // namespace

// Writing at the current size appends a word, which the builders use to grow their tables; a
// position further out fills the gap with zeros. Bytes go most significant first: 0x12345678
// becomes 12 34 56 78.
void PutWord(Bytes& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t GetWord(const Bytes& bytes, size_t at) {
    uint32_t value = 0;
    // A byte past the end counts as zero, so a short buffer gives a value instead of an
    // out-of-range read.
    for (int i = 0; i < 4; ++i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    // Copies the representation instead of converting the number: 1.0f gives 0x3F800000, where a
    // cast would give 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The body is copied unchanged, so offsets inside it do not include the 40 header bytes.
Bytes Bao(uint32_t kind, const Bytes& body) {
    Bytes image(kHeader, 0);
    std::memcpy(image.data(), "SNDOBJ", 6);
    PutWord(image, 32, kind);
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

std::string FileName(uint32_t id) {
    // Eight digits, the four-character extension and the terminating zero take 13 bytes. An id of
    // 0x123 is padded to "00000123.bao".
    char name[16];
    std::snprintf(name, sizeof name, "%08x.bao", id);
    return name;
}

std::array<uint8_t, 16> Project::MakeNoTitle() {
    std::array<uint8_t, 16> title;
    title.fill(0xFF);
    return title;
}

Bytes ProjectBody(const Project& p) {
    Bytes body(kFixedPart, 0);
    PutWord(body, 0, p.version);
    PutWord(body, 4, p.nameLength);
    // The keyword's field runs from byte 8 to 135. Copying at most 127 of its 128 bytes keeps a
    // terminating zero behind the longest keyword.
    std::memcpy(body.data() + 8, p.keyword.data(), std::min<size_t>(p.keyword.size(), 127));
    PutWord(body, 136, static_cast<uint32_t>(p.localised));
    PutWord(body, 140, static_cast<uint32_t>(p.reverb));
    PutWord(body, 144, p.streams);
    PutWord(body, 160, p.maxHwStreams);
    PutWord(body, kFixedSize, kFixedPart);
    PutWord(body, 192, static_cast<uint32_t>(p.prefetch));
    // Durations fill bytes 264 to 287 and types 288 to 311, so the roll-off words start directly
    // behind them at 312.
    for (size_t i = 0; i < 6; ++i) {
        PutWord(body, 264 + 4 * i, static_cast<uint32_t>(p.fadeDurations[i]));
        PutWord(body, 288 + 4 * i, p.fadeTypes[i]);
    }
    for (size_t i = 0; i < 4; ++i) PutWord(body, 312 + 4 * i, FloatBits(p.rollOff[i]));
    // These 16 bytes end exactly at 348, the size of the fixed part; a longer id would run into
    // the variable part.
    std::memcpy(body.data() + 332, p.titleId.data(), 16);

    // The buckets vary in length, so PutTable's fixed stride does not fit. Each is a count
    // followed by count * 44 zero bytes: a bucket of 2 takes 4 + 88 = 92 bytes, an empty one just
    // its count word.
    const size_t tocAt = body.size();
    for (uint32_t count : p.tocCounts) {
        PutWord(body, body.size(), count);
        body.resize(body.size() + count * 44, 0);
    }
    // This pair is a size in bytes and then an offset, unlike the (offset, count) pairs of the
    // other tables. The offset comes out as 0 because the contents are the first thing behind the
    // fixed part.
    PutWord(body, kTocSize, static_cast<uint32_t>(body.size() - tocAt));
    PutWord(body, kTocOffset, static_cast<uint32_t>(tocAt - kFixedPart));
    PutTable(body, kReverbTable, p.reverbs, 28, [](Bytes& b, size_t at, const Project::Reverb& r) {
        PutWord(b, at, static_cast<uint32_t>(r.id));
        for (size_t i = 0; i < 6; ++i) PutWord(b, at + 4 + 4 * i, static_cast<uint32_t>(r.values[i]));
    });
    PutTable(body, kOcclusionTable, p.occlusions, 16, [](Bytes& b, size_t at, const Project::Occlusion& o) {
        PutWord(b, at, static_cast<uint32_t>(o.id));
        PutWord(b, at + 4, FloatBits(o.attenuationDb));
        PutWord(b, at + 8, FloatBits(o.levelDb));
        PutWord(b, at + 12, FloatBits(o.cutoffHz));
    });
    PutTable(body, kChannelTable, p.channels, 260, [](Bytes& b, size_t at, const Project::Channel& c) {
        // The cut at 256 bytes keeps the copy inside the 260-byte record and clear of the id
        // behind it. Shorter names are padded by the zeros PutTable laid down.
        std::memcpy(b.data() + at, c.name.data(), std::min<size_t>(c.name.size(), 256));
        PutWord(b, at + 256, static_cast<uint32_t>(c.id));
    });
    PutTable(body, kTextureTable, p.textures, 16, [](Bytes& b, size_t at, const Project::Texture& t) {
        PutWord(b, at, t.first);
        PutWord(b, at + 4, t.resourceId);
        PutWord(b, at + 8, FloatBits(t.a));
        PutWord(b, at + 12, FloatBits(t.b));
    });
    // Kept because the records are patched below, once PutTable has moved the end of the body on.
    const size_t setsAt = body.size();
    // The writer does nothing: this pass only reserves zeroed records. A set's elements lie behind
    // the whole table, so their offsets are known only after every record has its place.
    PutTable(body, kBankSetTable, p.bankSetElements, 48, [](Bytes&, size_t, uint32_t) {});
    for (size_t i = 0; i < p.bankSetElements.size(); ++i) {
        const size_t set = setsAt + 48 * i;
        // With two sets of 1 and 2 elements the records take 96 bytes, so the elements start 96
        // and 96 + 44 = 140 bytes after the table's start. The offset must be read before the
        // resize below moves the end.
        PutWord(body, set + 40, static_cast<uint32_t>(body.size() - kFixedPart));
        PutWord(body, set + 44, p.bankSetElements[i]);
        body.resize(body.size() + 44 * p.bankSetElements[i], 0);
    }
    return body;
}

// Words not set here stay zero. Types without a case, such as 8 and 12, get just the editor id and
// type, and the builders below overwrite the reference words they know.
Event MakeEvent(uint32_t type, uint32_t editorId) {
    Event e;
    std::array<uint32_t, 25>& w = e.words;
    w[0] = editorId;
    w[1] = type;
    // Fills four consecutive words: 7 to 10 for type 1, 6 to 9 for types 5, 6, 7 and 9, whose fade
    // word follows at 10.
    auto rollOffNone = [&w](size_t first) { std::fill(w.begin() + first, w.begin() + first + 4, kRollOffNone); };
    switch (type) {
        case 1:
            w[2] = kNone;
            w[4] = 0x10000;  // pitch 1.0
            w[5] = kFadeDefault;
            rollOffNone(7);
            break;
        case 5: case 6: case 7: case 9:
            w[2] = kNone;
            rollOffNone(6);
            w[10] = kFadeDefault;
            break;
        case 2: w[2] = kNone; w[3] = kFadeDefault; break;
        case 3: w[2] = kFadeDefault; break;
        case 4: w[2] = kNone; w[3] = kNone; w[4] = kFadeDefault; break;
        case 10: w[4] = kFadeDefault; w[6] = kNone; break;
        case 11: w[4] = kNone; break;
        default: break;
    }
    return e;
}

Event PlayEvent(uint32_t editorId, uint32_t resourceId) {
    Event e = MakeEvent(1, editorId);
    // Replaces the kNone that MakeEvent put in the reference word; fade, pitch and roll-off keep
    // their defaults.
    e.words[2] = resourceId;
    return e;
}

Event StopEvent(uint32_t editorId, uint32_t eventId) {
    Event e = MakeEvent(2, editorId);
    e.words[2] = eventId;
    return e;
}

Event StopAndGoEvent(uint32_t editorId, uint32_t stopId, uint32_t goId) {
    Event e = MakeEvent(4, editorId);
    // Type 4 has two references, the event to stop and then the one to start; passing kNone leaves
    // either as MakeEvent set it.
    e.words[2] = stopId;
    e.words[3] = goId;
    return e;
}

Event SwitchEvent(uint32_t editorId, uint32_t ownEventId, const std::vector<SwitchElement>& elements) {
    Event e = MakeEvent(11, editorId);
    e.words[4] = ownEventId;
    e.words[5] = 0;
    e.words[6] = static_cast<uint32_t>(elements.size());
    for (const SwitchElement& element : elements) {
        // The position is fixed before the writes because each one grows extra. An element takes
        // 12 bytes, so three of them give 36 bytes and a count of 3.
        const size_t at = e.extra.size();
        PutWord(e.extra, at, element.eventId);
        PutWord(e.extra, at + 4, kNone);
        // Negative values keep their two's complement bits: -1 is stored as 0xFFFFFFFF.
        PutWord(e.extra, at + 8, static_cast<uint32_t>(element.value));
    }
    return e;
}

Event MultiEvent(uint32_t editorId, const std::vector<uint32_t>& eventIds) {
    Event e = MakeEvent(12, editorId);
    e.words[2] = 0;
    e.words[3] = static_cast<uint32_t>(eventIds.size());
    // The ids are packed as bare 4-byte words in the caller's order, duplicates included.
    for (uint32_t id : eventIds) PutWord(e.extra, e.extra.size(), id);
    return e;
}

// The 25 words always take 100 bytes, so extra begins at byte 100 of the body.
Bytes EventBody(const Event& event) {
    Bytes body;
    for (size_t i = 0; i < event.words.size(); ++i) PutWord(body, 4 * i, event.words[i]);
    body.insert(body.end(), event.extra.begin(), event.extra.end());
    return body;
}

// Behind the variable data so far: the names, then the marker records pointing at them.
void AppendWaveMarkers(Resource& r, const std::vector<WaveMarker>& markers, bool multiTrack) {
    // The names are written before the records that refer to them, so their positions are
    // remembered here. In an empty extra, "in" and "out" land at 0 and 3 and end at 7; padding to
    // 8 puts the records at 8 and 16.
    std::vector<uint32_t> nameAt;
    for (const WaveMarker& marker : markers) {
        nameAt.push_back(static_cast<uint32_t>(r.extra.size()));
        r.extra.insert(r.extra.end(), marker.name.begin(), marker.name.end());
        // The record holds no name length, so this zero marks where the name ends.
        r.extra.push_back(0);
    }
    // Rounds the end up to a multiple of 4 so that the marker records start on a word boundary: 5
    // becomes 8, and 8 stays 8.
    r.extra.resize((r.extra.size() + 3) & ~size_t{3}, 0);
    // Taken after the padding and before the first record, so it points at the record table and
    // not at the names. Without markers it is 0.
    r.words[multiTrack ? kMultiTrackMarkerOffset : kSampleMarkerOffset] =
        markers.empty() ? 0 : static_cast<uint32_t>(r.extra.size());
    r.words[multiTrack ? kMultiTrackMarkerCount : kSampleMarkerCount] = static_cast<uint32_t>(markers.size());
    for (size_t i = 0; i < markers.size(); ++i) {
        const size_t at = r.extra.size();
        PutWord(r.extra, at, nameAt[i]);
        PutWord(r.extra, at + 4, FloatBits(markers[i].seconds));
    }
}

// Kind 6 keeps its memory-head flag and marker words at other indexes than the other kinds, hence
// the multiTrack choices.
Resource SampleResource(uint32_t id, uint32_t soundDataId, uint32_t companionId, const std::vector<WaveMarker>& markers,
                        uint32_t kind) {
    Resource r;
    r.words[0] = id;
    r.words[1] = kind;
    r.words[7] = soundDataId;
    const bool multiTrack = kind == 6;
    if (kind == 1) r.words[12] = 1;  // mixed by the tools
    if (kind == 1) r.words[6] = 7;   // at no loudspeaker
    // The companion's id is not stored in the resource; it serves only to decide the flag.
    if (companionId != kNone) r.words[multiTrack ? 15 : 11] = 1;
    AppendWaveMarkers(r, markers, multiTrack);
    return r;
}

// Starts from a kind-1 SampleResource and overwrites format words. Words 7, 11, 26 and 27, for the
// sound data, the memory head and the markers, keep what SampleResource gave them.
Resource ToolSampleResource(uint32_t id, uint32_t soundDataId, const SampleFormat& format, uint32_t companionId,
                            const std::vector<WaveMarker>& markers) {
    Resource r = SampleResource(id, soundDataId, companionId, markers);
    // The top four bits of an identifier give its object kind: 0x50001234 masks to 0x50000000 and
    // counts as streamed, 0x30001234 does not.
    const bool streamed = (soundDataId & 0xF0000000) == kStreamedSoundDataKind;
    r.words[6] = format.speaker;
    r.words[9] = format.auxSend;
    r.words[12] = 1;  // mixed by the tools
    r.words[13] = format.loop ? 1 : 0;
    r.words[14] = format.compression;
    r.words[15] = format.loopBytes;
    r.words[16] = format.loopFrames;
    r.words[17] = format.channels;
    r.words[18] = format.rate;
    r.words[19] = format.streamOffset;
    r.words[20] = format.dataBytes;
    r.words[21] = format.dataBytes;
    r.words[24] = format.frames;
    r.words[25] = streamed ? 1 : 0;
    r.words[28] = format.byteRate;
    r.words[29] = format.headBytes;
    return r;
}

Resource MultiTrackResource(uint32_t id, uint32_t soundDataId, const MultiTrack& m) {
    Resource r;
    r.words[0] = id;
    r.words[1] = 6;
    // The track records are the first thing in extra, so their offset is 0. Anything put in front
    // of them would make this wrong.
    r.words[3] = 0;
    r.words[7] = m.channel;
    r.words[8] = static_cast<uint32_t>(m.tracks.size());
    r.words[9] = m.hwStream;
    r.words[10] = m.loop;
    r.words[11] = m.streamed;
    r.words[15] = m.headKept;
    r.words[19] = soundDataId;
    r.words[20] = m.headBytes;
    r.words[18] = m.byteRate;
    r.words[21] = m.dataBytes;
    for (const MultiTrackTrack& t : m.tracks) {
        const size_t at = r.extra.size();
        // Decibels in 16.16, rounded to nearest and passed through a signed type so that negative
        // levels keep their bits: -6 dB is -393216, stored as 0xFFFA0000.
        const uint32_t staticVolume = static_cast<uint32_t>(static_cast<int32_t>(std::lround(t.staticDb * 65536.0)));
        // One 48-byte track record. The loudspeaker and own roll-off flag are 0, and the four
        // roll-off floats are filled with -1.0.
        const uint32_t words[12] = {t.rate, t.channels, t.compression, staticVolume, t.frames, t.mode3D, 0, 0,
                                    FloatBits(-1.0f), FloatBits(-1.0f), FloatBits(-1.0f), FloatBits(-1.0f)};
        for (uint32_t k = 0; k < 12; ++k) PutWord(r.extra, at + 4 * k, words[k]);
    }
    // Must follow the tracks: markers go at the current end of extra, and the tracks have to stay
    // at offset 0.
    AppendWaveMarkers(r, m.markers, true);
    return r;
}

Resource SilenceResource(uint32_t id, float seconds) {
    Resource r;
    r.words[0] = id;
    r.words[1] = 8;
    r.words[7] = FloatBits(seconds);
    return r;
}

void HwSampleObjects(uint32_t id, uint32_t soundDataId, const HwSample& sample, Resource& r, Bytes& data) {
    // Both outputs are reset, so the caller may reuse objects from an earlier call without old
    // headers or samples remaining.
    r = Resource{};
    data.clear();
    const bool stereo = !sample.right.empty();
    const std::vector<int16_t>* channels[2] = {&sample.left, &sample.right};
    uint32_t stride = 0;
    // Each channel is encoded on its own. Its header goes to the resource and its data to the
    // sound data, left before right, so the headers lie one kHeaderSize apart.
    for (uint32_t c = 0; c < (stereo ? 2u : 1u); ++c) {
        const std::vector<int16_t>& pcm = *channels[c];
        const voice_adpcm::Channel ch = voice_adpcm::Encode(pcm.data(), static_cast<uint32_t>(pcm.size()), sample.loop, 0);
        // Read before the right channel is appended, when data holds just the left one. Doubling
        // turns bytes into nibbles: 64 bytes of left data make the right channel start at nibble
        // 128. Mono leaves it 0.
        if (c == 1) stride = static_cast<uint32_t>(data.size() * 2);
        data.insert(data.end(), ch.data.begin(), ch.data.end());
        r.extra.insert(r.extra.end(), ch.header, ch.header + voice_adpcm::kHeaderSize);
    }
    r.words[0] = id;
    r.words[1] = 1;
    r.words[2] = stride;
    r.words[3] = 0;
    r.words[6] = sample.speaker;
    r.words[7] = soundDataId;
    r.words[8] = sample.stereoPan ? 1 : 0;
    r.words[9] = sample.auxSend ? 1 : 0;
    r.words[13] = sample.loop ? 1 : 0;
    r.words[17] = stereo ? 2 : 1;
    r.words[18] = sample.rate;
    r.words[20] = static_cast<uint32_t>(data.size());
    r.words[30] = sample.remote ? 1 : 0;
}

Resource ContainerResource(uint32_t id, uint32_t kind, const std::vector<uint32_t>& resourceIds, uint32_t extraPartId) {
    // A theme has its own word layout, so it is built by ThemeResource; the parts take ThemePart's
    // defaults, and the extra part becomes the outro.
    if (kind == 5) {
        Theme theme;
        for (uint32_t resourceId : resourceIds) theme.parts.push_back({resourceId});
        theme.outroId = extraPartId;
        return ThemeResource(id, theme);
    }
    Resource r;
    const size_t stride = ElementSize(kind);
    r.words[0] = id;
    r.words[1] = kind;
    r.words[3] = 0;
    // A sequence uses words 7 to 10 for its loop region, so its count sits in word 11.
    r.words[kind == 2 ? 11 : 7] = static_cast<uint32_t>(resourceIds.size());
    r.words[8] = kind == 2 ? 0 : kNone;
    if (kind == 2) r.words[12] = FloatBits(-1.0f);
    for (uint32_t resourceId : resourceIds) {
        const size_t at = r.extra.size();
        // Only the id is set; the rest of each element stays zero.
        r.extra.resize(at + stride, 0);
        PutWord(r.extra, at, resourceId);
    }
    if (extraPartId != kNone) {
        r.words[8] = static_cast<uint32_t>(r.extra.size());
        const size_t at = r.extra.size();
        r.extra.resize(at + stride, 0);
        PutWord(r.extra, at, extraPartId);
    }
    return r;
}

Resource ThemeResource(uint32_t id, const Theme& theme) {
    Resource r;
    r.words[0] = id;
    r.words[1] = 5;
    r.words[3] = 0;
    r.words[7] = theme.loopStart;
    r.words[8] = theme.loopCount;
    r.words[9] = FloatBits(theme.length);
    r.words[11] = static_cast<uint32_t>(theme.parts.size());
    r.words[12] = kNone;
    // Any negative duration becomes exactly -1.0, so -0.25 also selects the default. Others are
    // truncated to 16.16: 1.5 s gives 0x18000.
    const auto seconds = [](double s) { return s < 0 ? 0xFFFF0000u : static_cast<uint32_t>(static_cast<int32_t>(s * 65536.0)); };
    r.words[13] = seconds(theme.fadeIn);
    r.words[14] = theme.fadeInCurve;
    r.words[15] = seconds(theme.fadeOut);
    r.words[16] = theme.fadeOutCurve;
    r.words[17] = theme.fadeOutAtOnce ? 1 : 0;
    r.words[18] = theme.notify ? 1 : 0;
    r.words[19] = theme.notifyId;
    r.words[20] = theme.trackMask;
    r.words[21] = theme.transition;
    // Appends one 20-byte entry at the end of extra. Parts and outro share it, so their layouts
    // cannot drift apart; the last word stays zero.
    const auto entry = [&r](uint32_t resourceId, bool start, bool end, int32_t repeat) {
        const size_t at = r.extra.size();
        r.extra.resize(at + 20, 0);
        PutWord(r.extra, at, resourceId);
        PutWord(r.extra, at + 4, start ? 1 : 0);
        PutWord(r.extra, at + 8, end ? 1 : 0);
        PutWord(r.extra, at + 12, static_cast<uint32_t>(repeat));
    };
    for (const ThemePart& p : theme.parts) entry(p.resourceId, p.groupStart, p.groupEnd, p.repeat);
    // The outro comes after all parts and is not in the count of word 11. With two parts its
    // offset is 40.
    if (theme.outroId != kNone) {
        r.words[12] = static_cast<uint32_t>(r.extra.size());
        entry(theme.outroId, false, false, 1);
    }
    return r;
}

namespace {

// Signed 16.16, truncated toward zero: 0.5 gives 0x8000. The value must lie from -32768 to just
// below 32768 to fit the signed word.
uint32_t Real(double value) { return static_cast<uint32_t>(static_cast<int32_t>(value * 65536.0)); }

// A container of the kind with its count word, elements of the table laid first.
Resource Container(uint32_t id, uint32_t kind, size_t count) {
    Resource r;
    r.words[0] = id;
    r.words[1] = kind;
    r.words[3] = 0;
    r.words[kind == 2 ? 11 : 7] = static_cast<uint32_t>(count);
    // The whole table is reserved, zeroed, at the start of extra. Callers fill elements by index,
    // anything appended later lands behind the table, and its offset in word 3 stays 0.
    r.extra.resize(count * ElementSize(kind), 0);
    return r;
}

}  // namespace

Resource SequenceResource(uint32_t id, const std::vector<uint32_t>& elementIds, const SequenceLoop& loop, float length) {
    Resource r = Container(id, 2, elementIds.size());
    for (size_t i = 0; i < elementIds.size(); ++i) PutWord(r.extra, 4 * i, elementIds[i]);
    // Start, end and count are written even with the loop off; this flag alone tells whether there
    // is one.
    r.words[7] = loop.on ? 1 : 0;
    r.words[8] = loop.start;
    r.words[9] = loop.end;
    r.words[10] = loop.count;
    r.words[12] = FloatBits(length);
    return r;
}

Resource RandomResource(uint32_t id, const std::vector<RandomElement>& elements, double silence, bool silenceMayRepeat,
                        bool shuffle) {
    Resource r = Container(id, 4, elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        PutWord(r.extra, 16 * i, elements[i].resourceId);
        PutWord(r.extra, 16 * i + 4, Real(elements[i].weight));
        // The element's fourth word is left at the zero Container gave it.
        PutWord(r.extra, 16 * i + 8, elements[i].mayRepeat ? 1 : 0);
    }
    r.words[8] = Real(silence);
    r.words[9] = silenceMayRepeat ? 1 : 0;
    r.words[10] = shuffle ? 1 : 0;
    return r;
}

Resource SwitchResource(uint32_t id, uint32_t parameter, int32_t defaultValue, bool dynamic,
                        const std::vector<SwitchResourceElement>& elements) {
    Resource r = Container(id, 3, elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        PutWord(r.extra, 8 * i, elements[i].resourceId);
        PutWord(r.extra, 8 * i + 4, static_cast<uint32_t>(elements[i].value));
    }
    r.words[8] = parameter;
    // The cast keeps the bits of a negative number, so a default of -1 is stored as 0xFFFFFFFF.
    r.words[9] = static_cast<uint32_t>(defaultValue);
    r.words[10] = dynamic ? 1 : 0;
    return r;
}

// Lays out three levels: all layers, then for each layer its graph table followed by the points of
// its graphs. One layer with two graphs of 2 and 3 points puts the graph table at 28 and the
// points at 28 + 48 = 76 and 76 + 16 = 92, ending at 116.
Resource MultiLayerResource(uint32_t id, const std::vector<MultiLayer>& layers) {
    Resource r = Container(id, 7, layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const MultiLayer& layer = layers[i];
        const size_t at = 28 * i;
        PutWord(r.extra, at, layer.resourceId);
        PutWord(r.extra, at + 4, static_cast<uint32_t>(layer.graphs.size()));
        // The layer's slot already exists, so these writes do not grow extra, and this offset
        // equals the start of the graph table reserved below.
        PutWord(r.extra, at + 8, static_cast<uint32_t>(r.extra.size()));
        PutWord(r.extra, at + 12, static_cast<uint32_t>(layer.flag));
        PutWord(r.extra, at + 16, layer.inverted ? 1 : 0);
        const size_t graphs = r.extra.size();
        // All of the layer's graph records are reserved before any points, as points appended in
        // between would break up the 24-byte steps. Positions are kept as indexes because growing
        // extra may move its storage.
        r.extra.resize(graphs + 24 * layer.graphs.size(), 0);
        for (size_t g = 0; g < layer.graphs.size(); ++g) {
            const MultiLayerGraph& graph = layer.graphs[g];
            PutWord(r.extra, graphs + 24 * g, graph.effect);
            PutWord(r.extra, graphs + 24 * g + 4, graph.parameter);
            PutWord(r.extra, graphs + 24 * g + 8, static_cast<uint32_t>(graph.points.size()));
            PutWord(r.extra, graphs + 24 * g + 12, static_cast<uint32_t>(r.extra.size()));
            for (const auto& point : graph.points) {
                const size_t c = r.extra.size();
                PutWord(r.extra, c, FloatBits(point.first));
                PutWord(r.extra, c + 4, FloatBits(point.second));
            }
        }
    }
    return r;
}

// Run it once, on a finished resource, with base as the place of its extra in the shared block; a
// second call would add base again. Only numbers change: extra itself is not moved or resized.
void RebaseResource(Resource& r, size_t base) {
    const auto move = [base](uint32_t& word) {
        if (word != kNone) word += static_cast<uint32_t>(base);
    };
    const uint32_t kind = r.words[1];
    // An offset whose count is zero keeps its 0 instead of pointing into another resource's data.
    if (kind == 1 && r.words[kSampleMarkerCount]) move(r.words[kSampleMarkerOffset]);
    if (kind == 6 && r.words[kMultiTrackMarkerCount]) move(r.words[kMultiTrackMarkerOffset]);
    if (kind == 2 && r.words[11]) move(r.words[3]);
    if ((kind == 3 || kind == 4 || kind == 7) && r.words[7]) move(r.words[3]);
    if (kind == 5) move(r.words[3]);  // the outro's offset counts from the table
    if (kind != 7) return;
    for (uint32_t i = 0; i < r.words[7]; ++i) {
        const size_t layer = 28 * i;
        // Both are read before anything is patched. graphTable stays relative to this extra, which
        // the loop needs to find the graph records here; only the stored copies get base added.
        // With base 200, a graph table at 28 is stored as 228 and points at 76 as 276.
        const uint32_t graphs = GetWord(r.extra, layer + 4), graphTable = GetWord(r.extra, layer + 8);
        for (uint32_t g = 0; g < graphs; ++g)
            PutWord(r.extra, graphTable + 24 * g + 12, GetWord(r.extra, graphTable + 24 * g + 12) + static_cast<uint32_t>(base));
        PutWord(r.extra, layer + 8, graphTable + static_cast<uint32_t>(base));
    }
}

// The 31 words take 124 bytes, so an offset of 0 that has not been rebased means byte 124 of this
// body.
Bytes ResourceBody(const Resource& resource) {
    Bytes body;
    for (size_t i = 0; i < resource.words.size(); ++i) PutWord(body, 4 * i, resource.words[i]);
    body.insert(body.end(), resource.extra.begin(), resource.extra.end());
    return body;
}

Bytes ToneBody(double hz, double seconds) {
    // At least one sample is produced, even for zero or negative seconds. Half a second gives
    // 16000 samples, or 32000 bytes.
    const size_t count = static_cast<size_t>(std::max(1.0, seconds * 32000.0));
    Bytes body(count * 2);
    const double pi = 3.14159265358979323846;
    for (size_t i = 0; i < count; ++i) {
        // The phase is computed from the index each time, so no rounding error builds up over a
        // long tone. The peak of 16000 is a little under half of full scale and cannot overflow 16
        // bits.
        const int16_t s = static_cast<int16_t>(std::lround(16000.0 * std::sin(2 * pi * hz * static_cast<double>(i) / 32000.0)));
        // The unsigned cast makes the shift bring in zeros for negative samples: -2 is 0xFFFE and
        // is written as FF FE.
        body[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
        body[2 * i + 1] = static_cast<uint8_t>(s & 0xFF);
    }
    return body;
}

}  // namespace sound_objects
