#include "kernel/registry/temp_parse.h"

#include "kernel/asn1/aobj.h"
#include "kernel/registry/handle_registry.h"

namespace Krnl {

namespace {
// Embedded values are parsed without depth or length limit, like the
// structure that holds them.
constexpr unsigned kNoLimit = 0;
}  // namespace

CkroTempParse::CkroTempParse(const std::string& bytes)
    : CkroTempParse(HandleRegistry::Instance(),
                    bytes.empty() ? RefPtr<std::string>() : MakeRef<std::string>(bytes)) {}

CkroTempParse::CkroTempParse(HandleRegistry& registry, const RefPtr<std::string>& bytes)
    : registry_(registry) {
  if (!bytes.IsSet() || bytes->empty()) return;
  input_ = bytes;
  int32_t handle = 0;
  const asn1::AObjRef* tree = registry_.ParseAndAdd(input_, &handle, &kNoLimit, &kNoLimit);
  if (handle == 0) return;  // nothing registered
  handle_ = static_cast<uint32_t>(handle);
  registered_ = true;
  if (tree != nullptr) root_.Assign(*tree);
}

CkroTempParse::~CkroTempParse() {
  if (registered_) registry_.Remove(handle_);
}

}  // namespace Krnl
