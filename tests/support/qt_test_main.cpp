// Test entry for suites that need the toolkit: offscreen unless a display is asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/message_queue.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vornik::platform::Application application(argc, argv);
  return RUN_ALL_TESTS();
}
