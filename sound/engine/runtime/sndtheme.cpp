/*
 * Checks a theme's disc record against its data, turns it into kind words, and flattens its part
 * table into the playlist that a CTheme walks. The loader has to run first, because the accessors
 * and the CTheme constructor read the references and words it writes. From then on playback
 * follows the list, with the outro held beside it and not in it. The position in seconds doubles
 * as a state: -1.0 stands for unknown and -2.0 for ended, and it moves on once a part has been
 * heard to its end.
 */
#include "sound/engine/runtime/sndtheme.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/runtime/sndplay.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// Disc words of a theme's record.
enum : uint32_t {
    // These are indices of four-byte words: 3 is byte 0x0C of the record and 21 is byte 0x54.
    kDiskTable = 3,
    kDiskLoopStart = 7,
    kDiskLoopCount = 8,
    kDiskLength = 9,
    kDiskCarried = 10,
    kDiskCount = 11,
    kDiskOutro = 12,
    kDiskFadeInDuration = 13,
    kDiskFadeInCurve = 14,
    kDiskFadeOutDuration = 15,
    kDiskFadeOutCurve = 16,
    kDiskAtOnce = 17,
    kDiskNotify = 18,
    kDiskNotifyId = 19,
    kDiskTrackMask = 20,
    kDiskTransition = 21,
};

// Entry i of the table (null past the count), and the words behind its reference.
const uint8_t* pucEntry(const _tdstBlockResourceMem* r, uint32_t i) {
    if (!r || !r->pucData || i >= r->aulKindWords[SND_C_RESW_COUNT]) return nullptr;
    return r->pucData + r->aulKindWords[SND_C_RESW_TABLE] + i * SND_C_THEME_PART_SIZE;
}
// The index must be below the count: pucEntry gives null past it, and the offset is added to the
// result untested. The same holds for bGroupEnd and lRepeat.
bool bGroupStart(const _tdstBlockResourceMem* r, uint32_t i) { return SND_ulReadBE32(pucEntry(r, i) + 4) != 0; }
bool bGroupEnd(const _tdstBlockResourceMem* r, uint32_t i) { return SND_ulReadBE32(pucEntry(r, i) + 8) != 0; }
// Capped: at least once, at most SND_C_THEME_MAX_REPEAT times.
int32_t lRepeat(const _tdstBlockResourceMem* r, uint32_t i) {
    const int32_t l = SND_lReadBE32(pucEntry(r, i) + 12);
    // A stored 0 or -4 gives 1, and 300 gives 255.
    return l < 1 ? 1 : l > SND_C_THEME_MAX_REPEAT ? SND_C_THEME_MAX_REPEAT : l;
}

bool bLoaded(_tduRefRes h) {
    const _tdstBlockResourceMem* p = h.GetNativePtr();
    return p && p->ulLoaded;
}

// Overwrites the big-endian id with the index of its reference, so it is a one-way step: run again
// on the same entry, it would take the index for an id.
void vResolve(uint8_t* puc) {
    const uint32_t ulId = SND_ulReadBE32(puc);
    SND_vStoreWord(puc, ulId == kNone ? 0 : SND_fn_pGetBinRes(ulId).GetIndex());
}

float fBits(uint32_t ul) {
    float f;
    // Copied through memcpy because reading an integer's bytes through a float pointer is
    // undefined in C++.
    std::memcpy(&f, &ul, sizeof f);
    return f;
}

}  // namespace

