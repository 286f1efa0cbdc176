/*
 * Removes the Java runtime's option variables from the live environment, checking after each
 * removal that the name has no value left.
 */
#include "launcher/jvm/java_env_vars.h"

#include <cstdlib>

const char* const JavaEnvironmentVariables[KRO_JAVA_VARIABLE_COUNT] = {
    "JAVA_TOOL_OPTIONS", "JAVA_HOME", "CLASSPATH", "_JAVA_OPTIONS"};

bool ClearJavaEnvironmentVariables() {
  for (const char* name : JavaEnvironmentVariables) {
    if (std::getenv(name) == nullptr) continue;
    if (::unsetenv(name) != 0) return false;
    const char* left = std::getenv(name);
    if (left != nullptr && left[0] != '\0') return false;
  }
  return true;
}
