// Music themes (resource kind 5): a piece of music cut into parts that play back to back on one
// transition voice. A stretch of the part table plays once, the rest repeats a number of times or
// for ever, and an outro part may close the theme.
//
// On disc the theme's words (byte offsets in its 124-byte record, big-endian): 0x0C part table
// offset, 0x1C loop start, 0x20 loop count (0: for ever), 0x24 length (float seconds), 0x28 a
// carried float, 0x2C part count, 0x30 outro entry offset from the table's start (-1: none),
// 0x34/0x38 fade-in duration (engine real, -1.0: the configured default) and curve, 0x3C/0x40
// fade-out duration and curve, 0x44 fade out at once, 0x48/0x4C notification flag and id, 0x50
// track mask, 0x54 transition type (3: synchronised change). A part entry is 20 bytes: resource
// id, group start, group end, repeat count (read on a group's start), a carried word.
//
// Loaded, kind words 0 to 2 are those every container keeps (table offset, count, outro offset
// + 1); the entries stay big-endian in the variable data but for their first word, which becomes
// the part's resource reference.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndlist.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndtypes.h"

struct _tdstBlockResourceMem;
struct CWaveMarkerParams;

enum : uint32_t {
    SND_C_THMW_LOOP_START = 3,
    SND_C_THMW_LOOP_COUNT = 4,
    SND_C_THMW_FADE_OUT_AT_ONCE = 5,
    SND_C_THMW_NOTIFY = 6,
    SND_C_THMW_NOTIFY_ID = 7,
    SND_C_THMW_TRANSITION = 8,
    SND_C_THMW_FADE_IN_CURVE = 9,
    SND_C_THMW_FADE_OUT_CURVE = 10,
    SND_C_THMW_LENGTH = 11,  // float bits
    SND_C_THMW_CARRIED = 12,
    SND_C_THMW_TRACK_MASK = 13,
    SND_C_THMW_FADE_IN_DURATION = 14,  // engine real seconds
    SND_C_THMW_FADE_OUT_DURATION = 15,
};
constexpr uint32_t SND_C_THEME_PART_SIZE = 20;
constexpr uint32_t SND_C_THEME_TRANSITION_SYNCHRONISED = 3;
// List positions are 12-bit: 4095 names none, and no playlist grows beyond 4095 parts.
constexpr uint32_t SND_C_THEME_NO_PART = 0xFFF;
constexpr uint32_t SND_C_THEME_MAX_PARTS = 4095;
// A group plays at least once and at most this many times in a row.
constexpr int32_t SND_C_THEME_MAX_REPEAT = 255;

// The loader: the part table and the outro entry must lie in the ulDataSize bytes at pucData
// (else error 30 and false, nothing written); each entry's id becomes its reference, the default
// fades are taken for durations of -1.0.
bool SND_fn_bLoadResBinaryTheme(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint8_t* pucData, uint32_t ulDataSize);

// The part table of a loaded theme: count, entry i's reference, group flags and repeat count; the
// outro's reference (null when none).
uint32_t SND_fn_ulGetThemeEntryCount(const _tdstBlockResourceMem* pstTheme);
_tduRefRes SND_fn_hGetThemeEntry(const _tdstBlockResourceMem* pstTheme, uint32_t i);
_tduRefRes SND_fn_hGetThemeOutro(const _tdstBlockResourceMem* pstTheme);
float SND_fn_fGetLengthTheme(_tduRefRes hTheme);

typedef CObjectReference<_tdstBlockResourceMem, SND_E_ADOT_RESOURCE> SND_tdCountedRefRes;

// One part of a playlist: its resource and its position when it was made (-1: an outro).
class CThemePart {
public:
    CThemePart(_tduRefRes hRes, int32_t lIndex) : m_hRes(hRes), m_lIndex(lIndex) {}
    _tduRefRes GetRefRes() const { return m_hRes; }
    int32_t GetIndex() const { return m_lIndex; }

private:
    _tduRefRes m_hRes;
    int32_t m_lIndex;
};

