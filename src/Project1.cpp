// The demo program.
#include "ProgramEntry.h"
#include "Unit1.h"

int main() { return RunProgram(Form1); }
