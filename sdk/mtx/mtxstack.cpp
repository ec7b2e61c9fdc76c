/*
 * Keeps a stack of matrices in the caller's array. The caller must set stackBase itself, since
 * initialising stores only the capacity and the empty state.
 */
#include "sdk/mtx/mtx.h"

void MTXInitStack(MtxStack* sPtr, unsigned int numMtx) {
    sPtr->numMtx = numMtx;
    sPtr->stackPtr = nullptr;
}

MtxPtr MTXPush(MtxStack* sPtr, const Mtx m) {
    MtxPtr next;
    if (!sPtr->stackPtr) {
        if (sPtr->numMtx == 0) return nullptr;
        next = sPtr->stackBase;
    } else {
        // MtxPtr counts rows, three to a matrix: a top at row 3 has index 1, so a capacity of 2
        // refuses.
        if (static_cast<unsigned int>((sPtr->stackPtr - sPtr->stackBase) / 3) + 1 >= sPtr->numMtx) return nullptr;
        next = sPtr->stackPtr + 3;
    }
    PSMTXCopy(m, next);
    sPtr->stackPtr = next;
    return next;
}

MtxPtr MTXPop(MtxStack* sPtr) {
    if (!sPtr->stackPtr) return nullptr;
    if (sPtr->stackPtr == sPtr->stackBase) {
        sPtr->stackPtr = nullptr;
        return nullptr;
    }
    sPtr->stackPtr -= 3;
    return sPtr->stackPtr;
}

MtxPtr MTXGetStackPtr(const MtxStack* sPtr) { return sPtr->stackPtr; }
