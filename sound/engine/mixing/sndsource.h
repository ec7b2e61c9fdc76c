// Sources: the leaves of a voice's chain, delivering a resource's encoded bytes (data type 2) to
// the decoder above them; and TVirtualSample, the tool that stands in for a silence's audio.
//
// SMemory reads a loaded sound-data object. Pull statuses: 0 data, 5 data and at most half a
// second (half the byte rate) left (once), 4 the end reached (the count says how much came).
#pragma once

#include <cstdint>

#include "sound/engine/data/sndstrmfile.h"
#include "sound/engine/mixing/sndtool.h"

typedef SND_tdhStreamAsync SND_tdhStreamHandle;

// The sources' set-up when the engine configuration is applied: the stream service with the
// configured number of streams and prefetch length (seconds, (raw real + 2) / 65536). 1 done.
int32_t SND_fn_bInitSourceModule();
void SND_fn_vDesInitSourceModule();

class SMemory : public CSource {
public:
    SMemory();
    int32_t PreSetResource(const _SND_tdstToolSourceFormat& stFormat) override;
    // The sound data of word 1 must be loaded (error 20 otherwise, 0).
    int32_t SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;
    // Within the data: moves and plays again; up to 500 bytes past the end: the end; further:
    // reported (code 0) and nothing moves.
    void SetPosByte(uint32_t ulByte) override;
    // The read position; -2.0 finished.
    SndReal GetPosByte(void* pvUnused) override;
    int32_t GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void* pvCaller, int32_t lStrict) override;

    uint32_t GetSize() const { return m_ulSize; }

private:
    uint32_t m_ulPosition = 0;
    _SND_tdstToolSourceFormat m_stSourceFormat = {};
    int32_t m_bEndApproaching = 0;
    uint32_t m_ulThreshold = 0;
    ObjectInfoHandle m_oData;
    const uint8_t* m_pucData = nullptr;
    uint32_t m_ulSize = 0;  // the smaller of the format's size and the object's own
};

// Reads the data from its disc file while it plays, through the engine's double-buffered streams,
// under a global limit on the streams open (the configured number of streams). Statuses: 0 data,
// 5 once when the last disc read has been issued (the source then stops counting against the
// limit), 4 the end (also for a file that ends early or fails, reported with code 13), 6 nothing
// yet: the next buffer is still being read (the voice waits, it never ends for that).
class SStream : public CSource {
public:
    SStream();
    ~SStream() override;
    // Opens and starts the stream: 0 when the limit is reached or the file cannot be opened.
    int32_t PreSetResource(const _SND_tdstToolSourceFormat& stFormat) override;
    // 1 when a main stream is open.
    int32_t SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;
    void SetPosByte(uint32_t ulByte) override;
    // Bytes delivered since the start; -2.0 finished.
    SndReal GetPosByte(void* pvUnused) override;
    int32_t GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void* pvCaller, int32_t lStrict) override;
    // The name of the file the tool's resource streams from (for messages): 0; SND_C_E_FAIL
    // without a resource, SND_C_E_INVALIDARG for a resource neither a sample nor a multitrack.
    SndResult GetStreamFileName(sndCString& oName) const;
    // The resolved path of the file this source opened.
    const char* GetStreamFilePath() const { return m_acFileName; }

    // 1 (reported, code 8) when no other stream may open.
    static int32_t CheckIfExceedsMaximumNumberOfStream();
    static uint32_t GetNbActiveStreams();

protected:
    void AddNewStream();
    void RemoveStream();
    // The status of a copy from the stream, as this source answers it; a stream that ended is
    // destroyed.
    int32_t lAnswer(int32_t lCopy, SND_tdhStreamHandle& hStream);

    SND_tdhStreamHandle m_hMain = -1;
    SND_tdhStreamHandle m_hDraining = -1;
    uint32_t m_ulPosition = 0;
    int32_t m_bResetPosition = 0;
    uint32_t m_ulMainTotal = 0;
    uint32_t m_ulMainLeft = 0;
    uint32_t m_ulDrainingTotal = 0;
    uint32_t m_ulDrainingLeft = 0;
    int32_t m_bCounted = 0;
    char m_acFileName[256] = {};
};

