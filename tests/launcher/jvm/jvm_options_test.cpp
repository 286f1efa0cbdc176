/*
 * Checks the VM start-up arguments and the removal of the Java environment variables.
 * BuildJvmInitArgs must fill a fixed list of sixteen options, in order and with no extra info, and
 * hand out the same options array on every call. It must also reject a null target.
 * ClearJavaEnvironmentVariables must succeed whether each of the four variables is unset, set to a
 * value or set empty, and must leave all four unset.
 */
#include "launcher/jvm/jvm_options.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "launcher/jvm/java_env_vars.h"

namespace {

TEST(JvmInitArgs, TheOptionListInOrder) {
  const std::vector<std::string> expected = {
      "-Xmx128m",
      "-Djava.endorsed.dirs=",
      "-Djava.ext.dirs=",
      "-Djava.library.path=",
      "-Xbootclasspath/a:./extac/kroAccessInit.jar",
      "-Djava.class.path=./jvm/lib/ext/dnsns.jar:./jvm/lib/ext/localedata.jar:./jvm/lib/ext/sunjce_provider.jar",
      "-Xrs",
      "-Dfile.encoding=UTF-8",
      "-XX:+DisableAttachMechanism",
      "-XX:ErrorFile=",
      "-XX:-TraceClassLoading",
      "-XX:-TraceClassLoadingPreorder",
      "-XX:-TraceClassResolution",
      "-XX:-TraceClassUnloading",
      "-XX:+UnlockDiagnosticVMOptions",
      "-XX:LogFile=",
  };
  JavaVMInitArgs args{};
  ASSERT_EQ(BuildJvmInitArgs(&args), KRO_OK);
  EXPECT_EQ(args.version, 0x00010002);
  EXPECT_EQ(args.ignoreUnrecognized, JNI_TRUE);
  ASSERT_EQ(static_cast<size_t>(args.nOptions), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(args.options[i].optionString, expected[i]);
    EXPECT_EQ(args.options[i].extraInfo, nullptr);
  }
  JavaVMInitArgs again{};
  ASSERT_EQ(BuildJvmInitArgs(&again), KRO_OK);
  // Both calls hand out the same options array, so the list lives in storage shared by every
  // caller.
  EXPECT_EQ(again.options, args.options);
  EXPECT_EQ(BuildJvmInitArgs(nullptr), KRO_E_INVALID_ARG);
}

TEST(JavaEnvironmentVariables, RemovedWhenSetAndQuietWhenNot) {
  const char* const names[] = {"JAVA_TOOL_OPTIONS", "JAVA_HOME", "CLASSPATH", "_JAVA_OPTIONS"};
  for (const char* name : names) unsetenv(name);
  EXPECT_TRUE(ClearJavaEnvironmentVariables());
  for (const char* set : names) {
    SCOPED_TRACE(set);
    setenv(set, "-Dkro.leak=1", 1);
    EXPECT_TRUE(ClearJavaEnvironmentVariables());
    EXPECT_EQ(std::getenv(set), nullptr);
  }
  // Empty values count as set: they are removed, not left behind as empty strings.
  for (const char* name : names) setenv(name, "", 1);
  EXPECT_TRUE(ClearJavaEnvironmentVariables());
  for (const char* name : names) EXPECT_EQ(std::getenv(name), nullptr);
}

}  // namespace
