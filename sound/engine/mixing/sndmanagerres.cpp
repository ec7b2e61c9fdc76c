// The tool-voice manager's resource services.
#include <algorithm>
#include <cstdio>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndsource.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kStreamHeader = 40;
// Bytes of one wave marker entry, needed to check that the marker table lies inside the variable
// data before it is read.
constexpr uint32_t kMarkerSize = 8;

// The index counts 32-bit words, not bytes: word 11 is read from bytes 44 to 47. There is no bound
// check, so the caller must know the record is long enough.
uint32_t ulDisk(const uint8_t* pucDisk, uint32_t ulWord) { return SND_ulReadBE32(pucDisk + 4 * ulWord); }

bool bIsMultiTrack(const _tdstBlockResourceMem* p) { return p && p->ulKind == SND_E_RES_MULTITRACK; }

// Both 0 and kNone mean that there is no sound data and give index 0, without a lookup.
uint32_t ulSoundData(uint32_t ulId) { return ulId == kNone || !ulId ? 0 : SND_fn_pGetBinSndData(ulId, nullptr).GetIndex(); }

// A theme's parts: the resources of its element table (and its extra part).
template <typename Fn>
void vForEachThemePart(const _tdstBlockResourceMem* pstTheme, Fn fn) {
    auto* pst = const_cast<_tdstBlockResourceMem*>(pstTheme);
    const uint32_t ulStride = SND_ulGetResourceElementSize(SND_E_RES_THEME);
    const uint32_t ulOffset = pst->aulKindWords[SND_C_RESW_TABLE];
    const uint32_t ulCount = pst->aulKindWords[SND_C_RESW_COUNT];
    // A table that leaves the variable data is not walked at all, so such a theme behaves like one
    // without parts.
    if (!ulStride || !SND_bTableFits(ulOffset, ulCount, ulStride, pst->ulExtraSize)) return;
    for (uint32_t i = 0; i < ulCount; ++i) {
        // The first word of an element is the reference to its part; element i starts i strides
        // after the table's offset.
        const uint32_t ulRef = SND_ulLoadWord(pst->pucExtra() + ulOffset + i * ulStride);
        const _tduRefRes hPart = _tduRefRes::FromIndex(ulRef);
        const _tdstBlockResourceMem* pstPart = ulRef ? hPart.GetNativePtr() : nullptr;
        // Empty references, the theme itself and nested themes are passed over. Several callbacks
        // call back into functions that walk themes, so this test is what keeps a theme that
        // contains itself from recursing without end.
        if (pstPart && pstPart != pstTheme && pstPart->ulKind != SND_E_RES_THEME) fn(pstPart);
    }
}

}  // namespace

bool SND_fn_bGetMultiTrackElement(const _tdstBlockResourceMem* pstRes, uint32_t ulTrack, _tdstMultiTrackElement* pstOut) {
    if (!bIsMultiTrack(pstRes)) return false;
    const uint32_t ulCount = pstRes->aulKindWords[SND_C_MTW_NBTRACKS];
    const uint32_t ulOffset = pstRes->aulKindWords[SND_C_MTW_TRACKS];
    // An index past the last track answers false, which is what ends the track loops in these
    // files. The whole table is checked, not just the wanted track, and pstOut is left untouched
    // on failure.
    if (ulTrack >= ulCount || !SND_bTableFits(ulOffset, ulCount, SND_C_MT_TRACK_SIZE, pstRes->ulExtraSize)) return false;
    // With the table at offset 64, track 2 starts at 64 + 2 * 48 = 160. A record is eight words
    // followed by four floats, all big-endian, and is converted on every call, so callers should
    // not expect a pointer into the data.
    const uint8_t* p = const_cast<_tdstBlockResourceMem*>(pstRes)->pucExtra() + ulOffset + ulTrack * SND_C_MT_TRACK_SIZE;
    pstOut->ulFrequency = SND_ulReadBE32(p);
    pstOut->ulChannels = SND_ulReadBE32(p + 4);
    pstOut->ulZip = SND_ulReadBE32(p + 8);
    pstOut->rStaticVolume = SND_lReadBE32(p + 12);
    pstOut->ulNbSamples = SND_ulReadBE32(p + 16);
    pstOut->ul3DMode = SND_ulReadBE32(p + 20);
    pstOut->ulSpeaker = SND_ulReadBE32(p + 24);
    pstOut->ulOwnRollOff = SND_ulReadBE32(p + 28);
    for (uint32_t i = 0; i < 4; ++i) pstOut->afRollOff[i] = SND_fReadBE32(p + 32 + 4 * i);
    return true;
}

