// Test main: starts the application on the test display (not needed just to list the tests).
#include "platform/Forms.h"
#include "platform/core/Testing.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) Application->Initialize();
  widokan::KeepFramesAcrossSwaps(true);
  const int result = RUN_ALL_TESTS();
  Application->Shutdown();
  return result;
}
