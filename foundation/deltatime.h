// The frame clock: a stopwatch over the console's time base.
#pragma once

class TIME_DeltaTime {
public:
    virtual ~TIME_DeltaTime() = default;
    virtual void Reset() = 0;
    virtual void On() = 0;
    virtual void Off() = 0;
    virtual float fGetElapsedTime() = 0;
    virtual float fGetTotalTime() = 0;
};

class TIME_DeltaTimeNGC : public TIME_DeltaTime {
public:
    void Reset() override;
    void On() override;
    void Off() override;
    float fGetElapsedTime() override;
    float fGetTotalTime() override;
    unsigned long ulGetSystemTime();

    unsigned int m_uiStart = 0;
    unsigned int m_uiElapsed = 0;
    unsigned int m_uiTotal = 0;
};

// The frame clock and the duration of the previous pass of the main loop, in seconds.
extern TIME_DeltaTimeNGC goDeltaT;
extern float gfDeltaT;
// The workout phase's unscaled frame time.
extern float gfRealDeltaT;
