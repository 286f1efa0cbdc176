#include "launcher/messages/tcl_dialog.h"

#include <mutex>
#include <string_view>
#include <tcl.h>
#include <tk.h>

#include "launcher/messages/dialog_scripts.h"

namespace {

// The interpreter of the dialog being shown, NULL otherwise. Dialogs never
// run at the same time (the launcher waits for the VM thread's report before
// it could show one of its own), so it is not locked.
Tcl_Interp* DialogInterpreter = nullptr;

bool EvalScript(Tcl_Interp* interp, const char* script) {
  return Tcl_Eval(interp, script) == TCL_OK;
}

// Calls `procedure` with one argument, handed over as a value.
bool CallWithText(Tcl_Interp* interp, const char* procedure, const char* text) {
  Tcl_Obj* words[2] = {Tcl_NewStringObj(procedure, -1), Tcl_NewStringObj(text, -1)};
  for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
  int result = Tcl_EvalObjv(interp, 2, words, TCL_EVAL_DIRECT);
  for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
  return result == TCL_OK;
}

}  // namespace

kroStatus InitDialogInterpreter() {
  if (DialogInterpreter != nullptr) return KRO_OK;
  static std::once_flag tclStarted;
  std::call_once(tclStarted, [] { Tcl_FindExecutable(nullptr); });

  Tcl_Interp* interp = Tcl_CreateInterp();
  if (interp == nullptr) return KRO_E_UNAVAILABLE;
  if (!EvalScript(interp, InitScript) || Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    Tcl_DeleteInterp(interp);
    DialogInterpreter = nullptr;
    return KRO_E_UNAVAILABLE;
  }
  DialogInterpreter = interp;
  return KRO_OK;
}

kroStatus ReleaseDialogInterpreter() {
  if (DialogInterpreter != nullptr) {
    Tcl_DeleteInterp(DialogInterpreter);
    Tcl_SetStartupScript(nullptr, nullptr);
    DialogInterpreter = nullptr;
  }
  return KRO_OK;
}

kroStatus ShowTclDialog(DialogRequest* request) {
  Tcl_Interp* interp = DialogInterpreter;
  if (interp == nullptr || request == nullptr || request->caption == nullptr ||
      request->commonText == nullptr) {
    return KRO_E_UNAVAILABLE;
  }
  bool ok = EvalScript(interp, ProcedureScript) &&
            CallWithText(interp, "setDlgIcon", DialogIconPicture) &&
            CallWithText(interp, "setCaption", request->caption) &&
            CallWithText(interp, "setMsgCommon", request->commonText);
  if (ok && request->detailText != nullptr) {
    ok = CallWithText(interp, "setMsgDetail", request->detailText);
  }
  if (ok && request->hintText != nullptr) ok = CallWithText(interp, "setMsgHint", request->hintText);
  if (ok && request->okLabel != nullptr) ok = CallWithText(interp, "setBtnOK", request->okLabel);
  if (ok && request->cancelLabel != nullptr) {
    ok = CallWithText(interp, "setBtnCancel", request->cancelLabel) &&
         EvalScript(interp, "setMsgImageInfo");
  }
  if (!ok || !EvalScript(interp, WindowScript)) return KRO_E_UNAVAILABLE;
  // Runs the idle work the choice left (the window's end) and returns once
  // no window is left.
  Tk_MainLoop();
  if (Tcl_EvalEx(interp, "getBtnResult", -1, TCL_EVAL_DIRECT) != TCL_OK) return KRO_E_UNAVAILABLE;
  const char* result = Tcl_GetStringResult(interp);
  request->buttonResult = 0;
  if (std::string_view(result) == "OK") request->buttonResult = 1;
  if (std::string_view(result) == "Cancel") request->buttonResult = 2;
  return KRO_OK;
}

kroStatus RunTclDialog(DialogRequest* request) {
  kroStatus status = InitDialogInterpreter();
  if (status != KRO_OK) return status;
  status = ShowTclDialog(request);
  ReleaseDialogInterpreter();
  return status;
}
