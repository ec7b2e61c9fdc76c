// The names of the steps a phase runs, handed to a sink while one is set: the tests record the
// orders of set-up, frame and shutdown with it. Without a sink a step costs one test.
#pragma once

using TStepSink = void (*)(const char* szStep);

void STEP_SetSink(TStepSink pfSink);

extern TStepSink gpfStepSink;
inline void STEP_Log(const char* szStep) {
    if (gpfStepSink) gpfStepSink(szStep);
}

// Runs the call (or assignment) after naming it to the sink by its own text.
#define FC_STEP(call) (STEP_Log(#call), call)
