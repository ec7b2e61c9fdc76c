// Host implementation of the console's video kit, over the system's FFmpeg libraries (loaded by
// the first VidOpen, sdk/av/av_host.h): a movie in any container and codec they read, opened
// from memory or from a disc file, decoded frame by frame on the time base, its pictures
// converted into a GX texture and drawn.
//
// Frames are numbered from 1. FrameNum is the frame the next VidDoFrame decodes; VidNextFrame
// moves on (after the last frame, back to the first). Frame n is due (n - 1) frame periods after
// the movie started, on the OS time base, so runs with a fixed step repeat exactly. Pausing stops
// the clock.
//
// Sound: with the mixer's output registered (VidSetSoundSystem with VidOpenAX) and the voice
// mixer running, a movie opened with VID_AUDIO plays its first sound track (any rate, sample
// format and channel layout the libraries decode) converted to the mixer's rate in stereo, on
// two voices of its own (left and right, looping rings of 16384 samples taken from the current
// OS heap), at track 0's volume (32768 unity, 0 silent). The voices start with the first frame
// shown, on the movie's clock; the sound is given to them only up to the end of the frame after
// the one shown last, so a late picture never lets it run further ahead (the rings play silence
// instead), and samples that come too late are dropped. Pausing stops the voices where they are.
// A track that cannot be decoded, or no voice for it, leaves the movie silent with one message;
// without the output the track is decoded and dropped.
//
// A movie that the libraries cannot open or decode, that has no picture, whose picture is larger
// than 4096 pixels a side, or that ends before the frame count its container gives, does not
// open, nor does any movie when the libraries are not installed: VidOpen returns null and
// VidGetError says why (the libraries' own text where they gave one, "cannot load
// libavformat.so.59: ..." when one is missing).
#pragma once
#include "sdk/gx/gx.h"
#include "sdk/os/types.h"

// VidOpen's flags.
constexpr u32 VID_FROM_MEMORY = 0x04000000;    // the name is a VIDMEMORYFILE*
constexpr u32 VID_NO_FRAME_BUFFERS = 0x00100000;  // the caller registers the frame buffers
constexpr u32 VID_AUDIO = 0x00004000;          // decode the audio track too

// The largest picture side VidOpen accepts, and the largest a texture set takes.
constexpr u32 VID_MAX_SIDE = 4096;
constexpr u32 VID_MAX_TEXTURE_SIDE = 1024;
constexpr s32 VID_FULL_VOLUME = 32768;
constexpr int VID_TRACKS = 2;

struct VIDMEMORYFILE {
    const void* data;
    u32 size;
};

// Where decoded pictures go: a linear image of Width x Height 16-bit texels (big-endian RGB565,
// rows Stride bytes apart), and the number of the frame it holds (0: none yet).
struct VIDFRAMEBUFFERS {
    u32 Width, Height;
    u32 Stride;
    u8* Linear;
    u32 Frame;
};

struct VIDINTERNAL;
struct VID {
    u32 Width, Height;
    u32 Frames;
    u32 FrameNum;
    u32 LastFrameNum;  // the frame decoded last, 0 for none
    u32 FrameRate, FrameRateDiv;
    u32 ReadError;  // a read of the movie's file failed (a disc fault): reopen it
    u32 Paused;
    VIDINTERNAL* internal;
};
typedef VID* HVID;

// The kit's allocations (handles, read buffers, texture sets); without a pair the host's heap.
// Allocations are 32-byte aligned.
typedef void* (*VIDMEMALLOC)(u32 bytes);
typedef void (*VIDMEMFREE)(void* ptr);
void VidSetMemory(VIDMEMALLOC alloc, VIDMEMFREE free);

// The audio output. Only the mixer's output exists; movies opened with VID_AUDIO afterwards play
// their sound through it.
typedef s32 (*VIDSNDSYSOPEN)(u32 param);
s32 VidOpenAX(u32 param);
s32 VidSetSoundSystem(VIDSNDSYSOPEN open, u32 param);

// name: a path on the disc, or with VID_FROM_MEMORY a VIDMEMORYFILE* whose bytes stay valid
// until VidClose. Null when the movie does not open (VidGetError).
HVID VidOpen(const char* name, u32 flags);
const char* VidGetError();
void VidClose(HVID vid);

// 1 while it is not yet time for the frame FrameNum (always while paused).
s32 VidWait(HVID vid);
// Decodes frame FrameNum (into the registered frame buffers). 0, or -1 when it cannot be read.
s32 VidDoFrame(HVID vid);
void VidNextFrame(HVID vid);
// 1 when playback is behind: the frame after FrameNum is due already.
s32 VidShouldSkip(HVID vid);
// The next VidDoFrame decodes frame `frame` (clamped to 1 .. Frames), due now.
void VidGoto(HVID vid, u32 frame, s32 flags);

void VidSetVolume(HVID vid, u32 track, s32 volume);
s32 VidGetVolume(HVID vid, u32 track);
// Pauses (1) or resumes (0); the pause state.
s32 VidPause(HVID vid, s32 pause);

// The frame buffers a texture set needs for the movie (Linear null, Frame 0).
void VidGetFrameBuffersInfo(HVID vid, VIDFRAMEBUFFERS* buffers);
// Decoded frames go into buffers from now on (null: nowhere).
void VidRegisterFrameBuffers(HVID vid, VIDFRAMEBUFFERS* buffers);

// ---- Textures ---------------------------------------------------------------------------------

// The movie's picture as a GX texture: the frame buffers (filled by VidGetFrameBuffersInfo), the
// RGB565 texture (width and height rounded up to 4) and the frame it holds.
struct VIDTEXTURESET {
    VIDFRAMEBUFFERS vid_buffers;
    u8* image;
    u16 TexWidth, TexHeight;
    u32 SyncedFrame;
    GXTexObj tex;
};

// Allocates the linear image and the texture. 0 when the picture is larger than
// VID_MAX_TEXTURE_SIDE or the memory cannot be had (nothing is kept).
s32 Create_Vid_textures(VIDTEXTURESET* set);
void Free_Vid_textures(VIDTEXTURESET* set);
// Copies a newly decoded frame into the texture.
void Sync_Vid_textures(VIDTEXTURESET* set);
// Draws the picture with the current matrices, on texture map 0 and one texture stage: x from x0
// to x1, its top row at y = y0 * yScale and its bottom row at y1 * yScale, at depth z, opacity
// alpha (blended when below 1).
void Draw_Vid_Tex_InScene(VIDTEXTURESET* set, f32 x0, f32 x1, f32 y0, f32 y1, f32 z, f32 yScale, f32 alpha);
