// The texts of the start-up messages, German or English by the user's locale.
#pragma once

#include <cstdint>
#include <map>

// Ids of the start-up texts.
inline constexpr int32_t KRO_MSG_CAPTION = 100;    // caption word
inline constexpr int32_t KRO_MSG_GENERAL = 200;    // general text of every message
inline constexpr int32_t KRO_MSG_HINT = 300;       // support hint of every message
inline constexpr int32_t KRO_MSG_CONFIG_MISSING = 1001;
inline constexpr int32_t KRO_MSG_INTERNAL = 1002;
inline constexpr int32_t KRO_MSG_NO_KERNEL_SECTION = 1003;
inline constexpr int32_t KRO_MSG_NO_KERNEL_LIBRARY = 1004;
inline constexpr int32_t KRO_MSG_NO_KERNEL_NAME = 1005;
inline constexpr int32_t KRO_MSG_NO_JRE_ENTRY = 1006;
inline constexpr int32_t KRO_MSG_JRE_NOT_LOADED = 1007;
inline constexpr int32_t KRO_MSG_JRE_NOT_PREPARED = 1008;
inline constexpr int32_t KRO_MSG_KERNEL_NOT_LOADED = 1009;
inline constexpr int32_t KRO_MSG_KERNEL_SYMBOLS = 1010;
inline constexpr int32_t KRO_MSG_KERNEL_SYMBOLS_2 = 1011;
inline constexpr int32_t KRO_MSG_KERNEL_NOT_INITIALISED = 1012;
inline constexpr int32_t KRO_MSG_ALREADY_RUNNING = 1013;

// The product name every caption starts with.
inline constexpr const char* KRO_PRODUCT_NAME = "Korvalis";
// The support portal named by the hint (id 300); a literal, so the texts can
// be joined at compile time.
#define KRO_SUPPORT_PORTAL "https://support.korvalis.example/"

// Id to text (UTF-8) of the chosen language; empty until selected.
std::map<int32_t, const char*>& MessageTable();

// The locale name that decides the language: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, or "" when none is set.
const char* UserLocaleName();
// German for a locale whose language part (before "_", "." or "@") is "de".
bool IsGermanLocaleName(const char* localeName);

// Refills MessageTable with the 16 texts of the user's language.
void SelectMessageLanguage();
// The same for a given locale name (NULL counts as "").
void SelectMessageLanguageFor(const char* localeName);

// The text of `id` in the selected language, or NULL.
const char* GetMessageText(int32_t id);