bool SND_fn_bLoadResBinaryTheme(const uint8_t* pucDisk, _tdstBlockResourceMem* pst, uint8_t* pucData, uint32_t ulSize) {
    const uint32_t ulTable = SND_ulDiskWord(pucDisk, kDiskTable);
    const uint32_t ulCount = SND_ulDiskWord(pucDisk, kDiskCount);
    const uint32_t ulOutro = SND_ulDiskWord(pucDisk, kDiskOutro);
    // The outro's offset counts from the table, and the sum is kept in 64 bits so that a huge
    // offset cannot wrap round to a small one that seems to fit.
    const uint64_t ullOutroAt = static_cast<uint64_t>(ulTable) + ulOutro;
    // An empty table passes whatever its offset is, even without data.
    const bool bTableFits = !ulCount || (pucData && SND_bTableFits(ulTable, ulCount, SND_C_THEME_PART_SIZE, ulSize));
    // The comparison with the size comes before the cast, which therefore cannot cut off high
    // bits.
    const bool bOutroFits = ulOutro == kNone || (pucData && ullOutroAt <= ulSize &&
                                                 SND_bTableFits(static_cast<uint32_t>(ullOutroAt), 1, SND_C_THEME_PART_SIZE, ulSize));
    // Both checks must precede vResolve, which writes into the data.
    if (!bTableFits || !bOutroFits) {
        char sz[96];
        std::snprintf(sz, sizeof sz, "Resource 0x%x has a part table or an outro outside its data.", pst->ulId);
        SND_fn_vDisplayLoadError(30, sz);
        return false;
    }
    for (uint32_t i = 0; i < ulCount; ++i) vResolve(pucData + ulTable + i * SND_C_THEME_PART_SIZE);
    if (ulOutro != kNone) vResolve(pucData + ullOutroAt);
    uint32_t* w = pst->aulKindWords;
    w[SND_C_RESW_TABLE] = ulCount ? ulTable : 0;
    w[SND_C_RESW_COUNT] = ulCount;
    // Stored plus one so that 0 can mean no outro: a table at 40 with an outro offset of 100 gives
    // 141. The disc's table offset is used, so this also holds when the table is empty and its own
    // word is set to 0.
    w[SND_C_RESW_THEME_EXTRA] = ulOutro == kNone ? 0 : static_cast<uint32_t>(ullOutroAt) + 1;
    w[SND_C_THMW_LOOP_START] = SND_ulDiskWord(pucDisk, kDiskLoopStart);
    w[SND_C_THMW_LOOP_COUNT] = SND_ulDiskWord(pucDisk, kDiskLoopCount);
    w[SND_C_THMW_FADE_OUT_AT_ONCE] = SND_ulDiskWord(pucDisk, kDiskAtOnce);
    w[SND_C_THMW_NOTIFY] = SND_ulDiskWord(pucDisk, kDiskNotify);
    w[SND_C_THMW_NOTIFY_ID] = SND_ulDiskWord(pucDisk, kDiskNotifyId);
    w[SND_C_THMW_TRANSITION] = SND_ulDiskWord(pucDisk, kDiskTransition);
    w[SND_C_THMW_LENGTH] = SND_ulDiskWord(pucDisk, kDiskLength);
    w[SND_C_THMW_CARRIED] = SND_ulDiskWord(pucDisk, kDiskCarried);
    w[SND_C_THMW_TRACK_MASK] = SND_ulDiskWord(pucDisk, kDiskTrackMask);
    const SndReal rFadeIn = static_cast<SndReal>(SND_ulDiskWord(pucDisk, kDiskFadeInDuration));
    const SndReal rFadeOut = static_cast<SndReal>(SND_ulDiskWord(pucDisk, kDiskFadeOutDuration));
    // A default duration brings the default curve with it; the disc's curve counts only beside an
    // explicit duration.
    const bool bDefaultIn = rFadeIn == SND_C_REAL_TIME_DEFAULT, bDefaultOut = rFadeOut == SND_C_REAL_TIME_DEFAULT;
    w[SND_C_THMW_FADE_IN_DURATION] = static_cast<uint32_t>(bDefaultIn ? SND_fn_rGetDefaultIndexedFadeInDur() : rFadeIn);
    w[SND_C_THMW_FADE_IN_CURVE] = bDefaultIn ? static_cast<uint32_t>(SND_fn_eGetDefaultIndexedFadeInType())
                                             : SND_ulDiskWord(pucDisk, kDiskFadeInCurve);
    w[SND_C_THMW_FADE_OUT_DURATION] = static_cast<uint32_t>(bDefaultOut ? SND_fn_rGetDefaultIndexedFadeOutDur() : rFadeOut);
    w[SND_C_THMW_FADE_OUT_CURVE] = bDefaultOut ? static_cast<uint32_t>(SND_fn_eGetDefaultIndexedFadeOutType())
                                               : SND_ulDiskWord(pucDisk, kDiskFadeOutCurve);
    pst->pucData = pucData;
    pst->ulDataSize = ulSize;
    return true;
}

// A null theme counts as empty, so a CTheme built on one gets an empty playlist.
uint32_t SND_fn_ulGetThemeEntryCount(const _tdstBlockResourceMem* r) { return r ? r->aulKindWords[SND_C_RESW_COUNT] : 0; }

_tduRefRes SND_fn_hGetThemeEntry(const _tdstBlockResourceMem* r, uint32_t i) {
    const uint8_t* puc = pucEntry(r, i);
    return puc ? _tduRefRes::FromIndex(SND_ulLoadWord(puc)) : _tduRefRes::NullRef();
}

