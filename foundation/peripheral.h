// Input peripherals and the input controller: four remotes turned, once per frame, into input
// records of buttons down, just pressed, just released and up, with a smoothed pointer, and the
// remotes' rumble motors driven by per-peripheral effects.
#pragma once
#include "foundation/maths.h"
#include "sdk/wpad/kpad.h"

// One input record: four sections, each with one byte per input number (the command bindings'
// button-name table): 0 any button, 1-16 buttons, 20-23 pointer amounts (down section only),
// 24-31 the pointer's x and -y as two floats (every section).
struct IPT_Inputs {
    static constexpr int SECTION_SIZE = 308;
    unsigned char m_aucDown[SECTION_SIZE];
    unsigned char m_aucPressed[SECTION_SIZE];
    unsigned char m_aucReleased[SECTION_SIZE];
    unsigned char m_aucUp[SECTION_SIZE];
};

// Input numbers the remote sets.
enum {
    IPT_INPUT_ANY = 0,
    IPT_INPUT_LEFT_AMOUNT = 20,
    IPT_INPUT_RIGHT_AMOUNT = 21,
    IPT_INPUT_UP_AMOUNT = 22,
    IPT_INPUT_DOWN_AMOUNT = 23,
    IPT_INPUT_POINTER = 24,  // x float at 24, -y float at 28
};

// The remote button bit behind an input number; 0 for inputs no single button sets.
unsigned int IPT_uiRemoteButton(int iInput);

enum IPT_EEffect { IPT_EFFECT_RUMBLE = 0, IPT_EFFECT_STOP = 15 };

// What the input controller reads of the remote controllers; the console layer hands it down
// (see IPT_SetRemoteSource). Without it stepping reads nothing.
struct IPT_RemoteSource {
    void (*pfStep)(int iMode);
    long (*pfWhichDevice)(int iChannel);
    const KPADStatus* (*pfStatus)(int iChannel);
    const KPADStatus* (*pfPreviousStatus)(int iChannel);
};
void IPT_SetRemoteSource(const IPT_RemoteSource* poSource);

class IPT_Peripheral {
public:
    virtual ~IPT_Peripheral() = default;
    virtual void GetState() {}
    virtual void Reset() {}
    virtual void Validate() { m_bValid = true; }
    virtual void Invalidate() { m_bValid = false; }
    virtual bool bIsValid() { return m_bValid; }
    virtual void ActualizeState() {}
    virtual void Release() {}
    virtual bool bIsActive() { return true; }
    virtual void EnableEffects() { m_bEffectsEnabled = true; }
    virtual void DisableEffects() { m_bEffectsEnabled = false; }
    virtual bool bAreEffectsEnabled() { return m_bEffectsEnabled; }
    virtual void PlayEffect(IPT_EEffect, float, float) {}
    virtual void StopEffect() {}
    virtual void SetVariable(IPT_Inputs* poInputs) { m_poInputs = poInputs; }

protected:
    IPT_Inputs* m_poInputs = nullptr;
    bool m_bValid = false;
    bool m_bEffectsEnabled = true;
};

class IPT_PeripheralControllerNGC;

// One remote controller with its rumble motor.
class IPT_PeripheralNGC : public IPT_Peripheral {
public:
    bool bIsActive() override;
    void EnableEffects() override { m_bEffects = 1; }
    void DisableEffects() override { m_bEffects = 0; }
    bool bAreEffectsEnabled() override { return m_bEffects != 0; }
    // Requests rumble of the strength for the seconds (-1: endless); effect 15 stops.
    void PlayEffect(IPT_EEffect eEffect, float fStrength, float fSeconds) override;
    void StopEffect() override;
    void SetVariable(IPT_Inputs* poInputs) override { m_poInput = poInputs; }
    // The per-frame rumble update.
    void UpdateEffects();

    int m_iPort = -1;
    unsigned char m_bMotor = 0;
    IPT_Inputs* m_poInput = nullptr;
    IPT_PeripheralControllerNGC* m_poController = nullptr;
    int m_iPrevIntensity = 0;
    int m_iAccumulator = 0;
    int m_iIntensity = 0;
    unsigned char m_bRequested = 0;
    float m_fTimeLeft = 0.0f;
    unsigned char m_bEffects = 1;

private:
    void Motor(bool bOn);
};

class IPT_PeripheralController {
public:
    virtual ~IPT_PeripheralController() = default;
    virtual void Initialize(void* pvParam) = 0;
    // Releases and deletes the shared peripheral set, when there is one.
    virtual void Release();
    virtual void Step() {}
    virtual IPT_Peripheral* poGetPeripheral(int iSlot) = 0;
    virtual IPT_Inputs* poGetInput(int iSlot) = 0;
    virtual void SetInput(int iSlot, IPT_Inputs* poInputs) = 0;

    struct TPeripheralLink {
        IPT_Peripheral* poPeripheral;
        TPeripheralLink* poNext;
    };
    static TPeripheralLink* m_poPeripheralSet;
};

class IPT_PeripheralControllerNGC : public IPT_PeripheralController {
public:
    static constexpr int NB_SLOTS = 4;
    static constexpr float POINTER_WINDOW = 0.1f;
    static constexpr float POINTER_JUMP = 0.25f;

    IPT_PeripheralControllerNGC();
    // Gives peripheral i the port i and the controller.
    void Initialize(void* pvParam = nullptr) override;
    // Steps the remotes, then turns their state into the records.
    void Step() override;
    IPT_Peripheral* poGetPeripheral(int iSlot) override;
    IPT_Inputs* poGetInput(int iSlot) override;
    void SetInput(int iSlot, IPT_Inputs* poInputs) override;
    int iGetInputPort(int iSlot) const;

    IPT_Inputs* m_apoInputs[NB_SLOTS] = {};
    IPT_PeripheralNGC m_aoPeripherals[NB_SLOTS];
    int m_aiPorts[NB_SLOTS] = {};
    MTH_CAverager m_oAvg[2 * NB_SLOTS];

private:
    void ReadRemote(int iSlot, const KPADStatus& sNow, const KPADStatus& sBefore);
};

extern IPT_PeripheralControllerNGC gPeriphController;
extern IPT_Inputs gaInput[IPT_PeripheralControllerNGC::NB_SLOTS];
extern IPT_Peripheral* gPeriph[IPT_PeripheralControllerNGC::NB_SLOTS];
