// fctool bodyscan --sequence: the whole body scan as the body-scan page plays it, on the menus'
// virtual screen with the body model, in the menu scene of `fctool menuscreen`.
#pragma once

int RunBodyScanSequence(int argc, char** argv);
