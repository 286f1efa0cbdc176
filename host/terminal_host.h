// The card terminal module loaded as the client's kernel loads it: the one
// export bound by name, the TerminalFunctionTable filled, and the host object
// whose first word points to a HostServiceTable with readFile.
#pragma once

#include <memory>
#include <string>

#include "host/module_library.h"
#include "kernel/contract/host_service_table.h"
#include "modules/terminal/terminal_contract.h"

namespace krohost {

class TerminalHost {
 public:
  // NULL with `error` filled when the module can't be loaded or has no export.
  static std::unique_ptr<TerminalHost> Load(const std::string& path, std::string* error);
  // modules/kroSmartcardPort.so beside the program's folder.
  static std::string DefaultModulePath();

  // The host's readFile; by default files are read from the current folder.
  void SetReadFile(kroServices::ReadFileFn readFile);
  // The host object handed to InitTerminalModule.
  void* HostObject() { return &hostObject; }

  template <typename Fn>
  Fn Slot(size_t index) const {
    return reinterpret_cast<Fn>(table.slot[index]);
  }
  const ecard::TerminalFunctionTable& Table() const { return table; }
  kroStatus FillTable(ecard::TerminalFunctionTable* target) const { return initHft(target); }

  // Shorthands for the set-up slots.
  kroStatus Init(void* cookie);
  kroStatus Release();
  kroStatus AddReaderListener(ecard::TerminalListener listener);
  kroStatus AddCardListener(ecard::TerminalListener listener);
  kroStatus StartMonitoring();

 private:
  TerminalHost() = default;

  struct HostObjectRecord {
    kroServices::HostServiceTable* serviceTable;
  };

  std::unique_ptr<ModuleLibrary> library;
  ecard::InitModuleHftFn initHft = nullptr;
  ecard::TerminalFunctionTable table{};
  kroServices::HostServiceTable services{};
  HostObjectRecord hostObject{&services};
};

// "3B8101..." for bytes.
std::string HexText(const void* data, size_t length);

}  // namespace krohost
