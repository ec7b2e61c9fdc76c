/*
 * Turns the big-endian disc record of a sample into the words the sample view exposes, and refuses
 * records whose channel layout does not fit the data. The conversion first fills the identity and
 * the words common to both kinds of sample, then splits: software-mixed samples get their sizes
 * and return early, the others go through the hardware check. That check reads back words the
 * conversion has just stored, so the stores must come first. A refusal reports an error and
 * returns false, leaving the words written so far in the record.
 */
#include "sound/engine/output/sndsample.h"

#include <cstdio>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"

namespace {

// A 16-nibble frame opens with a 2-nibble header, which leaves 14 one-nibble samples.
constexpr uint32_t kFrameNibbles = 16;
constexpr uint32_t kFrameSamples = 14;

uint32_t ulDisk(const uint8_t* pucDisk, uint32_t ulAt) { return SND_ulReadBE32(pucDisk + ulAt); }

bool bRefuse(uint32_t ulId, const char* szWhat) {
    char sz[128];
    std::snprintf(sz, sizeof sz, "0x%08x: %s", ulId, szWhat);
    SND_fn_vDisplayLoadError(30, sz);
    return false;
}

// The hardware sample's channel headers and the addresses they give, against the data.
bool bCheckHardware(const uint8_t* pucDisk, SND_tdstSampleView& o, uint32_t ulExtraSize) {
    const uint32_t ulId = ulDisk(pucDisk, 0x00);
    const uint32_t ulChannels = o.Channels();
    if (ulChannels < 1 || ulChannels > 2) return bRefuse(ulId, "a sample has 1 or 2 channels");
    if (o.Rate() == 0 || o.Rate() > 192000) return bRefuse(ulId, "the sample's rate is out of range");
    const uint32_t ulHeaders = ulDisk(pucDisk, 0x0C);
    // The table must fit before the loop further down reads loop starts and ends through it.
    if (!SND_bTableFits(ulHeaders, ulChannels, SND_C_HW_HEADER_SIZE, ulExtraSize))
        return bRefuse(ulId, "the channel headers lie outside the resource");
    // Offsets are kept plus one: a header at offset 0 is stored as 1 and differs from a zero word.
    for (uint32_t c = 0; c < ulChannels; ++c) o.Word(SND_C_SMPW_HEADER0 + c) = ulHeaders + c * SND_C_HW_HEADER_SIZE + 1;
    const uint64_t ullDataNibbles = 2ull * o.Word(SND_C_SMPW_DATA_BYTES);
    uint32_t ulEnd0 = 0;
    for (uint32_t c = 0; c < ulChannels; ++c) {
        const uint8_t* pucHeader = o.Header(c);
        const uint32_t ulLoop = SND_fn_ulHeaderLoopStart(pucHeader), ulEnd = SND_fn_ulHeaderEnd(pucHeader);
        // Nibbles 0 and 1 of a frame are its header: an end of 17 is refused, 18 is the first
        // sample of the second frame.
        if (ulEnd % kFrameNibbles < 2) return bRefuse(ulId, "a channel ends on a frame header");
        if (o.Flag(SND_C_SMP_LOOP) && (ulLoop >= ulEnd || ulLoop % kFrameNibbles < 2))
            return bRefuse(ulId, "a channel's loop start is not inside its data");
        if (c == 1 && static_cast<uint64_t>(o.Word(SND_C_SMPW_STRIDE)) <= ulEnd0)
            return bRefuse(ulId, "the second channel starts inside the first");
        // The end is inclusive, hence >=: 16 data bytes hold 32 nibbles, so 31 is the last end
        // accepted for channel 0.
        if (SND_fn_ulChannelDataNibble(o, c) + static_cast<uint64_t>(ulEnd) >= ullDataNibbles)
            return bRefuse(ulId, "a channel's data run past the sound data");
        // Serves the stride test of the next pass and the length below: an end of 31 gives 1 x 14
        // + 15 - 1 = 28 frames.
        if (c == 0) ulEnd0 = ulEnd;
    }
    // Frames up to the first channel's end.
    o.Word(SND_C_SMPW_LENGTH) = (ulEnd0 / kFrameNibbles) * kFrameSamples + ulEnd0 % kFrameNibbles - 1;
    return true;
}

}  // namespace

uint32_t SND_fn_ulHeaderLoopStart(const uint8_t* pucHeader) { return SND_ulReadBE32(pucHeader + 4); }
uint32_t SND_fn_ulHeaderEnd(const uint8_t* pucHeader) { return SND_ulReadBE32(pucHeader + 8); }

uint32_t SND_fn_ulChannelDataNibble(const SND_tdstSampleView& o, uint32_t ulChannel) {
    if (ulChannel == 0) return 0;
    // Rounds up to a frame boundary with a mask, which needs a power of two: a stride of 17 gives
    // 32, 16 stays 16.
    return (o.Word(SND_C_SMPW_STRIDE) + kFrameNibbles - 1) & ~(kFrameNibbles - 1);
}

