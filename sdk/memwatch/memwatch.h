// A small memory checker: guarded allocations on the host heap, with a record of every live
// allocation, damage checks of the guards and a report of what is left at the end.
//
// Every allocation is framed by guard bytes. Faults (a damaged guard, a pointer the checker never
// handed out, leftovers at mwTerm) are written character by character to the output function.
#pragma once
#include <cstddef>

// Starts the checker; calls nest, and only the last mwTerm ends it.
void mwInit();
// Ends the checker: reports and releases every allocation still live.
void mwTerm();
// Where the reports go, one character at a time (null: standard error).
void mwSetOutFunc(void (*outFunc)(int));

void* mwMalloc(size_t size, const char* file, int line);
// Grows or shrinks an allocation, keeping its contents; null p allocates, size 0 frees.
// Returns null, leaving p as it was, when p is not a live allocation or memory runs out.
void* mwRealloc(void* p, size_t size, const char* file, int line);
// Releases a live allocation; a pointer the checker does not hold is reported and left alone.
void mwFree(void* p, const char* file, int line);
// 0 when p is a live allocation whose guards are intact. A damaged allocation is reported and
// gives 2; a pointer that is not a live allocation gives 1 without a report.
int mwTestBuffer(const char* file, int line, void* p);

// Host additions. True when p is a live allocation of the checker (any thread).
bool mwHostOwns(const void* p);
// Bytes requested for a live allocation; 0 for any other pointer.
size_t mwHostSize(const void* p);
