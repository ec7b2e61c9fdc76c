// The multitrack tests: MTT streams written by the project's writer (tools/lib/mtt_writer.h),
// read by the demultiplexer from a scripted byte source or a real one, and multitrack resources
// played through their paths with the tool-voice manager started (multitrack channel 5).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sound/engine/data/sndstrmfile.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndmtpath.h"
#include "sound/engine/mixing/sndmultitrack.h"
#include "tests/sound/sndvoices_support.h"
#include "tests/support/game_disc.h"
#include "tools/lib/mtt_writer.h"
#include "tools/lib/sample_writer.h"

namespace sndmultitrack {

using sndvoices::kChannel;

// Bytes from memory. Pulls numbered in `notReady` (from 0) answer 6 with nothing. At the end: 4
// with the last bytes, or (lateEnd) 0 with them and 4 with nothing at the next pull.
class ByteSource : public CSource {
public:
    explicit ByteSource(std::vector<uint8_t> bytes) : CSource(nullptr), data(std::move(bytes)) {
        SetOutputFormat({SND_C_TOOL_DATA_BYTES, 1, 32000});
    }
    int32_t PreSetResource(const _SND_tdstToolSourceFormat&) override { return 1; }
    int32_t SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource&) override {
        at = 0;
        m_lState = SND_C_TOOL_PLAYING;
        return 1;
    }
    int32_t GetDataByte(_SND_tdstToolBufferByte* request, uint32_t* count, void*, int32_t) override {
        *count = 0;
        if (notReady.count(pulls++)) return SND_C_TOOL_NOT_READY;
        if (at >= data.size()) return SND_C_TOOL_END_OF_DATA;
        const size_t n = std::min<size_t>(request->ulCount, data.size() - at);
        std::memcpy(request->pvBuffer, data.data() + at, n);
        at += n;
        *count = static_cast<uint32_t>(n);
        return at == data.size() && !lateEnd ? SND_C_TOOL_END_OF_DATA : SND_C_TOOL_DATA;
    }

    std::vector<uint8_t> data;
    size_t at = 0;
    std::set<int> notReady;
    int pulls = 0;
    bool lateEnd = false;
};

// A track's caller: any distinct address.
struct Caller {
    int tag = 0;
};

struct Read {
    int32_t status;
    std::vector<uint8_t> bytes;
};

inline Read Pull(TMultiTrack& demux, Caller& caller, uint32_t n) {
    Read r{0, std::vector<uint8_t>(n)};
    uint32_t count = 0;
    _SND_tdstToolBufferByte request = {n, r.bytes.data()};
    r.status = demux.GetDataByte(&request, &count, &caller, 1);
    r.bytes.resize(count <= n ? count : 0);
    return r;
}

