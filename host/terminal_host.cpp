/*
 * Loads a terminal module library, binds its table-filling export and has it fill the host's
 * function table. The set-up shorthands then call table slots by index. The host object given to
 * Init points to the host's service table, whose readFile word is set before the table is filled.
 */
#include "host/terminal_host.h"

#include "kernel/asn1/text_codecs.h"
#include "platform/files/file_handle.h"

namespace krohost {

std::unique_ptr<TerminalHost> TerminalHost::Load(const std::string& path, std::string* error) {
  auto library = ModuleLibrary::Load(path, error);
  if (!library) return nullptr;
  auto initHft = library->BindAs<ecard::InitModuleHftFn>(ecard::kInitModuleHftName);
  if (initHft == nullptr) {
    // `error` may be null; then only the message is lost.
    if (error != nullptr) *error = path + " has no " + ecard::kInitModuleHftName;
    return nullptr;
  }
  std::unique_ptr<TerminalHost> host(new TerminalHost());
  host->library = std::move(library);
  host->initHft = initHft;
  // readFile defaults to ReadWholeFileUtf8 until SetReadFile replaces it.
  host->SetReadFile(&ReadWholeFileUtf8);
  const kroStatus filled = initHft(&host->table);
  if (filled != KRO_OK) {
    if (error != nullptr) *error = "the module refused its table";
    // On refusal the new host, and the library it now owns, are dropped here.
    return nullptr;
  }
  return host;
}

std::string TerminalHost::DefaultModulePath() {
  return ModulePathBesideHost("kroSmartcardPort.so");
}

void TerminalHost::SetReadFile(kroServices::ReadFileFn readFile) {
  // The function pointer is stored as an untyped word in the service table that hostObject points
  // to.
  services.words[kroServices::kWordReadFile] = reinterpret_cast<void*>(readFile);
}

kroStatus TerminalHost::Init(void* cookie) {
  return Slot<ecard::InitTerminalModuleFn>(ecard::kSlotInitTerminalModule)(cookie, HostObject());
}

kroStatus TerminalHost::Release() {
  return Slot<ecard::ReleaseTerminalModuleFn>(ecard::kSlotReleaseTerminalModule)();
}

kroStatus TerminalHost::AddReaderListener(ecard::TerminalListener listener) {
  return Slot<ecard::AddEventListenerFn>(ecard::kSlotAddReaderEventListener)(listener);
}

kroStatus TerminalHost::AddCardListener(ecard::TerminalListener listener) {
  return Slot<ecard::AddEventListenerFn>(ecard::kSlotAddCardEventListener)(listener);
}

kroStatus TerminalHost::StartMonitoring() {
  return Slot<ecard::StartReaderMonitoringFn>(ecard::kSlotStartReaderMonitoring)();
}

std::string HexText(const void* data, size_t length) {
  std::string out;
  // The length is converted to the int64_t the encoder takes; two hex digits come out per octet.
  Krnl::HexEncodeBytes(data, static_cast<int64_t>(length), out);
  return out;
}

}  // namespace krohost