// Samples are the one kind that can go either way, and the renderer decides for them; a renderer
// without that service gives false, which means a hardware sample voice.
bool SndManager::IsResourcePlayedByTools(const _tdstBlockResourceMem* pstRes) {
    if (!pstRes) return false;
    switch (pstRes->ulKind) {
        case SND_E_RES_SAMPLE: return SND_Renderer().pfnIsResPlayedByTools && SND_Renderer().pfnIsResPlayedByTools(pstRes);
        case SND_E_RES_THEME:
        case SND_E_RES_MULTITRACK:
        case SND_E_RES_SILENCE:
        case 9: return true;
        default: return false;
    }
}

void SndManager::GetResOutputFormat(const _tdstBlockResourceMem* pstRes, _tdstToolFormatPCM* pstFormat) {
    *pstFormat = {0, 0};
    if (!pstRes) return;
    if (pstRes->ulKind == SND_E_RES_SAMPLE) {
        if (!SND_Renderer().pfnGetResOutputFormat) return;
        _SND_tdstToolFormat st;
        SND_Renderer().pfnGetResOutputFormat(pstRes, st);
        *pstFormat = {st.ulChannels, st.ulFrequency};
    } else if (pstRes->ulKind == SND_E_RES_MULTITRACK) {
        _tdstMultiTrackElement st;
        // The two maxima are taken separately, so the result may be a pair that no track has: a
        // mono track at 48000 and a stereo one at 22050 give 2 channels at 48000.
        for (uint32_t i = 0; SND_fn_bGetMultiTrackElement(pstRes, i, &st); ++i) {
            pstFormat->ulChannels = std::max(pstFormat->ulChannels, st.ulChannels);
            pstFormat->ulFrequency = std::max(pstFormat->ulFrequency, st.ulFrequency);
        }
    } else if (pstRes->ulKind == SND_E_RES_THEME) {
        // The recursion stops after one level, since the walk does not hand out themes. Parts of a
        // kind without a format contribute zeros and so do not affect the maxima.
        vForEachThemePart(pstRes, [pstFormat](const _tdstBlockResourceMem* pstPart) {
            _tdstToolFormatPCM st;
            GetResOutputFormat(pstPart, &st);
            pstFormat->ulChannels = std::max(pstFormat->ulChannels, st.ulChannels);
            pstFormat->ulFrequency = std::max(pstFormat->ulFrequency, st.ulFrequency);
        });
    }
}

bool SndManager::GetResourceToolSourceFormat(const _tdstBlockResourceMem* pstRes, _SND_tdstToolSourceFormat* pstOut) {
    if (!pstRes) return false;
    if (pstRes->ulKind == SND_E_RES_SAMPLE) {
        SND_tdstSampleInfo st;
        if (!SND_fn_bGetSampleInfo(pstRes, &st)) return false;
        *pstOut = st.stSource;
        return true;
    }
    if (pstRes->ulKind != SND_E_RES_MULTITRACK) return false;
    // The multitrack keeps its source format in words 10 to 18 of the record, already in native
    // order. A larger structure would make the copy run into word 19, which holds something else,
    // hence the check at compile time.
    static_assert(sizeof(_SND_tdstToolSourceFormat) == 9 * sizeof(uint32_t), "nine words");
    ZorvExt::Memory::MemCopy(pstOut, &pstRes->aulKindWords[SND_C_MTW_SOURCE], sizeof *pstOut);
    return true;
}

bool SndManager::IsResourceLoopingMultiTrack(const _tdstBlockResourceMem* pstRes) {
    return bIsMultiTrack(pstRes) && pstRes->aulKindWords[SND_C_MTW_LOOP] != 0;
}

