// CRC-32 (reflected polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF): the
// identifiers of names. No case folding: callers lower-case names where case must not matter.
#pragma once
#include <cstddef>

// CRC of the text's bytes without its terminator; 0 for an empty (or null) text.
unsigned int uiGetCRC(const char* szText);
// CRC of the two texts one after the other, with no separator.
unsigned int uiGetCRC(const char* szFirst, const char* szSecond);
// CRC of the value's four bytes, most significant first, whatever the host's byte order.
unsigned int uiGetCRC(unsigned int uiValue);

// Incremental form: continues the CRC of earlier bytes (0 for none) with size more bytes, so
// uiContinueCRC(uiContinueCRC(0, a, na), b, nb) is the CRC of a followed by b.
unsigned int uiContinueCRC(unsigned int uiCRC, const void* pData, size_t size);