// The head of the data in memory, played at once while the stream of the rest starts.
class SZeroLatencyStream : public SStream {
public:
    ~SZeroLatencyStream() override;
    int32_t Init(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource);
    void Desinit();
    void PreSetSourcesFormat(const _SND_tdstToolSourceFormat& stFormat);
    int32_t PreSetResource(const _SND_tdstToolSourceFormat& stFormat) override;
    int32_t SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) override;
    void SetPosByte(uint32_t ulByte) override;
    SndReal GetPosByte(void* pvUnused) override;
    int32_t GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void* pvCaller, int32_t lStrict) override;

private:
    bool bStartInHead() const { return m_ulStart < m_stHeadFormat.ulDataSize; }

    CSource* m_poHead = nullptr;
    _SND_tdstToolSourceFormat m_stHeadFormat = {};
    _SND_tdstToolSourceFormat m_stStreamFormat = {};
    uint32_t m_ulBaseOffset = 0;
    uint32_t m_ulHeadEnd = 0;
    uint32_t m_ulReadPosition = 0;
    uint32_t m_ulStart = 0;
    uint32_t m_ulTotalSize = 0;
    int32_t m_bFirstRead = 1;
};

// Construct, take the resource, SetResource: 0, or -1 (nothing left made).
int32_t Create_SMemory(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource);

// Construct, take the resource, PreSetResource: 0, or -1.
int32_t Create_SStream(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource);
int32_t Create_SZeroLatencyStream(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat,
                                  const SND_tdhToolResource& hResource);
// The source the format asks for: in memory (word 0 is 0), streamed (word 1 is 0), or a head in
// memory then the stream; as the chosen factory answers.
int32_t Create_Source(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource);

// A silence's third word is its length in frames; the others are not read.
struct _SND_tdstLoopSampleInfo {
    uint32_t aulWords[4];
};

// Writes nothing: counts the silence's duration down. Statuses: 3 silence, 8 once when less than
// 0.5 s is left, 7 with the frames up to the end.
class TVirtualSample : public CTool {
public:
    void SetInputFrequency(uint32_t ulFrequency) { m_ulInputFrequency = ulFrequency; }
    // 0 for a length of 0.
    int32_t SetLoopSampleInfo(const _SND_tdstLoopSampleInfo& stInfo);
    int32_t PreSetResource(const _SND_tdstToolSourceFormat& stFormat);
    int32_t AddChild(CTool* pChild) override;
    int32_t ChangeChild(CTool* pChild, int32_t lId) override;
    int32_t RemoveChild(int32_t lId) override;
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    void SetPos(SndReal rSeconds) override;
    float GetPos() const override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    void StartFade(int32_t lDuration, int32_t eFadeType, int32_t lTarget);
    void InitFadeVolume(int32_t lVolume);
    bool IsFadeRunning() const { return m_bFadeRunning != 0; }

private:
    int32_t m_bFadeRunning = 0;
    int32_t m_bEndApproaching = 0;
    SndReal m_rFadeLeft = 0;
    uint32_t m_ulLength = 0;
    SndReal m_rDuration = 0;
    SndReal m_rPosition = 0;
    uint32_t m_ulInputFrequency = 0;
    SndReal m_rThreshold = SND_C_REAL_ONE / 2;
};

// Output format, input rate, then the length: 0, or -1 (nothing left made) for a length of 0.
int32_t Create_TVirtualSample(TVirtualSample** ppOut, const _SND_tdstToolFormat& stFormat,
                              const _SND_tdstLoopSampleInfo& stInfo, uint32_t ulFrequency);
void Destroy_TVirtualSample(TVirtualSample** ppTool);
