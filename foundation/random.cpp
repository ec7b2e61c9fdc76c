/*
 * Steps one global 30-bit state, shared by every draw here, and scales it to the range asked for.
 */
#include "foundation/random.h"

unsigned int FM_giXn_1 = 510511;
const unsigned int FM_giMult = 223092871;
const unsigned int FM_giAdd = 446185742;

unsigned int FM_uiRandomStep() {
    FM_giXn_1 = (FM_giAdd + FM_giMult * FM_giXn_1) & 0x3FFFFFFFu;
    return FM_giXn_1;
}

float FM_fRandomUnit() { return static_cast<float>(FM_uiRandomStep()) / 1073741824.0f; }

int FM_iRandomBelow(int n) {
    if (n <= 0) return 0;
    int i = static_cast<int>(static_cast<float>(n) * FM_fRandomUnit());
    // Conversion to float can round the largest states up to 1.0, which would give n.
    return i < n - 1 ? i : n - 1;
}