bool SndManager::IsResourceLooping(const _tdstBlockResourceMem* pstRes) {
    SND_CToolLockScope oLock;
    if (!pstRes) return false;
    switch (pstRes->ulKind) {
        case SND_E_RES_SAMPLE: return SND_Renderer().pfnIsResLooping && SND_Renderer().pfnIsResLooping(pstRes);
        case SND_E_RES_MULTITRACK: return IsResourceLoopingMultiTrack(pstRes);
        // Themes end here as well: a theme is not reported as looping even when one of its parts
        // loops.
        default: return false;
    }
}

bool SndManager::IsResourceStreamedSample(const uint8_t* pucDisk) {
    SND_CToolLockScope oLock;
    return pucDisk && SND_Renderer().pfnIsResStreamedDisk && SND_Renderer().pfnIsResStreamedDisk(pucDisk);
}

bool SndManager::IsResourceStreamedMultiTrack(const uint8_t* pucDisk) {
    SND_CToolLockScope oLock;
    // The same disc word that ConvertResDiskToMemMultiTrack takes as the streamed flag, so the
    // answer can be had before the record is loaded.
    return pucDisk && ulDisk(pucDisk, 11) != 0;
}

float SndManager::GetLengthSample(const _tdstBlockResourceMem* pstRes) {
    SND_CToolLockScope oLock;
    // -1.0 means that there is no length to give, so callers must test for it before using the
    // result as a duration.
    if (!pstRes || pstRes->ulKind != SND_E_RES_SAMPLE || !SND_Renderer().pfnGetResLength) return -1.0f;
    return SND_fn_fConvertRealTimeToFloatTime(SND_Renderer().pfnGetResLength(pstRes));
}

uint32_t SndManager::GetResourceNbChannelMultiTrack(const _tdstBlockResourceMem* pstRes) {
    uint32_t ul = 0;
    _tdstMultiTrackElement st;
    // The widest track counts, not the sum: tracks of 1, 2 and 1 channels give 2. Null or another
    // kind has no tracks and gives 0.
    for (uint32_t i = 0; SND_fn_bGetMultiTrackElement(pstRes, i, &st); ++i) ul = std::max(ul, st.ulChannels);
    return ul;
}

uint32_t SndManager::GetResourceNbChannel(const _tdstBlockResourceMem* pstRes) {
    SND_CToolLockScope oLock;
    if (!pstRes) return 0;
    if (pstRes->ulKind == SND_E_RES_SAMPLE)
        return SND_Renderer().pfnGetResNbChannels ? SND_Renderer().pfnGetResNbChannels(pstRes) : 0;
    // A theme gives 0 here, although GetResOutputFormat does look into its parts.
    return pstRes->ulKind == SND_E_RES_MULTITRACK ? GetResourceNbChannelMultiTrack(pstRes) : 0;
}

const _tdstBlockResourceMem* SndManager::GetFirstThemePart(const _tdstBlockResourceMem* pstRes) {
    const _tdstBlockResourceMem* pstFirst = nullptr;
    if (pstRes && pstRes->ulKind == SND_E_RES_THEME)
        vForEachThemePart(pstRes, [&pstFirst](const _tdstBlockResourceMem* pstPart) {
            // The walk cannot be stopped early, so the null test is what keeps the first part from
            // being replaced by the later ones. First means the first usable entry, after any that
            // the walk passes over.
            if (!pstFirst) pstFirst = pstPart;
        });
    return pstFirst;
}

// A theme without parts passes.
bool SndManager::IsThemeHWStreamToolCompatible(const SndManager& oThis, const _tdstBlockResourceMem* pstTheme,
                                               const _SoundParam* pstParam) {
    bool bAll = true;
    vForEachThemePart(pstTheme, [&](const _tdstBlockResourceMem* pstPart) {
        // Every part has to qualify. Once one has failed, the short circuit spares the renderer
        // the remaining questions.
        bAll = bAll && oThis.IsResHWStreamToolCompatible(pstPart, pstParam);
    });
    return bAll;
}