bool SND_fn_bConvertResDiskToMemSample(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) {
    SND_tdstSampleView o{pstMem};
    pstMem->ulId = ulDisk(pucDisk, 0x00);
    pstMem->ulKind = ulDisk(pucDisk, 0x04);
    const bool bSwMixing = ulDisk(pucDisk, 0x30) != 0;
    const bool bLoop = ulDisk(pucDisk, 0x34) != 0;
    uint32_t ulFlags = 0;
    if (ulDisk(pucDisk, 0x24) == 1) ulFlags |= SND_C_SMP_AUX_SEND;
    if (ulDisk(pucDisk, 0x20)) ulFlags |= SND_C_SMP_STEREO_PAN;
    if (bLoop) ulFlags |= SND_C_SMP_LOOP;
    if (bSwMixing) ulFlags |= SND_C_SMP_SW_MIXING;
    if (ulDisk(pucDisk, 0x78)) ulFlags |= SND_C_SMP_REMOTE;
    const uint32_t ulStreaming = bSwMixing ? ulDisk(pucDisk, 0x64) : 0;
    if (ulStreaming) ulFlags |= SND_C_SMP_STREAMED;
    o.Word(SND_C_SMPW_CHANNELS) = ulDisk(pucDisk, 0x44);
    o.Word(SND_C_SMPW_RATE) = ulDisk(pucDisk, 0x48);
    o.Word(SND_C_SMPW_HWMODULE) = ulDisk(pucDisk, 0x28);
    o.Word(SND_C_SMPW_STRIDE) = ulDisk(pucDisk, 0x08);
    // 16.16 ratio to 32000 Hz, so the rate must be stored before this line: 48000 gives 98304, or
    // 1.5. The shift is done in 64 bits because rates from 65536 up would overflow 32.
    o.Word(SND_C_SMPW_PITCH) = static_cast<uint32_t>((static_cast<uint64_t>(o.Rate()) << 16) / 32000);
    o.Word(SND_C_SMPW_STREAMING) = ulStreaming;
    const uint32_t aulKept[] = {0x14, 0x18, 0x38, 0x3C, 0x40, 0x4C, 0x70};
    for (uint32_t i = 0; i < 7; ++i) o.Word(SND_C_SMPW_KEPT + i) = ulDisk(pucDisk, aulKept[i]);
    if (bSwMixing) {
        // Samples mixed by the tools: 1 or 2 channels, or 0 in a record that gives no format (the
        // tools' path checks the count when it plays).
        if (o.Channels() > 2) return bRefuse(pstMem->ulId, "a sample has 1 or 2 channels");
        // Their data sizes; the hardware-stream ones keep a head.
        uint32_t ulBytes = ulDisk(pucDisk, 0x54) + (bLoop ? ulDisk(pucDisk, 0x5C) : 0);
        o.Word(SND_C_SMPW_PLAY_BYTES) = ulBytes;
        // With streaming word 1 the tool size is the play size shifted by the channel count: 4000
        // bytes become 2000 for one channel and 1000 for two. Other values take the plain data
        // size instead.
        if (ulStreaming != 1) ulBytes = ulDisk(pucDisk, 0x50) + (bLoop ? ulDisk(pucDisk, 0x58) : 0);
        else if (o.Channels()) ulBytes >>= o.Channels();
        o.Word(SND_C_SMPW_TOOL_BYTES) = ulBytes;
        // Their length in frames (0x60) and the size of a head kept in memory (0x74), which the
        // tools' zero-latency stream also reads.
        o.Word(SND_C_SMPW_LENGTH) = ulDisk(pucDisk, 0x60);
        o.Word(SND_C_SMPW_HEAD_SIZE) = ulDisk(pucDisk, 0x74);
        const bool bMemoryHead = o.Word(SND_C_SMPW_HWMODULE) && ulDisk(pucDisk, 0x2C);
        o.Word(SND_C_SMPW_FLAGS) = bMemoryHead ? ulFlags | SND_C_SMP_MEMORY_HEAD : ulFlags;
        return true;
    }
    // The flags go in before the check, which tests the loop flag.
    o.Word(SND_C_SMPW_FLAGS) = ulFlags;
    // The bounds check uses this full size, loop part included even when the sample does not loop;
    // the play size counts that part only for a looping sample.
    o.Word(SND_C_SMPW_DATA_BYTES) = ulDisk(pucDisk, 0x50) + ulDisk(pucDisk, 0x58);
    o.Word(SND_C_SMPW_PLAY_BYTES) = ulDisk(pucDisk, 0x50) + (bLoop ? ulDisk(pucDisk, 0x58) : 0);
    return bCheckHardware(pucDisk, o, ulExtraSize);
}
