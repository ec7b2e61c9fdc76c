// The mixing graph's node: a tool produces frames for the one tool above it and pulls what it
// needs from the tools below it. Nothing is pushed: the renderer asks the root for a block, the
// root asks its children, down to the sources. Every pull answers a status and the count of
// frames (or bytes) it delivered.
//
// Formats: data type 1 is 16-bit samples with the channels interleaved, 2 encoded bytes (what a
// source delivers), 3 32-bit floats stored channel after channel (all frames of channel 0, then
// channel 1; nominal range -1.0 .. 1.0). The mixer's own output is {1, 2, 32000}.
//
// Tools do not own their children: whoever built a chain destroys its tools. Tools take no lock:
// their callers hold the tool lock (sndthread.h) around every build, change and pull.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndstring.h"
#include "sound/engine/data/sndtypes.h"

struct _SND_tdstToolFormat {
    uint32_t ulDataType;
    uint32_t ulChannels;
    uint32_t ulFrequency;
    bool operator==(const _SND_tdstToolFormat& o) const {
        return ulDataType == o.ulDataType && ulChannels == o.ulChannels && ulFrequency == o.ulFrequency;
    }
};
constexpr uint32_t SND_C_TOOL_DATA_S16 = 1;
constexpr uint32_t SND_C_TOOL_DATA_BYTES = 2;
constexpr uint32_t SND_C_TOOL_DATA_F32 = 3;
constexpr uint32_t SND_C_MIXER_FREQUENCY = 32000;
// The format of the mixer, the master pitch shifter and the master adder.
constexpr _SND_tdstToolFormat SND_C_MIXER_FORMAT = {SND_C_TOOL_DATA_S16, 2, SND_C_MIXER_FREQUENCY};

// A pull: the count wanted (frames or bytes) and the caller's buffer. A tool writes at most
// count frames from the buffer; a converter may point the descriptor at the data it produced.
struct _SND_tdstToolBufferSample {
    uint32_t ulCount;
    void* pvBuffer;
};
struct _SND_tdstToolBufferByte {
    uint32_t ulCount;
    void* pvBuffer;
};

// Where a resource's encoded data lies, as the loaded resource records hold it.
struct _SND_tdstToolSourceFormat {
    uint32_t ulStreamed;        // 0: in memory
    uint32_t ulDataOrHeadKept;  // memory: the sound-data handle; streamed: a head is kept in memory
    uint32_t ulStreamData;      // the streamed sound-data handle (names the file)
    uint32_t ulHeadData;        // the sound-data handle of the preloaded head
    uint32_t ulHeadSize;        // bytes
    uint32_t ulStreamOffset;    // bytes into the file
    uint32_t ulByteRate;        // bytes a second
    uint32_t ulDataSize;        // bytes
    uint32_t ulNbSamples;       // frames

    // The file to stream from (not resolved) and the data's offset there: in the package load
    // mode the file and offset the package of the streamed object named, otherwise the object's
    // identifier as "%08x.bao" and ulStreamOffset.
    void GetStreamFileName(sndCString& oName) const;
    uint32_t GetStreamingOffset() const;
};

// Statuses of a pull, with what the count says.
enum : int32_t {
    SND_C_TOOL_ERROR = -1,                   // count 0 or what was delivered
    SND_C_TOOL_DATA = 0,                     // what it could, normally the whole request
    SND_C_TOOL_PAUSED = 1,                   // count 0, buffer untouched
    SND_C_TOOL_FINISHED = 2,                 // count 0, buffer untouched
    SND_C_TOOL_SILENCE = 3,                  // count = request, buffer untouched: silence
    SND_C_TOOL_END_OF_DATA = 4,              // the data ran out: count = frames delivered
    SND_C_TOOL_END_APPROACHING = 5,          // data; the end is near (once)
    SND_C_TOOL_NOT_READY = 6,                // count = what could be delivered, often 0
    SND_C_TOOL_SILENT_END = 7,               // a silent tool's end: count = frames up to it
    SND_C_TOOL_SILENT_END_APPROACHING = 8,   // a silent tool's end is near (once)
};

// Tool states.
enum : int32_t { SND_C_TOOL_PLAYING = 0, SND_C_TOOL_STATE_PAUSED = 1, SND_C_TOOL_STATE_FINISHED = 2 };

typedef CObjectReference<_tdstBlockResourceMem, SND_E_ADOT_RESOURCE> SND_tdhToolResource;

