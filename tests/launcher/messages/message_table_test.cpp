/*
 * Checks the message texts and how their language is picked. A locale selects German only when its
 * language part is exactly lower-case 'de' followed by nothing or by '_', '.' or '@'.
 * SelectMessageLanguageFor switches the table that GetMessageText reads, so the last selection
 * holds for every later call. UserLocaleName returns the first non-empty value of LC_ALL,
 * LC_MESSAGES and LANG, or an empty string when all three are unset.
 */
#include "launcher/messages/message_table.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Case matters and the prefix must stand alone: 'DE_de', 'dex_XX', 'd' and 'German_Germany.1252'
// all fall back to English.
TEST(MessageLanguage, ChosenByTheLanguagePartOfTheLocale) {
  struct Case {
    const char* locale;
    bool german;
  } cases[] = {
      {"de_DE.UTF-8", true}, {"de_AT.UTF-8", true}, {"de_CH", true},     {"de", true},
      {"de.UTF-8", true},    {"de@euro", true},     {"en_US.UTF-8", false}, {"C", false},
      {"C.UTF-8", false},    {"POSIX", false},      {"cs_CZ.UTF-8", false}, {"", false},
      {"dex_XX", false},     {"d", false},          {"German_Germany.1252", false},
      {"DE_de", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(IsGermanLocaleName(c.locale), c.german);
    SelectMessageLanguageFor(c.locale);
    EXPECT_STREQ(GetMessageText(KRO_MSG_CAPTION), c.german ? "Fehler" : "Error");
  }
  EXPECT_FALSE(IsGermanLocaleName(nullptr));
}

TEST(MessageLanguage, LocaleFromTheEnvironmentInPosixOrder) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"de_DE.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"},
      {"", "de_AT.UTF-8", "en_GB.UTF-8", "de_AT.UTF-8"},
      {nullptr, nullptr, "de_CH.UTF-8", "de_CH.UTF-8"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A null entry unsets the variable, so a value left over from the previous case cannot win.
    auto set = [](const char* name, const char* value) {
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    };
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    EXPECT_STREQ(UserLocaleName(), c.expected);
  }
}

// Sixteen IDs each give non-empty text in both languages. 1011 has the same text as 1010, and 999,
// which is not in the table, gives null.
TEST(MessageTable, EveryIdInBothLanguages) {
  const int32_t ids[] = {100, 200, 300, 1001, 1002, 1003, 1004, 1005,
                         1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013};
  for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8"}) {
    SelectMessageLanguageFor(locale);
    EXPECT_EQ(MessageTable().size(), 16u);
    for (int32_t id : ids) {
      ASSERT_NE(GetMessageText(id), nullptr) << locale << " " << id;
      EXPECT_GT(std::string(GetMessageText(id)).size(), 0u);
    }
    EXPECT_STREQ(GetMessageText(1011), GetMessageText(1010));
    EXPECT_EQ(GetMessageText(999), nullptr);
  }
}

// The texts are UTF-8 bytes, so the umlaut is compared as its escaped byte pair. In both languages
// the hint ends with the support portal constant and a full stop.
TEST(MessageTable, TextsAreUtf8AndNameThePortal) {
  SelectMessageLanguageFor("de_DE.UTF-8");
  EXPECT_STREQ(GetMessageText(1001),
               "Die Konfigurationsdatei f\xC3\xBCr den Start der Korvalis konnte nicht gefunden "
               "werden: ");
  EXPECT_STREQ(GetMessageText(1013), "Die Konfiguration der Korvalis wurde bereits gestartet.");
  std::string hint = GetMessageText(300);
  EXPECT_EQ(hint, std::string("Falls dieser Fehler weiterhin auftritt, konsultieren Sie bitte das "
                              "Download- und Support-Portal unter ") +
                      KRO_SUPPORT_PORTAL + ".");
  SelectMessageLanguageFor("en_GB.UTF-8");
  EXPECT_STREQ(GetMessageText(1013), "The Korvalis is already active.");
  EXPECT_EQ(std::string(GetMessageText(300)),
            std::string("If this error occurs again, please consult the download- and "
                        "support-portal at ") +
                KRO_SUPPORT_PORTAL + ".");
}

}  // namespace