inline std::vector<uint8_t> Pattern(uint8_t first, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

// A layout of plain bytes: each track's header and its slices per chunk.
inline mtt_writer::Layout Layout(const std::vector<size_t>& headers, const std::vector<std::vector<size_t>>& chunks) {
    mtt_writer::Layout l;
    for (size_t t = 0; t < headers.size(); ++t) l.headers.push_back(Pattern(static_cast<uint8_t>(0x10 * t), headers[t]));
    for (size_t c = 0; c < chunks.size(); ++c) {
        l.chunks.emplace_back();
        l.padding.emplace_back();
        for (size_t t = 0; t < chunks[c].size(); ++t)
            l.chunks.back().push_back(Pattern(static_cast<uint8_t>(0x80 + 0x10 * t + c), chunks[c][t]));
    }
    return l;
}

// The demultiplexer over a byte source, each track with its caller.
struct Demux {
    explicit Demux(std::vector<uint8_t> stream, uint32_t tracks = 2) : source(std::move(stream)), callers(tracks) {
        EXPECT_EQ(Create_TMultiTrack(&demux, tracks), 0);
        EXPECT_EQ(demux->AddChild(&source), 0);
        for (uint32_t t = 0; t < tracks; ++t) EXPECT_EQ(demux->Associate(&callers[t], t), 1);
    }
    ~Demux() { Destroy_TMultiTrack(&demux); }
    Read Pull(uint32_t track, uint32_t n) { return sndmultitrack::Pull(*demux, callers[track], n); }
    // Every byte of the track until it ends (4) or fails; the last status.
    int32_t Drain(uint32_t track, std::vector<uint8_t>& out, uint32_t n = 100) {
        for (int i = 0; i < 100000; ++i) {
            const Read r = Pull(track, n);
            out.insert(out.end(), r.bytes.begin(), r.bytes.end());
            if (r.status != SND_C_TOOL_DATA && r.status != SND_C_TOOL_END_APPROACHING) return r.status;
        }
        return 99;
    }

    ByteSource source;
    std::vector<Caller> callers;
    TMultiTrack* demux = nullptr;
};

// A sine of hz at db dBFS.
inline std::vector<int16_t> Tone(double hz, double seconds, uint32_t rate, double db = -6.0, uint32_t channels = 1) {
    const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * rate));
    std::vector<int16_t> v(frames * channels);
    const double a = 32767.0 * std::pow(10.0, db / 20.0);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c) v[i * channels + c] = static_cast<int16_t>(std::lround(a * std::sin(2 * M_PI * hz * i / rate)));
    return v;
}

struct ToneTrack {
    uint32_t rate = 32000;
    uint32_t channels = 1;
    uint32_t compression = 1;
    double hz = 440;
    double staticDb = 0;
    uint32_t mode3D = 3;
};

class SndMultiTrackTest : public sndvoices::SndVoicesTest {
protected:
    void SetUp() override {
        sndvoices::SndVoicesTest::SetUp();
        m_bFixedStep = OSHostIsFixedStep();
        OSHostSetFixedStep(true);
        DVDHostReset();
        SND_fn_bInitStreamAsyncSnd(4, 0.5f);
        SND_fn_vSetNumberOfStreams(4);
    }
    void TearDown() override {
        for (CPath*& p : m_paths) Destroy_Path(&p);
        SND_fn_vDesInitStreamAsyncSnd();
        OSHostSetFixedStep(m_bFixedStep);
        sndvoices::SndVoicesTest::TearDown();
    }

