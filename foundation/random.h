// The shared pseudo-random generator: x <- (FM_giAdd + FM_giMult * x) mod 2^30.
#pragma once

extern unsigned int FM_giXn_1;
extern const unsigned int FM_giMult;
extern const unsigned int FM_giAdd;

// Advances the state and returns it (30 significant bits).
unsigned int FM_uiRandomStep();
// A value in [0, 1): the new state divided by 2^30.
float FM_fRandomUnit();
// An integer from 0 to n - 1.
int FM_iRandomBelow(int n);