bool SndManager::IsMultiTrack3D(const _tdstBlockResourceMem* pstRes) {
    _tdstMultiTrackElement st;
    if (pstRes && pstRes->ulKind == SND_E_RES_THEME) {
        // A theme takes the answer of its first part, in line with pst3DMultiTrack; a later part
        // that differs changes nothing. SetNextTransition is where a part with another arrangement
        // is turned down.
        bool b3D = false, bFirst = true;
        vForEachThemePart(pstRes, [&](const _tdstBlockResourceMem* pstPart) {
            if (bFirst) b3D = IsMultiTrack3D(pstPart);
            bFirst = false;
        });
        return b3D;
    }
    // This also serves null and other kinds: they have no track 0, so the loop does not start and
    // the answer is false.
    for (uint32_t i = 0; SND_fn_bGetMultiTrackElement(pstRes, i, &st); ++i)
        if (st.Is3DTrack()) return true;
    return false;
}

// Counts the tracks that IsMultitrackResHWStreamToolCompatible accepts for themselves. A placed
// mono track, a placed stereo one and an unplaced mono one give 1.
uint32_t SndManager::GetResourceNbVoiceMultiTrack3D(const _tdstBlockResourceMem* pstRes) {
    uint32_t ul = 0;
    _tdstMultiTrackElement st;
    for (uint32_t i = 0; SND_fn_bGetMultiTrackElement(pstRes, i, &st); ++i)
        if (st.Is3DTrack() && st.ulChannels == 1) ++ul;
    return ul;
}

uint32_t SndManager::GetNbHWVoice(const _tdstBlockResourceMem* pstRes) {
    // For a theme this function calls itself with the lock already held, so the tool lock must let
    // the same thread enter again.
    SND_CToolLockScope oLock;
    if (!pstRes) return 0;
    const SND_tdstRendererLink& r = SND_Renderer();
    switch (pstRes->ulKind) {
        case SND_E_RES_SAMPLE:
        case 9: return r.pfnGetNbHWVoice && r.pfnGetResNbChannels ? r.pfnGetNbHWVoice(r.pfnGetResNbChannels(pstRes)) : 0;
        case SND_E_RES_MULTITRACK:
            // A 3D multitrack needs one hardware voice for each of its placed mono tracks; its
            // other tracks add nothing. A multitrack without placed tracks is counted as one sound
            // of its widest track's channels.
            if (IsMultiTrack3D(pstRes)) return GetResourceNbVoiceMultiTrack3D(pstRes);
            return r.pfnGetNbHWVoice ? r.pfnGetNbHWVoice(GetResourceNbChannelMultiTrack(pstRes)) : 0;
        case SND_E_RES_THEME: {
            uint32_t ul = 0;
            // The neediest part decides, not the sum: parts needing 2 and 4 voices make the theme
            // need 4.
            vForEachThemePart(pstRes, [&ul](const _tdstBlockResourceMem* pstPart) { ul = std::max(ul, GetNbHWVoice(pstPart)); });
            return ul;
        }
        default: return 0;
    }
}

// ---- Loading

