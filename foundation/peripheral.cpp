#include "foundation/peripheral.h"

IPT_PeripheralControllerNGC gPeriphController;
IPT_Inputs gaInput[4];

void IPT_PeripheralControllerNGC::Initialize(void*) {}
void IPT_PeripheralControllerNGC::Step() {}

IPT_Peripheral* IPT_PeripheralControllerNGC::poGetPeripheral(int iSlot) {
    return (iSlot >= 0 && iSlot < 4) ? &m_aoPeripherals[iSlot] : nullptr;
}

IPT_Inputs* IPT_PeripheralControllerNGC::poGetInput(int iSlot) {
    return (iSlot >= 0 && iSlot < 4) ? m_apoInputs[iSlot] : nullptr;
}

void IPT_PeripheralControllerNGC::SetInput(int iSlot, IPT_Inputs* poInputs) {
    if (iSlot >= 0 && iSlot < 4) m_apoInputs[iSlot] = poInputs;
}
