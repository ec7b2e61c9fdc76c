/*
 * Holds the single step sink that STEP_Log reads; null turns logging off.
 */
#include "foundation/steplog.h"

TStepSink gpfStepSink = nullptr;

void STEP_SetSink(TStepSink pfSink) { gpfStepSink = pfSink; }
