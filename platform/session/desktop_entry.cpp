/*
 * Reads and builds values of the Desktop Entry format. FindDesktopEntryValue returns a key's raw
 * value from the "[Desktop Entry]" group. SplitExecValue decodes an Exec value in three layers:
 * string escapes, then quoting and splitting into words, then "%%". QuoteExecValue applies the
 * same layers in reverse order; for the program a$b the stored value is "a\\$b" in quotes, and
 * splitting it gives a$b again.
 */
#include "platform/session/desktop_entry.h"

namespace {

constexpr const char* kBlanks = " \t";

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// \s \n \t \r \\ of the string type; any other backslash stays as written.
std::string UndoStringEscapes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end is kept as written.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[i + 1];
    switch (next) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default:
        out.push_back('\\');
        out.push_back(next);
        break;
    }
    // Skips the character that formed the escape with the backslash.
    ++i;
  }
  return out;
}

bool UndoPercentEscapes(const std::string& argument, std::string* out) {
  out->clear();
  for (size_t i = 0; i < argument.size(); ++i) {
    if (argument[i] != '%') {
      out->push_back(argument[i]);
      continue;
    }
    // Any "%" not followed by a second "%" refuses the whole Exec value; "%%" becomes "%".
    if (i + 1 == argument.size() || argument[i + 1] != '%') return false;
    out->push_back('%');
    ++i;
  }
  return true;
}

bool IsQuoteEscapable(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

}  // namespace

bool QuoteExecValue(const std::string& program, std::string* value) {
  if (program.empty()) return false;
  std::string quoted = "\"";
  for (char c : program) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and DEL refuse the program, since no escape here can carry them.
    if (byte < 0x20 || byte == 0x7F) return false;
    if (IsQuoteEscapable(c)) {
      quoted.push_back('\\');
      quoted.push_back(c);
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('"');
  value->clear();
  for (char c : quoted) {
    // Doubling every backslash applies the string-type layer last, so the quoting step's \$ is
    // stored as \\$.
    if (c == '\\') value->push_back('\\');
    value->push_back(c);
  }
  return true;
}

bool SplitExecValue(const std::string& value, std::vector<std::string>* arguments) {
  arguments->clear();
  const std::string text = UndoStringEscapes(value);
  std::string current;
  bool inArgument = false;
  bool inQuotes = false;
  std::vector<std::string> raw;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && i + 1 < text.size() && IsQuoteEscapable(text[i + 1])) {
        current.push_back(text[++i]);
      } else {
        current.push_back(c);
      }
    } else if (c == ' ' || c == '\t') {
      // Runs of blanks yield no empty arguments. A quoted "" still sets inArgument, so it yields
      // one empty argument.
      if (inArgument) raw.push_back(current);
      current.clear();
      inArgument = false;
    } else if (c == '"') {
      inQuotes = true;
      inArgument = true;
    } else {
      current.push_back(c);
      inArgument = true;
    }
  }
  if (inQuotes) return false;
  if (inArgument) raw.push_back(current);
  for (const auto& argument : raw) {
    std::string plain;
    if (!UndoPercentEscapes(argument, &plain)) return false;
    arguments->push_back(std::move(plain));
  }
  return true;
}

bool FindDesktopEntryValue(const std::string& text, const std::string& key, std::string* value) {
  bool inGroup = false;
  size_t position = 0;
  while (position < text.size()) {
    size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(position, end - position);
    position = end + 1;
    // Trim removes only blanks and tabs, so the carriage return of a CR LF line is dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (trimmed[0] == '[') {
      // Any line starting with "[" switches group, and only the exact "[Desktop Entry]" turns
      // reading on. The first matching key wins, and its value is returned with string escapes
      // left in.
      inGroup = trimmed == "[Desktop Entry]";
      continue;
    }
    if (!inGroup) continue;
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    if (Trim(trimmed.substr(0, equals)) != key) continue;
    *value = Trim(trimmed.substr(equals + 1));
    return true;
  }
  return false;
}
