// Atomic identifiers: the 32-bit names of the sound engine's objects.
//
// The top four bits give the kind of object, the low 28 bits its editor identifier; 0 is the
// null identifier. A streamed sound data (kind 5) is read from its file while it plays and is
// never loaded as an object; its head in memory is the sound data (kind 3) with the same editor
// identifier. Identifiers that the object factory makes for objects built in memory count up from
// 1 and carry kind 0.
//
// Each object in the table also keeps a type word: the kind constant the factory reported when it
// built the object. A type word whose low two bits are 1 marks an object the factory did not
// build, which it never frees (sound data lent by another object is registered with 0x30000001).
#pragma once

#include <cstdint>

constexpr uint32_t SND_C_ATOMIC_NULL_ID = 0;
constexpr uint32_t SND_E_ADOT_MASK = 0xF0000000;
constexpr uint32_t SND_C_ATOMIC_EDITOR_ID_MASK = 0x0FFFFFFF;

// Kinds, as identifier bits and as type words.
constexpr uint32_t SND_E_ADOT_EVENT = 0x10000000;
constexpr uint32_t SND_E_ADOT_RESOURCE = 0x20000000;
constexpr uint32_t SND_E_ADOT_SNDDATA = 0x30000000;
constexpr uint32_t SND_E_ADOT_PROJECT = 0x40000000;
constexpr uint32_t SND_E_ADOT_STREAMED_SNDDATA = 0x50000000;

// The object type word kept per table entry.
typedef uint32_t _SND_AtomicZORVObjectType;
// Sound data lent by another object: registered, never freed by the factory.
constexpr _SND_AtomicZORVObjectType SND_C_ATOMIC_LENT_SNDDATA = 0x30000001;

inline uint32_t SND_GetEditorIdFromAtomicId(uint32_t ulId) { return ulId & SND_C_ATOMIC_EDITOR_ID_MASK; }
inline bool SND_IsAtomicStreamedSoundDataId(uint32_t ulId) { return (ulId & SND_E_ADOT_MASK) == SND_E_ADOT_STREAMED_SNDDATA; }
inline bool SND_IsAtomicMemorySoundDataId(uint32_t ulId) { return (ulId & SND_E_ADOT_MASK) == SND_E_ADOT_SNDDATA; }
// The in-memory head (kind 3) of a streamed sound data.
inline uint32_t SND_GetMemoryAtomicIdFromStreamId(uint32_t ulId) { return (ulId & SND_C_ATOMIC_EDITOR_ID_MASK) | SND_E_ADOT_SNDDATA; }
// Whether the factory built the object of that type word (and so frees it).
inline bool SND_bIsFactoryOwnedType(_SND_AtomicZORVObjectType ulType) { return (ulType & 3) != 1; }
