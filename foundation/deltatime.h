// The frame clock: a stopwatch over the console's time base.
#pragma once

class TIME_DeltaTime {
public:
    virtual void Reset() = 0;
    virtual void On() = 0;
    virtual void Off() = 0;
    virtual float fGetElapsedTime() = 0;
    virtual float fGetTotalTime() = 0;
    virtual ~TIME_DeltaTime() = default;
};

class TIME_DeltaTimeNGC : public TIME_DeltaTime {
public:
    void Reset() override;
    void On() override;
    void Off() override;
    float fGetElapsedTime() override;
    float fGetTotalTime() override;
    unsigned long ulGetSystemTime();

    unsigned int m_uiStart = 0;    // time base at the last On
    unsigned int m_uiElapsed = 0;  // ticks from the last On to the last Off
    unsigned int m_uiTotal = 0;    // sum of the elapsed spans since the last Reset
};

// The frame clock and the duration of the previous pass of the main loop, in seconds.
extern TIME_DeltaTimeNGC goDeltaT;
extern float gfDeltaT;
// The workout phase's unscaled frame time.
extern float gfRealDeltaT;