// One theme request: the theme's flattened playlist, its position and its loop state. It holds a
// counted reference on the theme resource, which holds its parts.
class CTheme {
public:
    // The playlist: passes = max(1, loop count); later passes start at the loop start; an entry
    // whose part is not loaded is skipped (a group it starts is then walked as plain entries);
    // a group runs to the next entry that ends one (or the table's last entry) and is appended
    // its repeat count times.
    explicit CTheme(_tduRefRes hTheme);
    ~CTheme();
    CTheme(const CTheme&) = delete;
    CTheme& operator=(const CTheme&) = delete;

    CThemePart* GetFirstPart() const;
    // The part after the one given; after the last: null, or the loop start's part when the theme
    // repeats for ever. Null for a part not in the list.
    CThemePart* GetNextPart(const CThemePart* pPart) const;
    // The part at list position n (0 when n is past the list), with the lengths of the parts
    // before it in rfOffset; a part without length stops the walk there with -1.0.
    CThemePart* GetPartFromIdx(uint32_t n, float& rfOffset) const;
    // The part at list position n, null past the list.
    CThemePart* GetPartAt(uint32_t n) const;
    // A part of its list or its outro.
    bool Owns(const CThemePart* pPart) const;
    uint32_t GetNbPart() const { return static_cast<uint32_t>(m_lstParts.GetCount()); }
    CThemePart* GetOuttroPart() const { return m_pOutroPart; }
    uint32_t GetTransitionType() const;
    _tduRefRes GetThemeRefRes() const;
    const _tdstBlockResourceMem* GetResource() const { return m_tdTheme.GetNativePtr(); }
    uint32_t GetNbPlayedPart() const { return m_ulNbPlayedPart; }
    void SetNbPlayedPart(uint32_t n) { m_ulNbPlayedPart = n < GetNbPart() ? n : 0; }
    uint32_t GetNbLoop() const { return m_ulNbLoop; }
    uint32_t GetStartingPartIdx() const { return m_ulStartingPartIdx; }
    void SetStartingPartIdx(uint32_t n) { m_ulStartingPartIdx = n; }
    float GetPos() const { return m_fPos; }
    void SetCumulPos(float f) { m_fPos = f; }
    void SetPlaying(bool b) { m_bPlaying = b; }
    bool IsHeard() const { return m_bPlaying; }
    void SetPartOuttroToPlayed() { m_bOutroPlayed = true; }
    bool IsOuttroPlayed() const { return m_bOutroPlayed; }
    // Not stopped and not ended.
    bool IsPlaying() const { return m_fPos != -2.0f; }
    void Stop() {
        m_bPlaying = false;
        m_fPos = -2.0f;
    }
    // pPart has just been heard to its end on the voice: the count and position move on.
    void EffectiveTransition(intptr_t hVoice, const CThemePart* pPart, const CWaveMarkerParams& stMarkers);
    // The wave markers of a heard theme's voice (reported when they fail); always true.
    bool GetWaveMarkerOccurenceList(intptr_t hVoice, const CWaveMarkerParams& stMarkers) const;

    // Set when its request ended while a part entry of its channel still named it: destroyed by
    // the channel once none does.
    bool m_bOrphan = false;

private:
    bool Append(_tduRefRes hRes);
    uint32_t LoopStart() const;
    uint32_t LoopCount() const;

    SND_tdCountedRefRes m_tdTheme;
    CThemePart* m_pOutroPart = nullptr;
    sndCList<CThemePart*> m_lstParts;
    float m_fPos = 0.0f;
    bool m_bOutroPlayed = false;
    bool m_bPlaying = false;
    uint32_t m_ulNbPlayedPart = 0;
    uint32_t m_ulNbLoop = 0;
    uint32_t m_ulStartingPartIdx = SND_C_THEME_NO_PART;
};
