// The example's entry: the framework's program algorithm with TCubeForm as the main form.
#include "CubeForm.h"
#include "ProgramEntry.h"

int main() {
  TCubeForm* mainForm = nullptr;
  return RunProgram(mainForm);
}
