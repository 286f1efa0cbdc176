#include "modules/pkix/extensions/temp_parse.h"

#include "kernel/asn1/aobj.h"
#include "kernel/registry/handle_registry.h"

namespace x509 {

namespace {
// Embedded values are parsed without depth or length limit, like the
// certificate itself.
constexpr unsigned kNoLimit = 0;
}  // namespace

CkroTempParse::CkroTempParse(const std::string& bytes) {
  if (bytes.empty()) return;
  input_ = Krnl::MakeRef<std::string>(bytes);
  int32_t handle = 0;
  const asn1::AObjRef* tree =
      Krnl::HandleRegistry::Instance().ParseAndAdd(input_, &handle, &kNoLimit, &kNoLimit);
  if (handle == 0) return;  // nothing registered
  handle_ = static_cast<uint32_t>(handle);
  registered_ = true;
  if (tree != nullptr) root_.Assign(*tree);
}

CkroTempParse::~CkroTempParse() {
  if (registered_) Krnl::HandleRegistry::Instance().Remove(handle_);
}

}  // namespace x509
