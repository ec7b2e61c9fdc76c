#include "foundation/stream.h"

void (*STRM_NgcDVD::ms_pFnErrorHandler)(int) = nullptr;