void SndManager::ConvertResDiskToMemMultiTrack(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem) {
    // Nothing is checked here. The kind, the track count and the table offsets must have passed
    // the tests of LoadBinaryResourceMultiTrack, because later readers take them from these words.
    uint32_t* w = pstMem->aulKindWords;
    pstMem->ulId = ulDisk(pucDisk, 0);
    pstMem->ulKind = ulDisk(pucDisk, 1);
    pstMem->rDynamicVolume = static_cast<SndReal>(ulDisk(pucDisk, 5));
    pstMem->ulHeader = ulDisk(pucDisk, 6);
    w[SND_C_MTW_HWSTREAM] = ulDisk(pucDisk, 9);
    w[SND_C_MTW_LOOP] = ulDisk(pucDisk, 10);
    for (uint32_t i = 0; i < 3; ++i) w[SND_C_MTW_WORD3 + i] = ulDisk(pucDisk, 12 + i);
    // The count goes into the high half and the low half is kept: 6 tracks put 0x0006 in the upper
    // 16 bits. The full count is also stored in SND_C_MTW_NBTRACKS, which is the one the track
    // reader uses.
    w[SND_C_MTW_TRACKWORD] = (ulDisk(pucDisk, 8) << 16) | (w[SND_C_MTW_TRACKWORD] & 0xFFFF);
    w[SND_C_MTW_CHANNEL] = ulDisk(pucDisk, 7);
    _SND_tdstToolSourceFormat st;
    // The source format is copied out, changed and copied back, so a field that is not set below,
    // such as the stream offset of a sound in memory, keeps what the record held before.
    ZorvExt::Memory::MemCopy(&st, &w[SND_C_MTW_SOURCE], sizeof st);
    const bool bStreamed = ulDisk(pucDisk, 11) != 0;
    const uint32_t ulDataId = ulDisk(pucDisk, 19);
    st.ulStreamed = ulDisk(pucDisk, 11);
    // The data side releases word 0 (the sound data) and, when flagged, word 1 (a streamed
    // sound's head in memory); the source format names the same objects without counting them.
    if (bStreamed) {
        // This field has two meanings. For a streamed sound it is the flag that a head is kept in
        // memory; for a sound in memory, in the other branch, it is the index of the sound data
        // itself.
        st.ulDataOrHeadKept = ulDisk(pucDisk, 15);
        st.ulStreamData = w[SND_C_RESW_SNDDATA] = ulSoundData(ulDataId);
        if (st.ulDataOrHeadKept) {
            st.ulHeadData = w[SND_C_RESW_COMPANION] = ulSoundData(SND_GetMemoryAtomicIdFromStreamId(ulDataId));
            // The flag follows the lookup, not the disc word: when no head was found it is 0, and
            // the data side has no second reference to release.
            w[SND_C_RESW_COMPANION_FLAG] = w[SND_C_RESW_COMPANION] ? 1 : 0;
            st.ulHeadSize = ulDisk(pucDisk, 20);
        }
        st.ulStreamOffset = kStreamHeader;
    } else {
        st.ulDataOrHeadKept = w[SND_C_RESW_SNDDATA] = ulSoundData(ulDataId);
    }
    // The stream's bytes and byte rate, which the sources need to read it.
    st.ulByteRate = ulDisk(pucDisk, 18);
    st.ulDataSize = ulDisk(pucDisk, 21);
    ZorvExt::Memory::MemCopy(&w[SND_C_MTW_SOURCE], &st, sizeof st);
    w[SND_C_MTW_WORD14] = ulDisk(pucDisk, 16);
    w[SND_C_MTW_WORD14 + 1] = ulDisk(pucDisk, 17);
    w[SND_C_MTW_WORD14 + 2] = 0;
    w[SND_C_MTW_MARKERS] = ulDisk(pucDisk, 22);
    w[SND_C_MTW_MARKER_OFFSET] = ulDisk(pucDisk, 23);
    w[SND_C_MTW_TRACKS] = ulDisk(pucDisk, 3);
    w[SND_C_MTW_NBTRACKS] = ulDisk(pucDisk, 8);
}

namespace {

// The record's wave markers (disc words ulCountWord and ulOffsetWord), counted from the variable
// data the runtime gave (the record's own without it). A list whose names leave the data is
// refused with a message (code 30) and the resource plays without markers. A list the record
// held from an earlier load is freed first.
void vLoadWaveMarkers(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulCountWord, uint32_t ulOffsetWord) {
    const uint8_t* pucData = pstMem->pucData ? pstMem->pucData : pstMem->pucExtra();
    // Must use the same test as the line above, so that the size belongs to the buffer that is
    // read.
    const uint32_t ulSize = pstMem->pucData ? pstMem->ulDataSize : pstMem->ulExtraSize;
    char szWhat[32];
    // The longest text is 11 characters and 8 hexadecimal digits, 20 bytes with the terminator, so
    // it fits the buffer.
    std::snprintf(szWhat, sizeof szWhat, "resource 0x%x", ulDisk(pucDisk, 0));
    SND_fn_bLoadWaveMarkerList(pucData, ulSize, ulDisk(pucDisk, ulCountWord), ulDisk(pucDisk, ulOffsetWord), szWhat,
                               &pstMem->stWaveMarkers);
}

// A record whose tables do not fit its data: code 30 with the resource's id.
bool bRefuse(const uint8_t* pucDisk) {
    // Answers false so that a loader can report and leave in one statement.
    char sz[32];
    std::snprintf(sz, sizeof sz, "0x%x", ulDisk(pucDisk, 0));
    SND_fn_vDisplayLoadError(30, sz);
    return false;
}

}  // namespace

