// The command line of a kro-host command that takes options in any order and
// one FILE: "--NAME VALUE" options, "--NAME" switches and the FILE operand.
#pragma once

#include <initializer_list>
#include <string>

namespace krohost {

// ReadFileCommandLine's answer when the command goes on.
inline constexpr int kArgumentsRead = -1;

// An option that takes a value ("--module PATH") and where the value goes.
struct ValueOption {
  const char* name;
  std::string* value;
};

// An option that stands alone ("--fields") and the flag it sets.
struct SwitchOption {
  const char* name;
  bool* set;
};

// Reads argv into the options and `file`. kArgumentsRead, or the exit code:
// 0 after --help (`usage` shown), 2 for an unknown option, an option without
// its value, no FILE or more than one.
int ReadFileCommandLine(int argc, char** argv, const std::string& usage,
                        std::initializer_list<ValueOption> values,
                        std::initializer_list<SwitchOption> switches, std::string* file);

// "kro-host: OPTION needs a value" and `usage` on standard error; 2.
int MissingValue(const std::string& usage, const std::string& option);

}  // namespace krohost
