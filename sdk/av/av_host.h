// FFmpeg's libraries (libavutil, libswresample, libswscale, libavcodec, libavformat), loaded the
// first time a movie is opened, a webcam's picture is decoded or scaled, or a movie is written:
// programs that never do so start without them and the libraries they bring. Their headers give
// the types and the versioned names loaded (libavcodec.so.59 for a libavcodec 59 header).
//
// Every call into FFmpeg goes through AVHost() after an AVHostLoad that returned true:
//   std::string error;
//   if (!AVHostLoad(error)) return Fail(error);
//   const AVCodec* codec = AVHost().avcodec_find_decoder(AV_CODEC_ID_MJPEG);
#pragma once
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswresample/version.h>
#include <libswscale/swscale.h>
#include <libswscale/version.h>
}

// The libraries, in the order they load (each needs only those before it).
enum AVHostLibrary { AV_HOST_UTIL, AV_HOST_SWRESAMPLE, AV_HOST_SWSCALE, AV_HOST_CODEC, AV_HOST_FORMAT, AV_HOST_LIBRARIES };

// The functions used, each with its library.
#define AV_HOST_CALLS(X)                                                                                          \
    X(AV_HOST_UTIL, av_channel_layout_compare)                                                                    \
    X(AV_HOST_UTIL, av_channel_layout_copy)                                                                       \
    X(AV_HOST_UTIL, av_channel_layout_default)                                                                    \
    X(AV_HOST_UTIL, av_channel_layout_uninit)                                                                     \
    X(AV_HOST_UTIL, av_frame_alloc)                                                                               \
    X(AV_HOST_UTIL, av_frame_free)                                                                                \
    X(AV_HOST_UTIL, av_frame_get_buffer)                                                                          \
    X(AV_HOST_UTIL, av_frame_make_writable)                                                                       \
    X(AV_HOST_UTIL, av_frame_unref)                                                                               \
    X(AV_HOST_UTIL, av_free)                                                                                      \
    X(AV_HOST_UTIL, av_freep)                                                                                     \
    X(AV_HOST_UTIL, av_log_set_level)                                                                             \
    X(AV_HOST_UTIL, av_malloc)                                                                                    \
    X(AV_HOST_UTIL, av_mallocz)                                                                                   \
    X(AV_HOST_UTIL, av_opt_set_int)                                                                               \
    X(AV_HOST_UTIL, av_pix_fmt_desc_get)                                                                          \
    X(AV_HOST_UTIL, av_realloc)                                                                                   \
    X(AV_HOST_UTIL, av_reduce)                                                                                    \
    X(AV_HOST_UTIL, av_rescale)                                                                                   \
    X(AV_HOST_UTIL, av_rescale_q)                                                                                 \
    X(AV_HOST_UTIL, av_strerror)                                                                                  \
    X(AV_HOST_SWRESAMPLE, swr_alloc_set_opts2)                                                                    \
    X(AV_HOST_SWRESAMPLE, swr_convert)                                                                            \
    X(AV_HOST_SWRESAMPLE, swr_free)                                                                               \
    X(AV_HOST_SWRESAMPLE, swr_get_delay)                                                                          \
    X(AV_HOST_SWRESAMPLE, swr_get_out_samples)                                                                    \
    X(AV_HOST_SWRESAMPLE, swr_init)                                                                               \
    X(AV_HOST_SWRESAMPLE, swr_set_matrix)                                                                         \
    X(AV_HOST_SWSCALE, sws_alloc_context)                                                                         \
    X(AV_HOST_SWSCALE, sws_freeContext)                                                                           \
    X(AV_HOST_SWSCALE, sws_getCachedContext)                                                                      \
    X(AV_HOST_SWSCALE, sws_getCoefficients)                                                                       \
    X(AV_HOST_SWSCALE, sws_getColorspaceDetails)                                                                  \
    X(AV_HOST_SWSCALE, sws_getContext)                                                                            \
    X(AV_HOST_SWSCALE, sws_init_context)                                                                          \
    X(AV_HOST_SWSCALE, sws_scale)                                                                                 \
    X(AV_HOST_SWSCALE, sws_setColorspaceDetails)                                                                  \
    X(AV_HOST_CODEC, av_new_packet)                                                                               \
    X(AV_HOST_CODEC, av_packet_alloc)                                                                             \
    X(AV_HOST_CODEC, av_packet_free)                                                                              \
    X(AV_HOST_CODEC, av_packet_move_ref)                                                                          \
    X(AV_HOST_CODEC, av_packet_rescale_ts)                                                                        \
    X(AV_HOST_CODEC, av_packet_unref)                                                                             \
    X(AV_HOST_CODEC, avcodec_alloc_context3)                                                                      \
    X(AV_HOST_CODEC, avcodec_find_decoder)                                                                        \
    X(AV_HOST_CODEC, avcodec_find_encoder)                                                                        \
    X(AV_HOST_CODEC, avcodec_flush_buffers)                                                                       \
    X(AV_HOST_CODEC, avcodec_free_context)                                                                        \
    X(AV_HOST_CODEC, avcodec_open2)                                                                               \
    X(AV_HOST_CODEC, avcodec_parameters_from_context)                                                             \
    X(AV_HOST_CODEC, avcodec_parameters_to_context)                                                               \
    X(AV_HOST_CODEC, avcodec_receive_frame)                                                                       \
    X(AV_HOST_CODEC, avcodec_receive_packet)                                                                      \
    X(AV_HOST_CODEC, avcodec_send_frame)                                                                          \
    X(AV_HOST_CODEC, avcodec_send_packet)                                                                         \
    X(AV_HOST_FORMAT, av_find_best_stream)                                                                        \
    X(AV_HOST_FORMAT, av_interleaved_write_frame)                                                                 \
    X(AV_HOST_FORMAT, av_read_frame)                                                                              \
    X(AV_HOST_FORMAT, av_seek_frame)                                                                              \
    X(AV_HOST_FORMAT, av_write_trailer)                                                                           \
    X(AV_HOST_FORMAT, avformat_alloc_context)                                                                     \
    X(AV_HOST_FORMAT, avformat_alloc_output_context2)                                                             \
    X(AV_HOST_FORMAT, avformat_close_input)                                                                       \
    X(AV_HOST_FORMAT, avformat_find_stream_info)                                                                  \
    X(AV_HOST_FORMAT, avformat_free_context)                                                                      \
    X(AV_HOST_FORMAT, avformat_new_stream)                                                                        \
    X(AV_HOST_FORMAT, avformat_open_input)                                                                        \
    X(AV_HOST_FORMAT, avformat_write_header)                                                                      \
    X(AV_HOST_FORMAT, avio_alloc_context)                                                                         \
    X(AV_HOST_FORMAT, avio_context_free)                                                                          \
    X(AV_HOST_FORMAT, avio_flush)