_tduRefRes SND_fn_hGetThemeOutro(const _tdstBlockResourceMem* r) {
    const uint32_t ulAt = r && r->pucData ? r->aulKindWords[SND_C_RESW_THEME_EXTRA] : 0;
    // Takes off the 1 that the loader added.
    return ulAt ? _tduRefRes::FromIndex(SND_ulLoadWord(r->pucData + ulAt - 1)) : _tduRefRes::NullRef();
}

float SND_fn_fGetLengthTheme(_tduRefRes hTheme) {
    const _tdstBlockResourceMem* r = hTheme.GetNativePtr();
    return r ? fBits(r->aulKindWords[SND_C_THMW_LENGTH]) : -1.0f;
}

// ---- CTheme

CTheme::CTheme(_tduRefRes hTheme) : m_tdTheme(hTheme) {
    const _tdstBlockResourceMem* r = m_tdTheme.GetNativePtr();
    const uint32_t ulCount = SND_fn_ulGetThemeEntryCount(r);
    // A count of 0 lays out a single pass, and GetNextPart does the endless repeating. With
    // entries A B C, loop start 1 and count 3, the list becomes A B C B C B C.
    const uint32_t ulPasses = LoopCount() > 1 ? LoopCount() : 1;
    bool bRoom = true;
    for (uint32_t ulPass = 0; ulPass < ulPasses && bRoom; ++ulPass) {
        const uint32_t ulBefore = GetNbPart();
        for (uint32_t e = ulPass ? LoopStart() : 0; e < ulCount && bRoom;) {
            if (!bLoaded(SND_fn_hGetThemeEntry(r, e))) {
                ++e;
                continue;
            }
            uint32_t ulEnd = e;
            // An entry that both starts and ends a group is a group of one, so ulEnd stays on it.
            if (bGroupStart(r, e) && !bGroupEnd(r, e)) {
                // A group without an end closes at the table's last entry.
                ulEnd = e + 1;
                while (ulEnd + 1 < ulCount && !bGroupEnd(r, ulEnd)) ++ulEnd;
                // Needed when the group starts on the last entry: with 5 entries and e = 4, ulEnd
                // begins at 5 and comes back to 4.
                if (ulEnd >= ulCount) ulEnd = ulCount - 1;
            }
            // The group is repeated as a whole: B C with a count of 2 is appended as B C B C.
            const int32_t lTimes = bGroupStart(r, e) ? lRepeat(r, e) : 1;
            for (int32_t t = 0; t < lTimes && bRoom; ++t)
                for (uint32_t f = e; f <= ulEnd && bRoom; ++f) bRoom = Append(SND_fn_hGetThemeEntry(r, f));
            e = ulEnd + 1;
        }
        // Every later pass is the same as this one.
        if (ulPass && GetNbPart() == ulBefore) break;
    }
    const _tduRefRes hOutro = SND_fn_hGetThemeOutro(r);
    // The index -1 marks a part outside the list, so GetNbPart does not count it.
    if (!hOutro.IsNull()) m_pOutroPart = ZorvExt::Memory::New<CThemePart>(hOutro, -1);
}

CTheme::~CTheme() {
    // The list holds plain pointers, so the parts are deleted through the nodes before the nodes
    // go.
    for (auto* p = m_lstParts.GetHeadNode(); p; p = p->pNext) ZorvExt::Memory::Delete(p->data);
    m_lstParts.RemoveAll();
    ZorvExt::Memory::Delete(m_pOutroPart);
}

// False, for a full list or a failed allocation, ends the constructor's loops through bRoom; the
// parts appended so far stay.
bool CTheme::Append(_tduRefRes hRes) {
    if (GetNbPart() >= SND_C_THEME_MAX_PARTS) return false;
    CThemePart* p = ZorvExt::Memory::New<CThemePart>(hRes, static_cast<int32_t>(GetNbPart()));
    if (!p) return false;
    if (!m_lstParts.AddTail(p)) {
        // The list did not take the part, so it has to be freed here.
        ZorvExt::Memory::Delete(p);
        return false;
    }
    return true;
}

uint32_t CTheme::LoopStart() const {
    const _tdstBlockResourceMem* r = m_tdTheme.GetNativePtr();
    return r ? r->aulKindWords[SND_C_THMW_LOOP_START] : 0;
}

uint32_t CTheme::LoopCount() const {
    const _tdstBlockResourceMem* r = m_tdTheme.GetNativePtr();
    // Without a resource the count is 1, since 0 would mean repeating for ever.
    return r ? r->aulKindWords[SND_C_THMW_LOOP_COUNT] : 1;
}

