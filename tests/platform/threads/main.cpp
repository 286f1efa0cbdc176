// The test program owns the registry: its main thread becomes the main node
// before anything else runs, as in the configuration program.
#include <gtest/gtest.h>

#include "platform/threads/thread_registry.h"

int main(int argc, char** argv) {
  FindCurrentThreadNode();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
