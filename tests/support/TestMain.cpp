// Test main: starts the application on the test display (not needed just to list the tests).
#include "platform/Forms.h"
#include "platform/core/Testing.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifdef WIDOKAN_DEFAULT_TEST_FILTER
  // A binary built from other binaries' sources holds only these of their tests; a filter given
  // on the command line still takes precedence.
  ::testing::GTEST_FLAG(filter) = WIDOKAN_DEFAULT_TEST_FILTER;
#endif
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) Application->Initialize();
  widokan::KeepFramesAcrossSwaps(true);
  const int result = RUN_ALL_TESTS();
  Application->Shutdown();
  return result;
}