bool SndManager::LoadBinaryResourceMultiTrack(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem) {
    SND_CToolLockScope oLock;
    if (!pucDisk || !pstMem) return false;
    // Another kind's record would keep a marker list its unload never frees.
    const uint32_t ulTracks = ulDisk(pucDisk, 8);
    // All tests come before the conversion, so a refused record leaves the memory record as it
    // was. The track count must be 1 to 16; the largest table is thus 16 * 48 = 768 bytes. The
    // marker offset is tested only when there are markers, since it means nothing otherwise.
    // ulExtraSize must already be set by the caller.
    if (ulDisk(pucDisk, 1) != SND_E_RES_MULTITRACK || !ulTracks || ulTracks > SND_C_MT_MAX_TRACKS ||
        !SND_bTableFits(ulDisk(pucDisk, 3), ulTracks, SND_C_MT_TRACK_SIZE, pstMem->ulExtraSize) ||
        (ulDisk(pucDisk, 22) && !SND_bTableFits(ulDisk(pucDisk, 23), ulDisk(pucDisk, 22), kMarkerSize, pstMem->ulExtraSize)))
        return bRefuse(pucDisk);
    ConvertResDiskToMemMultiTrack(pucDisk, pstMem);
    vLoadWaveMarkers(pucDisk, pstMem, 22, 23);
    return true;
}

void SndManager::ConvertResDiskToMemSilence(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem) {
    pstMem->ulId = ulDisk(pucDisk, 0);
    pstMem->ulKind = ulDisk(pucDisk, 1);
    pstMem->rDynamicVolume = static_cast<SndReal>(ulDisk(pucDisk, 5));
    pstMem->ulHeader = ulDisk(pucDisk, 6);
    pstMem->aulKindWords[SND_C_RESW_SILENCE_DURATION] = ulDisk(pucDisk, 7);
}

bool SndManager::LoadBinaryResourceSilence(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem) {
    SND_CToolLockScope oLock;
    // A silence has no tables that could leave its data, so null pointers are the only reason to
    // refuse it.
    if (!pucDisk || !pstMem) return false;
    ConvertResDiskToMemSilence(pucDisk, pstMem);
    return true;
}

// The renderer converts the sample; once it took it, the record holds its references: the sound
// data, and the head in memory of a streamed one whose flag says it keeps one (the kind-3 sound
// data of the stream's editor id).
int32_t SndManager::ASyncLoadBinaryResourceSample(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem) {
    SND_CToolLockScope oLock;
    const SND_tdstRendererLink& r = SND_Renderer();
    if (!m_pRenderer || !pucDisk || !pstMem) return -1;
    const int32_t lLoad = r.pfnASyncLoadResBinary(m_pRenderer, pucDisk, pstMem, pstMem->ulExtraSize);
    // When the renderer does not take the sample, the function leaves before any marker list is
    // built or any reference is stored, so there is nothing to undo here.
    if (lLoad == -1) return -1;
    vLoadWaveMarkers(pucDisk, pstMem, SND_C_SMP_DISK_MARKER_COUNT, SND_C_SMP_DISK_MARKER_OFFSET);
    // The constant is a byte offset while ulDisk counts words, hence the division.
    const uint32_t ulDataId = ulDisk(pucDisk, SND_C_RESOURCE_DISK_SNDDATA / 4);
    uint32_t* w = pstMem->aulKindWords;
    w[SND_C_RESW_SNDDATA] = ulSoundData(ulDataId);
    // Both conditions are needed: the id must be that of a streamed sound, and the record must say
    // that a head is kept. Otherwise the companion words are not written here.
    if (SND_IsAtomicStreamedSoundDataId(ulDataId) && ulDisk(pucDisk, SND_C_SMP_DISK_MEMORY_HEAD)) {
        w[SND_C_RESW_COMPANION] = ulSoundData(SND_GetMemoryAtomicIdFromStreamId(ulDataId));
        w[SND_C_RESW_COMPANION_FLAG] = 1;
    }
    return lLoad;
}

int32_t SndManager::TestASyncLoadBinaryResourceSample(void* pvLoad) {
    SND_CToolLockScope oLock;
    // Without a renderer no load can be under way, and the answer is 0.
    return m_pRenderer ? SND_Renderer().pfnTestASyncLoadResBinary(m_pRenderer, pvLoad) : 0;
}

