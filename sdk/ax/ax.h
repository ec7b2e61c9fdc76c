// Host implementation of the console's audio library, as far as the game calls it so far.
#pragma once

// Stops the audio library before the program leaves. The host has no audio output yet: nothing
// to stop.
void AXQuit();
