// Probe for the demo's start-up: the real main form (fonts, textures and all) through the program
// entry's steps. Run it from a folder that holds the three texture files.
#include "ProbeForm.h"
#include "Unit1.h"

int main() { return RunStartupProbe<StartupProbe<TForm1>>(); }