void SndManager::UnloadResourceSample(_tdstBlockResourceMem* pstMem, int32_t bFreeData) {
    SND_CToolLockScope oLock;
    // The renderer made the sample's memory form, so it alone takes it down; without a renderer
    // nothing is done.
    if (m_pRenderer) SND_Renderer().pfnUnLoadRes(m_pRenderer, pstMem, bFreeData);
}

// With the flag, a loaded multitrack in memory lets its sound data go; without it (as the data
// side unloads), the data side releases the data with the record.
void SndManager::UnloadResourceMultiTrack(_tdstBlockResourceMem* pstMem, int32_t bFreeData) {
    SND_CToolLockScope oLock;
    uint32_t& ulData = pstMem->aulKindWords[SND_C_RESW_SNDDATA];
    // A streamed multitrack, told by the first word of its source format, keeps its data here, as
    // does one not marked as loaded.
    if (!bFreeData || !pstMem->ulLoaded || pstMem->aulKindWords[SND_C_MTW_SOURCE] || !ulData) return;
    UnionFriendlyObjectHandle<ZORVObject>::FromIndex(ulData).ReleaseRef();
    // Zeroed after the release, so a second call stops at the test above instead of releasing the
    // same reference twice. The matching word of the source format is cleared with it.
    ulData = 0;
    pstMem->aulKindWords[SND_C_MTW_SOURCE + 1] = 0;
}

void SndManager::UnloadResourceBinary(_tdstBlockResourceMem* pstMem) {
    SND_CToolLockScope oLock;
    if (!pstMem) return;
    // Samples and multitracks are the two kinds whose loaders build a marker list, so the list is
    // freed here for both. A new kind that loads markers must be added to this test.
    if (pstMem->ulKind == SND_E_RES_SAMPLE || pstMem->ulKind == SND_E_RES_MULTITRACK)
        SND_fn_vFreeWaveMarkerList(&pstMem->stWaveMarkers);
    switch (pstMem->ulKind) {
        case SND_E_RES_SAMPLE: UnloadResourceSample(pstMem, 0); break;
        // With a flag of 0 this call returns at once; the sound data stays referenced until the
        // data side releases it with the record.
        case SND_E_RES_MULTITRACK: UnloadResourceMultiTrack(pstMem, 0); break;
        case SND_E_RES_SILENCE: UnloadResourceSilence(pstMem); break;
        default: break;
    }
}

// ---- Engine configuration

bool SndManager::PostInitEngineConf() {
    SND_CToolLockScope oLock;
    // The calls below use the renderer without testing it, so an uninitialised manager has to
    // leave here.
    if (!m_bInit) return false;
    const SND_tdstRendererLink& r = SND_Renderer();
    _tdstHwModuleInfo* pstInfo = nullptr;
    uint32_t ulCount = 0;
    r.pfnGetHwModuleInfo(m_pRenderer, &pstInfo, &ulCount);
    // The virtual player shares out the hardware voices, so it is given the renderer's modules and
    // the limit of audible voices before any further set-up.
    m_oVirtualPlayer.SetHwModuleInfo(pstInfo, ulCount, GetMaxAudibleVoices());
    // The source module comes first; if it fails, the renderer's own step is not run and the
    // answer is false.
    return SND_fn_bInitSourceModule() && r.pfnPostInitEngineConf(m_pRenderer);
}

void SndManager::PostDesInitEngineConf() {
    SND_CToolLockScope oLock;
    if (!m_bInit) return;
    // Takes things down in the reverse order of PostInitEngineConf: the renderer first, then the
    // source module.
    SND_Renderer().pfnPostDesInitEngineConf(m_pRenderer);
    SND_fn_vDesInitSourceModule();
}

bool SndManager::InitSoundMemoryAllocator(_tdstSoundMemoryAllocator* pstAllocator) {
    SND_CToolLockScope oLock;
    // A manager that is not initialised answers false without calling the renderer.
    return m_bInit && SND_Renderer().pfnInitSoundMemoryAllocator(m_pRenderer, pstAllocator);
}

float SndManager::GetRendererLatency() {
    // The renderer gives its latency in 16.16 fixed point, so 32768 becomes 0.5. Without a
    // renderer there is no delay to account for and the result is 0.
    return m_pRenderer ? static_cast<float>(SND_Renderer().pfnGetLatency(m_pRenderer)) / 65536.0f : 0.0f;
}
