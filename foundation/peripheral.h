// Input peripherals and the input controller.
// Stand-in until the input layer is built: the records exist, stepping reads nothing.
#pragma once

struct IPT_Inputs {
    unsigned char m_aucDown[308];
    unsigned char m_aucPressed[308];
    unsigned char m_aucReleased[308];
    unsigned char m_aucUp[308];
};

class IPT_Peripheral {
public:
    virtual ~IPT_Peripheral() = default;
    virtual void SetVariable(IPT_Inputs* poInputs) { m_poInputs = poInputs; }
    virtual void EnableEffects() { m_bEffects = true; }
    virtual void DisableEffects() { m_bEffects = false; }
    virtual bool bAreEffectsEnabled() { return m_bEffects; }

protected:
    IPT_Inputs* m_poInputs = nullptr;
    bool m_bEffects = true;
};

class IPT_PeripheralControllerNGC {
public:
    void Initialize(void* pvParam = nullptr);
    void Step();
    IPT_Peripheral* poGetPeripheral(int iSlot);
    IPT_Inputs* poGetInput(int iSlot);
    void SetInput(int iSlot, IPT_Inputs* poInputs);

private:
    IPT_Peripheral m_aoPeripherals[4];
    IPT_Inputs* m_apoInputs[4] = {};
};

extern IPT_PeripheralControllerNGC gPeriphController;
extern IPT_Inputs gaInput[4];
