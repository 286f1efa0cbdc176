/*
 * Checks the table of class-file images that the bootstrap defines: it must hold the expected
 * names in this order, one per slot, and each image must start with the class-file magic number
 * and name its own class. The static_assert ties the list's length to KRO_BOOTSTRAP_CLASS_COUNT at
 * compile time, so a class added to the table but not to this list fails the build, not the run.
 */
#include "java/bootstrap_classes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The order the classes are defined in: every supertype first.
TEST(BootstrapClassTable, NamesInOrderAndClassFileImages) {
  const char* const expected[] = {
      "com/brenhold/cls/ClassEntry",
      "com/brenhold/cls/LogNative",
      "com/brenhold/cls/ModuleInfo",
      "com/brenhold/cls/IMemoryResource",
      "com/brenhold/cls/IMemoryResourceManager",
      "com/brenhold/cls/MemoryResource",
      "com/brenhold/cls/MemoryResourceManager",
      "com/brenhold/cls/SecureClassLoader",
      "com/brenhold/cls/SecureCustomClassLoader$1",
      "com/brenhold/cls/SecureCustomClassLoader$2",
      "com/brenhold/cls/SecureCustomClassLoader$3",
      "com/brenhold/cls/SecureCustomClassLoader$3$1",
      "com/brenhold/cls/SecureCustomClassLoader",
      "com/brenhold/cls/AESStreamConnection",
      "com/brenhold/cls/AESStreamHandler",
      "com/brenhold/cls/AESStreamFactory",
      "com/brenhold/cls/AESClassEntry",
      "com/brenhold/cls/AESMemoryResource",
      "com/brenhold/cls/AESMemoryResourceManager",
      "com/brenhold/cls/AESSecuredClassLoader",
      "com/brenhold/cls/AESSecuredClassLoader$1",
      "com/brenhold/cls/AESSecuredClassLoader$2",
  };
  static_assert(sizeof expected / sizeof expected[0] == KRO_BOOTSTRAP_CLASS_COUNT);
  for (size_t i = 0; i < KRO_BOOTSTRAP_CLASS_COUNT; ++i) {
    const BootstrapClassImage& image = BootstrapClassTable[i];
    SCOPED_TRACE(expected[i]);
    EXPECT_STREQ(image.name, expected[i]);
    // ASSERT ends the test on a short image, so the four-byte memcmp and the search below never
    // read past its end.
    ASSERT_GT(image.length, 10u);
    EXPECT_EQ(std::memcmp(image.bytes, "\xCA\xFE\xBA\xBE", 4), 0);
    // The image names its own class in its constant pool.
    std::string bytes(reinterpret_cast<const char*>(image.bytes), image.length);
    // A plain substring search, so it shows only that the name's bytes occur somewhere in the
    // image, not where.
    EXPECT_NE(bytes.find(expected[i]), std::string::npos);
  }
}

}  // namespace
