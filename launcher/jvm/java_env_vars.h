// The environment variables through which a Java runtime takes options from
// outside; they are removed before the VM is created.
#pragma once

#include <cstddef>

// "JAVA_TOOL_OPTIONS", "JAVA_HOME" and "CLASSPATH", and "_JAVA_OPTIONS",
// which the runtime reads as well.
inline constexpr size_t KRO_JAVA_VARIABLE_COUNT = 4;
extern const char* const JavaEnvironmentVariables[KRO_JAVA_VARIABLE_COUNT];

// Removes each of them from the process environment (the copy taken at
// start-up keeps them). False when one cannot be removed or still has a
// value afterwards.
bool ClearJavaEnvironmentVariables();
