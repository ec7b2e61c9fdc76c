// The mixer: pulls every child into one block. Children keep the order they were added in and
// ids from 1 that are never reused. The first child that takes part writes straight into the
// caller's buffer; with two children the second is added with saturation, with three or more all
// are summed in 32 bits and limited once at the end. A child whose channel count differs from
// the adder's fails the whole pull (-1).
//
// An adder that smooths ends (the master adder) lets no child stop mid-wave with a step: a child
// removed, or pausing, while it sounded leaves a ramp from its last frame down to zero over 3 ms
// in the next frames, and a paused child that sounds again comes back over 3 ms.
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndtool.h"

class TAdder;

struct CHILDADDER_ {
    CTool* pTool;
    int32_t lId;
    _SND_tdstToolFormat stFormat;  // as the child gave it when added
    CHILDADDER_* pNext;
    CHILDADDER_* pPrevious;
    TAdder* pList;
    int16_t asLast[2];  // the last frame it delivered (smoothing adders)
    uint8_t bSounding;  // its last pull delivered the whole request
    uint8_t bFadeIn;    // it paused while sounding: its next frames come back gradually
};

class TAdder : public CTool {
public:
    TAdder() = default;
    ~TAdder() override;

    int32_t AddChild(CTool* pChild) override;
    int32_t ChangeChild(CTool* pChild, int32_t lId) override;
    int32_t RemoveChild(int32_t lId) override;
    // The adder's data type and frequency; channels are compared at each pull.
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;

    // Smooths the ends of children from now on (the output format set first); false without room.
    bool SetSmoothEnds();

    // The status of the adder after one child's status (which starts at 1 each pull), and
    // whether that child's frames take part in the mix.
    static int32_t FoldChildStatus(int32_t lAdder, int32_t lChild, bool* pbMixed);

private:
    typedef int32_t (TAdder::*tdfnMix)(_SND_tdstToolBufferSample*, uint32_t*);
    int32_t MixOneChild(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount);
    int32_t MixTwoChildren(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount);
    int32_t MixThreeAndMore(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount);
    void ChooseProcedure();
    CHILDADDER_* Find(int32_t lId) const;
    // Pulls one child: its status folded into *plStatus; false when its frames stay out.
    bool PullChild(CHILDADDER_* pRecord, _SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, int32_t* plStatus);
    // Pulls the children in order, the first that takes part into pvFirst, the others into the
    // scratch buffer, and hands each one's samples to fnMix(first, samples, sample count).
    template <typename TMix>
    int32_t PullEveryChild(_SND_tdstToolBufferSample* pstRequest, void* pvFirst, uint32_t* pulCount, TMix fnMix);
    bool GrowScratch(uint32_t ulBytes);
    bool GrowAccumulator(uint32_t ulBytes);
    // Smoothing: what a child's pull tells of its sounding; a ramp from a last frame to zero added
    // to the pending tail; the pending tail added to a pull's output (its status and count raised
    // to data when the children gave less).
    void NoteChildPull(CHILDADDER_* pRecord, int32_t lChild, bool bMixed, const _SND_tdstToolBufferSample& stChild,
                       uint32_t ulGot, uint32_t ulRequest);
    void StartTail(const int16_t* psLast);
    void AddTail(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, int32_t* plStatus);

    CHILDADDER_* m_pHead = nullptr;
    CHILDADDER_* m_pTail = nullptr;
    uint32_t m_ulNbRecords = 0;
    uint32_t m_ulChannels = 0;
    uint32_t m_ulFrameBytes = 0;
    int32_t m_lNextId = 1;
    _SND_tdstToolBufferSample m_stScratch = {0, nullptr};
    uint32_t m_ulScratchBytes = 0;
    _SND_tdstToolBufferSample m_stAccumulator = {0, nullptr};
    uint32_t m_ulAccumulatorBytes = 0;
    tdfnMix m_pfnMix = &TAdder::MixOneChild;
    // Smoothing: the ramp's gains (1.0 = 32768, falling), the pending tail (frames × channels, 32
    // bits) and its length; no gains: no smoothing.
    int32_t* m_plRamp = nullptr;
    int32_t* m_plTail = nullptr;
    uint32_t m_ulRampFrames = 0;
    uint32_t m_ulTailFrames = 0;
};

// The ramp that ends a sound stopped mid-wave: the gain (32768 = 1.0) of frame k of a raised
// cosine falling to zero over ulFrames frames. 3 ms of it steps less than a 440 Hz wave does.
int32_t SND_fn_lEndRampGain(uint32_t k, uint32_t ulFrames);
// The ramp's length at a rate: 3 ms.
inline uint32_t SND_fn_ulEndRampFrames(uint32_t ulRate) { return ulRate * 3 / 1000; }

int32_t Create_TAdder(TAdder** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TAdder(TAdder** ppAdder);
