/*
 * Encodes numbered test movies and single JPEG pictures in memory, and decodes a movie frame back
 * through the video kit. For a movie, each picture is drawn as RGBA, converted to planar YUV,
 * encoded and muxed, with that picture's share of sound sent right after it. The muxer writes
 * through two callbacks that treat a byte vector as a seekable file. All FFmpeg calls go through
 * AVHost(), so AVHostLoad has to succeed before any of them, including those in the encoder's
 * destructor. Setup order matters: codecs are opened before their parameters are copied to
 * streams, and the streams exist before the header is written.
 */
#include "tools/lib/movie_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sdk/av/av_host.h"
#include "sdk/gx/gx_texture.h"
#include "sdk/video/video.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/texture_writer.h"

namespace {

// A seekable output into memory, so that the muxer writes its index and length.
struct MemoryOut {
    std::vector<uint8_t>* bytes;
    int64_t position = 0;
};

int WritePacket(void* opaque, uint8_t* data, int size) {
    MemoryOut& out = *static_cast<MemoryOut*>(opaque);
    const size_t end = static_cast<size_t>(out.position) + static_cast<size_t>(size);
    // Grows the vector only when the write passes its end; an overwrite in the middle keeps the
    // bytes behind it. A gap left by a seek past the end is filled with zeros.
    if (out.bytes->size() < end) out.bytes->resize(end);
    std::memcpy(out.bytes->data() + out.position, data, static_cast<size_t>(size));
    out.position = static_cast<int64_t>(end);
    return size;
}

int64_t SeekOut(void* opaque, int64_t offset, int whence) {
    MemoryOut& out = *static_cast<MemoryOut*>(opaque);
    const int64_t size = static_cast<int64_t>(out.bytes->size());
    // AVSEEK_FORCE is only a hint and is masked off so that it does not disturb the switch.
    // AVSEEK_SIZE asks for the length and must not move the position.
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: break;
        case SEEK_CUR: offset += out.position; break;
        case SEEK_END: offset += size; break;
        default: return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    out.position = offset;
    return offset;
}

std::string AvText(int code) {
    char text[128];
    // Falls back to the bare number when FFmpeg has no text for the code.
    if (AVHost().av_strerror(code, text, sizeof text) < 0) std::snprintf(text, sizeof text, "error %d", code);
    return text;
}

// Frame n (from 1): the grey corner, diagonal bands moving a few pixels a frame, the label and
// the frame's number.
bool DrawFrame(const MovieOptions& o, int n, Picture& p, std::string& error) {
    // The corner is one flat grey that tells a decoded frame's number modulo 32: frames 1 and 33
    // both show 8.
    const int grey = MovieFrameGrey(n);
    for (int y = 0; y < o.height; ++y) {
        for (int x = 0; x < o.width; ++x) {
            uint8_t* px = p.At(x, y);
            if (x < 32 && y < 32) {
                px[0] = px[1] = px[2] = static_cast<uint8_t>(grey);
            } else {
                // Bands are 40 wide in x + y and shift by 6 each frame. At x = 100, y = 0, frame 1
                // gives 106 / 40 = 2, the light colour, and frame 4 gives 124 / 40 = 3, the dark
                // one.
                const bool band = ((x + y + 6 * n) / 40) % 2 == 0;
                px[0] = band ? 40 : 20;
                px[1] = band ? 90 : 50;
                px[2] = band ? 170 : 110;
            }
            px[3] = 255;
        }
    }
    PictureTextOptions t;
    // Text sizes follow the height but never go below 8 pixels: a height of 480 gives 96 for the
    // number and 34 for the label.
    t.px = o.height / 5 > 8 ? o.height / 5 : 8;
    if (!o.label.empty()) {
        PictureTextOptions l;
        l.px = o.height / 14 > 8 ? o.height / 14 : 8;
        l.maxWidth = o.width - 16;
        if (!DrawPictureText(p, o.label, o.width / 2, o.height / 4, l, error)) return false;
    }
    return DrawPictureText(p, std::to_string(n), o.width / 2, o.height / 2, t, error);
}

// Owns every FFmpeg object of one movie. The pointers start as null so that BuildMovie can return
// at any step and the destructor frees what exists. The I/O context keeps a pointer to `out`, so
// an Encoder must not be moved or copied while in use.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    MemoryOut out;