uint32_t CTheme::GetTransitionType() const {
    const _tdstBlockResourceMem* r = m_tdTheme.GetNativePtr();
    return r ? r->aulKindWords[SND_C_THMW_TRANSITION] : 0;
}

_tduRefRes CTheme::GetThemeRefRes() const { return _tduRefRes::FromIndex(m_tdTheme.GetIndex()); }

CThemePart* CTheme::GetFirstPart() const { return m_lstParts.IsEmpty() ? nullptr : m_lstParts.GetHeadNode()->data; }

CThemePart* CTheme::GetPartAt(uint32_t n) const {
    auto* p = m_lstParts.FindIndex(static_cast<int32_t>(n));
    return p ? p->data : nullptr;
}

bool CTheme::Owns(const CThemePart* pPart) const {
    return pPart && (pPart == m_pOutroPart || m_lstParts.Find(const_cast<CThemePart*>(pPart)));
}

CThemePart* CTheme::GetNextPart(const CThemePart* pPart) const {
    // The outro is not in the list, so what follows it is null even in an endless theme.
    auto* p = m_lstParts.Find(const_cast<CThemePart*>(pPart));
    if (!p) return nullptr;
    if (p->pNext) return p->pNext->data;
    return LoopCount() == 0 ? GetPartAt(LoopStart()) : nullptr;
}

CThemePart* CTheme::GetPartFromIdx(uint32_t n, float& rfOffset) const {
    rfOffset = 0.0f;
    if (n >= GetNbPart()) n = 0;
    auto* p = m_lstParts.GetHeadNode();
    for (uint32_t i = 0; p && i < n; ++i, p = p->pNext) {
        // With lengths of 10 and 12.5 seconds before it, part 2 is returned with an offset of
        // 22.5.
        const float fLength = SND_fn_fGetLengthSnd(p->data->GetRefRes());
        if (fLength == -1.0f) {
            rfOffset = -1.0f;
            return p->data;
        }
        rfOffset += fLength;
    }
    // Reached when the list is empty, and GetFirstPart then gives null.
    if (!p) {
        rfOffset = 0.0f;
        return GetFirstPart();
    }
    return p->data;
}

void CTheme::EffectiveTransition(intptr_t hVoice, const CThemePart* pPart, const CWaveMarkerParams& stMarkers) {
    if (!SND_fn_bGetWaveMarkerOccurenceListTransitionSnd(hVoice, stMarkers)) SND_fn_vDisplayError(0, "");
    // With 4 parts the count runs 1, 2, 3 and back to 0.
    if (++m_ulNbPlayedPart >= GetNbPart()) m_ulNbPlayedPart = 0;
    const bool bLast = !m_lstParts.IsEmpty() && m_lstParts.GetTailNode()->data == pPart;
    // The last part of an endless theme leads back to the loop start, so the position becomes the
    // length of what lies before it: 8.0 when the loop starts at part 1 and part 0 lasts 8
    // seconds.
    if (bLast && LoopCount() == 0) {
        ++m_ulNbLoop;
        m_fPos = 0.0f;
        if (LoopStart() != 0) {
            SetNbPlayedPart(LoopStart());
            auto* p = m_lstParts.GetHeadNode();
            for (uint32_t i = 0; p && i < LoopStart(); ++i, p = p->pNext) {
                const float fLength = SND_fn_fGetLengthSnd(p->data->GetRefRes());
                m_fPos = fLength == -1.0f ? -1.0f : m_fPos + fLength;
            }
        }
        return;
    }
    // Without an outro the last part ends the theme; with one, its length is added below and the
    // theme goes on.
    if (bLast) {
        if (!m_pOutroPart) {
            m_fPos = -2.0f;
            return;
        }
    } else if (pPart == m_pOutroPart) {
        m_fPos = -2.0f;
        return;
    }
    const float fLength = SND_fn_fGetLengthSnd(pPart->GetRefRes());
    m_fPos = fLength == -1.0f ? -1.0f : m_fPos + fLength;
}

bool CTheme::GetWaveMarkerOccurenceList(intptr_t hVoice, const CWaveMarkerParams& stMarkers) const {
    // Markers are fetched for a theme being heard on a real voice; otherwise the call does
    // nothing.
    if (m_bPlaying && hVoice != SND_C_NO_VOICE_SND && !SND_fn_vGetWaveMarkerOccurenceListSnd(hVoice, stMarkers))
        SND_fn_vDisplayError(0, "");
    return true;
}
