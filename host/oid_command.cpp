/*
 * Runs the kro-host oid subcommand. It takes an optional leading --module, checks the command word
 * against a fixed list, loads the OID registry and calls its Init. Every remaining argument is
 * then answered through RunOne, except for sig, which answers one name pair. Answer prints each
 * result as one tab-separated line. The exit code is 0 only when every lookup returns KRO_OK.
 */
#include "host/oid_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cert_reader.h"
#include "host/command_options.h"
#include "host/command_usage.h"
#include "host/oid_registry.h"
#include "host/visible_text.h"
#include "kernel/asn1/text_codecs.h"
#include "platform/text/string_convert.h"

namespace krohost {

namespace {

std::string UsageText() {
  // The usage text is built at run time because it includes the default module path.
  return "usage: kro-host oid [--module PATH] COMMAND ARG...\n"
         "  name OID...          name and provider that oid.cfg gives the OID\n"
         "  oid NAME...          the OID that oid.cfg names so (the first in byte order)\n"
         "  uri URI...           the OID of an XML Signature or Encryption algorithm URI\n"
         "  uri-of OID...        the algorithm URI of an OID\n"
         "  sig SIGNATURE DIGEST combined signature-algorithm name and its OIDs\n"
         "  encode DOTTED...     dotted text to content octets (hex)\n"
         "  decode HEX...        content octets, an OID element or an\n"
         "                       AlgorithmIdentifier (hex) to dotted text\n"
         "oid.cfg is read from the current directory. One line per argument:\n"
         "the argument, a tab and the answer, or the status in parentheses.\n"
         "  --module the OID registry (default: " +
         OidRegistry::DefaultModulePath() + ")\n";
}

// Hex digits, blanks and colons ignored; false for anything else or an odd
// number of digits.
bool FromHex(const char* text, std::string* out) {
  // Only spaces and colons are dropped, so "06:03:55" becomes "060355". Any other character, tabs
  // included, is left for HexStringToBytes to accept or refuse.
  std::string digits;
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != ':') digits += *text;
  }
  return HexStringToBytes(digits, out) == KRO_OK;
}

// Prints one answer line, the argument and the answer's fields each with
// its control bytes escaped (oid.cfg's names, providers and sections are
// the file's bytes); true when it was found.
bool Answer(const std::string& argument, kroStatus status,
            const std::vector<std::string>& fields) {
  // The argument comes first, and each field is added after it behind its own tab.
  std::string line = VisibleText(argument);
  if (status == KRO_OK) {
    for (const std::string& field : fields) line += "\t" + VisibleText(field);
  } else {
    // On failure the fields are ignored, and only the status name is printed, in parentheses.
    line += "\t(" + StatusName(status) + ")";
  }
  std::printf("%s\n", line.c_str());
  return status == KRO_OK;
}

bool RunOne(const OidRegistry& registry, const std::string& command, const char* argument) {
  std::string out;
  if (command == "name") {
    std::string provider;
    // Value writes the provider first and the name second, but the name is printed first.
    const kroStatus status = registry.Value(argument, &provider, &out);
    return Answer(argument, status, {out, provider});
  }
  // Each answer is asked for first and printed after: `out` is an output
  // of the call.
  kroStatus status = KRO_OK;
  if (command == "oid") {
    status = registry.OidByName(argument, &out);
  } else if (command == "uri") {
    status = registry.UriToOid(argument, &out);
  } else if (command == "uri-of") {
    status = registry.OidToUri(argument, &out);
  } else if (command == "encode") {
    status = registry.Encode(argument, &out);
    // The output is hex-encoded even on failure, which has no effect because Answer then prints
    // only the status.
    out = Krnl::HexText(out);
  } else {
    std::string bytes;
    // Text that is not hex is reported and counted as a miss without calling the registry.
    if (!FromHex(argument, &bytes)) {
      std::printf("%s\t(not hex)\n", VisibleText(argument).c_str());
      return false;
    }
    status = registry.Decode(bytes, &out);
  }
  return Answer(argument, status, {out});
}

}  // namespace

int OidCommand(int argc, char** argv) {
  const std::string usage = UsageText();
  if (AsksForHelp(argc, argv)) return ShowHelp(usage);
  std::string modulePath = OidRegistry::DefaultModulePath();
  // argv starts after "oid", so index 0 is the first real argument.
  int i = 0;
  // --module is recognised only in the first position, before the command word.
  if (i < argc && std::strcmp(argv[i], "--module") == 0) {
    if (i + 1 >= argc) return MissingValue(usage, argv[i]);
    modulePath = argv[i + 1];
    i += 2;
  }
  // Any other option in that position is refused.
  if (i < argc && IsOption(argv[i])) return UnknownOption(usage, argv[i]);
  // At least a command and one argument are needed.
  if (argc - i < 2) return UsageError(usage);
  const std::string command = argv[i++];
  static const char* const kCommands[] = {"name", "oid",    "uri",   "uri-of",
                                          "sig",  "encode", "decode"};
  bool known = false;
  // `known` becomes true once the command equals any entry in the list.
  for (const char* c : kCommands) known = known || command == c;
  if (!known) return UsageError(usage, "unknown oid command " + VisibleText(command));
  // sig needs exactly two arguments, SIGNATURE and DIGEST.
  if (command == "sig" && argc - i != 2) return UsageError(usage);

  std::string error;
  const auto registry = OidRegistry::Load(modulePath, &error);
  if (!registry) {
    std::fprintf(stderr, "kro-host: %s\n", VisibleText(error).c_str());
    return 1;
  }
  // The tables and conversions work without oid.cfg; only the name lookups
  // need it.
  const kroStatus initStatus = registry->Init();
  // Other commands carry on silently when Init fails, and name, oid and sig only get a warning and
  // still run.
  const bool needsConfig = command == "name" || command == "oid" || command == "sig";
  if (initStatus != KRO_OK && needsConfig) {
    std::fprintf(stderr, "kro-host: oid.cfg in the current directory not loaded (%s)\n",
                 StatusName(initStatus).c_str());
  }

  if (command == "sig") {
    OidRegistry::SignatureInfo info;
    const kroStatus status = registry->Signature(argv[i], argv[i + 1], &info);
    // Only the first name is printed, or an empty field when there is none, followed by every OID.
    // For example, names {A, B} and OIDs {x, y} print A, x and y.
    std::vector<std::string> fields{info.names.empty() ? std::string() : info.names[0]};
    fields.insert(fields.end(), info.oids.begin(), info.oids.end());
    // The pair is shown as "SIGNATURE DIGEST", separated by one space.
    const std::string pair = std::string(argv[i]) + " " + argv[i + 1];
    return Answer(pair, status, fields) ? 0 : 1;
  }
  int missing = 0;
  // Every argument is answered even after a miss, and any miss makes the exit code 1.
  for (; i < argc; ++i) missing += RunOne(*registry, command, argv[i]) ? 0 : 1;
  return missing == 0 ? 0 : 1;
}

}  // namespace krohost
