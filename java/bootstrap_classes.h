// The class images of the Java application's bootstrap classes, carried by
// the program and defined in the VM's boot loader in table order (every
// supertype before its subtypes). The images are compiled from the sources
// under java/bootstrap at build time.
#pragma once

#include <cstddef>
#include <cstdint>

struct BootstrapClassImage {
  // Binary name with "/" separators.
  const char* name;
  const uint8_t* bytes;
  size_t length;
};

inline constexpr size_t KRO_BOOTSTRAP_CLASS_COUNT = 22;

extern const BootstrapClassImage BootstrapClassTable[KRO_BOOTSTRAP_CLASS_COUNT];