    ~Encoder() {
        AVHost().sws_freeContext(scaler);
        AVHost().av_packet_free(&packet);
        AVHost().av_frame_free(&frame);
        AVHost().av_frame_free(&audioFrame);
        AVHost().avcodec_free_context(&video);
        AVHost().avcodec_free_context(&audio);
        if (format) AVHost().avformat_free_context(format);
        if (io) {
            // Freeing the context does not free its buffer. The buffer is taken from the context
            // because FFmpeg may have replaced the one first handed over.
            AVHost().av_freep(&io->buffer);
            AVHost().avio_context_free(&io);
        }
    }

    // Sends a frame (null: the end) and writes what comes out.
    int Send(AVCodecContext* codec, AVStream* stream, AVFrame* f) {
        int result = AVHost().avcodec_send_frame(codec, f);
        if (result < 0) return result;
        for (;;) {
            result = AVHost().avcodec_receive_packet(codec, packet);
            // EAGAIN means that the codec wants more input, EOF that it has been flushed; both end
            // the draining normally. Taking every waiting packet here leaves the codec ready for
            // the next frame.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
            if (result < 0) return result;
            // The muxer may choose its own stream time base when the header is written, so
            // timestamps are converted here. Frame 15 at 30 frames a second becomes 500 in
            // milliseconds.
            AVHost().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so the same one serves the
            // next round.
            result = AVHost().av_interleaved_write_frame(format, packet);
            if (result < 0) return result;
        }
    }
};

// Returns false so that callers can set the message and leave in one statement.
bool Fail(std::string& error, const char* what, int code) {
    error = std::string(what) + ": " + AvText(code);
    return false;
}

}  // namespace

