// Probe for the framework's start-up: an empty scene through the program entry's steps.
#include "ProbeForm.h"

int main() { return RunStartupProbe<StartupProbe<EmptyScene>>(); }
