/*
 * Keeps the start-up texts of both languages in one static row table and copies the pointers of
 * one language into a process-wide id-to-text map on request. The language comes from the locale
 * environment variables. GetMessageText reads only the map, so it returns NULL until
 * SelectMessageLanguage or SelectMessageLanguageFor has filled it. The map holds pointers to
 * string literals, which stay valid for the whole process.
 */
#include "launcher/messages/message_table.h"

#include <cstdlib>
#include <cstring>

namespace {

// One row per id, holding both languages' texts.
struct MessageRow {
  int32_t id;
  const char* german;
  const char* english;
};

const MessageRow kMessages[] = {
    {KRO_MSG_CAPTION, "Fehler", "Error"},
    {KRO_MSG_GENERAL, "Die Konfiguration der Korvalis konnte nicht gestartet werden.",
     "The Korvalis configuration could not be started."},
    {KRO_MSG_HINT,
     "Falls dieser Fehler weiterhin auftritt, konsultieren Sie bitte das Download- und "
     "Support-Portal unter " KRO_SUPPORT_PORTAL ".",
     "If this error occurs again, please consult the download- and support-portal at " KRO_SUPPORT_PORTAL
     "."},
    {KRO_MSG_CONFIG_MISSING,
     "Die Konfigurationsdatei f\u00fcr den Start der Korvalis konnte nicht gefunden werden: ",
     "The configuration file for the start-up of the Korvalis could not be found: "},
    {KRO_MSG_INTERNAL, "Es ist ein interner Anwendungsfehler beim Start der Korvalis aufgetreten!",
     "Internal application error occurred during the start-up of the Korvalis!"},
    {KRO_MSG_NO_KERNEL_SECTION,
     "Der Abschnitt Kernel in der Konfigurationsdatei der Korvalis konnte nicht gefunden werden!",
     "The section Kernel could not be found in the config file of the Korvalis!"},
    {KRO_MSG_NO_KERNEL_LIBRARY,
     "Der Eintrag Library im Abschnitt Kernel in der Konfigurationsdatei der Korvalis konnte "
     "nicht gefunden werden!",
     "The entry Library in the section Kernel could not be found in the config file of the "
     "Korvalis!"},
    {KRO_MSG_NO_KERNEL_NAME,
     "Der Name des Kernel-Moduls f\u00fcr die Konfiguration der Korvalis konnte nicht gefunden "
     "werden!",
     "The name of the kernel-module of the Korvalis could not be found."},
    {KRO_MSG_NO_JRE_ENTRY,
     "Der Eintrag der Java-Laufzeitumgebung f\u00fcr die Konfiguration der Korvalis konnte nicht "
     "gefunden werden!",
     "The Java-Runtime environment's entry for the Korvalis could not be found."},
    {KRO_MSG_JRE_NOT_LOADED,
     "Die Java-Laufzeitumgebung f\u00fcr die Konfiguration der Korvalis konnte nicht geladen "
     "werden!",
     "The Java-Runtime environment for the Korvalis could not be loaded."},
    {KRO_MSG_JRE_NOT_PREPARED,
     "Die Vorbereitung der Java-Argumente f\u00fcr die Konfiguration der Korvalis ist "
     "fehlgeschlagen!",
     "The Java-Runtime environment for the Korvalis could not be prepared."},
    {KRO_MSG_KERNEL_NOT_LOADED, "Das Kern-Modul konnte nicht geladen werden!",
     "Loading the kernel-module failed."},
    {KRO_MSG_KERNEL_SYMBOLS, "Die Symbole des Kern-Moduls konnten nicht geladen werden!",
     "Loading the symbols of the kernel-module failed."},
    {KRO_MSG_KERNEL_SYMBOLS_2, "Die Symbole des Kern-Moduls konnten nicht geladen werden!",
     "Loading the symbols of the kernel-module failed."},
    {KRO_MSG_KERNEL_NOT_INITIALISED, "Das Kern-Modul konnte nicht initialisiert werden!",
     "The kernel-module could not be initialised."},
    {KRO_MSG_ALREADY_RUNNING, "Die Konfiguration der Korvalis wurde bereits gestartet.",
     "The Korvalis is already active."},
};

// An empty value counts as unset, so LC_ALL="" falls through to LC_MESSAGES.
const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

std::map<int32_t, const char*>& MessageTable() {
  // A function-local static is built on first call, so it is ready even for callers during static
  // initialisation. The map has no lock, and SelectMessageLanguageFor clears and refills it in
  // place.
  static std::map<int32_t, const char*> table;
  return table;
}

const char* UserLocaleName() {
  // The order follows POSIX precedence: LC_ALL over LC_MESSAGES over LANG. The returned pointer
  // points into the environment.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = NonEmptyEnv(name)) return value;
  }
  // With none of the three set, the result is "", which selects English.
  return "";
}

bool IsGermanLocaleName(const char* localeName) {
  if (localeName == nullptr) return false;
  // strcspn measures up to the first "_", "." or "@". For example, "de_DE.UTF-8" and "de" give 2
  // and match, while "deu" gives 3 and "" gives 0. The compare is case-sensitive, so "DE" is not
  // German.
  size_t language = std::strcspn(localeName, "_.@");
  return language == 2 && std::strncmp(localeName, "de", 2) == 0;
}

void SelectMessageLanguageFor(const char* localeName) {
  std::map<int32_t, const char*>& table = MessageTable();
  // Clearing first leaves only the chosen language's rows, so ids outside the table yield NULL.
  table.clear();
  bool german = IsGermanLocaleName(localeName);
  // Every locale other than language "de" gets English, including NULL, "" and "C".
  for (const MessageRow& row : kMessages) table[row.id] = german ? row.german : row.english;
}

// The environment is read again on each call, so later changes to the variables take effect.
void SelectMessageLanguage() { SelectMessageLanguageFor(UserLocaleName()); }

const char* GetMessageText(int32_t id) {
  const std::map<int32_t, const char*>& table = MessageTable();
  auto it = table.find(id);
  // An unknown id, or any id before selection, gives NULL, which callers must check.
  return it == table.end() ? nullptr : it->second;
}
