/*
 * Parses the arguments of a command taking exactly one FILE plus named value options and switches,
 * returning kArgumentsRead or the status of a usage helper.
 */
#include "host/command_options.h"

#include "host/command_usage.h"
#include "host/visible_text.h"

namespace krohost {

int ReadFileCommandLine(int argc, char** argv, const std::string& usage,
                        std::initializer_list<ValueOption> values,
                        std::initializer_list<SwitchOption> switches, std::string* file) {
  if (AsksForHelp(argc, argv)) return ShowHelp(usage);
  file->clear();
  // The loop starts at 0, so argv must hold only arguments, not the program name.
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    bool known = false;
    for (const ValueOption& option : values) {
      if (arg != option.name) continue;
      // A value option given last has no value to take.
      if (i + 1 >= argc) return MissingValue(usage, arg);
      *option.value = argv[++i];
      known = true;
    }
    for (const SwitchOption& option : switches) {
      if (arg != option.name) continue;
      *option.set = true;
      known = true;
    }
    if (known) continue;
    if (IsOption(arg)) return UnknownOption(usage, arg);
    // A second non-option argument is refused.
    if (!file->empty()) return UsageError(usage, "one FILE only");
    *file = arg;
  }
  return file->empty() ? UsageError(usage, "no FILE") : kArgumentsRead;
}

int MissingValue(const std::string& usage, const std::string& option) {
  return UsageError(usage, VisibleText(option) + " needs a value");
}

}  // namespace krohost
