// File streams over the disc.
// Stand-in until the streams are built: only the disc-error route exists.
#pragma once

class STRM_NgcDVD {
public:
    // Called with the drive status when a read runs into a disc error.
    static void (*ms_pFnErrorHandler)(int iStatus);
};
