/*
 * Checks the SQL builders of the settings store. Select binds each field as a LIKE pattern with
 * backslash escapes, and delete binds fields as raw patterns. Update sets only the fields given
 * and binds the row ID last. Select, insert and delete refuse text over 4096 characters, counted
 * against their printf-style templates. The statement text stays fixed and inputs travel only in
 * params, so a quote in a field never reaches the SQL.
 */
#include "configstore/db/sql_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace krodb;

namespace {

TEST(SqlText, SelectBindsEscapedTextsAndDefaultsTheTable) {
  SqlStatement s;
  // An empty table names Configuration and an empty field becomes the match-all pattern %; the
  // quote in n'ame is carried only as a bound parameter.
  ASSERT_EQ(BuildSelectSql("", "", "n'ame", "", &s), KRO_OK);
  EXPECT_EQ(s.text,
            "select * from Configuration where Section LIKE ? ESCAPE '\\' and Name LIKE ? "
            "ESCAPE '\\' and Value LIKE ? ESCAPE '\\'");
  ASSERT_EQ(s.params.size(), 3u);
  EXPECT_EQ(s.params[0].text, "%");
  EXPECT_EQ(s.params[1].text, "n'ame");
  EXPECT_EQ(s.params[2].text, "%");

  // Each LIKE character of a non-empty text is escaped; the statement text
  // never changes with the input.
  const std::pair<const char*, const char*> escapes[] = {
      {"A_B", "A\\_B"}, {"50%", "50\\%"}, {"a\\b", "a\\\\b"}, {"%_\\", "\\%\\_\\\\"},
      {"plain", "plain"}, {"Grüße", "Grüße"},
  };
  const std::string fixedText = s.text;
  // The same text is passed as section, name and value, so all three params must carry the same
  // escaped form, while the empty table keeps the default text.
  for (const auto& [given, bound] : escapes) {
    ASSERT_EQ(BuildSelectSql("", given, given, given, &s), KRO_OK) << given;
    EXPECT_EQ(s.text, fixedText) << given;
    for (const SqlValue& p : s.params) EXPECT_EQ(p.text, bound) << given;
  }
  // Delete statements keep their texts as patterns.
  ASSERT_EQ(BuildDeleteSql("A_B", "", "50%", &s), KRO_OK);
  // Unlike select there is no ESCAPE clause, so _ and % stay wildcards; an empty name still
  // becomes %.
  EXPECT_EQ(s.text, "delete from Configuration where Section LIKE ? and Name LIKE ? and Value LIKE ?");
  EXPECT_EQ(s.params[0].text, "A_B");
  EXPECT_EQ(s.params[1].text, "%");
  EXPECT_EQ(s.params[2].text, "50%");
}

TEST(SqlText, TableMustBeAnIdentifier) {
  SqlStatement s;
  // Each rejected name has a separator, a space, a leading digit or a quote.
  for (const char* table : {"Configuration; drop table x", "a b", "1abc", "t'"}) {
    EXPECT_EQ(BuildSelectSql(table, "", "", "", &s), KRO_E_INVALID_ARG) << table;
  }
  EXPECT_EQ(BuildSelectSql("DefUserConfiguration", "", "", "", &s), KRO_OK);
}

// The limit counts the original template (with its %s) and the parameters
// as given: 4096 in all passes, 4097 is refused.
TEST(SqlText, LengthLimitAtTheBoundary) {
  // Template lengths include their %s markers, since the limit is measured against the unexpanded
  // template.
  const size_t selectTemplate =
      std::strlen("select * from %s where Section LIKE '%s' and Name LIKE '%s' and Value LIKE '%s'");
  const size_t insertTemplate =
      std::strlen("insert into Configuration (Section,Name,Value) values ('%s','%s','%s')");
  const size_t deleteTemplate = std::strlen(
      "delete from Configuration where Section LIKE '%s' and Name LIKE '%s' and Value LIKE '%s'");
  SqlStatement s;
  const std::string table = "Configuration";
  {
    // With the table counted and empty fields adding nothing, room is exactly what one field may
    // hold before the total passes 4096.
    const size_t room = 4096 - selectTemplate - table.size();
    EXPECT_EQ(BuildSelectSql(table, std::string(room, 'a'), "", "", &s), KRO_OK);
    EXPECT_EQ(BuildSelectSql(table, std::string(room + 1, 'a'), "", "", &s), KRO_E_TOO_LONG);
    // Escaping doubles these texts; the limit counts them as given.
    EXPECT_EQ(BuildSelectSql(table, std::string(room, '%'), "", "", &s), KRO_OK);
    EXPECT_EQ(BuildSelectSql(table, "", std::string(room + 1, '_'), "", &s), KRO_E_TOO_LONG);
  }
  {
    const size_t room = 4096 - insertTemplate;
    // Section and name take one character each, so value gets room - 2 to reach exactly 4096.
    EXPECT_EQ(BuildInsertSql("s", "n", std::string(room - 2, 'v'), &s), KRO_OK);
    EXPECT_EQ(BuildInsertSql("s", "n", std::string(room - 1, 'v'), &s), KRO_E_TOO_LONG);
  }
  {
    const size_t room = 4096 - deleteTemplate;
    // Empty section and value add nothing to this count, though they are bound as %.
    EXPECT_EQ(BuildDeleteSql("", std::string(room, 'n'), "", &s), KRO_OK);
    EXPECT_EQ(BuildDeleteSql("", std::string(room + 1, 'n'), "", &s), KRO_E_TOO_LONG);
  }
}

TEST(SqlText, UpdateAssignsOnlyNonEmptyFields) {
  struct Case {
    const char* section;
    const char* name;
    const char* value;
    const char* text;
    size_t params;
  };
  const Case cases[] = {
      {"S", "N", "V", "update Configuration set Section=?,Name=?,Value=? where ID=?", 4},
      {"", "N", "V", "update Configuration set Name=?,Value=? where ID=?", 3},
      {"", "", "V", "update Configuration set Value=? where ID=?", 2},
      {"S", "", "", "update Configuration set Section=? where ID=?", 2},
      {"", "", "", "update Configuration set  where ID=?", 1},
  };
  for (const Case& c : cases) {
    SqlStatement s;
    // The ID 7 is bound last, as an integer, after whichever of section, name and value are
    // non-empty.
    ASSERT_EQ(BuildUpdateSql(7, c.section, c.name, c.value, &s), KRO_OK);
    EXPECT_EQ(s.text, c.text);
    ASSERT_EQ(s.params.size(), c.params);
    EXPECT_TRUE(s.params.back().isInteger);
    EXPECT_EQ(s.params.back().integer, 7);
  }
}

}  // namespace
