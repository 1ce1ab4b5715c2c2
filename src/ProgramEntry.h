// The program entry's algorithm, for any main form class: initialise, create the main form, run
// the event loop, and show whatever escapes in the error dialog. The exit code is 0, unless the
// window system could not serve the program.
#pragma once

#include "platform/Api.h"

#include "platform/Forms.h"

#pragma GCC visibility push(default)

template <class TMainForm> int RunProgram(TMainForm*& MainForm) {
  try {
    Application->Initialize();
    Application->CreateForm(MainForm);
    Application->Run();
  } catch (Exception& exception) {
    Application->ShowException(exception);
  } catch (...) {
    try {
      throw Exception("");
    } catch (Exception& exception) {
      Application->ShowException(exception);
    }
  }
  Application->Shutdown();
  return Application->ExitCode();
}

#pragma GCC visibility pop
