// The test program owns the registry, as the configuration program does.
#include <gtest/gtest.h>

#include "platform/threads/thread_registry.h"

int main(int argc, char** argv) {
  FindCurrentThreadNode();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
