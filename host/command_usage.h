// How every kro-host command answers --help and a wrong command line: the
// usage text on standard output and exit 0 for --help; the problem named,
// then the usage text, on standard error and exit 2 otherwise.
#pragma once

#include <string>

namespace krohost {

// Exit code of a usage error.
inline constexpr int kUsageExit = 2;

// True when any argument is "--help" or "-h".
bool AsksForHelp(int argc, char** argv);

// Prints `usage` on standard output; 0.
int ShowHelp(const std::string& usage);

// "kro-host: PROBLEM" (when not empty) and `usage` on standard error; 2.
int UsageError(const std::string& usage, const std::string& problem = {});

// UsageError naming an option the command does not know, shown through
// VisibleText: it is the command line's text.
int UnknownOption(const std::string& usage, const std::string& option);

// True for an argument that looks like an option ("-x", "--x"; "-" alone
// names standard input).
bool IsOption(const std::string& arg);

}  // namespace krohost