class CTool {
public:
    CTool() = default;
    virtual ~CTool();
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    // The child's id, or -1.
    virtual int32_t AddChild(CTool* pChild) = 0;
    // 1 done, 0 refused.
    virtual int32_t ChangeChild(CTool* pChild, int32_t lId) = 0;
    // 1 done, 0 no such child.
    virtual int32_t RemoveChild(int32_t lId) = 0;
    virtual int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const = 0;
    // Data type nonzero and 1 or 2 channels.
    virtual int32_t IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const;
    // Stores the format when IsOutputFormatValid accepts it: 1, else 0.
    virtual int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat);
    // The volume (engine-real dB) the tool above applies through this one.
    virtual void SetVolFade(SndReal rDb);
    virtual void SetPosByte(uint32_t ulByte);
    // Bytes delivered; -1.0 (an engine real) here.
    virtual SndReal GetPosByte(void* pvUnused);
    virtual void SetPos(SndReal rSeconds);
    // Seconds played; -1.0 when the tool cannot tell, -2.0 finished.
    virtual float GetPos() const;
    virtual int32_t GetLatency();
    // Playing becomes paused, paused becomes playing; other states stay.
    virtual void Pause();
    virtual void Resume();
    virtual int32_t IsDone() const;
    // Encoded bytes (sources only); -1 here.
    virtual int32_t GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void* pvCaller, int32_t lStrict);
    // Frames; -1 here.
    virtual int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller);
    // Back to the state after construction: playing.
    virtual void Reset();

    void GetOutputFormat(_SND_tdstToolFormat& stFormat) const { stFormat = m_stFormat; }
    int32_t GetState() const { return m_lState; }
    uint32_t GetNbChildren() const { return m_ulNbChildren; }
    void SetResource(const SND_tdhToolResource& hResource) { m_hResource = hResource; }
    const SND_tdhToolResource& GetResource() const { return m_hResource; }

protected:
    // A finished or paused tool answers at once (count 0): true with the status.
    bool AnswersAtOnce(uint32_t* pulCount, int32_t* plStatus) const;
    // 2 bytes a sample times the channels of the output.
    uint32_t FrameBytes() const { return 2 * m_stFormat.ulChannels; }

    SND_tdhToolResource m_hResource;
    int32_t m_lState = SND_C_TOOL_PLAYING;
    uint32_t m_ulNbChildren = 0;
    _SND_tdstToolFormat m_stFormat = {0, 0, 0};
};

// The tools with at most one child (volume-pan, fader, converter, pitch shifter, decoders): the
// child's id is 0.
class CSingleChildTool : public CTool {
public:
    // -1 when a child is there or its format is refused, else 0.
    int32_t AddChild(CTool* pChild) override;
    // Removes child id, adds the new one; on refusal the previous child comes back and 0.
    int32_t ChangeChild(CTool* pChild, int32_t lId) override;
    // Only id 0 with a child attached: 1.
    int32_t RemoveChild(int32_t lId) override;
    void SetPos(SndReal rSeconds) override;
    float GetPos() const override;
    CTool* GetChild() const { return m_pChild; }

protected:
    // After a child was accepted (its format given).
    virtual void OnChildAdded(const _SND_tdstToolFormat& stChildFormat) { (void)stChildFormat; }

    CTool* m_pChild = nullptr;
};

// A span of seconds for the wave-marker search.
enum tdeIntervalState : int32_t {
    SND_E_INTERVAL_CLOSED = 1,
    SND_E_INTERVAL_OPEN = 2,        // both ends open
    SND_E_INTERVAL_OPEN_LEFT = 3,   // open on the left only
    SND_E_INTERVAL_OPEN_RIGHT = 4,  // open on the right only
};
class CInterval {
public:
    // lValid := 1 when fLeft <= fRight, else 0.
    CInterval(float fLeft, float fRight, const tdeIntervalState& eState, int32_t& lValid);
    bool IsLeftOpened() const;
    bool IsRightOpened() const;
    bool IsInside(float x) const;

private:
    float m_fLeft;
    float m_fRight;
    tdeIntervalState m_eState;
};

// Sources and decoders carry the destroy function of their concrete class, so that code that
// only knows the base can destroy them.
class CSource;
class TDecoder;
typedef void (*SND_tdfnDestroySource)(CSource** ppSource);
typedef void (*SND_tdfnDestroyDecoder)(TDecoder** ppDecoder);

class CSource : public CTool {
public:
    explicit CSource(SND_tdfnDestroySource pfnDestroy) : m_pfnDestroy(pfnDestroy) {}
    // Prepares the data (opens and starts a stream ahead of time): 1 success.
    virtual int32_t PreSetResource(const _SND_tdstToolSourceFormat& stFormat) = 0;
    // Makes the resource current: 1 success.
    virtual int32_t SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) = 0;
    // A source has no children.
    int32_t AddChild(CTool* pChild) override;
    int32_t ChangeChild(CTool* pChild, int32_t lId) override;
    int32_t RemoveChild(int32_t lId) override;
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    SND_tdfnDestroySource GetDestroyFunction() const { return m_pfnDestroy; }

private:
    SND_tdfnDestroySource m_pfnDestroy;
};

class TDecoder : public CSingleChildTool {
public:
    explicit TDecoder(SND_tdfnDestroyDecoder pfnDestroy) : m_pfnDestroy(pfnDestroy) {}
    SND_tdfnDestroyDecoder GetDestroyFunction() const { return m_pfnDestroy; }

private:
    SND_tdfnDestroyDecoder m_pfnDestroy;
};

// Destroy through the function the object carries; clear the pointer; nothing for null.
void Destroy_Source(CSource** ppSource);
void Destroy_TDecoder(TDecoder** ppDecoder);

// The engine heap's make and destroy of a tool: Create_ helpers construct, set the output format
// and give 0, or destroy what they made and give -1; Destroy_ helpers end, free and clear.
template <typename T, typename TBase>
int32_t SND_fn_lCreateTool(TBase** ppOut, const _SND_tdstToolFormat& stFormat);
template <typename T>
void SND_fn_vDestroyTool(T** ppTool);

#include "sound/engine/mixing/sndtool_inl.h"
