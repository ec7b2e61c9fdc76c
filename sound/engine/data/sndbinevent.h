// The binary event record: the in-memory form of a sound event, the same in every load mode, and
// the step that turns the identifiers it names into references (SND_fn_bInitBinEvent).
//
// On disc the record is 100 bytes of big-endian words; loaded, its 25 words are native and the
// event's variable data (switch elements, multi-event members) follows the record in the same
// block, still as stored. Table offsets stay offsets into that data (never addresses): an offset
// of SND_C_EVT_NO_TABLE is the null table. Reference words hold, as stored, the atomic identifier
// (or map or bank index) of what they name, 0xFFFFFFFF for none; once initialised they hold an
// object handle index (0 for none) that counts one reference, released by Destroy.
#pragma once

#include <cstdint>

constexpr uint32_t SND_C_EVENT_RECORD_SIZE = 100;
constexpr uint32_t SND_C_EVT_NO_REFERENCE = 0xFFFFFFFF;
constexpr uint32_t SND_C_EVT_NO_TABLE = 0xFFFFFFFF;

// Event types (word 1).
enum : uint32_t {
    SND_E_EVT_PLAY = 1,
    SND_E_EVT_STOP = 2,
    SND_E_EVT_STOP_ALL = 3,
    SND_E_EVT_STOP_AND_GO = 4,
    SND_E_EVT_EXTRA_PITCH = 5,
    SND_E_EVT_EXTRA_VOLUME = 6,
    SND_E_EVT_EXTRA_PAN = 7,
    SND_E_EVT_EFFECT = 8,
    SND_E_EVT_EXTRA_ALL = 9,
    SND_E_EVT_CHANGE_VOLUME = 10,
    SND_E_EVT_SWITCH = 11,
    SND_E_EVT_MULTI = 12,
};

// Word numbers.
enum : uint32_t {
    SND_C_EVTW_EDITOR_ID = 0,
    SND_C_EVTW_TYPE = 1,
    SND_C_EVTW_REF = 2,           // play types: resource; stop, stop and go: event to stop
    SND_C_EVTW_GO_REF = 3,        // stop and go: event to start
    SND_C_EVTW_MULTI_TABLE = 2,   // multi-event: member table offset, then count
    SND_C_EVTW_MULTI_COUNT = 3,
    SND_C_EVTW_SWITCH_REF = 4,    // switch: its own event, then the element table and count
    SND_C_EVTW_SWITCH_TABLE = 5,
    SND_C_EVTW_SWITCH_COUNT = 6,
    SND_C_EVTW_INITIALISED = 17,  // byte 68
};
constexpr uint32_t SND_C_EVT_SWITCH_ELEMENT_SIZE = 12;
constexpr uint32_t SND_C_EVT_MULTI_ELEMENT_SIZE = 4;

struct _SND_tdstBlockEvent {
    uint32_t aulWords[SND_C_EVENT_RECORD_SIZE / 4];
    uint32_t ulExtraSize;  // bytes of variable data behind the record
    // Where the initialised event's table offsets count from (behind the record, or a bank's
    // data); null before.
    uint8_t* pucTables;

    uint8_t* pucExtra() { return reinterpret_cast<uint8_t*>(this + 1); }
    uint32_t Word(uint32_t ulWord) const { return aulWords[ulWord]; }
    uint32_t GetEditorId() const { return aulWords[SND_C_EVTW_EDITOR_ID]; }
    uint32_t GetType() const { return aulWords[SND_C_EVTW_TYPE]; }
    bool IsInitialised() const { return aulWords[SND_C_EVTW_INITIALISED] != 0; }
    // Releases every reference the initialised event holds (a switch: only its own event) and
    // marks it uninitialised: the destructor of every load mode's events. Its tables are in the
    // variable data behind it, or (a bank's events) in the block at pucBase.
    void Destroy() { Destroy(pucExtra()); }
    void Destroy(uint8_t* pucBase);
};

// Reads the 100-byte big-endian record into the event's words.
void SND_fn_vReadBinEvent(const uint8_t* pucRecord, _SND_tdstBlockEvent* pstEvent);

// Initialises the event by its type: resolves its references through the active load mode and
// checks its tables against the ulBaseSize bytes at pucBase that their offsets count from.
// → 1; 0 for an unknown type (code 22, "ERROR: Cannot init binary event, unknown event type.") or a
// table beyond the data (code 13), the event then uninitialised and holding nothing.
int32_t SND_fn_bInitBinEvent(_SND_tdstBlockEvent* pstEvent, uint8_t* pucBase, uint32_t ulBaseSize);

// A table of the initialised event (switch elements or multi-event members) and its count; null
// for none.
uint8_t* SND_fn_pucGetEventTable(_SND_tdstBlockEvent* pstEvent, uint8_t* pucBase, uint32_t* pulCount);