bool BuildMovie(const MovieOptions& o, std::vector<uint8_t>& bytes, std::string& error) {
    // Both sides must be even because 4:2:0 stores one chroma sample for each 2 x 2 pixels.
    if (o.frames < 1 || o.frames > 100000 || o.width < 16 || o.height < 16 || o.width > 4096 || o.height > 4096 ||
        o.width % 2 || o.height % 2 || o.fps < 1 || o.fps > 240) {
        error = "frames 1..100000, an even size 16..4096 a side and 1..240 frames a second";
        return false;
    }
    if (!AVHostLoad(error)) return false;
    AVHost().av_log_set_level(AV_LOG_ERROR);
    bytes.clear();
    Encoder e;
    e.out.bytes = &bytes;
    int result = AVHost().avformat_alloc_output_context2(&e.format, nullptr, "matroska", nullptr);
    if (result < 0 || !e.format) return Fail(error, "no Matroska muxer", result);
    // Keeps library versions and random ids out of the file, so that the output can be repeated.
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    uint8_t* ioBuffer = static_cast<uint8_t*>(AVHost().av_malloc(65536));
    // The 1 opens the context for writing, which is why there is no read callback.
    e.io = AVHost().avio_alloc_context(ioBuffer, 65536, 1, &e.out, nullptr, WritePacket, SeekOut);
    if (!e.io) return Fail(error, "no output", AVERROR(ENOMEM));
    e.format->pb = e.io;

    const AVCodec* codec = AVHost().avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return Fail(error, "no MPEG-4 part 2 encoder", AVERROR_ENCODER_NOT_FOUND);
    e.video = AVHost().avcodec_alloc_context3(codec);
    e.video->width = o.width;
    e.video->height = o.height;
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a picture's timestamp is simply its index.
    e.video->time_base = {1, o.fps};
    e.video->framerate = {o.fps, 1};
    e.video->bit_rate = o.bitRate;
    e.video->gop_size = o.fps;  // a key frame a second: going to a frame decodes at most a second
    // Without B-frames, packets leave the encoder in display order.
    e.video->max_b_frames = 0;
    e.video->thread_count = 1;
    // The global header flag puts the codec's setup data in its extradata, where Matroska keeps
    // it, instead of in the key frames. It has to be set before the codec is opened.
    e.video->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    result = AVHost().avcodec_open2(e.video, codec, nullptr);
    if (result < 0) return Fail(error, "encoder", result);
    e.videoStream = AVHost().avformat_new_stream(e.format, nullptr);
    // Comes after avcodec_open2, which fills in the extradata that is copied here.
    AVHost().avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    e.videoStream->time_base = e.video->time_base;
    e.videoStream->avg_frame_rate = {o.fps, 1};

    if (o.audio) {
        if (o.audioRate < 8000 || o.audioRate > 192000 || o.audioChannels < 1 || o.audioChannels > 8)
            return Fail(error, "sound track out of range", AVERROR(EINVAL));
        const AVCodec* pcm = AVHost().avcodec_find_encoder(o.audioFloat ? AV_CODEC_ID_PCM_F32LE : AV_CODEC_ID_PCM_S16LE);
        if (!pcm) return Fail(error, "no PCM encoder", AVERROR_ENCODER_NOT_FOUND);
        e.audio = AVHost().avcodec_alloc_context3(pcm);
        e.audio->sample_fmt = o.audioFloat ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
        e.audio->sample_rate = o.audioRate;
        AVHost().av_channel_layout_default(&e.audio->ch_layout, o.audioChannels);
        // One tick is one sample, so sound timestamps count samples.
        e.audio->time_base = {1, o.audioRate};
        result = AVHost().avcodec_open2(e.audio, pcm, nullptr);
        if (result < 0) return Fail(error, "audio encoder", result);
        e.audioStream = AVHost().avformat_new_stream(e.format, nullptr);
        AVHost().avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
        e.audioStream->time_base = e.audio->time_base;
    }

    // Both streams must have been added by now; the call may also change their time bases.
    result = AVHost().avformat_write_header(e.format, nullptr);
    if (result < 0) return Fail(error, "Matroska header", result);

    e.frame = AVHost().av_frame_alloc();
    e.packet = AVHost().av_packet_alloc();
    // The buffer's size is worked out from these three fields, so they are set before
    // av_frame_get_buffer.
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = o.width;
    e.frame->height = o.height;
    result = AVHost().av_frame_get_buffer(e.frame, 0);
    if (result < 0) return Fail(error, "frame", result);
    // Source and target sizes are equal, so only the pixel format changes. The exact-rounding
    // flags keep the result the same on different processors.
    e.scaler = AVHost().sws_getContext(o.width, o.height, AV_PIX_FMT_RGBA, o.width, o.height, AV_PIX_FMT_YUV420P,
                              SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!e.scaler) return Fail(error, "colour conversion", AVERROR(EINVAL));

    // Whole samples for each picture: 32000 / 30 gives 1066. With sound on, the range checks keep
    // this at 33 or more. PCM encoders accept any frame length.
    const int samplesPerFrame = o.audioRate / o.fps;
    if (e.audio) {
        e.audioFrame = AVHost().av_frame_alloc();
        e.audioFrame->format = e.audio->sample_fmt;
        e.audioFrame->sample_rate = o.audioRate;
        AVHost().av_channel_layout_copy(&e.audioFrame->ch_layout, &e.audio->ch_layout);
        e.audioFrame->nb_samples = samplesPerFrame;
        result = AVHost().av_frame_get_buffer(e.audioFrame, 0);
        if (result < 0) return Fail(error, "audio frame", result);
    }

    Picture p;
    p.Resize(o.width, o.height);
    for (int i = 0; i < o.frames; ++i) {
        if (!DrawFrame(o, i + 1, p, error)) return false;
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        result = AVHost().av_frame_make_writable(e.frame);
        if (result < 0) return Fail(error, "frame", result);
        const uint8_t* src[4] = {p.rgba.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {o.width * 4, 0, 0, 0};
        AVHost().sws_scale(e.scaler, src, srcStride, 0, o.height, e.frame->data, e.frame->linesize);
        e.frame->pts = i;
        result = e.Send(e.video, e.videoStream, e.frame);
        if (result < 0) return Fail(error, "encoding", result);
        if (e.audio) {
            result = AVHost().av_frame_make_writable(e.audioFrame);
            if (result < 0) return Fail(error, "audio frame", result);
            const int channels = o.audioChannels;
            for (int s = 0; s < samplesPerFrame; ++s) {
                // Counts samples from the start of the movie, not of the frame, so the tone's
                // phase runs on across frames: i = 2, s = 0 is sample 2132 at 1066 a frame.
                const size_t k = static_cast<size_t>(i) * samplesPerFrame + s;
                const double t = static_cast<double>(k) / o.audioRate;
                // Both sources are on the 16-bit scale. Float output divides by 32768, so a level
                // of 6000 peaks at about 0.18.
                const double v = o.sound.empty() ? o.toneLevel * std::sin(2.0 * M_PI * o.toneHz * t)
                                 : k < o.sound.size() ? o.sound[k] : 0.0;
                // Samples are interleaved: with two channels, sample s fills entries 2s and 2s +
                // 1.
                for (int c = 0; c < channels; ++c) {
                    if (o.audioFloat)
                        reinterpret_cast<float*>(e.audioFrame->data[0])[channels * s + c] = static_cast<float>(v / 32768.0);
                    else
                        reinterpret_cast<int16_t*>(e.audioFrame->data[0])[channels * s + c] =
                            static_cast<int16_t>(std::lround(v));
                }
            }
            e.audioFrame->pts = static_cast<int64_t>(i) * samplesPerFrame;
            result = e.Send(e.audio, e.audioStream, e.audioFrame);
            if (result < 0) return Fail(error, "audio encoding", result);
        }
    }
    // A null frame makes each codec give up the packets it still holds; this must happen before
    // the trailer.
    result = e.Send(e.video, e.videoStream, nullptr);
    if (result >= 0 && e.audio) result = e.Send(e.audio, e.audioStream, nullptr);
    if (result < 0) return Fail(error, "encoding", result);
    // Finishes the index and goes back to fill in lengths, which is what SeekOut is needed for.
    result = AVHost().av_write_trailer(e.format);
    if (result < 0) return Fail(error, "Matroska trailer", result);
    // Empties the I/O buffer into bytes, since the destructor frees it without writing it.
    AVHost().avio_flush(e.io);
    return true;
}

bool DecodeMovieFrame(const std::vector<uint8_t>& bytes, int n, Picture& out, std::string& error) {
    // Only points at the caller's bytes, so the movie is closed on every path before this returns.
    VIDMEMORYFILE file = {bytes.data(), static_cast<u32>(bytes.size())};
    HVID vid = VidOpen(reinterpret_cast<const char*>(&file), VID_FROM_MEMORY | VID_NO_FRAME_BUFFERS);
    if (!vid) {
        error = VidGetError();
        return false;
    }
    if (n < 1 || static_cast<u32>(n) > vid->Frames) {
        error = "the movie has frames 1 to " + std::to_string(vid->Frames);
        VidClose(vid);
        return false;
    }
    VIDTEXTURESET set = {};
    // The kit describes the buffers, the textures are created from that description, and only then
    // are they registered; decoding needs all three done.
    VidGetFrameBuffersInfo(vid, &set.vid_buffers);
    bool ok = Create_Vid_textures(&set) != 0;
    if (!ok) error = "the picture is too large for a texture";
    if (ok) {
        VidRegisterFrameBuffers(vid, &set.vid_buffers);
        VidGoto(vid, static_cast<u32>(n), 2);
        ok = VidDoFrame(vid) == 0;
        if (!ok) error = "frame " + std::to_string(n) + " does not decode";
    }
    if (ok) {
        // Has to come before the texels are read back from the texture.
        Sync_Vid_textures(&set);
        std::vector<u32> texels(static_cast<size_t>(set.TexWidth) * set.TexHeight);
        ok = gx::DecodeLevel(GX_TF_RGB565, set.image, set.TexWidth, set.TexHeight, nullptr, 0, texels.data());
        out.Resize(static_cast<int>(vid->Width), static_cast<int>(vid->Height));
        for (int y = 0; ok && y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Decoded texels are R, G, B, A bytes.
                std::memcpy(out.At(x, y), &texels[static_cast<size_t>(y) * set.TexWidth + x], 4);
            }
    }
    // Takes the buffers away from the kit before their memory is freed. Failures after the range
    // check also come through here.
    VidRegisterFrameBuffers(vid, nullptr);
    Free_Vid_textures(&set);
    VidClose(vid);
    return ok;
}

bool BuildJpegPicture(const Picture& picture, int quality, std::vector<uint8_t>& bytes, std::string& error) {
    const int w = picture.width, h = picture.height;
    // Only the width must be even: 4:2:2 halves chroma across, not down.
    if (w < 2 || h < 2 || w > 4096 || h > 4096 || w % 2 || quality < 1 || quality > 31) {
        error = "an even width, 2..4096 pixels a side, quality 1..31";
        return false;
    }
    if (!AVHostLoad(error)) return false;
    AVHost().av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = AVHost().avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return Fail(error, "no MJPEG encoder", AVERROR_ENCODER_NOT_FOUND);
    AVCodecContext* c = AVHost().avcodec_alloc_context3(codec);
    AVFrame* f = AVHost().av_frame_alloc();
    AVPacket* packet = AVHost().av_packet_alloc();
    SwsContext* sws = AVHost().sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUVJ422P, SWS_POINT, nullptr, nullptr, nullptr);
    // Stands for a failed allocation. Each later step runs only while result is not negative, so
    // every outcome reaches the one set of frees below.
    int result = AVERROR(ENOMEM);
    if (c && f && packet && sws) {
        c->width = w;
        c->height = h;
        c->pix_fmt = AV_PIX_FMT_YUVJ422P;
        c->color_range = AVCOL_RANGE_JPEG;
        c->time_base = {1, 30};
        c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
        // The encoder takes quality in lambda units, hence the factor. The frame repeats the value
        // below because the encoder reads it for each picture.
        c->global_quality = FF_QP2LAMBDA * quality;
        result = AVHost().avcodec_open2(c, codec, nullptr);
    }
    if (result >= 0) {
        f->format = AV_PIX_FMT_YUVJ422P;
        f->width = w;
        f->height = h;
        f->quality = c->global_quality;
        result = AVHost().av_frame_get_buffer(f, 0);
    }
    if (result >= 0) {
        const uint8_t* src[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
        const int stride[4] = {w * 4, 0, 0, 0};
        AVHost().sws_scale(sws, src, stride, 0, h, f->data, f->linesize);
        result = AVHost().avcodec_send_frame(c, f);
    }
    // MJPEG codes each picture by itself, so the packet is ready after one frame, without a flush.
    if (result >= 0) result = AVHost().avcodec_receive_packet(c, packet);
    // The packet's data is copied before the packet is freed; on failure bytes keeps its old
    // content.
    if (result >= 0) bytes.assign(packet->data, packet->data + packet->size);
    AVHost().sws_freeContext(sws);
    AVHost().av_packet_free(&packet);
    AVHost().av_frame_free(&f);
    AVHost().avcodec_free_context(&c);
    return result >= 0 || Fail(error, "JPEG encoder", result);
}
