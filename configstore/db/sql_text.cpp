/*
 * Builds the store's parameterised select, insert, delete and update statements. Each builder
 * checks the length limit against the store's old text templates, writes a fixed text with `?`
 * placeholders into the caller's SqlStatement and fills params in placeholder order. Select texts
 * are escaped so that they match only themselves, delete texts go in unchanged as LIKE patterns,
 * and an empty match text becomes "%" in both.
 */
#include "configstore/db/sql_text.h"

#include <cstring>

namespace krodb {
namespace {

// The original text templates: only their lengths still count (the limit).
constexpr const char* kSelectTemplate =
    "select * from %s where Section LIKE '%s' and Name LIKE '%s' and Value LIKE '%s'";
constexpr const char* kInsertTemplate =
    "insert into Configuration (Section,Name,Value) values ('%s','%s','%s')";
constexpr const char* kDeleteTemplate =
    "delete from Configuration where Section LIKE '%s' and Name LIKE '%s' and Value LIKE '%s'";

// The count includes the template's own "%s" markers and the texts as given, before any escaping.
// For example, the insert template has 70 characters, so section, name and value may hold up to
// 4026 characters between them.
bool TooLong(const char* templ, std::initializer_list<const std::string*> parts) {
  size_t total = std::strlen(templ);
  for (const std::string* p : parts) total += p->size();
  return total > kMaxStatementChars;
}

// The table name is spliced into the text because it cannot be bound, so only ASCII letters,
// digits and '_' are allowed, and it may not start with a digit: "Configuration" passes, "2x" and
// "a;b" fail, and so does an empty name.
bool IsIdentifier(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (const char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                    (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

SqlValue Text(const std::string& s) { return SqlValue{false, 0, s}; }
// An empty match text becomes "%", so leaving a field empty matches every row in that column.
SqlValue Pattern(const std::string& s) { return Text(s.empty() ? "%" : s); }

// A pattern that matches `s` itself under ESCAPE '\'; empty still matches all.
SqlValue Literal(const std::string& s) {
  if (s.empty()) return Pattern(s);
  std::string escaped;
  escaped.reserve(s.size() * 2);
  for (const char c : s) {
    // Each backslash, '%' and '_' gets a backslash in front, so "A_B" becomes "A\_B", which under
    // ESCAPE '\' matches only "A_B".
    if (c == '\\' || c == '%' || c == '_') escaped += '\\';
    escaped += c;
  }
  return Text(escaped);
}

}  // namespace

SqlStatement PlainSql(const std::string& text) { return SqlStatement{text, {}}; }

kroStatus BuildSelectSql(const std::string& table, const std::string& section,
                         const std::string& name, const std::string& value, SqlStatement* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  // The length check and the identifier check both see the defaulted name, so an empty table
  // counts as the 13 characters of "Configuration".
  const std::string tableName = table.empty() ? "Configuration" : table;
  if (TooLong(kSelectTemplate, {&tableName, &section, &name, &value})) return KRO_E_TOO_LONG;
  if (!IsIdentifier(tableName)) return KRO_E_INVALID_ARG;
  out->text = "select * from " + tableName +
              " where Section LIKE ? ESCAPE '\\' and Name LIKE ? ESCAPE '\\'"
              " and Value LIKE ? ESCAPE '\\'";
  // The three parameters follow the order of the three `?` placeholders in the text: Section,
  // Name, Value.
  out->params = {Literal(section), Literal(name), Literal(value)};
  return KRO_OK;
}

kroStatus BuildInsertSql(const std::string& section, const std::string& name,
                         const std::string& value, SqlStatement* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  if (TooLong(kInsertTemplate, {&section, &name, &value})) return KRO_E_TOO_LONG;
  out->text = "insert into Configuration (Section,Name,Value) values (?,?,?)";
  // Inserted texts are not escaped, because they are stored and never compared.
  out->params = {Text(section), Text(name), Text(value)};
  return KRO_OK;
}

kroStatus BuildDeleteSql(const std::string& section, const std::string& name,
                         const std::string& value, SqlStatement* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  if (TooLong(kDeleteTemplate, {&section, &name, &value})) return KRO_E_TOO_LONG;
  out->text = "delete from Configuration where Section LIKE ? and Name LIKE ? and Value LIKE ?";
  // The delete texts are not escaped and the statement has no ESCAPE clause, so '%' and '_' in
  // them act as wildcards.
  out->params = {Pattern(section), Pattern(name), Pattern(value)};
  return KRO_OK;
}

kroStatus BuildUpdateSql(int32_t id, const std::string& section, const std::string& name,
                         const std::string& value, SqlStatement* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  // params is cleared here because assign only appends and out may be reused.
  out->text = "update Configuration set ";
  out->params.clear();
  bool first = true;
  const auto assign = [&](const char* column, const std::string& v) {
    // An empty text leaves its column unchanged. For example, section "", name "N" and value "V"
    // give "update Configuration set Name=?,Value=? where ID=?" with the parameters N, V and the
    // id.
    if (v.empty()) return;
    if (!first) out->text += ",";
    out->text += column;
    out->text += "=?";
    out->params.push_back(Text(v));
    first = false;
  };
  assign("Section", section);
  assign("Name", name);
  assign("Value", value);
  out->text += " where ID=?";
  // The row id is bound as an integer value, not as text, and always comes last, matching the
  // final placeholder.
  out->params.push_back(SqlValue{true, id, {}});
  return KRO_OK;
}

}  // namespace krodb
