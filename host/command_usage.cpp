/*
 * Answers --help by printing the usage on standard output with exit 0, and a wrong command line by
 * naming the problem and the usage on standard error with exit kUsageExit; UnknownOption escapes
 * the option through VisibleText first.
 */
#include "host/command_usage.h"

#include <cstdio>
#include <cstring>

#include "host/visible_text.h"

namespace krohost {

bool AsksForHelp(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

int ShowHelp(const std::string& usage) {
  std::fputs(usage.c_str(), stdout);
  return 0;
}

int UsageError(const std::string& usage, const std::string& problem) {
  // An empty problem prints the usage alone.
  if (!problem.empty()) std::fprintf(stderr, "kro-host: %s\n", problem.c_str());
  std::fputs(usage.c_str(), stderr);
  return kUsageExit;
}

int UnknownOption(const std::string& usage, const std::string& option) {
  return UsageError(usage, "unknown option " + VisibleText(option));
}

// "-" fails the length test, so it stays a FILE operand.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace krohost
