#include "configstore/db/sql_text.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace krodb;

namespace {

TEST(SqlText, SelectBindsPatternsAndDefaultsTheTable) {
  SqlStatement s;
  ASSERT_EQ(BuildSelectSql("", "", "n'ame", "", &s), KRO_OK);
  EXPECT_EQ(s.text, "select * from Configuration where Section LIKE ? and Name LIKE ? and Value LIKE ?");
  ASSERT_EQ(s.params.size(), 3u);
  EXPECT_EQ(s.params[0].text, "%");
  EXPECT_EQ(s.params[1].text, "n'ame");
  EXPECT_EQ(s.params[2].text, "%");
}

TEST(SqlText, TableMustBeAnIdentifier) {
  SqlStatement s;
  for (const char* table : {"Configuration; drop table x", "a b", "1abc", "t'"}) {
    EXPECT_EQ(BuildSelectSql(table, "", "", "", &s), KRO_E_INVALID_ARG) << table;
  }
  EXPECT_EQ(BuildSelectSql("DefUserConfiguration", "", "", "", &s), KRO_OK);
}

// The limit counts the original template (with its %s) and the parameters
// as given: 4096 in all passes, 4097 is refused.
TEST(SqlText, LengthLimitAtTheBoundary) {
  const size_t selectTemplate =
      std::strlen("select * from %s where Section LIKE '%s' and Name LIKE '%s' and Value LIKE '%s'");
  const size_t insertTemplate =
      std::strlen("insert into Configuration (Section,Name,Value) values ('%s','%s','%s')");
  const size_t deleteTemplate = std::strlen(
      "delete from Configuration where Section LIKE '%s' and Name LIKE '%s' and Value LIKE '%s'");
  SqlStatement s;
  const std::string table = "Configuration";
  {
    const size_t room = 4096 - selectTemplate - table.size();
    EXPECT_EQ(BuildSelectSql(table, std::string(room, 'a'), "", "", &s), KRO_OK);
    EXPECT_EQ(BuildSelectSql(table, std::string(room + 1, 'a'), "", "", &s), KRO_E_TOO_LONG);
  }
  {
    const size_t room = 4096 - insertTemplate;
    EXPECT_EQ(BuildInsertSql("s", "n", std::string(room - 2, 'v'), &s), KRO_OK);
    EXPECT_EQ(BuildInsertSql("s", "n", std::string(room - 1, 'v'), &s), KRO_E_TOO_LONG);
  }
  {
    const size_t room = 4096 - deleteTemplate;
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
    ASSERT_EQ(BuildUpdateSql(7, c.section, c.name, c.value, &s), KRO_OK);
    EXPECT_EQ(s.text, c.text);
    ASSERT_EQ(s.params.size(), c.params);
    EXPECT_TRUE(s.params.back().isInteger);
    EXPECT_EQ(s.params.back().integer, 7);
  }
}

}  // namespace
