/*
 * Shows start-up messages in the Tcl/Tk dialog or, when no display is named or the dialog fails,
 * as a console box with the same texts. ShowStartupError picks the language and assembles caption,
 * general text, detail and hint from the message table for ShowErrorDialog. ShowErrorBox and
 * ShowMessageBox show a single text. Both display paths turn the outcome into a kroStatus from the
 * button pressed and whether a Cancel label was supplied.
 */
#include "launcher/messages/startup_messages.h"

#include <string>

#include "launcher/messages/console_box.h"
#include "launcher/messages/message_table.h"
#include "launcher/messages/tcl_dialog.h"
#include "platform/session/display_check.h"

namespace {

kroStatus ChoiceStatus(const DialogRequest& request) {
  // Button 2 or a closed window (0) counts as cancelled only when a Cancel button existed, and
  // otherwise as acknowledged.
  if (request.buttonResult == 1) return KRO_OK;
  return request.cancelLabel != nullptr ? KRO_E_CANCELLED : KRO_OK;
}

kroStatus ConsoleStatus(const char* cancelLabel) {
  // The console offers no choice, so a Cancel label alone makes the result KRO_E_CANCELLED.
  return cancelLabel != nullptr ? KRO_E_CANCELLED : KRO_OK;
}

std::string ErrorCaption(const char* word) {
  // A NULL word falls back to the English "Error".
  return std::string(KRO_PRODUCT_NAME) + " - " + (word != nullptr ? word : "Error");
}

}  // namespace

bool IsInteractiveWindowStation() { return HasDisplayEnvironment(); }

kroStatus ShowMessageBox(const char* caption, const char* text, const char* okLabel,
                         const char* cancelLabel) {
  if (caption == nullptr || text == nullptr) return KRO_E_INVALID_ARG;
  // A failed init, like a failed show below, falls through to the console box.
  if (IsInteractiveWindowStation() && InitDialogInterpreter() == KRO_OK) {
    DialogRequest request{caption, text, nullptr, nullptr, okLabel, cancelLabel, 0};
    kroStatus shown = ShowTclDialog(&request);
    // The interpreter is released whether or not the show succeeded.
    ReleaseDialogInterpreter();
    if (shown == KRO_OK) return ChoiceStatus(request);
  }
  WriteConsoleBox(caption, text, nullptr, nullptr);
  return ConsoleStatus(cancelLabel);
}

kroStatus ShowErrorDialog(const char* caption, const char* general, const char* detail,
                          const char* hint, const char* okLabel, const char* cancelLabel) {
  if (caption == nullptr || general == nullptr || detail == nullptr || hint == nullptr) {
    return KRO_E_INVALID_ARG;
  }
  if (IsInteractiveWindowStation()) {
    DialogRequest request{caption, general, detail, hint, okLabel, cancelLabel, 0};
    // RunTclDialog does the init, show and release in one call, and any failure falls back to the
    // console.
    if (RunTclDialog(&request) == KRO_OK) return ChoiceStatus(request);
  }
  WriteConsoleBox(caption, general, detail, hint);
  return ConsoleStatus(cancelLabel);
}

void ShowStartupError(int32_t id, const char* extra) {
  SelectMessageLanguage();
  const char* text = GetMessageText(id);
  // An id with no text shows nothing at all.
  if (text == nullptr) return;
  std::string detail = text;
  if (extra != nullptr) detail += std::string("\n\n") + extra;
  std::string caption = ErrorCaption(GetMessageText(KRO_MSG_CAPTION));
  const char* general = GetMessageText(KRO_MSG_GENERAL);
  // Missing general or hint texts are passed as "", since ShowErrorDialog rejects NULL. With no
  // labels the result is KRO_OK either way, so it is dropped.
  const char* hint = GetMessageText(KRO_MSG_HINT);
  (void)ShowErrorDialog(caption.c_str(), general != nullptr ? general : "", detail.c_str(),
                        hint != nullptr ? hint : "", nullptr, nullptr);
}

void ShowErrorBox(const char* text) {
  // The caption stays English whatever language is selected.
  if (text == nullptr) return;
  (void)ShowMessageBox(ErrorCaption("Error").c_str(), text, nullptr, nullptr);
}