// A pointer to each function, under its own name.
struct AVHostCalls {
// For avcodec_open2 this expands to a member avcodec_open2 of type pointer to that function. The
// type comes from FFmpeg's own declaration, so calls through the table are checked against the
// headers like direct ones. The leading :: is needed because the member has the same name as the
// function it is typed after. decltype does not evaluate its operand, so naming the function here
// creates no link dependency on the library. The library argument plays no part in the member.
#define AV_HOST_MEMBER(library, name) decltype(&::name) name;
    // The same list drives the lookups in av_host.cpp, so a new entry in AV_HOST_CALLS gives both
    // the member and the code that fills it. Its first argument must be a library through which
    // dlsym finds the function, or the whole load fails with "lacks". The members have no initial
    // values: a local AVHostCalls holds indeterminate pointers until Load has set them, while the
    // static table starts out null.
    AV_HOST_CALLS(AV_HOST_MEMBER)
#undef AV_HOST_MEMBER
};

// Loads the libraries and looks their functions up the first time (from any thread); later calls
// answer at once. False with "cannot load libswscale.so.6: WHY" for the first library missing,
// or "libavcodec.so.59 lacks NAME" for a build without a function.
bool AVHostLoad(std::string& error);

// The functions, once AVHostLoad has returned true.
const AVHostCalls& AVHost();

// For tests: while one lives, AVHostLoad looks for `library` ("libswscale") under a name no
// system has and fails as on a machine without it.
class AVHostMissingScope {
public:
    // `library` must be the complete name before the first dot: "libavcodec" matches, while
    // "avcodec" or "libavcodec.so" matches none and leaves AVHostLoad working as usual. Only the
    // pointer is kept, so the text must outlive the scope; a string literal does. It takes effect
    // even when the libraries are already loaded, because AVHostLoad tests it before it looks at
    // the remembered result. Pointers already obtained through AVHost() go on working meanwhile.
    explicit AVHostMissingScope(const char* library);
    // Clears the setting instead of restoring an earlier one, so scopes do not nest: when an inner
    // one ends, the outer one has no effect any more. The setting is shared by the whole process,
    // so AVHostLoad calls on other threads see it as well. Afterwards AVHostLoad gives the real
    // result again, since the simulated failure is not remembered.
    ~AVHostMissingScope();
    // A copy's destructor would clear the shared setting while the original still lived, so
    // copying is ruled out.
    AVHostMissingScope(const AVHostMissingScope&) = delete;
    AVHostMissingScope& operator=(const AVHostMissingScope&) = delete;
};