    // A multitrack of the tracks (tones of `seconds`), its stream in memory or on the disc, in
    // chunks of about chunkSeconds.
    SND_tdhToolResource MultiTrackOf(const std::vector<ToneTrack>& tones, double seconds = 0.5, bool streamed = false,
                                     int32_t channel = kChannel, bool loop = false, double chunkSeconds = 0.1) {
        const uint32_t n = ++m_ids;
        std::vector<mtt_writer::Track> tracks;
        so::MultiTrack m;
        for (const ToneTrack& s : tones) {
            tracks.push_back(mtt_writer::EncodeTrack(Tone(s.hz, seconds, s.rate, -6.0, s.channels), s.channels, s.rate, s.compression));
            so::MultiTrackTrack t;
            t.rate = s.rate;
            t.channels = s.channels;
            t.compression = s.compression;
            t.frames = static_cast<uint32_t>(std::lround(seconds * s.rate));
            t.mode3D = s.mode3D;
            t.staticDb = s.staticDb;
            m.tracks.push_back(t);
        }
        so::Bytes stream = mtt_writer::Write(mtt_writer::Split(tracks, mtt_writer::ChunkCount(seconds, chunkSeconds)));
        if (damageAt != SIZE_MAX) mtt_writer::PutWord(stream, damageAt, damageValue);
        m.channel = static_cast<uint32_t>(channel);
        m.loop = loop ? 1 : 0;
        m.streamed = streamed ? 1 : 0;
        m.dataBytes = static_cast<uint32_t>(stream.size());
        m.byteRate = static_cast<uint32_t>(stream.size() / seconds);
        uint32_t dataId = 0x30000700 + n;
        if (streamed) {
            dataId = 0x50000700 + n;
            const so::Bytes file = so::Bao(so::kStreamedSoundDataKind, stream);
            m_disc.Write(so::FileName(dataId), std::string(file.begin(), file.end()));
        } else {
            m_keep.push_back(Load(dataId, so::Bao(so::kSoundDataKind, stream)));
        }
        const SNDObjectHandle h = LoadResource(0x20000700 + n, so::MultiTrackResource(0x20000700 + n, dataId, m));
        m_keep.push_back(h);
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(h.GetIndex()));
    }
    static _SND_tdstToolSourceFormat SourceOf(const SND_tdhToolResource& r) {
        _SND_tdstToolSourceFormat st = {};
        EXPECT_TRUE(SndManager::GetResourceToolSourceFormat(r.GetNativePtr(), &st));
        return st;
    }
    OneShotMULTITRACKPath* Plain(const SND_tdhToolResource& r, _SoundParam* param = nullptr) {
        OneShotPath* p = nullptr;
        if (Create_OneShotMULTITRACKPath(&p, SourceOf(r), SND_C_MIXER_FORMAT, r, param, nullptr) != 0) return nullptr;
        m_paths.push_back(p);
        return static_cast<OneShotMULTITRACKPath*>(p);
    }
    template <typename T>
    T* Keep(T* path) {
        if (path) m_paths.push_back(path);
        return path;
    }
    static _SoundParam Params(double db = 0, int pan = 64) { return sndvoices::Param(db, pan); }

    // A word of the next stream written changed (SIZE_MAX: none).
    size_t damageAt = SIZE_MAX;
    uint32_t damageValue = 0;
    TestDisc m_disc;
    std::vector<CPath*> m_paths;
    uint32_t m_ids = 0;
    bool m_bFixedStep = false;
};

// n frames pulled from the tool (stereo or mono by its format), appended to out.
inline int32_t PullTool(CTool& tool, uint32_t n, std::vector<int16_t>& out) {
    _SND_tdstToolFormat format;
    tool.GetOutputFormat(format);
    std::vector<int16_t> buffer(n * format.ulChannels, 0);
    _SND_tdstToolBufferSample request = {n, buffer.data()};
    uint32_t count = 0;
    const int32_t status = tool.GetDataSample(&request, &count, nullptr);
    if (count <= n) {
        const int16_t* from = static_cast<const int16_t*>(request.pvBuffer);
        out.insert(out.end(), from, from + count * format.ulChannels);
    }
    return status;
}

// The level (RMS, dBFS) of one channel of interleaved samples.
inline double Rms(const std::vector<int16_t>& v, uint32_t channels = 2, uint32_t channel = 0, size_t from = 0,
                  size_t frames = ~size_t{0}) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < v.size() / channels && n < frames; ++i, ++n) {
        const double s = v[i * channels + channel] / 32768.0;
        sum += s * s;
    }
    return n ? 10 * std::log10(sum / n + 1e-20) : -200;
}

// The amplitude of hz in interleaved samples (one channel), as dBFS of a sine's peak.
inline double ToneDb(const std::vector<int16_t>& v, double hz, uint32_t rate = 32000, uint32_t channels = 2,
                     uint32_t channel = 0, size_t from = 0, size_t frames = ~size_t{0}) {
    double re = 0, im = 0;
    size_t n = 0;
    for (size_t i = from; i < v.size() / channels && n < frames; ++i, ++n) {
        const double s = v[i * channels + channel] / 32768.0;
        re += s * std::cos(2 * M_PI * hz * i / rate);
        im += s * std::sin(2 * M_PI * hz * i / rate);
    }
    return n ? 20 * std::log10(2 * std::sqrt(re * re + im * im) / n + 1e-20) : -200;
}

}  // namespace sndmultitrack
